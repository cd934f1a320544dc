// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// quillet-bench [DEPTH [THREADS]]: searches a fixed list of positions to a fixed depth, each
// from emptied tables as after "setboard", with the input poll and the clock switched off, and
// prints the node count of each and the total. The total is the alarm for changed behaviour: it
// must be the same in every build of the same source. With more than one search thread the
// counts vary from run to run; the time to the depth is what such a run measures.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "build_config.h"
#include "eval/eval.h"
#include "frontend/frontend.h"
#include "resources/resources.h"
#include "search/search.h"

// Openings, middlegames, tactics and endgames; FEN records of which only the first four fields
// are read.
static const char *const bench_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R b KQ - 1 5",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 0 8",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 1",
    "8/8/8/8/5kp1/P7/8/1K1N4 w - - 0 1",
    "8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w - - 0 1",
    "8/8/3P3k/8/1p6/8/1P6/1K3n2 b - - 0 1",
    "8/R7/2q5/8/6k1/8/1P5K/8 w - - 0 1",
    "8/6pk/1p6/8/PP3p1p/5P2/4KP1q/3Q4 w - - 0 1",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/8 b - - 0 1",
    "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - - 0 1",
    "8/3p4/p1bk3p/Pp6/1Kp1PpPp/2P2P1P/2P5/5B2 b - - 0 1",
    "5k2/7R/4P2p/5K2/p1r2P1p/8/8/8 b - - 0 1",
    "8/8/8/4k3/8/8/2K1P3/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
};

// The default depth keeps a Release run with the full evaluation within tens of seconds.
constexpr int DEFAULT_BENCH_DEPTH = 10;

static void print_usage(FILE *out) {
    std::fprintf(out,
                 "usage: quillet-bench [DEPTH [THREADS]]\n"
                 "  Searches %d fixed positions to DEPTH (1 to %d, default %d) plies from empty\n"
                 "  tables and prints the nodes of each; the last line, \"bench NODES nodes MS ms\n"
                 "  NPS nps\", is the engine's signature. THREADS (1 to %d, default 1) search\n"
                 "  threads share the work; the counts then vary from run to run.\n",
                 static_cast<int>(sizeof bench_positions / sizeof bench_positions[0]), MAX_PLY,
                 DEFAULT_BENCH_DEPTH, MAX_SEARCH_THREADS);
}

// A decimal number of 1 to limit and nothing else, or 0.
static int parse_count(const char *text, int limit) {
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > limit)
        return 0;
    return static_cast<int>(value);
}

int main(int argc, char **argv) {
    int depth = DEFAULT_BENCH_DEPTH;
    if (answer_version(argc, argv, "quillet-bench"))
        return 0;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        print_usage(stdout);
        return 0;
    }
    if (argc > 3) {
        std::fprintf(stderr,
                     "quillet-bench: extra argument \"%s\": expected at most a DEPTH and THREADS\n",
                     argv[3]);
        print_usage(stderr);
        return 2;
    }
    int threads = 1;
    if (argc > 2) {
        threads = parse_count(argv[2], MAX_SEARCH_THREADS);
        if (threads == 0) {
            std::fprintf(stderr,
                         "quillet-bench: bad thread count \"%s\": expected a number from 1 to %d\n",
                         argv[2], MAX_SEARCH_THREADS);
            print_usage(stderr);
            return 2;
        }
    }
    if (argc > 1) {
        depth = parse_count(argv[1], MAX_PLY);
        if (depth == 0) {
            std::fprintf(stderr,
                         "quillet-bench: bad depth \"%s\": expected a number from 1 to %d\n",
                         argv[1], MAX_PLY);
            print_usage(stderr);
            return 2;
        }
    }
    // The tables of a start-up without a configuration file. Each set-up below empties both
    // before its search.
    allocate_tables();
    init_keys();
    // No input poll and no deadline: only the depth ends a search.
    search_checks_enabled = 0;
    move_time_ms = UNLIMITED_TIME_MS;
    set_search_threads(threads);

    int64_t total_nodes = 0;
    int start_ms = clock_ms();
    int index = 0;
    for (const char *fen : bench_positions) {
        index += 1;
        if (!set_up_position_record(fen)) {
            std::fprintf(stderr, "quillet-bench: position %d rejected: \"%s\"\n", index, fen);
            return 1;
        }
        max_depth = MAX_PLY;
        Move best = search_position(depth);
        int64_t nodes = searched_nodes();
        total_nodes += nodes;
        std::printf("%d %s %" PRId64 "\n", index, move_to_text(best.from, best.to, best.type),
                    nodes);
        std::fflush(stdout);
    }
    int elapsed_ms = elapsed_ms_since(start_ms);
    int64_t nps = total_nodes * 1000 / (elapsed_ms > 0 ? elapsed_ms : 1);
    std::printf("bench %" PRId64 " nodes %d ms %" PRId64 " nps\n", total_nodes, elapsed_ms, nps);
    free_tables();
    return 0;
}
