// The configuration file quillet.ini: book names, table sizes and the bitbase directory, read
// once at start-up; the same settings as the front end's options change them later.
#include "resources/resources.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#endif

// Book file for the games the engine plays as White; a single word, empty when none is set.
// Written by read_config and the front end's options.
char book_white_name[TEXT_SETTING_SIZE];
// Book file for the games the engine plays as Black; as book_white_name.
char book_black_name[TEXT_SETTING_SIZE];
// Directory of the bitbase library with its trailing separator, since the library's file name
// is appended directly; empty (the working directory) when none is set. Written by read_config
// and the front end's options, which add a missing separator.
char bitbase_path[TEXT_SETTING_SIZE];
// 0 at start-up; 1 once the protocol runs, so that notes reach the front end's log as comment
// lines. Written by the console shell.
int notes_as_comments;
// Table blocks are probed at random, one slot per node, so on Linux a block of 2 MiB or more
// starts on a 2 MiB boundary and asks for huge pages: far fewer address-translation misses for
// the same bytes. Every block is released with std::free.
static void *allocate_table_block(size_t bytes) {
#if defined(__linux__)
    constexpr size_t HUGE_PAGE_BYTES = size_t{2} << 20;
    if (bytes >= HUGE_PAGE_BYTES) {
        void *block = nullptr;
        if (posix_memalign(&block, HUGE_PAGE_BYTES, bytes) != 0)
            return nullptr;
        madvise(block, bytes - bytes % HUGE_PAGE_BYTES, MADV_HUGEPAGE);
        return block;
    }
#endif
    return std::malloc(bytes);
}

// Where the tables come from; only tests put another allocator here.
void *(*table_allocator)(size_t bytes) = allocate_table_block;

// The table sizes are read as whole megabytes in this range: below it a table has no entries,
// above it the byte count overflows the 32-bit entry arithmetic.
constexpr long MIN_TABLE_MB = 1;
constexpr long MAX_TABLE_MB = 4095;
// Lines of the file are read in pieces of at most this many characters.
constexpr int CONFIG_LINE_SIZE = 256;
// Room for the place a message names ("quillet.ini line 12", "option Hash").
constexpr int PLACE_SIZE = 64;

// The sizes in megabytes the tables are meant to have (read or default) and, once the front end
// has allocated them, the sizes they have. 1..4095.
static int hash_mb = DEFAULT_HASH_MB;
static int eval_cache_mb = DEFAULT_ECACHE_MB;

// The keys of the file, in the order a line's first word is compared with them.
static const char *const CONFIG_KEYS[] = {"bookwhite", "bookblack", "hash", "ecache", "path"};

// 0 at start-up; 1 once the UCI protocol runs, whose front ends show the engine's own lines
// only as "info string" lines. Written by the UCI command loop.
int notes_as_info;

// One line: the prefix, then the formatted text.
__attribute__((format(printf, 2, 0))) static void print_line(const char *prefix, const char *format,
                                                             va_list arguments) {
    std::printf("%s", prefix);
    std::vprintf(format, arguments);
    std::printf("\n");
}

void print_note(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    print_line(notes_as_info ? "info string " : notes_as_comments ? "# " : "", format, arguments);
    va_end(arguments);
}

void print_report(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    print_line(notes_as_info ? "info string " : "", format, arguments);
    va_end(arguments);
}

int hash_size_mb() { return hash_mb; }
int eval_cache_size_mb() { return eval_cache_mb; }

void set_table_sizes_mb(int hash, int eval_cache) {
    hash_mb = hash;
    eval_cache_mb = eval_cache;
}

// In unsigned 32-bit arithmetic as the sizes are documented; no product in 1..4095 wraps.
uint32_t hash_entries_for(int mb) {
    return static_cast<uint32_t>(mb) * 1048576u / HASH_ENTRY_BYTES;
}
uint32_t eval_cache_entries_for(int mb) {
    return static_cast<uint32_t>(mb) * 1048576u / EVAL_CACHE_ENTRY_BYTES;
}

