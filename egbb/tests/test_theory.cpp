// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Known facts of endgame theory, read from the generated tables and through the library.
#include "egbb/tests/reference_board.h"
#include "egbb/tests/support.h"

#include <gtest/gtest.h>

namespace {

// The library's argument code of a man.
int argument_code(int kind, int color) {
    static const int CODES[6] = {0, 2, 3, 4, 5, 6};
    return CODES[kind] + (color == egbb::BLACK ? 6 : 0);
}

int probe_position(const egbb::Position &pos) {
    int pieces[2] = {0, 0}, squares[2] = {0, 0};
    for (int i = 2; i < pos.count; i++) {
        pieces[i - 2] = argument_code(pos.kind[i], pos.color[i]);
        squares[i - 2] = pos.square[i];
    }
    return bitbase_library().probe_egbb(pos.side == egbb::WHITE ? 0 : 1, pos.square[0],
                                        pos.square[1], pieces[0], squares[0], pieces[1],
                                        squares[1]);
}

struct Tally {
    long wins, losses, draws;
    int longest_win, longest_loss;
    uint32_t longest_win_index;
};

// Counts the outcomes of one side to move's table.
Tally tally(const char *name, int side) {
    const egbb::Ending &ending = egbb::endings[egbb::find_ending_by_name(name)];
    Tally t = {};
    for (uint32_t i = 0; i < ending.size; i++) {
        int code = ending.data[side][i];
        if (code == egbb::CODE_ILLEGAL)
            continue;
        int plies = code - 1;
        if (code == egbb::CODE_DRAW) {
            t.draws++;
        } else if (plies % 2 == 1) {
            t.wins++;
            if (plies > t.longest_win)
                t.longest_win = plies, t.longest_win_index = i;
        } else {
            t.losses++;
            if (plies > t.longest_loss)
                t.longest_loss = plies;
        }
    }
    return t;
}

class KnownTheory : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test_table_dir(); }
};

// The longest forced mates with the stronger side to move, in moves.
TEST_F(KnownTheory, LongestMatesAreTheTableMaxima) {
    struct Case {
        const char *ending;
        int moves;
    };
    const Case cases[] = {{"kqk", 10}, {"krk", 16}, {"kbnk", 33}, {"kqkr", 35}, {"kbbk", 19}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ending);
        Tally white = tally(c.ending, egbb::WHITE);
        EXPECT_EQ(white.longest_win, 2 * c.moves - 1);
        egbb::Position longest;
        ASSERT_TRUE(egbb::decode_index(egbb::find_ending_by_name(c.ending), white.longest_win_index,
                                       egbb::WHITE, &longest));
        EXPECT_EQ(probe_position(longest), win_score(2 * c.moves - 1));
        // With the defender to move the longest defence lasts as many moves of the winner,
        // and the defender wins only where it can capture: only kqkr has such positions.
        Tally black = tally(c.ending, egbb::BLACK);
        EXPECT_EQ(black.longest_loss, 2 * c.moves);
        EXPECT_EQ(black.wins > 0, c.ending[3] == 'r');
    }
}

TEST_F(KnownTheory, LoneMinorPieceNeverWins) {
    for (const char *name : {"kbk", "knk"}) {
        for (int side : {egbb::WHITE, egbb::BLACK}) {
            SCOPED_TRACE(name);
            Tally t = tally(name, side);
            EXPECT_EQ(t.wins + t.losses, 0);
            EXPECT_GT(t.draws, 20000);
        }
    }
}

// Two knights mate only a king that walks into it: White to move wins only where the mate
// is on the board already, and Black to move loses only where it is mated or must step into
// a mate at once.
TEST_F(KnownTheory, TwoKnightsCannotForceMate) {
    Tally white = tally("knnk", egbb::WHITE);
    Tally black = tally("knnk", egbb::BLACK);
    EXPECT_GT(white.wins, 0);
    EXPECT_EQ(white.longest_win, 1);
    EXPECT_EQ(white.losses + black.wins, 0);
    EXPECT_LE(black.longest_loss, 2);
    EXPECT_LT(white.wins + black.losses, (white.draws + black.draws) / 1000);
}

// Positions with a known result for the side to move: 1 wins, 0 draws, -1 loses.
TEST_F(KnownTheory, PawnEndingResults) {
    struct Case {
        const char *fen;
        int result;
        const char *why;
    };
    const Case cases[] = {
        {"4k3/8/4K3/4P3/8/8/8/8 b", -1, "king on the sixth in front of its pawn"},
        {"4k3/8/4K3/4P3/8/8/8/8 w", 1, "king on the sixth in front of its pawn"},
        {"8/4k3/8/4K3/4P3/8/8/8 w", 0, "the defender has the opposition"},
        {"8/4k3/8/4K3/4P3/8/8/8 b", -1, "the attacker has the opposition"},
        {"4k3/4P3/4K3/8/8/8/8/8 b", 0, "stalemate"},
        {"4k3/4P3/4K3/8/8/8/8/8 w", 1, "Kd6 or Kf6 avoids the stalemate"},
        {"k7/8/1K6/P7/8/8/8/8 w", 0, "rook pawn, defending king in the corner"},
        {"k7/8/1K6/P7/8/8/8/8 b", 0, "rook pawn, defending king in the corner"},
        {"k7/P7/1K6/8/8/8/8/8 b", 0, "rook pawn on the seventh: stalemate"},
        {"7K/8/k1P5/7p/8/8/8/8 w", 0, "Reti: the king catches the pawn through the diagonal"},
        {"7K/8/k1P5/7p/8/8/8/8 b", 1, "Reti with Black to move"},
        {"8/8/8/1k6/8/8/1PK5/8 w", 1, "the king reaches the pawn's key squares first"},
        {"8/8/8/8/1k6/8/1PK5/8 w", 0, "the defender blocks the key squares"},
        {"8/8/1k6/8/1K6/1P6/8/8 w", 0, "the defender keeps the opposition"},
        {"8/8/1k6/8/1K6/1P6/8/8 b", -1, "the defender must give way"},
        {"8/8/8/8/8/k7/p7/K7 w", 0, "stalemate in the corner"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + ": " + c.why);
        int score = ref_probe(ref_from_fen(c.fen), bitbase_library().probe_egbb);
        int result = score > 0 ? 1 : score < 0 ? -1 : 0;
        EXPECT_EQ(result, c.result) << "score " << score;
        if (result != 0) {
            EXPECT_GT(score > 0 ? score : -score, 8700);
        }
    }
}

// However the kings stand, a rook pawn with the defending king in front of it on the
// promotion square is a draw.
TEST_F(KnownTheory, RookPawnWithKingInTheCornerDraws) {
    int probed = 0;
    for (int side = 0; side < 2; side++) {
        for (int white_king = 0; white_king < 64; white_king++) {
            for (int pawn = 8; pawn <= 48; pawn += 8) {
                int score = bitbase_library().probe_egbb(side, white_king, 56, 6, pawn, 0, 0);
                if (score == egbb::NO_ANSWER)
                    continue;
                probed++;
                EXPECT_EQ(score, 0)
                    << "white king " << white_king << " pawn " << pawn << " side " << side;
            }
        }
    }
    EXPECT_GT(probed, 500);
}

} // namespace
