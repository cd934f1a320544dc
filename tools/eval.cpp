// quillet-eval "FEN": prints "eval N", the static score of the position from the side to move's
// view, computed with an empty evaluation cache. A text that is no position gives one line on
// standard error and exit status 2.

#include <cstdio>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"

// The first four whitespace-separated fields of the FEN joined with nothing between them, as
// load_fen reads them; empty when the text has fewer than four fields.
static std::string joined_setup_text(const char *fen) {
    std::string joined;
    int fields = 0;
    const char *p = fen;
    while (fields < 4) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == '\0')
            break;
        std::string field;
        while (*p != '\0' && *p != ' ' && *p != '\t')
            field += *p++;
        // The side field must name a side: load_fen would otherwise keep an arbitrary one.
        if (fields == 1 && field != "w" && field != "b")
            return "";
        joined += field;
        fields++;
    }
    return fields == 4 ? joined : "";
}

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillet-eval \"FEN\"\n");
        return 2;
    }
    init_keys();
    std::string text = joined_setup_text(argv[1]);
    if (text.empty() || !load_fen(text.c_str())) {
        std::fprintf(stderr, "quillet-eval: not a valid FEN: %s\n", argv[1]);
        return 2;
    }
    std::printf("eval %d\n", evaluate(-MATE, MATE));
    return 0;
}
