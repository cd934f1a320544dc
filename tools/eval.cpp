// quillet-eval "FEN": prints "eval N", the static score of the position from the side to move's
// view, computed with an empty evaluation cache. A text that is no position gives one line on
// standard error and exit status 2.

#include <cstdio>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillet-eval \"FEN\"\n");
        return 2;
    }
    init_keys();
    if (!load_fen_record(argv[1])) {
        std::fprintf(stderr, "quillet-eval: not a valid FEN: %s\n", argv[1]);
        return 2;
    }
    std::printf("eval %d\n", evaluate(-MATE, MATE));
    return 0;
}
