// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Table files: writing one ending's tables, and mapping every table file of a directory for
// the lookups.
#include "egbb/egbb.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace egbb {

// The mapping behind each ending's data pointers; data null when the ending has no file.
static MappedFile mapped_tables[ENDING_COUNT];

static const char TABLE_MAGIC[8] = {'Q', 'U', 'I', 'L', 'L', 'E', 'T', 'B'};

// dir + name + ".egb" (+ suffix) into buffer; 0 when it does not fit.
static int table_file_name(char *buffer, size_t size, const char *dir, const char *name,
                           const char *suffix) {
    int length = std::snprintf(buffer, size, "%s%s.egb%s", dir, name, suffix);
    return length > 0 && static_cast<size_t>(length) < size;
}

static void fill_header(uint8_t *header, const char *name) {
    std::memset(header, 0, TABLE_HEADER_SIZE);
    std::memcpy(header, TABLE_MAGIC, sizeof TABLE_MAGIC);
    std::memcpy(header + sizeof TABLE_MAGIC, name, std::strlen(name));
}

// The file is written under a temporary name and renamed when complete, so that a reader
// never maps a half-written table. On failure errno holds the system's reason.
int write_table_file(const char *dir, int ending, const uint8_t *white_table,
                     const uint8_t *black_table) {
    const Ending &e = endings[ending];
    char final_name[1024], temporary_name[1024];
    if (!table_file_name(final_name, sizeof final_name, dir, e.name, "") ||
        !table_file_name(temporary_name, sizeof temporary_name, dir, e.name, ".part")) {
        errno = ENAMETOOLONG;
        return 0;
    }
    FILE *file = std::fopen(temporary_name, "wb");
    if (file == nullptr)
        return 0;
    uint8_t header[TABLE_HEADER_SIZE];
    fill_header(header, e.name);
    int written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                  std::fwrite(white_table, 1, e.size, file) == e.size &&
                  std::fwrite(black_table, 1, e.size, file) == e.size;
    if (std::fclose(file) != 0)
        written = 0;
    int reason = errno;
    std::remove(final_name);
    if (written && std::rename(temporary_name, final_name) != 0) {
        written = 0;
        reason = errno;
    }
    if (!written) {
        std::remove(temporary_name);
        errno = reason;
    }
    return written;
}

void unload_table_files() {
    for (int i = 0; i < ENDING_COUNT; i++) {
        if (mapped_tables[i].data == nullptr)
            continue;
        unmap_file(mapped_tables[i]);
        mapped_tables[i] = MappedFile{nullptr, 0};
        endings[i].data[WHITE] = endings[i].data[BLACK] = nullptr;
    }
}

// A file is taken only when its header names the ending and its size fits the ending exactly.
static int load_table_file(const char *dir, int ending) {
    Ending &e = endings[ending];
    char name[1024];
    if (!table_file_name(name, sizeof name, dir, e.name, ""))
        return 0;
    MappedFile file = map_file(name);
    if (file.data == nullptr)
        return 0;
    uint8_t header[TABLE_HEADER_SIZE];
    fill_header(header, e.name);
    if (file.size != TABLE_HEADER_SIZE + 2 * size_t(e.size) ||
        std::memcmp(file.data, header, TABLE_HEADER_SIZE) != 0) {
        unmap_file(file);
        return 0;
    }
    mapped_tables[ending] = file;
    e.data[WHITE] = file.data + TABLE_HEADER_SIZE;
    e.data[BLACK] = file.data + TABLE_HEADER_SIZE + e.size;
    return 1;
}

int load_table_files(const char *dir) {
    init_egbb();
    unload_table_files();
    int loaded = 0;
    for (int i = 0; i < ENDING_COUNT; i++)
        loaded += load_table_file(dir, i);
    return loaded;
}

} // namespace egbb
