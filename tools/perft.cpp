// quillet-perft DEPTH "FEN": counts the leaves of the legal move tree of a position, with the
// count below each legal root move in generation order, then the total.
//
// The FEN has six fields, of which the last two (half-move clock, move number) may be missing
// and are not read. A bad FEN or depth gives one line on standard error and exit status 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"

static uint64_t perft(int depth) {
    MoveList moves;
    int count = generate_moves(side_to_move, moves);
    uint64_t leaves = 0;
    for (int i = 0; i < count; i++) {
        if (!make_move(moves[i]))
            continue;
        leaves += depth <= 1 ? 1 : perft(depth - 1);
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

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: quillet-perft DEPTH \"FEN\"\n");
        return 2;
    }
    int depth = parse_depth(argv[1]);
    if (depth == 0) {
        std::fprintf(stderr, "quillet-perft: bad depth \"%s\"\n", argv[1]);
        return 2;
    }
    // The FEN may also come unquoted, as several arguments.
    std::string fen = argv[2];
    for (int i = 3; i < argc; i++)
        fen += std::string(" ") + argv[i];

    init_keys();
    if (!load_fen_record(fen.c_str())) {
        std::fprintf(stderr, "quillet-perft: bad FEN \"%s\"\n", fen.c_str());
        return 2;
    }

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
