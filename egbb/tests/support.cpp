// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

#include "egbb/tests/support.h"

#include "tests/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The directory test_table_dir answers, empty until its first call.
std::string table_dir;
// The directory made for a test program started by hand, removed at exit; empty otherwise.
std::string temporary_dir;

void remove_temporary_dir() {
    std::error_code error;
    // The overload taking an error code is used so that a failed removal at exit does not throw.
    if (!temporary_dir.empty())
        std::filesystem::remove_all(temporary_dir, error);
}

// Turns the blank-separated names into ending numbers. An unknown name aborts, so a misspelt one
// cannot quietly shrink the set of tables.
std::vector<int> wanted_endings() {
    std::vector<int> wanted;
    std::istringstream names(EGBB_TEST_ENDINGS);
    std::string name;
    while (names >> name) {
        int ending = egbb::find_ending_by_name(name.c_str());
        if (ending < 0) {
            std::fprintf(stderr, "no ending %s\n", name.c_str());
            std::abort();
        }
        wanted.push_back(ending);
    }
    return wanted;
}

// 1 when every wanted ending and every ending it leads into is loaded.
int all_loaded(const std::vector<int> &wanted) {
    // Follows dependencies from a work list, so indirect ones are checked too; an ending reached
    // by two routes is simply checked again.
    std::vector<int> stack = wanted;
    while (!stack.empty()) {
        int ending = stack.back();
        stack.pop_back();
        // Testing White's pointer is enough, since loading a file sets both sides' pointers
        // together.
        if (egbb::endings[ending].data[egbb::WHITE] == nullptr)
            return 0;
        int dependencies[16];
        int count = egbb::ending_dependencies(ending, dependencies);
        stack.insert(stack.end(), dependencies, dependencies + count);
    }
    return 1;
}

} // namespace

const char *test_table_dir() {
    if (!table_dir.empty())
        return table_dir.c_str();
    egbb::init_egbb();
    const char *given = std::getenv("EGBB_TEST_TABLES");
    if (given != nullptr && given[0] != '\0') {
        table_dir = given;
    } else {
        temporary_dir = make_temp_dir();
        // The separator is needed because table file names are formed by joining the directory and
        // the ending's name directly.
        table_dir = temporary_dir + "/";
        std::atexit(remove_temporary_dir);
    }
    std::vector<int> wanted = wanted_endings();
    egbb::load_table_files(table_dir.c_str());
    // Tables already present are used as they are; generation runs only when a wanted ending or
    // one it leads into did not load.
    if (!all_loaded(wanted)) {
        std::error_code error;
        std::filesystem::create_directories(table_dir, error);
        int threads = static_cast<int>(std::thread::hardware_concurrency());
        if (!egbb::generate_tables(table_dir.c_str(), wanted.data(),
                                   static_cast<int>(wanted.size()), threads, nullptr))
            std::abort();
        egbb::release_generated_tables();
        // Generation writes files, so they are mapped afresh here before the second check, which
        // aborts if anything is still absent.
        egbb::load_table_files(table_dir.c_str());
    }
    if (!all_loaded(wanted))
        std::abort();
    return table_dir.c_str();
}

// Opens the library on the first call and keeps it open, so the function pointers stay valid for
// the rest of the program. Later calls return the same object.
const BitbaseLibrary &bitbase_library() {
    static BitbaseLibrary library;
    static int opened = 0;
    if (opened)
        return library;
    void *handle = load_library(EGBB_LIBRARY_FILE);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", EGBB_LIBRARY_FILE);
        std::abort();
    }
    library.load_egbb = reinterpret_cast<int (*)(char *)>(library_function(handle, "load_egbb"));
    library.probe_egbb = reinterpret_cast<int (*)(int, int, int, int, int, int, int)>(
        library_function(handle, "probe_egbb"));
    if (library.load_egbb == nullptr || library.probe_egbb == nullptr)
        std::abort();
    // load_egbb takes a non-const char pointer, so it gets a writable copy; the + 1 includes the
    // terminating zero. Calling test_table_dir here also makes sure the tables exist before the
    // library looks for them.
    std::vector<char> dir(test_table_dir(), test_table_dir() + std::strlen(test_table_dir()) + 1);
    library.load_egbb(dir.data());
    opened = 1;
    return library;
}
