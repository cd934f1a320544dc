// quillet-book: turns PGN games into an opening book for the engine.
//
// Every game is replayed on the engine's own board: each move in standard algebraic notation
// is matched against the generated legal moves, so the book holds only moves the engine can
// play, spelled exactly as the engine spells its game so far (coordinate text, run together,
// one line per game, at most the first N half-moves).
//
//   quillet-book [-n N] [--min-elo R] [--require-elo] [--result R] [--winner-only]
//                [--for white|black] [--unique] [--drop-prefixes] [--spaced] [-o FILE]
//                FILE.pgn...
//
// A game that cannot be read (a move that matches no legal move or more than one, a broken
// comment or variation) is reported on standard error with its number, its White, Black and
// Event tags and the move; it is left out, the others are still written, and the exit status
// is 1. Usage errors exit with 2.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "resources/resources.h"

// Half-moves per line unless -n says otherwise; the engine consults its book only while the
// game is shorter than BOOK_MAX_HISTORY half-moves.
constexpr int DEFAULT_HALF_MOVES = 30;
// The engine reads book lines up to this many characters; longer lines are cut at a move.
constexpr int BOOK_LINE_LIMIT = BOOK_LINE_SIZE - 1;

// What the command line asked for.
struct Options {
    int half_moves = DEFAULT_HALF_MOVES;
    int min_elo = 0;               // 0: no rating filter
    int require_elo = 0;           // 1: a game needs both ratings to pass --min-elo
    std::set<std::string> results; // empty: any result
    int winner_only = 0;           // 1: decisive games only
    int book_side = EMPTY;         // WHITE or BLACK for --for, EMPTY for a plain book
    int unique = 0;                // 1: each line once
    int drop_prefixes = 0;         // 1: no line that another line continues
    int spaced = 0;                // 1: a blank between moves (for other tools, not the engine)
    std::string output;            // empty: standard output
    std::vector<std::string> inputs;
};

// One game as read from the PGN text, before it is replayed.
struct PgnGame {
    int number = 0;                                        // 1-based, counted over all files
    std::vector<std::pair<std::string, std::string>> tags; // in file order
    std::vector<std::string> moves;                        // the main line's move words
    std::string result_token;                              // the movetext's closing result
    std::string syntax_error;                              // empty when the text was sound
};

// A move word taken apart: either a castling or a piece, a destination and the hints.
struct SanMove {
    int castle = 0; // 0 none, 1 king side, 2 queen side
    int kind = PAWN;
    int to = NO_SQUARE;
    int from_file = -1; // 0..7 when the word names it
    int from_row = -1;  // 0..7 (0 = rank 8) when the word names it
    int promotion = 0;  // MOVE_PROMO_Q..MOVE_PROMO_N, or 0
};

// ---- Reading PGN text ----

static std::string tag_value(const PgnGame &game, const char *name) {
    for (const auto &tag : game.tags)
        if (tag.first == name)
            return tag.second;
    return "";
}

// How a game is named in messages: its number and the White, Black and Event tags it has.
static std::string game_label(const PgnGame &game) {
    std::string label = "game " + std::to_string(game.number);
    const char *names[] = {"White", "Black", "Event"};
    std::string tags;
    for (const char *name : names) {
        std::string value = tag_value(game, name);
        if (value.empty())
            continue;
        tags += tags.empty() ? "" : ", ";
        tags += std::string(name) + " \"" + value + "\"";
    }
    // Opening lines such as the ECO classification have no players; their name tells them.
    if (tags.empty() && !tag_value(game, "Opening").empty())
        tags = "Opening \"" + tag_value(game, "Opening") + "\"";
    return tags.empty() ? label : label + " (" + tags + ")";
}

static int is_result_token(const std::string &word) {
    return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*";
}

