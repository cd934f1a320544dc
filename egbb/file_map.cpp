// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Mapping a table file into memory read-only: the one place where the bitbase component
// talks to the operating system about files. The POSIX and Windows forms stand side by side.
// A mapping costs no memory until its pages are read, and the system shares the pages with
// every other process reading the same tables.
#include "egbb/egbb.h"

#ifdef _WIN32
#include <windows.h>

namespace egbb {

MappedFile map_file(const char *file_name) {
    MappedFile mapped = {nullptr, 0};
    HANDLE file = CreateFileA(file_name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return mapped;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping != nullptr) {
            void *view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
            if (view != nullptr) {
                mapped.data = static_cast<const uint8_t *>(view);
                mapped.size = static_cast<size_t>(size.QuadPart);
            }
            CloseHandle(mapping);
        }
    }
    CloseHandle(file);
    return mapped;
}

void unmap_file(MappedFile file) {
    if (file.data != nullptr)
        UnmapViewOfFile(file.data);
}

} // namespace egbb

#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace egbb {

MappedFile map_file(const char *file_name) {
    MappedFile mapped = {nullptr, 0};
    int file = open(file_name, O_RDONLY);
    if (file < 0)
        return mapped;
    struct stat status;
    if (fstat(file, &status) == 0 && status.st_size > 0) {
        void *view =
            mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_SHARED, file, 0);
        if (view != MAP_FAILED) {
            mapped.data = static_cast<const uint8_t *>(view);
            mapped.size = static_cast<size_t>(status.st_size);
        }
    }
    close(file);
    return mapped;
}

void unmap_file(MappedFile file) {
    if (file.data != nullptr)
        munmap(const_cast<uint8_t *>(file.data), file.size);
}

} // namespace egbb
#endif
