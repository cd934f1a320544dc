// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The book builder quillet-book, driven as a program: PGN in, book lines and messages out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// Runs quillet-book in dir with the arguments, each passed as one word.
ToolRun run_book(const std::string &dir, const std::vector<std::string> &args) {
    // The tool directory macro must expand to a string literal, since it is joined to the program
    // name at compile time. Relative names in the arguments resolve against dir, so tests can pass
    // "games.pgn" instead of a full path.
    return run_tool(QUILLET_TOOL_DIR "/quillet-book", args, dir);
}

// The book for one PGN text with the given options.
ToolRun book_of(const std::string &pgn, std::vector<std::string> args = {}) {
    // The book text comes back in out, the messages in err and the exit code in status, so one
    // call gives a test all it needs to check a PGN text.
    std::string dir = make_temp_dir();
    write_file(dir + "/games.pgn", pgn);
    // The file name goes after the options, so an option that takes a value, as in "-n 4", keeps
    // that value next to it. args is a by-value copy, so the caller's list stays as it was and can
    // still be printed in a failure message.
    args.push_back("games.pgn");
    return run_book(dir, args);
}

// One row of the notation table. name only labels a failure; line is the expected output without
// its line end, which the test adds.
struct SanCase {
    const char *name;
    const char *movetext;
    const char *line;
};

// Each movetext is one game; its book line is the moves in the engine's coordinate text.
const SanCase SAN_CASES[] = {
    {"castling both sides",
     "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O Nf6 5. d3 d6 6. Bg5 Bg4 7. Nc3 Qd7 8. Qd2 O-O-O *",
     "e2e4e7e5g1f3b8c6f1c4f8c5e1g1g8f6d2d3d7d6c1g5c8g4b1c3d8d7d1d2e8c8"},
    {"castling written with zeros", "1. e4 e5 2. Nf3 Nf6 3. Bc4 Bc5 4. 0-0 0-0 *",
     "e2e4e7e5g1f3g8f6f1c4f8c5e1g1e8g8"},
    {"promotion with capture", "1. e4 d5 2. exd5 c6 3. dxc6 Nf6 4. cxb7 Nbd7 5. bxa8=Q *",
     "e2e4d7d5e4d5c7c6d5c6g8f6c6b7b8d7b7a8q"},
    {"under-promotion without '='", "1. e4 d5 2. exd5 c6 3. dxc6 Nf6 4. cxb7 Nbd7 5. bxc8N *",
     "e2e4d7d5e4d5c7c6d5c6g8f6c6b7b8d7b7c8n"},
    {"knights told apart by rank 2", "1. Nf3 Nf6 2. Nd4 Nc6 3. d3 e6 4. Nd2 Be7 5. N2f3 *",
     "g1f3g8f6f3d4b8c6d2d3e7e6b1d2f8e7d2f3"},
    {"knights told apart by rank 4", "1. Nf3 Nf6 2. Nd4 Nc6 3. d3 e6 4. Nd2 Be7 5. N4f3 *",
     "g1f3g8f6f3d4b8c6d2d3e7e6b1d2f8e7d4f3"},
    {"rooks told apart by file a",
     "1. e4 e5 2. Nf3 Nf6 3. Bc4 Bc5 4. O-O O-O 5. Nc3 Nc6 6. d3 d6 7. Be3 Be6 8. Qd2 Qd7 "
     "9. Rae1 Rae8 *",
     "e2e4e7e5g1f3g8f6f1c4f8c5e1g1e8g8b1c3b8c6d2d3d7d6c1e3c8e6d1d2d8d7a1e1a8e8"},
    {"rooks told apart by file f",
     "1. e4 e5 2. Nf3 Nf6 3. Bc4 Bc5 4. O-O O-O 5. Nc3 Nc6 6. d3 d6 7. Be3 Be6 8. Qd2 Qd7 "
     "9. Rfe1 Rfe8 *",
     "e2e4e7e5g1f3g8f6f1c4f8c5e1g1e8g8b1c3b8c6d2d3d7d6c1e3c8e6d1d2d8d7f1e1f8e8"},
    {"from-square given in full", "1. Ng1f3 d5 2. e2e4 *", "g1f3d7d5e2e4"},
    {"en passant by White", "1. e4 a6 2. e5 d5 3. exd6 *", "e2e4a7a6e4e5d7d5e5d6"},
    {"en passant by Black, marked", "1. a3 e5 2. a4 e4 3. d4 exd3e.p. *",
     "a2a3e7e5a3a4e5e4d2d4e4d3"},
    {"check and mate marks", "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0",
     "e2e4e7e5f1c4b8c6d1h5g8f6h5f7"},
    {"check mark", "1. e4 d5 2. Bb5+ c6 *", "e2e4d7d5f1b5c7c6"},
    {"glyphs and numeric annotations", "1. e4! e5?! 2. Nf3!! $1 Nc6?? $14 3. Bb5!? *",
     "e2e4e7e5g1f3b8c6f1b5"},
    {"comments, remarks and nested variations skipped",
     "1. e4 {best by test} e5 (1... c5 2. Nf3 (2. c3 d5) d6) 2. Nf3 ; the main line\n"
     "Nc6 {a comment (with parentheses; and a semicolon)} (2... d6 {Philidor}) *",
     "e2e4e7e5g1f3b8c6"},
    {"move numbers glued and with three dots", "1.e4 1...e5 2.Nf3 2... Nc6 *", "e2e4e7e5g1f3b8c6"},
    {"pawn letter and colon captures", "1. Pe4 d5 2. e4:d5 *", "e2e4d7d5e4d5"},
};