// Reads "[Name "Value"]" starting at text[i] == '['; returns the index after the ']'. The value
// may hold ']' and escaped quotes; a tag broken off at the line end keeps what it has.
static size_t read_tag(const std::string &text, size_t i, PgnGame &game) {
    size_t k = i + 1;
    std::string name;
    std::string value;
    while (k < text.size() && text[k] != '"' && text[k] != ']' && text[k] != '\n') {
        if (text[k] != ' ' && text[k] != '\t')
            name += text[k];
        k++;
    }
    if (k < text.size() && text[k] == '"') {
        for (k++; k < text.size() && text[k] != '"' && text[k] != '\n'; k++) {
            if (text[k] == '\\' && k + 1 < text.size())
                k++;
            value += text[k];
        }
        while (k < text.size() && text[k] != ']' && text[k] != '\n')
            k++;
    }
    game.tags.emplace_back(name, value);
    return k < text.size() && text[k] == ']' ? k + 1 : k;
}

// Cuts the PGN text into games. A tag section after movetext starts a new game; a result token
// ends one. Comments, ';' remarks, '%' lines, variations (nested), numeric glyphs and move
// numbers are dropped; the main line's move words stay in order.
static std::vector<PgnGame> split_games(const std::string &text, int &game_count) {
    std::vector<PgnGame> games;
    PgnGame game;
    int in_game = 0;  // something of the current game has been read
    int in_moves = 0; // its movetext has begun
    int depth = 0;    // variation nesting
    auto finish = [&]() {
        if (in_game) {
            if (depth > 0 && game.syntax_error.empty())
                game.syntax_error = "variation not closed before the game ends";
            games.push_back(game);
        }
        game = PgnGame();
        in_game = in_moves = depth = 0;
    };
    auto start = [&]() {
        if (!in_game) {
            in_game = 1;
            game.number = ++game_count;
        }
    };
    size_t i = 0;
    size_t n = text.size();
    if (n >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;
    while (i < n) {
        char c = text[i];
        int line_start = i == 0 || text[i - 1] == '\n';
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            i++;
        } else if (c == '%' && line_start) {
            size_t end = text.find('\n', i);
            i = end == std::string::npos ? n : end;
        } else if (c == ';') {
            size_t end = text.find('\n', i);
            i = end == std::string::npos ? n : end;
        } else if (c == '{') {
            start();
            size_t end = text.find('}', i);
            if (end == std::string::npos) {
                if (game.syntax_error.empty())
                    game.syntax_error = "comment not closed";
                i = n;
            } else {
                i = end + 1;
            }
        } else if (c == '[' && depth == 0 && (!in_moves || line_start)) {
            if (in_moves)
                finish();
            start();
            i = read_tag(text, i, game);
        } else if (c == '(') {
            start();
            depth++;
            i++;
        } else if (c == ')') {
            if (depth == 0 && game.syntax_error.empty())
                game.syntax_error = "')' without a variation";
            depth = depth > 0 ? depth - 1 : 0;
            i++;
        } else {
            start();
            in_moves = 1;
            size_t end = i;
            while (end < n && !std::strchr(" \t\r\n{}();[", text[end]))
                end++;
            if (end == i) { // a stray '}' or '['
                if (depth == 0 && game.syntax_error.empty())
                    game.syntax_error = std::string("unexpected '") + c + "'";
                i++;
                continue;
            }
            std::string word = text.substr(i, end - i);
            i = end;
            if (depth > 0)
                continue;
            if (is_result_token(word)) {
                game.result_token = word;
                finish();
                continue;
            }
            // "12." and "12..." before a move, or standing alone.
            size_t digits = 0;
            while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9')
                digits++;
            if (digits > 0 && digits < word.size() && word[digits] == '.') {
                size_t dots = digits;
                while (dots < word.size() && word[dots] == '.')
                    dots++;
                word = word.substr(dots);
            } else if (digits == word.size()) {
                word.clear();
            }
            if (word.empty() || word[0] == '$')
                continue;
            game.moves.push_back(word);
        }
    }
    if (in_game && (!game.moves.empty() || !game.tags.empty()))
        finish();
    return games;
}

// ---- Moves in standard algebraic notation ----

static int piece_of_letter(char c) {
    switch (c) {
    case 'N':
        return KNIGHT;
    case 'B':
        return BISHOP;
    case 'R':
        return ROOK;
    case 'Q':
        return QUEEN;
    case 'K':
        return KING;
    default:
        return EMPTY;
    }
}

static int promotion_of_letter(char c) {
    switch (c) {
    case 'Q':
    case 'q':
        return MOVE_PROMO_Q;
    case 'R':
    case 'r':
        return MOVE_PROMO_R;
    case 'B':
    case 'b':
        return MOVE_PROMO_B;
    case 'N':
    case 'n':
        return MOVE_PROMO_N;
    default:
        return 0;
    }
}

