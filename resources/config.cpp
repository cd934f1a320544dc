// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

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

// Book file for the games the engine plays as White: the rest of its line without the outer
// blanks, so that a name may hold blanks; empty when none is set. Written by read_config and the
// front end's options.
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
// What a UTF-8 file may begin with; not part of the first line's text.
constexpr const char *UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// Room for the place a message names ("quillet.ini line 12", "option Hash").
constexpr int PLACE_SIZE = 64;

// The sizes in megabytes the tables are meant to have (read or default) and, once the front end
// has allocated them, the sizes they have. 1..4095.
static int hash_mb = DEFAULT_HASH_MB;
static int eval_cache_mb = DEFAULT_ECACHE_MB;
// The search threads asked for, 1..MAX_THREAD_SETTING.
static int search_thread_count = 1;

// The keys of the file, in the order a line's first word is compared with them.
static const char *const CONFIG_KEYS[] = {"bookwhite", "bookblack", "hash",
                                          "ecache",    "path",      "threads"};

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
int thread_setting() { return search_thread_count; }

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

// Blanks around a value: spaces, tabs, and the line end a line of the file keeps.
static int is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value after the key, without its outer blanks, into text (TEXT_SETTING_SIZE characters):
// the rest of the line, so that names and directories may hold blanks ("C:\Program Files\").
// A carriage return ends the line as a line feed does. A value of more than 255 characters
// cannot occur: the piece of the line is shorter.
static void read_text_value(const char *value, char *text) {
    while (*value == ' ' || *value == '\t')
        value++;
    size_t length = std::strcspn(value, "\r\n");
    while (length > 0 && is_blank(value[length - 1]))
        length--;
    if (length >= TEXT_SETTING_SIZE)
        length = TEXT_SETTING_SIZE - 1;
    std::memcpy(text, value, length);
    text[length] = '\0';
}

// The number that follows the key: a whole number and nothing after it but blanks, from 1 to
// highest, or 0 (for sizes "1.5", "8MB", "abc" and "5000" are all refused). strtol saturates
// instead of overflowing on huge numbers.
static int parse_count(const char *value, long highest) {
    char *end = nullptr;
    errno = 0;
    long number = std::strtol(value, &end, 10);
    if (end == value || errno == ERANGE || number < 1 || number > highest)
        return 0;
    while (is_blank(*end))
        end++;
    return *end == '\0' ? static_cast<int>(number) : 0;
}
static_assert(MIN_TABLE_MB == 1, "sizes and counts share the lower end of their range");

// Reads a size line into *mb, or keeps the size in effect and says why: the line (or the
// option), the value, the range and the size that stays.
static int read_size(const char *key, const char *value, const char *place, const char *size_format,
                     int *mb) {
    int size = parse_count(value, MAX_TABLE_MB);
    if (size == 0) {
        char text[TEXT_SETTING_SIZE];
        read_text_value(value, text);
        if (text[0] == '\0')
            print_note("%s: %s has no value; %s %d Mb stays in effect", place, key, key, *mb);
        else
            print_note("%s: bad size \"%s\" for %s ignored (expected whole megabytes, %ld to "
                       "%ld); %s %d Mb stays in effect",
                       place, text, key, MIN_TABLE_MB, MAX_TABLE_MB, key, *mb);
        return 0;
    }
    print_note(size_format, size);
    *mb = size;
    return 1;
}

// The thread count, or the one in effect kept with the reason, as read_size does.
static int read_threads(const char *value, const char *place) {
    int count = parse_count(value, MAX_THREAD_SETTING);
    if (count == 0) {
        char text[TEXT_SETTING_SIZE];
        read_text_value(value, text);
        if (text[0] == '\0')
            print_note("%s: threads has no value; threads %d stays in effect", place,
                       search_thread_count);
        else
            print_note("%s: bad count \"%s\" for threads ignored (expected a whole number, 1 to "
                       "%d); threads %d stays in effect",
                       place, text, MAX_THREAD_SETTING, search_thread_count);
        return 0;
    }
    print_note("Search threads %d.", count);
    search_thread_count = count;
    return 1;
}

