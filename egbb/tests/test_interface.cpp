// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The library's C interface as the engine uses it: loaded by file name, given a directory,
// probed with the engine's argument codes.
#include "egbb/tests/reference_board.h"
#include "egbb/tests/support.h"
#include "tests/platform.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <system_error>

namespace {

constexpr int NO_ANSWER = 99999;

int probe(int side, int white_king, int black_king, int piece1, int square1, int piece2,
          int square2) {
    return bitbase_library().probe_egbb(side, white_king, black_king, piece1, square1, piece2,
                                        square2);
}

int load(const std::string &dir) {
    std::string copy = dir;
    return bitbase_library().load_egbb(&copy[0]);
}

class LibraryInterface : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { bitbase_library(); }
    // Tests that load another directory put the test tables back.
    void TearDown() override { load(test_table_dir()); }
};

TEST_F(LibraryInterface, InvalidArgumentsGetNoAnswer) {
    struct Case {
        const char *why;
        int arguments[7];
    };
    // e1 = 4, e8 = 60, d1 = 3, a2 = 8, h7 = 55, e2 = 12.
    const Case cases[] = {
        {"side 2", {2, 4, 60, 2, 3, 0, 0}},
        {"side -1", {-1, 4, 60, 2, 3, 0, 0}},
        {"white king off the board", {0, 64, 60, 2, 3, 0, 0}},
        {"black king off the board", {0, 4, -1, 2, 3, 0, 0}},
        {"piece code 1", {0, 4, 60, 1, 3, 0, 0}},
        {"piece code 7", {0, 4, 60, 7, 3, 0, 0}},
        {"piece code 13", {0, 4, 60, 13, 3, 0, 0}},
        {"piece code -2", {0, 4, 60, -2, 3, 0, 0}},
        {"piece square 64", {0, 4, 60, 2, 64, 0, 0}},
        {"piece square -1", {0, 4, 60, 3, -1, 0, 0}},
        {"no piece on a square", {0, 4, 60, 0, 3, 2, 8}},
        {"kings on one square", {0, 4, 4, 2, 3, 0, 0}},
        {"piece on a king", {0, 4, 60, 2, 60, 0, 0}},
        {"two pieces on one square", {0, 4, 60, 2, 3, 9, 3}},
        {"white pawn on the first rank", {0, 4, 60, 6, 3, 0, 0}},
        {"white pawn on the last rank", {0, 4, 60, 6, 59, 0, 0}},
        {"black pawn on the first rank", {1, 4, 60, 12, 3, 0, 0}},
        {"black pawn on the last rank", {1, 4, 60, 3, 8, 12, 59}},
        {"kings side by side", {0, 4, 12, 0, 0, 0, 0}},
        {"Black in check, White to move", {0, 4, 60, 2, 57, 0, 0}},
        {"White in check, Black to move", {1, 4, 60, 9, 0, 11, 21}},
    };
    for (const Case &c : cases) {
        const int *a = c.arguments;
        EXPECT_EQ(probe(a[0], a[1], a[2], a[3], a[4], a[5], a[6]), NO_ANSWER) << c.why;
    }
}

TEST_F(LibraryInterface, AnswersInTheEngineUnits) {
    struct Case {
        const char *fen;
        int score;
    };
    const Case cases[] = {
        {"4k3/8/4K3/8/8/8/8/8 w", 0},              // bare kings
        {"4k3/8/4K3/8/8/8/8/Q7 w", win_score(1)},  // Qa8 mates
        {"Q3k3/8/4K3/8/8/8/8/8 b", -win_score(0)}, // mated
        {"7k/8/6K1/8/8/8/8/1Q6 w", win_score(1)},  // Qb8 mates
        {"7k/5K2/6Q1/8/8/8/8/8 b", 0},             // stalemate
        {"6k1/8/6K1/8/8/8/8/1R6 w", win_score(1)}, // Rb8 mates
        {"8/8/8/8/8/1k6/8/K1q5 w", -win_score(0)}, // White is mated (colour reversed)
        {"8/8/8/8/8/1k6/2q5/K7 w", 0},             // White is stalemated
    };
    for (const Case &c : cases)
        EXPECT_EQ(ref_probe(ref_from_fen(c.fen), bitbase_library().probe_egbb), c.score) << c.fen;
}