static int ends_with(const std::string &s, const char *tail) {
    size_t k = std::strlen(tail);
    return s.size() >= k && s.compare(s.size() - k, k, tail) == 0;
}

// Takes a move word apart; 1 when it has the shape of a move.
static int parse_san(const std::string &word, SanMove &san) {
    std::string s = word;
    for (;;) {
        if (!s.empty() && std::strchr("+#!?", s.back()))
            s.pop_back();
        else if (ends_with(s, "e.p."))
            s.resize(s.size() - 4);
        else
            break;
    }
    san = SanMove();
    if (s == "O-O" || s == "0-0") {
        san.castle = 1;
        return 1;
    }
    if (s == "O-O-O" || s == "0-0-0") {
        san.castle = 2;
        return 1;
    }
    if (s.size() >= 3 && promotion_of_letter(s.back()) != 0) {
        char before = s[s.size() - 2];
        if (before == '=' || before == '1' || before == '8') {
            san.promotion = promotion_of_letter(s.back());
            s.pop_back();
            if (before == '=')
                s.pop_back();
        }
    }
    if (s.size() < 2)
        return 0;
    char file = s[s.size() - 2];
    char rank = s[s.size() - 1];
    san.to = square_of_text(file, rank);
    if (san.to == NO_SQUARE)
        return 0;
    size_t first = 0;
    if (piece_of_letter(s[0]) != EMPTY) {
        san.kind = piece_of_letter(s[0]);
        first = 1;
    } else if (s[0] == 'P') {
        first = 1;
    }
    for (size_t k = first; k + 2 < s.size(); k++) {
        char c = s[k];
        if (c == 'x' || c == ':' || c == '-')
            continue;
        if (c >= 'a' && c <= 'h' && san.from_file < 0)
            san.from_file = c - 'a';
        else if (c >= '1' && c <= '8' && san.from_row < 0)
            san.from_row = '8' - c;
        else
            return 0;
    }
    if (san.promotion != 0 && san.kind != PAWN)
        return 0;
    // A pawn that changes file captures, and its word names the file it comes from.
    if (san.kind == PAWN && san.from_file < 0)
        san.from_file = file_of(san.to);
    return 1;
}

static int san_matches(const SanMove &san, const Move &m) {
    if (san.castle != 0)
        return m.type == MOVE_CASTLE && file_of(m.to) == (san.castle == 1 ? 6 : 2);
    if (m.type == MOVE_CASTLE || board_kind[m.from] != san.kind || m.to != san.to)
        return 0;
    if (san.from_file >= 0 && file_of(m.from) != san.from_file)
        return 0;
    if (san.from_row >= 0 && row_of(m.from) != san.from_row)
        return 0;
    if (san.promotion != 0)
        return m.type == san.promotion;
    return m.type < MOVE_PROMO_Q;
}

// Plays the move a word names on the engine's board. Returns 1 when exactly one legal move
// matches; otherwise leaves the board as it was and describes why in problem.
static int play_san(const std::string &word, std::string &problem) {
    SanMove san;
    if (!parse_san(word, san)) {
        problem = "not a move";
        return 0;
    }
    MoveList list;
    search_ply = 0;
    int count = generate_moves(side_to_move, list);
    int matches = 0;
    Move found = no_move;
    for (int i = 0; i < count; i++) {
        if (!san_matches(san, list[i]) || !make_move(list[i]))
            continue;
        unmake_move();
        if (matches++ == 0)
            found = list[i];
    }
    if (matches != 1) {
        problem = matches == 0 ? "no legal move matches" : "more than one legal move matches";
        return 0;
    }
    make_move(found);
    search_ply = 0;
    return 1;
}

// ---- Filters ----

// A rating tag as a number, or -1 when it is absent or no number.
static int rating_of(const PgnGame &game, const char *name) {
    std::string value = tag_value(game, name);
    if (value.empty() || value[0] < '0' || value[0] > '9')
        return -1;
    return std::atoi(value.c_str());
}