// A text key: its value is the rest of the line. A key of the file with nothing after it makes
// the setting empty, and a note says so.
static void read_text_setting(const char *key, const char *value, const char *place, int in_file,
                              char *setting) {
    read_text_value(value, setting);
    if (setting[0] == '\0' && in_file)
        print_note("%s: %s has no value; it is empty now", place, key);
}

// The bitbase directory: the library's file name is appended to it directly, so a directory
// given without its trailing separator gets one, and a note says so.
static void read_path(const char *value, const char *place, int in_file) {
    read_text_setting("path", value, place, in_file, bitbase_path);
    size_t length = std::strlen(bitbase_path);
    if (length == 0 || bitbase_path[length - 1] == '/' || bitbase_path[length - 1] == '\\')
        return;
    if (length + 1 >= sizeof bitbase_path) {
        print_note("%s: path \"%s\" has no trailing separator and no room for one", place,
                   bitbase_path);
        return;
    }
    bitbase_path[length] = '/';
    bitbase_path[length + 1] = '\0';
    print_note("%s: path \"%.*s\" has no trailing separator; using \"%s\"", place,
               static_cast<int>(length), bitbase_path, bitbase_path);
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
    print_note("%s: unknown key \"%.*s\" ignored (the keys are bookwhite, bookblack, hash, ecache, "
               "path and threads)",
               place, shown, key);
}

// One setting line (or the first piece of a longer one). The key is the first word; the value
// of a text key is the rest of the line without its outer blanks, that of a size the whole
// number after the key. A line without a word names no key. Gives 1 when the line set a value.
static int read_setting_line(const char *line, const char *place, int in_file) {
    if (line[0] == '#')
        return 0;
    const char *key = line + std::strspn(line, " \t\r\n\v\f");
    size_t key_length = std::strcspn(key, " \t\r\n\v\f");
    const char *value = key + key_length;
    auto is_key = [&](const char *name) {
        return key_length == std::strlen(name) && std::strncmp(key, name, key_length) == 0;
    };
    if (is_key("bookwhite"))
        read_text_setting("bookwhite", value, place, in_file, book_white_name);
    else if (is_key("bookblack"))
        read_text_setting("bookblack", value, place, in_file, book_black_name);
    else if (is_key("hash"))
        return read_size("hash", value, place, "Table hash size %d Mb.", &hash_mb);
    else if (is_key("ecache"))
        return read_size("ecache", value, place, "Eval cache size %d Mb.", &eval_cache_mb);
    else if (is_key("path"))
        read_path(value, place, in_file);
    else if (is_key("threads"))
        return read_threads(value, place);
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

// A directory opens on some systems and fails at the first read, so one character is read
// ahead and put back.
FILE *open_text_file(const char *name) {
    errno = 0;
    FILE *file = std::fopen(name, "r");
    if (file == nullptr)
        return nullptr;
    int first = std::fgetc(file);
    if (first == EOF && std::ferror(file)) {
        int reason = errno;
        std::fclose(file);
        errno = reason;
        return nullptr;
    }
    if (first != EOF)
        std::ungetc(first, file);
    return file;
}

void read_config() {
    hash_mb = DEFAULT_HASH_MB;
    eval_cache_mb = DEFAULT_ECACHE_MB;
    search_thread_count = 1;
    FILE *file = open_text_file("quillet.ini");
    if (file == nullptr) {
        int reason = errno;
        std::printf("Ini file quillet.ini no found.\n");
        // A file that is there but cannot be read is not simply missing.
        if (reason != ENOENT && reason != 0)
            print_note("quillet.ini cannot be read: %s; the defaults are in effect",
                       std::strerror(reason));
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
            // Editors on Windows may begin a UTF-8 file with a byte-order mark.
            const char *start = line;
            if (line_number == 1 && std::strncmp(line, UTF8_BYTE_ORDER_MARK, 3) == 0)
                start += 3;
            read_setting_line(start, place, 1);
        }
        continuation = std::strchr(line, '\n') == nullptr;
    }
}
