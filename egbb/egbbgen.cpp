// quillet-egbbgen: computes the endgame tables and writes them into a directory.
//
//   quillet-egbbgen [-j THREADS] DIR [ENDING ...]
//
// Without endings every table is computed; with endings (names such as kqkr or kbnk, always
// with the stronger side first) those and every ending they lead into. THREADS defaults to
// the number of processors. One line per table, then a total with the time and the size.
#include "egbb/egbb.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

static int usage() {
    std::fprintf(stderr, "usage: quillet-egbbgen [-j THREADS] DIR [ENDING ...]\n");
    return 2;
}

int main(int argc, char **argv) {
    egbb::init_egbb();
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "-j") == 0) {
        threads = std::atoi(argv[arg + 1]);
        arg += 2;
    }
    if (arg >= argc || threads < 0)
        return usage();
    std::string dir = argv[arg++];
    if (dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    int wanted[egbb::ENDING_COUNT];
    int wanted_count = 0;
    for (; arg < argc; arg++) {
        int ending = egbb::find_ending_by_name(argv[arg]);
        if (ending < 0) {
            std::fprintf(stderr, "quillet-egbbgen: no ending %s\n", argv[arg]);
            return usage();
        }
        wanted[wanted_count++] = ending;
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