static std::string result_of(const PgnGame &game) {
    std::string result = tag_value(game, "Result");
    return result.empty() ? game.result_token : result;
}

// Whether the game's tags pass the rating and result filters.
static int tags_pass(const PgnGame &game, const Options &options) {
    if (options.min_elo > 0) {
        int ratings[2] = {rating_of(game, "WhiteElo"), rating_of(game, "BlackElo")};
        for (int rating : ratings) {
            if (rating < 0 ? options.require_elo : rating < options.min_elo)
                return 0;
        }
    }
    std::string result = result_of(game);
    if (!options.results.empty() && !options.results.count(result))
        return 0;
    if (options.winner_only && result != "1-0" && result != "0-1")
        return 0;
    // A book for one side leaves out the games that side lost.
    if (options.book_side == WHITE && result == "0-1")
        return 0;
    if (options.book_side == BLACK && result == "1-0")
        return 0;
    return 1;
}

// Whether a book line for one side can ever give that side a move.
static int line_serves_side(const std::vector<std::string> &moves, int side) {
    if (side == BLACK)
        return moves.size() >= 2;
    if (side == WHITE) {
        if (moves.size() < 3)
            return 0;
        // As White the engine picks its first move itself and reads its book from its second.
        for (const char *first : BOOK_FIRST_MOVES)
            if (moves[0] == first)
                return 1;
        return 0;
    }
    return !moves.empty();
}

// ---- The whole run ----

static int usage(const char *problem) {
    if (problem)
        std::fprintf(stderr, "quillet-book: %s\n", problem);
    std::fprintf(stderr,
                 "usage: quillet-book [options] FILE.pgn... ('-' reads standard input)\n"
                 "  -n N              at most N half-moves per line (default %d)\n"
                 "  --min-elo R       games whose WhiteElo and BlackElo, where given, are >= R\n"
                 "  --require-elo     with --min-elo, leave out games without both ratings\n"
                 "  --result R        games with result R (1-0, 0-1, 1/2-1/2, *); repeatable\n"
                 "  --winner-only     decisive games only\n"
                 "  --for white|black a book for the engine playing that side: no games that\n"
                 "                    side lost, no line that never gives it a move (as White,\n"
                 "                    lines must open e2e4, d2d4, c2c4 or g1f3)\n"
                 "  --unique          each line once\n"
                 "  --drop-prefixes   no line that is the beginning of another line\n"
                 "  --spaced          a blank between the moves (a list for other tools; the\n"
                 "                    engine reads its book with the moves run together)\n"
                 "  -o FILE           write the book to FILE (default: standard output)\n",
                 DEFAULT_HALF_MOVES);
    return 2;
}

static int parse_options(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        auto value = [&](const char *name) -> const char * {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quillet-book: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        const char *v = nullptr;
        if (arg == "-n") {
            if (!(v = value("-n")) || (options.half_moves = std::atoi(v)) <= 0)
                return 0;
        } else if (arg == "--min-elo") {
            if (!(v = value("--min-elo")) || (options.min_elo = std::atoi(v)) <= 0)
                return 0;
        } else if (arg == "--require-elo") {
            options.require_elo = 1;
        } else if (arg == "--result") {
            if (!(v = value("--result")) || !is_result_token(v))
                return 0;
            options.results.insert(v);
        } else if (arg == "--winner-only") {
            options.winner_only = 1;
        } else if (arg == "--for") {
            if (!(v = value("--for")))
                return 0;
            if (std::strcmp(v, "white") == 0)
                options.book_side = WHITE;
            else if (std::strcmp(v, "black") == 0)
                options.book_side = BLACK;
            else
                return 0;
        } else if (arg == "--unique") {
            options.unique = 1;
        } else if (arg == "--drop-prefixes") {
            options.drop_prefixes = 1;
        } else if (arg == "--spaced") {
            options.spaced = 1;
        } else if (arg == "-o") {
            if (!(v = value("-o")))
                return 0;
            options.output = v;
        } else if (arg == "-h" || arg == "--help") {
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "quillet-book: unknown option %s\n", arg.c_str());
            return 0;
        } else {
            options.inputs.push_back(arg);
        }
    }
    return !options.inputs.empty();
}

