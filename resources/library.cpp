// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Loading a dynamic library by file name and looking up its functions: the one place where the
// engine talks to the system's loader. The POSIX and Windows forms stand side by side.
#include "resources/resources.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

void *open_library(const char *file_name) {
    return reinterpret_cast<void *>(LoadLibraryA(file_name));
}

void *find_library_function(void *library, const char *name) {
    if (library == nullptr)
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void *library) {
    if (library != nullptr)
        FreeLibrary(static_cast<HMODULE>(library));
}

#else
#include <dlfcn.h>

// A name without a directory part would send dlopen through the system's library search
// path, whereas Windows looks in the program's own and the current directory. Such a name is
// therefore turned into a path in the current directory, so that a library lying beside the
// engine is the one loaded.
void *open_library(const char *file_name) {
    if (file_name == nullptr || file_name[0] == '\0')
        return nullptr;
    if (std::strchr(file_name, '/') != nullptr)
        return dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
    char local_name[TEXT_SETTING_SIZE + 2];
    int length = std::snprintf(local_name, sizeof local_name, "./%s", file_name);
    if (length < 0 || length >= static_cast<int>(sizeof local_name))
        return nullptr;
    return dlopen(local_name, RTLD_NOW | RTLD_LOCAL);
}

void *find_library_function(void *library, const char *name) {
    if (library == nullptr)
        return nullptr;
    return dlsym(library, name);
}

void close_library(void *library) {
    if (library != nullptr)
        dlclose(library);
}

#endif
