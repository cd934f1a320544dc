// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// quillet-eval "FEN": prints "eval N", the static score of the position from the side to move's
// view, computed with an empty evaluation cache. --help prints the usage on standard output. A
// text that is no position gives a line naming it, then the usage, on standard error and exit
// status 2.

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "build_config.h"
#include "eval/eval.h"
#include "search/search.h"

static const char USAGE[] = "usage: quillet-eval \"FEN\"\n"
                            "  Prints \"eval N\", the static evaluation of the position in\n"
                            "  centipawns from the side to move's view.\n";

int main(int argc, char **argv) {
    if (answer_version(argc, argv, "quillet-eval"))
        return 0;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s", USAGE);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "quillet-eval: %d arguments: expected one, the FEN in quotes\n%s",
                     argc - 1, USAGE);
        return 2;
    }
    init_keys();
    if (!load_fen_record(argv[1])) {
        std::fprintf(stderr,
                     "quillet-eval: not a valid FEN \"%s\": expected a position such as "
                     "\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"\n%s",
                     argv[1], USAGE);
        return 2;
    }
    std::printf("eval %d\n", evaluate(-MATE, MATE));
    return 0;
}
