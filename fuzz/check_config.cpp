// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// quillet.ini text through the configuration reader: whatever the file holds, the sizes stay
// in the range the tables can be allocated with and the names fit, hold no line end and have no
// blank at either end.
#include "fuzz/checks.h"

#include <cstdio>
#include <cstring>

#include "fuzz/harness.h"
#include "resources/resources.h"

// The sizes in megabytes the tables can be allocated with.
constexpr int MIN_TABLE_MB = 1;
constexpr int MAX_TABLE_MB = 4095;

static std::string name_fault(const char *what, const char *value) {
    size_t length = strnlen(value, TEXT_SETTING_SIZE);
    if (length == TEXT_SETTING_SIZE)
        return std::string(what) + " is not terminated";
    auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    if (length > 0 && (is_blank(value[0]) || is_blank(value[length - 1])))
        return std::string(what) + " has a blank at an end";
    if (std::strcspn(value, "\r\n") != length)
        return std::string(what) + " holds a line end";
    return "";
}

std::string check_config_input(const uint8_t *data, size_t size) {
    prepare_engine();
    QuietOutput quiet;
    int saved_hash_mb = hash_size_mb();
    int saved_cache_mb = eval_cache_size_mb();
    book_white_name[0] = book_black_name[0] = bitbase_path[0] = '\0';
    set_table_sizes_mb(DEFAULT_HASH_MB, DEFAULT_ECACHE_MB);
    FILE *file = std::tmpfile();
    if (file == nullptr)
        return "no temporary file";
    std::fwrite(data, 1, size, file);
    std::rewind(file);
    read_config_lines(file);
    std::fclose(file);

    std::string fault;
    int hash_mb = hash_size_mb();
    int cache_mb = eval_cache_size_mb();
    if (hash_mb < MIN_TABLE_MB || hash_mb > MAX_TABLE_MB)
        fault = "hash size " + std::to_string(hash_mb) + " Mb outside the sizes a table can have";
    else if (cache_mb < MIN_TABLE_MB || cache_mb > MAX_TABLE_MB)
        fault = "cache size " + std::to_string(cache_mb) + " Mb outside the sizes a table can have";
    if (fault.empty())
        fault = name_fault("bookwhite", book_white_name);
    if (fault.empty())
        fault = name_fault("bookblack", book_black_name);
    if (fault.empty())
        fault = name_fault("path", bitbase_path);
    // The sizes of the engine's own small tables, which the file did not allocate.
    set_table_sizes_mb(saved_hash_mb, saved_cache_mb);
    book_white_name[0] = book_black_name[0] = bitbase_path[0] = '\0';
    return fault;
}