TEST(BookBuilderSan, EachNotationGivesTheEngineMoves) {
    // Every movetext gets its own run, so a game that is refused cannot hide or change the result
    // of another row.
    for (const SanCase &c : SAN_CASES) {
        ToolRun run = book_of(std::string("[Event \"x\"]\n\n") + c.movetext + "\n");
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.err;
        // The whole output is compared, so an extra line fails too. Castling appears as the king's
        // own move: O-O for White is e1g1, O-O-O for Black is e8c8. A promotion adds a lower-case
        // piece letter, so bxa8=Q becomes b7a8q.
        EXPECT_EQ(run.out, std::string(c.line) + "\n") << c.name << "\n" << run.err;
    }
}

// The text starts with the three bytes of a UTF-8 byte order mark, which must not spoil the first
// tag. The first three games have no blank line between tag and moves, and the fourth has no tag
// at all, so only the result token 1/2-1/2 separates it from the third.
TEST(BookBuilderSan, ReadsEveryResultTokenAndTagsWithBrackets) {
    // Games end on any of the four result tokens; a tag value may hold ']' and '\"'.
    ToolRun run = book_of("\xEF\xBB\xBF[Event \"a [b] \\\"c\\\"\"]\n1. e4 1-0\n"
                          "[Event \"2\"]\n1. d4 0-1\n"
                          "[Event \"3\"]\n1. c4 1/2-1/2\n"
                          "1. Nf3 *\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "e2e4\nd2d4\nc2c4\ng1f3\n");
}

TEST(BookBuilderSan, AmbiguousOrImpossibleMovesAreRefused) {
    // A movetext the builder must refuse, with the two parts of the message that are checked.
    struct Refused {
        const char *movetext;
        const char *move;    // as the message names it
        const char *problem; // the message's reason
    };
    // A White move is named with one dot and a Black move with three, as in "5. Nf3" and "4...
    // Kxf7". In the first row White's knights stand on d2 and d4 and both reach f3; SAN_CASES
    // plays the same position with N2f3 and N4f3, which are accepted. Text that cannot be read as
    // a move, such as Zz9, has its own reason, apart from a readable move that is not legal.
    const Refused cases[] = {
        {"1. Nf3 Nf6 2. Nd4 Nc6 3. d3 e6 4. Nd2 Be7 5. Nf3 *", "move 5. Nf3",
         "more than one legal move matches"},
        {"1. e4 e5 2. Ke3 *", "move 2. Ke3", "no legal move matches"},
        {"1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7 Kxf7 *", "move 4... Kxf7",
         "no legal move matches"}, // Bc4 guards the queen: the king cannot take it
        {"1. e4 d5 2. exd5 c6 3. dxc6 Nf6 4. cxb7 Nbd7 5. bxa8 *", "move 5. bxa8",
         "no legal move matches"}, // a promotion must name its piece
        {"1. e4 e5 2. O-O *", "move 2. O-O", "no legal move matches"},
        {"1. e4 e5 2. Zz9 *", "move 2. Zz9", "not a move"},
    };
    for (const Refused &c : cases) {
        ToolRun run = book_of(std::string("[White \"W\"]\n[Black \"B\"]\n\n") + c.movetext);
        // The only game is refused, so the status is 1 and the book is empty: the legal moves
        // before the bad one are not written as a shorter line.
        EXPECT_EQ(run.status, 1) << c.movetext;
        EXPECT_EQ(run.out, "") << c.movetext;
        // Searching for a part of the message leaves the text around it, such as the game's number
        // and players, to the BookBuilderErrors tests.
        EXPECT_NE(run.err.find(std::string(c.move) + ": " + c.problem), std::string::npos)
            << c.movetext << "\n"
            << run.err;
    }
}

// ---- Length of the lines ----

// A game of 4 x cycles half-moves: the knights go out and back.
std::string long_game(int cycles = 10) {
    std::string text;
    // Each cycle takes two move numbers: i = 0 writes moves 1 and 2, i = 1 writes moves 3 and 4.
    // The default of 10 cycles gives 40 half-moves, more than the builder's default limit of 30.
    for (int i = 0; i < cycles; i++)
        text += std::to_string(2 * i + 1) + ". Nf3 Nf6 " + std::to_string(2 * i + 2) + ". Ng1 Ng8 ";
    return text + "1/2-1/2\n";
}

// Spells out the expected line for long_game: one cycle is 16 characters, four moves of four.
std::string repeated(const std::string &moves, int times) {
    std::string text;
    for (int i = 0; i < times; i++)
        text += moves;
    return text;
}

TEST(BookBuilderLength, KeepsAtMostTheFirstNHalfMoves) {
    const std::string cycle = "g1f3g8f6f3g1f6g8";
    ToolRun by_default = book_of(long_game());
    // 30 half-moves are 7 full cycles (28) and two more moves.
    EXPECT_EQ(by_default.out, repeated(cycle, 7) + "g1f3g8f6\n") << "30 half-moves by default";
    ToolRun four = book_of(long_game(), {"-n", "4"});
    EXPECT_EQ(four.out, "g1f3g8f6f3g1f6g8\n");
    ToolRun all = book_of(long_game(), {"-n", "100"});
    EXPECT_EQ(all.out, repeated(cycle, 10) + "\n") << "a shorter game is kept whole";
    // The engine reads book lines up to 255 characters: a longer one is cut after a move.
    ToolRun too_long = book_of(long_game(25), {"-n", "500"});
    // 25 cycles are 100 half-moves, or 400 characters, and -n 500 does not shorten them, so the
    // length limit decides. 255 / 4 leaves 63 whole moves, 252 characters: 15 cycles (60 moves)
    // and three more.
    EXPECT_EQ(too_long.out, repeated(cycle, 15) + "g1f3g8f6f3g1\n");
}

// ---- Filters ----

// Four games, each opening with one of the engine's first moves, told apart by it.
const char *FILTER_GAMES = "[Event \"rated\"]\n[WhiteElo \"2500\"]\n[BlackElo \"2450\"]\n"
                           "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n"
                           "[Event \"one weak\"]\n[WhiteElo \"2300\"]\n[BlackElo \"2600\"]\n"
                           "[Result \"0-1\"]\n\n1. d4 d5 2. c4 0-1\n\n"
                           "[Event \"unrated\"]\n[WhiteElo \"?\"]\n[Result \"1/2-1/2\"]\n\n"
                           "1. c4 e5 2. Nc3 1/2-1/2\n\n"
                           "[Event \"half rated\"]\n[BlackElo \"2700\"]\n[Result \"*\"]\n\n"
                           "1. Nf3 d5 2. g3 *\n\n"
                           "[Event \"odd start\"]\n[Result \"1-0\"]\n\n1. b3 e5 2. Bb2 1-0\n";

TEST(BookBuilderFilters, RatingsResultsAndSide) {
    // The line of each game in FILTER_GAMES, by a short name.
    const std::map<std::string, std::string> line_of = {{"rated", "e2e4e7e5g1f3"},
                                                        {"weak", "d2d4d7d5c2c4"},
                                                        {"unrated", "c2c4e7e5b1c3"},
                                                        {"half", "g1f3d7d5g2g3"},
                                                        {"odd", "b2b3e7e5c1b2"}};
    // kept lists short names from line_of. They must stand in the order of FILTER_GAMES, because
    // the output is compared as one text.
    struct FilterCase {
        std::vector<std::string> args;
        std::vector<std::string> kept;
    };
    // With --min-elo 2400 the "weak" game goes because White has 2300, although Black has 2600. A
    // missing or "?" rating passes unless --require-elo is given. A repeated --result widens the
    // choice, and --winner-only drops both the draw and the "*" game. For White, "weak" goes as a
    // loss and "odd" because of 1. b3; for Black, "rated" and "odd" go because White won.
    const FilterCase cases[] = {
        {{}, {"rated", "weak", "unrated", "half", "odd"}},
        {{"--min-elo", "2400"}, {"rated", "unrated", "half", "odd"}},
        {{"--min-elo", "2400", "--require-elo"}, {"rated"}},
        {{"--result", "1-0"}, {"rated", "odd"}},
        {{"--result", "1-0", "--result", "1/2-1/2"}, {"rated", "unrated", "odd"}},
        {{"--winner-only"}, {"rated", "weak", "odd"}},
        // No game White lost, no line the engine never opens with.
        {{"--for", "white"}, {"rated", "unrated", "half"}},
        {{"--for", "black"}, {"weak", "unrated", "half"}},
    };
    for (const FilterCase &c : cases) {
        std::string expected;
        // at() throws on a name that is not in the map, so a misspelt entry in kept cannot pass as
        // an empty line.
        for (const std::string &name : c.kept)
            expected += line_of.at(name) + "\n";
        std::string joined;
        for (const std::string &arg : c.args)
            joined += arg + " ";
        ToolRun run = book_of(FILTER_GAMES, c.args);
        EXPECT_EQ(run.status, 0) << joined << run.err;
        EXPECT_EQ(run.out, expected) << joined;
    }
}

TEST(BookBuilderFilters, SideBooksDropLinesThatNeverGiveThatSideAMove) {
    const char *games = "1. e4 *\n\n1. e4 e5 *\n\n1. e4 e5 2. Nf3 *\n\n1. a3 e5 *\n";
    // White's first move is fixed and not taken from the book, so a line helps White only from its
    // third half-move on. "e2e4e7e5" is therefore dropped, and only the line with g1f3 stays.
    EXPECT_EQ(book_of(games, {"--for", "white"}).out, "e2e4e7e5g1f3\n");
    // Black needs just a reply, so two half-moves are enough and only the lone 1. e4 goes. The
    // start 1. a3 stays, since an opponent may play it.
    EXPECT_EQ(book_of(games, {"--for", "black"}).out, "e2e4e7e5\ne2e4e7e5g1f3\na2a3e7e5\n");
}

TEST(BookBuilderFilters, UniquePrefixAndSpacedLinesAndSetUpGames) {
    // O-O is legal in the position of the FEN tag, so the last game is left out for being set up,
    // not for a bad move.
    const char *games = "1. e4 e5 *\n\n1. d4 *\n\n1. e4 e5 *\n\n1. e4 e5 2. Nf3 *\n\n"
                        "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n\n1. O-O *\n";
    EXPECT_EQ(book_of(games).out, "e2e4e7e5\nd2d4\ne2e4e7e5\ne2e4e7e5g1f3\n")
        << "a set-up game is no book line";
    // The first copy of a line stays in its place and later copies go.
    EXPECT_EQ(book_of(games, {"--unique"}).out, "e2e4e7e5\nd2d4\ne2e4e7e5g1f3\n");
    // Both copies of e2e4e7e5 go, because e2e4e7e5g1f3 begins with them; d2d4 begins no other line
    // and stays.
    EXPECT_EQ(book_of(games, {"--drop-prefixes"}).out, "d2d4\ne2e4e7e5g1f3\n");
    EXPECT_EQ(book_of(games, {"--spaced", "--unique"}).out, "e2e4 e7e5\nd2d4\ne2e4 e7e5 g1f3\n");
}

// ---- Broken input ----

TEST(BookBuilderErrors, NamesTheGameAndMoveAndKeepsTheGoodGames) {
    // The bad game stands between two good ones, so the test shows that reading resumes at the
    // next game. Its knight on c3 cannot reach e5.
    ToolRun run = book_of("[Event \"Club\"]\n[White \"Able\"]\n[Black \"Baker\"]\n\n"
                          "1. e4 e5 2. Nf3 Nc6 1-0\n\n"
                          "[Event \"Open\"]\n[White \"Carter\"]\n[Black \"Dunn\"]\n\n"
                          "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. Nxe5 O-O 0-1\n\n"
                          "[Event \"Blitz\"]\n[White \"Evans\"]\n[Black \"Ford\"]\n\n"
                          "1. c4 c5 1/2-1/2\n");
    // One refused game is enough for status 1, even though the other two lines are written.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "e2e4e7e5g1f3b8c6\nc2c4c7c5\n");
    // Games are counted from 1, and the message gives White, Black and Event in that order,
    // whatever their order in the file.
    EXPECT_NE(run.err.find("game 2 (White \"Carter\", Black \"Dunn\", Event \"Open\"): "
                           "move 5. Nxe5: no legal move matches"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("game 1"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("game 3"), std::string::npos) << run.err;
}

TEST(BookBuilderErrors, BrokenCommentsAndVariations) {
    struct Broken {
        const char *pgn;
        const char *message;
    };
    // The broken game comes last because an open comment or variation may run on to the end of the
    // text. In the second row the "*" inside the variation does not close it.
    const Broken cases[] = {
        {"[White \"A\"]\n1. e4 e5 *\n\n[White \"B\"]\n1. d4 ) d5 *\n", "')' without a variation"},
        {"[White \"A\"]\n1. e4 e5 *\n\n[White \"B\"]\n1. d4 (1. c4 *\n", "variation not closed"},
        {"[White \"A\"]\n1. e4 e5 *\n\n[White \"B\"]\n1. d4 {never closed\n", "comment not closed"},
    };
    for (const Broken &c : cases) {
        ToolRun run = book_of(c.pgn);
        EXPECT_EQ(run.status, 1) << c.pgn;
        EXPECT_EQ(run.out, "e2e4e7e5\n") << c.pgn;
        // Only tags the game has are named: without Black and Event the brackets hold White alone.
        EXPECT_NE(run.err.find(std::string("game 2 (White \"B\"): ") + c.message),
                  std::string::npos)
            << run.err;
    }
}

TEST(BookBuilderErrors, MissingFileAndBadOptions) {
    std::string dir = make_temp_dir();
    write_file(dir + "/good.pgn", "1. e4 *\n");
    // The missing file costs status 1, but the line from the readable one is still written.
    ToolRun missing = run_book(dir, {"good.pgn", "absent.pgn"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "e2e4\n");
    EXPECT_NE(
        missing.err.find("quillet-book: cannot read \"absent.pgn\": No such file or directory\n"),
        std::string::npos)
        << missing.err;
    // The directory no/such does not exist in dir, so the output file cannot be created.
    ToolRun unwritable = run_book(dir, {"-o", "no/such/book.txt", "good.pgn"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find(
                  "quillet-book: cannot write \"no/such/book.txt\": No such file or directory\n"),
              std::string::npos)
        << unwritable.err;

    // The first row has no arguments at all. The others name a file that exists, so the option
    // alone must cause the refusal.
    const std::vector<std::vector<std::string>> bad = {{},
                                                       {"-n", "0", "good.pgn"},
                                                       {"--for", "red", "good.pgn"},
                                                       {"--result", "2-0", "good.pgn"},
                                                       {"--frobnicate", "good.pgn"}};
    for (const auto &args : bad) {
        ToolRun run = run_book(dir, args);
        // Status 2 with the usage text marks a wrong command line, as opposed to status 1 for
        // trouble with games or files.
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: quillet-book"), std::string::npos);
    }

    // With -o the lines go to the file instead of standard output, which must stay empty.
    ToolRun to_file = run_book(dir, {"-o", "book.txt", "good.pgn"});
    EXPECT_EQ(to_file.status, 0);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(read_text(dir + "/book.txt"), "e2e4\n");
}

} // namespace