// The size in megabytes that follows the key, read like "%d" (leading blanks skipped, the
// first non-digit ends the number), or 0 when there is no number or it lies outside
// MIN_TABLE_MB..MAX_TABLE_MB. strtol saturates instead of overflowing on huge numbers.
static int parse_size(const char *value) {
    char *end = nullptr;
    errno = 0;
    long mb = std::strtol(value, &end, 10);
    if (end == value || errno == ERANGE || mb < MIN_TABLE_MB || mb > MAX_TABLE_MB)
        return 0;
    return static_cast<int>(mb);
}

static int text_length(const char *text) { return static_cast<int>(std::strcspn(text, "\r\n")); }

// Reads a size line into *mb, or keeps the earlier value and says why. A line of the file is
// named as the file's own message has it; an option by its place.
static int read_size(const char *line, const char *value, const char *place, int in_file,
                     const char *size_format, int *mb) {
    int size = parse_size(value);
    if (size == 0) {
        if (in_file)
            print_note("Ignored bad size in quillet.ini: %.*s", text_length(line), line);
        else
            print_note("Ignored bad size for %s: %.*s (expected 1 to %ld)", place,
                       text_length(value + std::strspn(value, " \t")),
                       value + std::strspn(value, " \t"), MAX_TABLE_MB);
        return 0;
    }
    print_note(size_format, size);
    *mb = size;
    return 1;
}

// The bitbase directory: the library's file name is appended to it directly, so a directory
// given without its trailing separator gets one, and a note says so.
static void read_path(const char *value, const char *place) {
    std::sscanf(value, "%255s", bitbase_path);
    size_t length = std::strlen(bitbase_path);
    if (length == 0 || bitbase_path[length - 1] == '/' || bitbase_path[length - 1] == '\\')
        return;
    if (length + 1 >= sizeof bitbase_path) {
        print_note("%s: path %s has no trailing separator and no room for one", place,
                   bitbase_path);
        return;
    }
    bitbase_path[length] = '/';
    bitbase_path[length + 1] = '\0';
    print_note("%s: path %.*s has no trailing separator; using %s", place, static_cast<int>(length),
               bitbase_path, bitbase_path);
}

static int lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// Whether the first length characters of word spell key, letter case aside.
static int same_letters(const char *word, size_t length, const char *key) {
    if (std::strlen(key) != length)
        return 0;
    for (size_t i = 0; i < length; i++)
        if (lower(word[i]) != lower(key[i]))
            return 0;
    return 1;
}

// Edits (insertions, deletions, replacements, swaps of neighbours) between a word of at most
// CONFIG_LINE_SIZE characters and a key.
static int edit_distance(const char *word, size_t length, const char *key) {
    size_t key_length = std::strlen(key);
    static int rows[3][CONFIG_LINE_SIZE + 1];
    int *before = rows[0];
    int *previous = rows[1];
    int *current = rows[2];
    for (size_t j = 0; j <= key_length; j++)
        previous[j] = static_cast<int>(j);
    for (size_t i = 1; i <= length; i++) {
        current[0] = static_cast<int>(i);
        for (size_t j = 1; j <= key_length; j++) {
            int cost = lower(word[i - 1]) == lower(key[j - 1]) ? 0 : 1;
            int best = previous[j - 1] + cost;
            if (previous[j] + 1 < best)
                best = previous[j] + 1;
            if (current[j - 1] + 1 < best)
                best = current[j - 1] + 1;
            if (i > 1 && j > 1 && word[i - 1] == key[j - 2] && word[i - 2] == key[j - 1] &&
                before[j - 2] + 1 < best)
                best = before[j - 2] + 1;
            current[j] = best;
        }
        int *spare = before;
        before = previous;
        previous = current;
        current = spare;
    }
    return previous[key_length];
}