static int read_file(const std::string &name, std::string &text) {
    FILE *f = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    if (!f)
        return 0;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, got);
    int ok = !std::ferror(f);
    if (f != stdin)
        std::fclose(f);
    return ok;
}

// Counts for the closing summary.
struct Tally {
    int games = 0;
    int unreadable = 0;
    int set_up = 0;
    int filtered = 0;
};

// Replays one game and, when it passes the filters, appends its book line. Returns 0 for a
// game that cannot be read (after printing why).
static int book_line_of(const PgnGame &game, const std::string &file, const Options &options,
                        std::vector<std::string> &lines, Tally &tally) {
    auto fail = [&](const std::string &what) {
        std::fprintf(stderr, "quillet-book: %s: %s: %s\n", file.c_str(), game_label(game).c_str(),
                     what.c_str());
        tally.unreadable++;
        return 0;
    };
    if (!game.syntax_error.empty())
        return fail(game.syntax_error);
    std::string fen = tag_value(game, "FEN");
    if (!fen.empty() || tag_value(game, "SetUp") == "1") {
        tally.set_up++; // a book starts from the initial position
        return 1;
    }
    new_game();
    std::vector<std::string> moves;
    for (size_t ply = 0; ply < game.moves.size() && history_count < MAX_HISTORY - 1; ply++) {
        std::string problem;
        if (!play_san(game.moves[ply], problem)) {
            std::string where = std::to_string(ply / 2 + 1) + (ply % 2 == 0 ? ". " : "... ");
            return fail("move " + where + game.moves[ply] + ": " + problem);
        }
        const UndoRecord &played = history_stack[history_count - 1];
        moves.push_back(move_to_text(played.from, played.to, played.type));
    }
    if (!tags_pass(game, options)) {
        tally.filtered++;
        return 1;
    }
    std::string line;
    int count = 0;
    for (const std::string &move : moves) {
        if (count == options.half_moves || line.size() + move.size() > BOOK_LINE_LIMIT)
            break;
        line += (options.spaced && count > 0 ? " " : "") + move;
        count++;
    }
    moves.resize(count);
    if (!line_serves_side(moves, options.book_side)) {
        tally.filtered++;
        return 1;
    }
    lines.push_back(line);
    return 1;
}

// Applies --unique and --drop-prefixes, keeping the lines in their order.
static std::vector<std::string> thin_lines(const std::vector<std::string> &lines,
                                           const Options &options) {
    std::set<std::string> dropped;
    if (options.drop_prefixes) {
        std::vector<std::string> sorted = lines;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i + 1 < sorted.size(); i++)
            if (sorted[i + 1].compare(0, sorted[i].size(), sorted[i]) == 0)
                dropped.insert(sorted[i]);
    }
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const std::string &line : lines) {
        if (dropped.count(line))
            continue;
        if ((options.unique || options.drop_prefixes) && !seen.insert(line).second)
            continue;
        kept.push_back(line);
    }
    return kept;
}

int main(int argc, char **argv) {
    Options options;
    if (!parse_options(argc, argv, options))
        return usage(nullptr);
    init_keys();
    int status = 0;
    Tally tally;
    std::vector<std::string> lines;
    int game_count = 0;
    for (const std::string &file : options.inputs) {
        std::string text;
        if (!read_file(file, text)) {
            std::fprintf(stderr, "quillet-book: cannot read %s\n", file.c_str());
            status = 1;
            continue;
        }
        for (const PgnGame &game : split_games(text, game_count)) {
            tally.games++;
            if (!book_line_of(game, file, options, lines, tally))
                status = 1;
        }
    }
    std::vector<std::string> kept = thin_lines(lines, options);
    FILE *out = options.output.empty() ? stdout : std::fopen(options.output.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "quillet-book: cannot write %s\n", options.output.c_str());
        return 1;
    }
    for (const std::string &line : kept)
        std::fprintf(out, "%s\n", line.c_str());
    if (out != stdout && std::fclose(out) != 0) {
        std::fprintf(stderr, "quillet-book: cannot write %s\n", options.output.c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "quillet-book: %d games read, %zu lines written (%d filtered out, %d from set-up "
                 "positions skipped, %d unreadable)\n",
                 tally.games, kept.size(), tally.filtered, tally.set_up, tally.unreadable);
    return status;
}
