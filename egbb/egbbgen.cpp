// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// quillet-egbbgen: computes the endgame tables and writes them into a directory.
//
//   quillet-egbbgen [-j THREADS] DIR [ENDING ...]
//
// Without endings every table is computed; with endings (names such as kqkr or kbnk, in any
// letter case, always with the stronger side first) those and every ending they lead into.
// THREADS defaults to the number of processors; 0 and 1 both compute in the program's own
// thread. One line per table, then a total with the time and the size. --help prints the usage
// on standard output and creates nothing, --version the version and the licence; a bad argument
// gets a line naming it and what was expected, then the usage, on standard error, exit status
// 2, and nothing is created either. A directory that cannot be made or a table that cannot be
// written is named with the system's reason, exit status 1.
#include "egbb/egbb.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "build_config.h"

static void print_usage(FILE *out) {
    std::fprintf(out,
                 "usage: quillet-egbbgen [-j THREADS] DIR [ENDING ...]\n"
                 "  Computes the endgame tables into DIR (created when missing). Without ENDINGs\n"
                 "  every table of up to four men; with names such as kqkr or KBNK (the stronger\n"
                 "  side first) those and every ending they lead into. THREADS: the threads that\n"
                 "  compute at once (default: the number of processors); 0 and 1 both compute in\n"
                 "  the program's own thread, without helpers.\n");
}

// A line saying what was wrong, then the usage; exit status 2.
static int bad_argument(const std::string &argument, const char *expected) {
    std::fprintf(stderr, "quillet-egbbgen: %s: expected %s\n", argument.c_str(), expected);
    print_usage(stderr);
    return 2;
}

// A decimal number of 0 or more and nothing else, or -1.
static int parse_threads(const char *text) {
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 4096)
        return -1;
    return static_cast<int>(value);
}

int main(int argc, char **argv) {
    if (answer_version(argc, argv, "quillet-egbbgen"))
        return 0;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        print_usage(stdout);
        return 0;
    }
    egbb::init_egbb();
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "-j") == 0) {
        if (arg + 1 >= argc)
            return bad_argument("-j", "a number of threads after it");
        threads = parse_threads(argv[arg + 1]);
        if (threads < 0)
            return bad_argument(std::string("-j \"") + argv[arg + 1] + "\"",
                                "a number of threads, 0 or more");
        arg += 2;
    }
    if (arg >= argc)
        return bad_argument("no directory", "a DIR to write the tables into");
    if (argv[arg][0] == '-' || argv[arg][0] == '\0')
        return bad_argument(std::string("\"") + argv[arg] + "\"", "-j THREADS or a directory name");
    std::string dir = argv[arg++];
    if (dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    int wanted[egbb::ENDING_COUNT];
    int wanted_count = 0;
    for (; arg < argc; arg++) {
        std::string name = argv[arg];
        for (char &c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        int ending = egbb::find_ending_by_name(name.c_str());
        if (ending < 0)
            return bad_argument(std::string("no ending \"") + argv[arg] + "\"",
                                "an ending of at most four men named with the stronger side "
                                "first, such as kqk, krkn or kpkp");
        if (wanted_count == egbb::ENDING_COUNT)
            return bad_argument(std::string("\"") + argv[arg] + "\"", "each ending named once");
        wanted[wanted_count++] = ending;
    }
    // Only a command line found good creates the directory.
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "quillet-egbbgen: cannot create \"%s\": %s\n", dir.c_str(),
                     error.message().c_str());
        return 1;
    }
    if (wanted_count == 0)
        for (; wanted_count < egbb::ENDING_COUNT; wanted_count++)
            wanted[wanted_count] = wanted_count;
    auto start = std::chrono::steady_clock::now();
    if (!egbb::generate_tables(dir.c_str(), wanted, wanted_count, threads, stdout))
        return 1;
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int tables = 0;
    unsigned long long bytes = 0;
    for (int i = 0; i < egbb::ENDING_COUNT; i++) {
        if (egbb::endings[i].data[egbb::WHITE] == nullptr)
            continue;
        tables++;
        bytes += egbb::TABLE_HEADER_SIZE + 2ull * egbb::endings[i].size;
    }
    std::printf("%d tables, %llu bytes (%.1f MiB) in %s, %.1f s with %d threads\n", tables, bytes,
                static_cast<double>(bytes) / 1048576.0, dir.c_str(), seconds,
                threads > 0 ? threads : 1);
    egbb::release_generated_tables();
    return 0;
}