// The warning for a first word that is no key, with the key the user probably meant: the
// same key in other letter case, a key run together with its value ("hash64", "hash=64"), or
// a key one or two typing slips away ("hahs").
static void warn_unknown_key(const char *key, size_t length, const char *place) {
    int shown = static_cast<int>(length);
    for (const char *name : CONFIG_KEYS) {
        size_t name_length = std::strlen(name);
        if (same_letters(key, length, name)) {
            print_note(
                "%s: unknown key \"%.*s\" ignored (keys are lower case: did you mean \"%s\"?)",
                place, shown, key, name);
            return;
        }
        if (length > name_length && same_letters(key, name_length, name)) {
            const char *rest = key + name_length;
            int rest_length = shown - static_cast<int>(name_length);
            if (*rest == '=' || *rest == ':') {
                rest++;
                rest_length--;
            }
            print_note("%s: unknown key \"%.*s\" ignored (did you mean \"%s %.*s\"?)", place, shown,
                       key, name, rest_length, rest);
            return;
        }
    }
    const char *nearest = nullptr;
    int nearest_distance = 3; // two slips at most
    for (const char *name : CONFIG_KEYS) {
        int distance = length >= 3 ? edit_distance(key, length, name) : nearest_distance;
        if (distance < nearest_distance) {
            nearest = name;
            nearest_distance = distance;
        }
    }
    if (nearest != nullptr) {
        print_note("%s: unknown key \"%.*s\" ignored (did you mean \"%s\"?)", place, shown, key,
                   nearest);
        return;
    }
    print_note("%s: unknown key \"%.*s\" ignored (the keys are bookwhite, bookblack, hash, ecache "
               "and path)",
               place, shown, key);
}

// One setting line (or the first piece of a longer one). The key is the first word, the value
// the word or number after it; a line without a word names no key. Gives 1 when the line set
// a value.
static int read_setting_line(const char *line, const char *place, int in_file) {
    if (line[0] == '#')
        return 0;
    const char *key = line + std::strspn(line, " \t\r\n\v\f");
    size_t key_length = std::strcspn(key, " \t\r\n\v\f");
    const char *value = key + key_length;
    auto is_key = [&](const char *name) {
        return key_length == std::strlen(name) && std::strncmp(key, name, key_length) == 0;
    };
    // A value of more than 255 characters cannot occur: the piece itself is shorter.
    if (is_key("bookwhite"))
        std::sscanf(value, "%255s", book_white_name);
    else if (is_key("bookblack"))
        std::sscanf(value, "%255s", book_black_name);
    else if (is_key("hash"))
        return read_size(line, value, place, in_file, "Table hash size %d Mb.", &hash_mb);
    else if (is_key("ecache"))
        return read_size(line, value, place, in_file, "Eval cache size %d Mb.", &eval_cache_mb);
    else if (is_key("path"))
        read_path(value, place);
    else if (key_length > 0)
        warn_unknown_key(key, key_length, place);
    else
        return 0;
    return 1;
}

int apply_setting(const char *key, const char *value, const char *place) {
    char line[CONFIG_LINE_SIZE];
    std::snprintf(line, sizeof line, "%s %s", key, value);
    return read_setting_line(line, place, 0);
}

void read_config() {
    hash_mb = DEFAULT_HASH_MB;
    eval_cache_mb = DEFAULT_ECACHE_MB;
    FILE *file = std::fopen("quillet.ini", "r");
    if (file == nullptr) {
        std::printf("Ini file quillet.ini no found.\n");
        std::printf("Quillet play without own opening book.\n");
        std::printf("Table hash size %d Mb.\n", DEFAULT_HASH_MB);
        std::printf("Eval cache size %d Mb.\n", DEFAULT_ECACHE_MB);
        return;
    }
    std::printf("Ini file quillet.ini found.\n");
    read_config_lines(file);
    std::fclose(file);
}

void read_config_lines(FILE *file) {
    char line[CONFIG_LINE_SIZE];
    // A line longer than the buffer arrives in pieces; only its first piece is a setting, the
    // rest is skipped so that text deep inside a long value never acts as a key.
    int continuation = 0;
    int line_number = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (!continuation) {
            line_number++;
            char place[PLACE_SIZE];
            std::snprintf(place, sizeof place, "quillet.ini line %d", line_number);
            read_setting_line(line, place, 1);
        }
        continuation = std::strchr(line, '\n') == nullptr;
    }
}
