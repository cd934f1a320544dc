// The configuration file quillet.ini: book names, table sizes and the bitbase directory, read
// once at start-up.
#include "resources/resources.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
// Lines of the file are read in pieces of at most this many characters.
constexpr int CONFIG_LINE_SIZE = 256;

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
static void read_config_line(const char *line, TableSizes &sizes) {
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
        read_size(line, value, "Table hash size %d Mb.\n", &sizes.hash_entries, hash_entries_for);
    else if (is_key("ecache"))
        read_size(line, value, "Eval cache size %d Mb.\n", &sizes.eval_cache_entries,
                  eval_cache_entries_for);
    else if (is_key("path"))
        std::sscanf(value, "%255s", bitbase_path);
}

TableSizes read_config() {
    TableSizes sizes = {hash_entries_for(DEFAULT_HASH_MB),
                        eval_cache_entries_for(DEFAULT_ECACHE_MB)};
    FILE *file = std::fopen("quillet.ini", "r");
    if (file == nullptr) {
        std::printf("Ini file quillet.ini no found.\n");
        std::printf("Quillet play without own opening book.\n");
        std::printf("Table hash size %d Mb.\n", DEFAULT_HASH_MB);
        std::printf("Eval cache size %d Mb.\n", DEFAULT_ECACHE_MB);
        return sizes;
    }
    std::printf("Ini file quillet.ini found.\n");
    char line[CONFIG_LINE_SIZE];
    // A line longer than the buffer arrives in pieces; only its first piece is a setting, the
    // rest is skipped so that text deep inside a long value never acts as a key.
    int continuation = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (!continuation)
            read_config_line(line, sizes);
        continuation = std::strchr(line, '\n') == nullptr;
    }
    std::fclose(file);
    return sizes;
}