// The same position given in another form gets the same answer: the slots swapped, the
// board mirrored, the colours reversed.
TEST_F(LibraryInterface, EquivalentFormsGetTheSameAnswer) {
    struct Case {
        int piece1, piece2; // argument codes
    };
    const Case cases[] = {{2, 9}, {4, 5}, {3, 0}, {6, 0}, {6, 12}, {2, 12}, {5, 5}, {4, 10}};
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> square(0, 63), side(0, 1);
    for (const Case &c : cases) {
        int pawns = (c.piece1 % 6 == 0) || (c.piece2 != 0 && c.piece2 % 6 == 0);
        int answered = 0;
        for (int i = 0; i < 2000; i++) {
            int s = side(rng), wk = square(rng), bk = square(rng), s1 = square(rng);
            int s2 = c.piece2 != 0 ? square(rng) : 0;
            int score = probe(s, wk, bk, c.piece1, s1, c.piece2, s2);
            if (score == NO_ANSWER)
                continue;
            answered++;
            SCOPED_TRACE(testing::Message() << s << " " << wk << " " << bk << " " << c.piece1 << " "
                                            << s1 << " " << c.piece2 << " " << s2);
            if (c.piece2 != 0) {
                EXPECT_EQ(probe(s, wk, bk, c.piece2, s2, c.piece1, s1), score);
            }
            auto reverse = [](int code) { return code == 0 ? 0 : code <= 6 ? code + 6 : code - 6; };
            EXPECT_EQ(probe(1 - s, bk ^ 56, wk ^ 56, reverse(c.piece1), s1 ^ 56, reverse(c.piece2),
                            c.piece2 != 0 ? s2 ^ 56 : 0),
                      score);
            EXPECT_EQ(
                probe(s, wk ^ 7, bk ^ 7, c.piece1, s1 ^ 7, c.piece2, c.piece2 != 0 ? s2 ^ 7 : 0),
                score);
            if (pawns)
                continue;
            auto flip = [](int sq) { return (sq % 8) * 8 + sq / 8; };
            EXPECT_EQ(probe(s, wk ^ 56, bk ^ 56, c.piece1, s1 ^ 56, c.piece2,
                            c.piece2 != 0 ? s2 ^ 56 : 0),
                      score);
            EXPECT_EQ(probe(s, flip(wk), flip(bk), c.piece1, flip(s1), c.piece2,
                            c.piece2 != 0 ? flip(s2) : 0),
                      score);
        }
        EXPECT_GT(answered, 300);
    }
}

// Every win scores above any static evaluation and below the search's mate scores, a faster
// win more than a slower one, a loss the negated win of the same length.
TEST_F(LibraryInterface, ScoresStayBetweenEvaluationAndMate) {
    int present[256] = {};
    for (int ending = 0; ending < egbb::ENDING_COUNT; ending++) {
        const egbb::Ending &e = egbb::endings[ending];
        for (int side = 0; side < 2; side++)
            for (uint32_t i = 0; e.data[side] != nullptr && i < e.size; i++)
                present[e.data[side][i]] = 1;
    }
    int previous_win = 9743;
    for (int code = 1; code <= egbb::MAX_PLIES + 1; code++) {
        if (!present[code])
            continue;
        int plies = code - 1;
        int score = egbb::score_of_code(code);
        SCOPED_TRACE(plies);
        EXPECT_EQ(score, plies % 2 ? win_score(plies) : -win_score(plies));
        if (score > 0) {
            EXPECT_LT(score, previous_win);
            EXPECT_GT(score, 8000);
            previous_win = score;
        }
    }
    EXPECT_EQ(egbb::score_of_code(egbb::CODE_DRAW), 0);
    EXPECT_TRUE(present[1 + 69]); // the longest mate of the tables read here
}

// A directory without tables gives no answers (bare kings excepted), and a file that does not
// fit its ending is not used.
TEST_F(LibraryInterface, MissingOrDamagedTablesGiveNoAnswer) {
    const std::string name = make_temp_dir();
    std::string dir = name + "/";
    EXPECT_EQ(load(dir), 0);
    EXPECT_EQ(probe(0, 4, 60, 2, 3, 0, 0), NO_ANSWER);
    EXPECT_EQ(probe(0, 4, 60, 0, 0, 0, 0), 0);

    std::filesystem::copy_file(std::string(test_table_dir()) + "kqk.egb", dir + "kqk.egb");
    std::filesystem::copy_file(std::string(test_table_dir()) + "krk.egb", dir + "krk.egb");
    std::filesystem::resize_file(dir + "krk.egb", 1000);
    EXPECT_EQ(load(name), 1); // without the separator
    EXPECT_NE(probe(0, 4, 60, 2, 3, 0, 0), NO_ANSWER);
    EXPECT_EQ(probe(0, 4, 60, 3, 3, 0, 0), NO_ANSWER);
    EXPECT_EQ(probe(0, 4, 60, 5, 3, 0, 0), NO_ANSWER);
    std::error_code error;
    std::filesystem::remove_all(name, error);
}

} // namespace
