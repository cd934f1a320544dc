// The configuration file quillet.ini: book names, table sizes and the bitbase directory, read
// once at start-up; and the one allocation of the transposition table and evaluation cache.
#include "resources/resources.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "search/search.h"

// Book file for the games the engine plays as White; a single word, empty when none is set.
// Written only by read_config.
char book_white_name[TEXT_SETTING_SIZE];
// Book file for the games the engine plays as Black; as book_white_name.
char book_black_name[TEXT_SETTING_SIZE];
// Directory of the bitbase library with its trailing separator, since the library's file name
// is appended directly; empty (the working directory) when none is set. Written by read_config.
char bitbase_path[TEXT_SETTING_SIZE];

// The table sizes are read as whole megabytes in this range: below it a table has no entries,
// above it the byte count overflows the 32-bit entry arithmetic.
constexpr long MIN_TABLE_MB = 1;
constexpr long MAX_TABLE_MB = 4095;
// Sizes in megabytes when the file is missing or has no line for the table.
constexpr int DEFAULT_HASH_MB = 16;
constexpr int DEFAULT_ECACHE_MB = 2;
// Lines of the file are read in pieces of at most this many characters.
constexpr int CONFIG_LINE_SIZE = 256;

static_assert(sizeof(HashEntry) == 40, "the hash size arithmetic assumes 40-byte entries");
static_assert(sizeof(EvalCacheEntry) == 16, "the cache size arithmetic assumes 16-byte entries");

// Entries of a table of mb megabytes (1..4095), in unsigned 32-bit arithmetic as the sizes are
// documented; no product in that range wraps.
static uint32_t hash_entries_for(int mb) {
    return static_cast<uint32_t>(mb) * 1048576u / static_cast<uint32_t>(sizeof(HashEntry));
}
static uint32_t eval_cache_entries_for(int mb) {
    return static_cast<uint32_t>(mb) * 1048576u / static_cast<uint32_t>(sizeof(EvalCacheEntry));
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

// Reads a size line into *entries, or keeps the earlier value and says why.
static void read_size(const char *line, const char *value, const char *size_format,
                      uint32_t *entries, uint32_t (*entries_for)(int)) {
    int mb = parse_size(value);
    if (mb == 0) {
        int length = static_cast<int>(std::strcspn(line, "\r\n"));
        std::printf("Ignored bad size in quillet.ini: %.*s\n", length, line);
        return;
    }
    std::printf(size_format, mb);
    *entries = entries_for(mb);
}

// One line (or the first piece of a longer one). The key is the first word, the value the word
// or number after it; a line without a word names no key.
static void read_config_line(const char *line) {
    if (line[0] == '#')
        return;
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
        read_size(line, value, "Table hash size %d Mb.\n", &hash_entries, hash_entries_for);
    else if (is_key("ecache"))
        read_size(line, value, "Eval cache size %d Mb.\n", &eval_cache_entries,
                  eval_cache_entries_for);
    else if (is_key("path"))
        std::sscanf(value, "%255s", bitbase_path);
}

void read_config() {
    hash_entries = hash_entries_for(DEFAULT_HASH_MB);
    eval_cache_entries = eval_cache_entries_for(DEFAULT_ECACHE_MB);
    FILE *file = std::fopen("quillet.ini", "r");
    if (file == nullptr) {
        std::printf("Ini file quillet.ini no found.\n");
        std::printf("Quillet play without own opening book.\n");
        std::printf("Table hash size %d Mb.\n", DEFAULT_HASH_MB);
        std::printf("Eval cache size %d Mb.\n", DEFAULT_ECACHE_MB);
        allocate_tables();
        return;
    }
    std::printf("Ini file quillet.ini found.\n");
    read_config_lines(file);
    allocate_tables();
    std::fclose(file);
}

void read_config_lines(FILE *file) {
    char line[CONFIG_LINE_SIZE];
    // A line longer than the buffer arrives in pieces; only its first piece is a setting, the
    // rest is skipped so that text deep inside a long value never acts as a key.
    int continuation = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (!continuation)
            read_config_line(line);
        continuation = std::strchr(line, '\n') == nullptr;
    }
}

// Blocks of an earlier call are released first, so a second call does not leak.
void allocate_tables() {
    std::free(hash_table);
    std::free(eval_cache);
    hash_table = static_cast<HashEntry *>(
        std::malloc(static_cast<size_t>(hash_entries) * sizeof(HashEntry)));
    if (hash_table == nullptr)
        std::exit(1);
    eval_cache = static_cast<EvalCacheEntry *>(
        std::malloc(static_cast<size_t>(eval_cache_entries) * sizeof(EvalCacheEntry)));
    if (eval_cache == nullptr)
        std::exit(1);
}

void free_tables() {
    std::free(hash_table);
    std::free(eval_cache);
    hash_table = nullptr;
    eval_cache = nullptr;
    hash_entries = 0;
    eval_cache_entries = 0;
}
