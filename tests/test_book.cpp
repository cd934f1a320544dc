// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The opening book: the fixed first moves, prefix matching of the game against the book's
// lines, the choice weighted by how many lines share a continuation, and its limits.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "board/board.h"
#include "capture_stdout.h"
#include "engine_process.h"
#include "frontend/frontend.h"
#include "resources/resources.h"

namespace {

// The values the book's draws return, in turn; the last one repeats.
std::vector<int> draws;
size_t next_draw;
int scripted_draw() {
    int r = draws[next_draw < draws.size() ? next_draw : draws.size() - 1];
    next_draw++;
    return r;
}

int square_of(const char *text) { return (text[0] - 'a') + 8 * (8 - (text[1] - '0')); }

// Puts the game given as run-together four-character moves on the history stack, the way the
// book reads it. Nothing else of the position is needed by book_probe.
void set_game(const std::string &moves) {
    history_count = 0;
    for (size_t i = 0; i + 4 <= moves.size(); i += 4) {
        UndoRecord &r = history_stack[history_count++];
        r = UndoRecord{};
        r.from = square_of(moves.c_str() + i);
        r.to = square_of(moves.c_str() + i + 2);
        r.type = MOVE_NORMAL;
    }
}

class BookTest : public ::testing::Test {
  protected:
    std::string dir = make_temp_dir();

    void SetUp() override {
        book_draw = scripted_draw;
        draws = {0};
        next_draw = 0;
        from_start_position = 1;
        engine_side = BLACK;
    }
    void TearDown() override {
        close_book();
        book_draw = book_seeded_draw;
        history_count = 0;
        from_start_position = 0;
        book_black_name[0] = '\0';
        book_white_name[0] = '\0';
    }

    // Writes the book and opens it as the Black book.
    void use_book(const std::string &text) {
        std::string path = dir + "/black.book";
        write_file(path, text);
        std::snprintf(book_black_name, sizeof book_black_name, "%s", path.c_str());
        capture_stdout([] { open_book(); });
        ASSERT_NE(book_file, nullptr);
    }

