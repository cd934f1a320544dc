// quillet.ini text through the configuration reader: whatever the file holds, the sizes stay
// in the range the tables can be allocated with and the names are single words that fit.
#include "fuzz/checks.h"

#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "fuzz/harness.h"
#include "resources/resources.h"
#include "search/search.h"

// Entry counts of the smallest and the largest table the file can ask for (1 and 4095 MB).
constexpr uint32_t MIN_HASH_ENTRIES = 1048576u / sizeof(HashEntry);
constexpr uint32_t MAX_HASH_ENTRIES = 4095u * 1048576u / sizeof(HashEntry);
constexpr uint32_t CACHE_ENTRIES_PER_MB = 1048576u / sizeof(EvalCacheEntry);

static std::string name_fault(const char *what, const char *value) {
    size_t length = strnlen(value, TEXT_SETTING_SIZE);
    if (length == TEXT_SETTING_SIZE)
        return std::string(what) + " is not terminated";
    for (size_t i = 0; i < length; i++)
        if (value[i] == ' ' || value[i] == '\t' || value[i] == '\n' || value[i] == '\r')
            return std::string(what) + " holds a blank";
    return "";
}

std::string check_config_input(const uint8_t *data, size_t size) {
    prepare_engine();
    QuietOutput quiet;
    uint32_t saved_hash = hash_entries;
    uint32_t saved_cache = eval_cache_entries;
    book_white_name[0] = book_black_name[0] = bitbase_path[0] = '\0';
    hash_entries = 16 * 1048576u / sizeof(HashEntry);
    eval_cache_entries = 2 * CACHE_ENTRIES_PER_MB;
    FILE *file = std::tmpfile();
    if (file == nullptr)
        return "no temporary file";
    std::fwrite(data, 1, size, file);
    std::rewind(file);
    read_config_lines(file);
    std::fclose(file);

    std::string fault;
    uint32_t mb = 0;
    for (mb = 1; mb <= 4095 && mb * 1048576u / sizeof(HashEntry) != hash_entries; mb++) {
    }
    if (hash_entries < MIN_HASH_ENTRIES || hash_entries > MAX_HASH_ENTRIES || mb > 4095)
        fault = "hash entries " + std::to_string(hash_entries) + " from no size in megabytes";
    else if (eval_cache_entries % CACHE_ENTRIES_PER_MB != 0 ||
             eval_cache_entries / CACHE_ENTRIES_PER_MB < 1 ||
             eval_cache_entries / CACHE_ENTRIES_PER_MB > 4095)
        fault =
            "cache entries " + std::to_string(eval_cache_entries) + " from no size in megabytes";
    if (fault.empty())
        fault = name_fault("bookwhite", book_white_name);
    if (fault.empty())
        fault = name_fault("bookblack", book_black_name);
    if (fault.empty())
        fault = name_fault("path", bitbase_path);
    // The sizes of the engine's own small tables, which the file did not allocate.
    hash_entries = saved_hash;
    eval_cache_entries = saved_cache;
    book_white_name[0] = book_black_name[0] = bitbase_path[0] = '\0';
    return fault;
}
