// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// quillet-perft DEPTH "FEN": counts the leaves of the legal move tree of a position, with the
// count below each legal root move in generation order, then the total.
//
// The FEN has six fields, of which the last two (half-move clock, move number) may be missing
// and are not read. --help prints the usage on standard output. A bad FEN or depth gives a line
// naming it and what was expected, then the usage, on standard error and exit status 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "build_config.h"

// The last ply is counted without being made: legal_move_count answers for each move whether
// make_move would accept it.
static uint64_t perft(int depth) {
    if (depth <= 1)
        return static_cast<uint64_t>(legal_move_count());
    MoveList moves;
    int count = generate_moves(side_to_move, moves);
    uint64_t leaves = 0;
    for (int i = 0; i < count; i++) {
        if (!make_move(moves[i]))
            continue;
        leaves += perft(depth - 1);
        unmake_move();
    }
    return leaves;
}

// A positive decimal number, nothing else.
static int parse_depth(const char *text) {
    if (text == nullptr || *text == '\0')
        return 0;
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > 64)
        return 0;
    return static_cast<int>(value);
}

static const char USAGE[] =
    "usage: quillet-perft DEPTH \"FEN\"\n"
    "  Counts the leaves of the legal move tree of the position to DEPTH (1 to 64) plies:\n"
    "  one line per legal root move, then \"nodes N\". The FEN may lack its last two fields.\n";

// A line saying what was wrong, then the usage; exit status 2.
static int bad_argument(const char *problem, const char *argument) {
    std::fprintf(stderr, problem, argument);
    std::fprintf(stderr, "\n%s", USAGE);
    return 2;
}

int main(int argc, char **argv) {
    if (answer_version(argc, argv, "quillet-perft"))
        return 0;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s", USAGE);
        return 0;
    }
    if (argc < 3)
        return bad_argument("quillet-perft: %s: expected a DEPTH and a FEN",
                            argc < 2 ? "no arguments" : "only one argument");
    int depth = parse_depth(argv[1]);
    if (depth == 0)
        return bad_argument("quillet-perft: bad depth \"%s\": expected a number from 1 to 64",
                            argv[1]);
    // The FEN may also come unquoted, as several arguments.
    std::string fen = argv[2];
    for (int i = 3; i < argc; i++)
        fen += std::string(" ") + argv[i];

    init_keys();
    if (!load_fen_record(fen.c_str()))
        return bad_argument("quillet-perft: bad FEN \"%s\": expected a position in FEN, such as "
                            "\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"",
                            fen.c_str());

    MoveList moves;
    int count = generate_moves(side_to_move, moves);
    uint64_t total = 0;
    for (int i = 0; i < count; i++) {
        if (!make_move(moves[i]))
            continue;
        uint64_t leaves = depth <= 1 ? 1 : perft(depth - 1);
        unmake_move();
        total += leaves;
        std::printf("%s: %llu\n", move_to_text(moves[i].from, moves[i].to, moves[i].type),
                    static_cast<unsigned long long>(leaves));
    }
    std::printf("nodes %llu\n", static_cast<unsigned long long>(total));
    return 0;
}