    // The choice of book_probe for each draw value r in turn.
    std::map<std::string, int> choices_for(int first_r, int last_r) {
        std::map<std::string, int> seen;
        for (int r = first_r; r <= last_r; r++) {
            draws = {r};
            next_draw = 0;
            std::string move;
            capture_stdout([&] { move = book_probe(); });
            seen[move]++;
        }
        return seen;
    }
};

TEST_F(BookTest, RepeatedLinesWeighTheChoice) {
    use_book("e2e4e7e5g1f3\n"
             "e2e4c7c5\n"
             "e2e4e7e5f1c4\n"
             "d2d4d7d5\n");
    set_game("e2e4");
    // Three candidates in file order (e7e5, c7c5, e7e5): draw r picks number r mod 3.
    std::map<std::string, int> seen = choices_for(0, 2999);
    EXPECT_EQ(seen["e7e5"], 2000);
    EXPECT_EQ(seen["c7c5"], 1000);
    EXPECT_EQ(seen.size(), 2u);

    draws = {1};
    next_draw = 0;
    std::string printed = capture_stdout([] { EXPECT_STREQ(book_probe(), "c7c5"); });
    EXPECT_EQ(printed, "Book move: c7c5\n");
}

TEST_F(BookTest, OnlyLinesThatBeginWithTheGameCount) {
    std::string long_line(255, 'x'); // its second piece begins with the game text
    use_book("d2d4e2e4g8f6\n"        // the game appears, but not at the start
             "e2e4\n"                // the line ends with the game
             "e2e4e7\n"              // fewer than four characters follow
             "e2e4e7e5\r\n"          // a line end of two characters is still a line end
             "e2e4\r\n" +
             long_line +
             "e2e4b8c6\n" // a piece that is no line start
             "e2e3e7e5\n"
             "e2e4g7g6"); // last line without a line end
    set_game("e2e4");
    std::map<std::string, int> seen = choices_for(0, 9);
    EXPECT_EQ(seen["e7e5"], 5);
    EXPECT_EQ(seen["g7g6"], 5);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(BookTest, NoCandidateGivesNoBookMoveAndNoMessage) {
    use_book("e2e4e7e5\nd2d4d7d5\n");
    set_game("c2c4");
    std::string printed = capture_stdout([] { EXPECT_STREQ(book_probe(), NO_BOOK_MOVE); });
    EXPECT_EQ(printed, "");
}

TEST_F(BookTest, FirstMoveIsOneOfFourWithoutReadingTheFile) {
    use_book("b1c3\nb1c3\n"); // never read for the first move
    engine_side = WHITE;
    set_game("");
    const char *expected[] = {"e2e4", "d2d4", "c2c4", "g1f3", "e2e4", "d2d4", "c2c4", "g1f3"};
    for (int r = 0; r < 8; r++) {
        draws = {r};
        next_draw = 0;
        std::string printed = capture_stdout([&] { EXPECT_STREQ(book_probe(), expected[r]); });
        EXPECT_EQ(printed, "") << "no book line for the fixed first moves";
    }
}

TEST_F(BookTest, NegativeOrLargeDrawsStillPickACandidate) {
    use_book("e2e4e7e5\ne2e4c7c5\n");
    set_game("e2e4");
    for (int r : {-1, -7, 2147483647}) {
        draws = {r};
        next_draw = 0;
        std::string move;
        capture_stdout([&] { move = book_probe(); });
        EXPECT_TRUE(move == "e7e5" || move == "c7c5") << r;
    }
}

TEST_F(BookTest, BookIsUsedForThirtyOneHalfMovesOnly) {
    // A game of 31 half-moves and its continuation, spelled as one book line.
    std::string game;
    const char *shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 32; i++)
        game += shuffle[i % 4];
    use_book(game + "b1c3\n");
    set_game(game.substr(0, 31 * 4));
    std::string move;
    capture_stdout([&] { move = book_probe(); });
    EXPECT_EQ(move, "f6g8");

    set_game(game);
    capture_stdout([&] { move = book_probe(); });
    EXPECT_EQ(move, NO_BOOK_MOVE);
}

TEST_F(BookTest, NoBookAfterSetupOrWithoutFile) {
    use_book("e2e4e7e5\n");
    set_game("e2e4");
    from_start_position = 0;
    EXPECT_STREQ(book_probe(), NO_BOOK_MOVE);

    from_start_position = 1;
    close_book();
    EXPECT_EQ(book_file, nullptr);
    EXPECT_STREQ(book_probe(), NO_BOOK_MOVE);
}

TEST_F(BookTest, MoreCandidatesThanTheTextHoldsAreDropped) {
    // 6000 matching lines, the last thousand with another move: the candidate text holds
    // 4999 moves of four characters and its end mark, so only e7e5 gets in.
    std::string text;
    for (int i = 0; i < 5000; i++)
        text += "e2e4e7e5\n";
    for (int i = 0; i < 1000; i++)
        text += "e2e4c7c5\n";
    use_book(text);
    set_game("e2e4");
    std::map<std::string, int> seen = choices_for(4990, 6010);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.count("e7e5"), 1u);
}

TEST_F(BookTest, OpenBookNamesTheFileOfTheEngineSide) {
    std::string white = dir + "/white.book";
    write_file(white, "e2e4\n");
    std::snprintf(book_white_name, sizeof book_white_name, "%s", white.c_str());
    std::snprintf(book_black_name, sizeof book_black_name, "%s", (dir + "/none.book").c_str());

    engine_side = WHITE;
    EXPECT_EQ(capture_stdout([] { open_book(); }), "Book: " + white + "\n");
    EXPECT_NE(book_file, nullptr);
    close_book();
    EXPECT_EQ(book_file, nullptr);

    for (int side : {BLACK, EMPTY}) {
        engine_side = side;
        EXPECT_EQ(capture_stdout([] { open_book(); }),
                  "Book: " + dir + "/none.book\nOpening book no found.\nBook for Black \"" + dir +
                      "/none.book\" cannot be read: No such file or directory\n");
        EXPECT_EQ(book_file, nullptr);
    }
}

} // namespace
