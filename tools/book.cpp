// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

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
// is 1. --help prints the usage on standard output; a bad argument gets a line naming it and
// what was expected, then the usage, on standard error and exit status 2.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "build_config.h"
#include "resources/resources.h"
#include "tools/pgn.h"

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

static void print_usage(FILE *out) {
    std::fprintf(out,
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
                 "  -o FILE           write the book to FILE (default: standard output)\n"
                 "  --help            this text; --version: the version and the licence\n",
                 DEFAULT_HALF_MOVES);
}

// A decimal number above 0 and nothing else, or 0.
static int positive_number(const char *text) {
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 1000000)
        return 0;
    return static_cast<int>(value);
}

// What parse_options found.
constexpr int OPTIONS_BAD = 0;
constexpr int OPTIONS_GOOD = 1;
constexpr int OPTIONS_HELP = 2;

// Reads the command line into options. A bad argument gets a line on standard error naming
// it and what was expected.
static int parse_options(int argc, char **argv, Options &options) {
    auto bad = [](const char *name, const char *value, const char *expected) {
        std::fprintf(stderr, "quillet-book: %s \"%s\": expected %s\n", name, value, expected);
        return OPTIONS_BAD;
    };
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        auto takes_value = [&](const char *name) -> const char * {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quillet-book: %s: expected a value after it\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        const char *v = nullptr;
        if (arg == "-n") {
            if (!(v = takes_value("-n")))
                return OPTIONS_BAD;
            if ((options.half_moves = positive_number(v)) == 0)
                return bad("-n", v, "a number of half-moves above 0");
        } else if (arg == "--min-elo") {
            if (!(v = takes_value("--min-elo")))
                return OPTIONS_BAD;
            if ((options.min_elo = positive_number(v)) == 0)
                return bad("--min-elo", v, "a rating above 0");
        } else if (arg == "--require-elo") {
            options.require_elo = 1;
        } else if (arg == "--result") {
            if (!(v = takes_value("--result")))
                return OPTIONS_BAD;
            if (!is_result_token(v))
                return bad("--result", v, "1-0, 0-1, 1/2-1/2 or *");
            options.results.insert(v);
        } else if (arg == "--winner-only") {
            options.winner_only = 1;
        } else if (arg == "--for") {
            if (!(v = takes_value("--for")))
                return OPTIONS_BAD;
            if (std::strcmp(v, "white") == 0)
                options.book_side = WHITE;
            else if (std::strcmp(v, "black") == 0)
                options.book_side = BLACK;
            else
                return bad("--for", v, "white or black");
        } else if (arg == "--unique") {
            options.unique = 1;
        } else if (arg == "--drop-prefixes") {
            options.drop_prefixes = 1;
        } else if (arg == "--spaced") {
            options.spaced = 1;
        } else if (arg == "-o") {
            if (!(v = takes_value("-o")))
                return OPTIONS_BAD;
            options.output = v;
        } else if (arg == "-h" || arg == "--help") {
            return OPTIONS_HELP;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr,
                         "quillet-book: unknown option \"%s\": expected one of the options below\n",
                         arg.c_str());
            return OPTIONS_BAD;
        } else {
            options.inputs.push_back(arg);
        }
    }
    if (options.inputs.empty()) {
        std::fprintf(stderr, "quillet-book: no PGN file: expected at least one FILE.pgn or -\n");
        return OPTIONS_BAD;
    }
    return OPTIONS_GOOD;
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
    if (answer_version(argc, argv, "quillet-book"))
        return 0;
    Options options;
    int parsed = parse_options(argc, argv, options);
    if (parsed == OPTIONS_HELP) {
        print_usage(stdout);
        return 0;
    }
    if (parsed == OPTIONS_BAD) {
        print_usage(stderr);
        return 2;
    }
    init_keys();
    int status = 0;
    Tally tally;
    std::vector<std::string> lines;
    int game_count = 0;
    for (const std::string &file : options.inputs) {
        std::string text;
        if (!read_file(file, text)) {
            std::fprintf(stderr, "quillet-book: cannot read \"%s\": %s\n", file.c_str(),
                         std::strerror(errno));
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
        std::fprintf(stderr, "quillet-book: cannot write \"%s\": %s\n", options.output.c_str(),
                     std::strerror(errno));
        return 1;
    }
    for (const std::string &line : kept)
        std::fprintf(out, "%s\n", line.c_str());
    if (out != stdout && std::fclose(out) != 0) {
        std::fprintf(stderr, "quillet-book: cannot write \"%s\": %s\n", options.output.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::fprintf(stderr,
                 "quillet-book: %d games read, %zu lines written (%d filtered out, %d from set-up "
                 "positions skipped, %d unreadable)\n",
                 tally.games, kept.size(), tally.filtered, tally.set_up, tally.unreadable);
    return status;
}
