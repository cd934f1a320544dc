// quillet-perft DEPTH "FEN": counts the leaves of the legal move tree of a position, with the
// count below each legal root move in generation order, then the total.
//
// The FEN has six fields, of which the last two (half-move clock, move number) may be missing
// and are not read. A bad FEN or depth gives one line on standard error and exit status 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

static std::string move_text(const Move &m) {
    std::string text;
    text += static_cast<char>('a' + file_of(m.from));
    text += static_cast<char>('8' - row_of(m.from));
    text += static_cast<char>('a' + file_of(m.to));
    text += static_cast<char>('8' - row_of(m.to));
    if (m.type >= MOVE_PROMO_Q)
        text += "qrbn"[m.type - MOVE_PROMO_Q];
    return text;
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

// Splits on blanks; four to six fields make a FEN, and the first four are run together.
static int joined_fen(const std::string &fen, std::string *joined) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : fen) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!field.empty())
                fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty())
        fields.push_back(field);
    if (fields.size() < 4 || fields.size() > 6)
        return 0;
    // load_fen keeps the previous side for any other letter; here there is none to keep.
    if (fields[1] != "w" && fields[1] != "b")
        return 0;
    *joined = fields[0] + fields[1] + fields[2] + fields[3];
    return 1;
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
    std::string joined;
    if (!joined_fen(fen, &joined) || !load_fen(joined.c_str())) {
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
        std::printf("%s: %llu\n", move_text(moves[i]).c_str(),
                    static_cast<unsigned long long>(leaves));
    }
    std::printf("nodes %llu\n", static_cast<unsigned long long>(total));
    return 0;
}
