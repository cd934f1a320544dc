// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Move validation (the type a move given as text must have) and repetition counting.
#include "test_board_helpers.h"

namespace {

int type_of_text(const char *text) { return special_move_type(sq(text), sq(text + 2), text); }

TEST_F(BoardTest, SpecialMoveTypeFromText) {
    struct Case {
        const char *fen;
        const char *text;
        int type;
    };
    const char *castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
    const Case cases[] = {
        {START_FEN, "e2e4", MOVE_DOUBLE},
        {START_FEN, "e7e5", MOVE_DOUBLE}, // the side to move is not looked at
        {START_FEN, "e2e3", MOVE_NONE},
        {START_FEN, "g1f3", MOVE_NONE},
        {START_FEN, "e2d4", MOVE_DOUBLE},                     // file letters are not compared
        {"4k3/8/8/8/4p3/8/4P3/4K3 w - -", "e2e4", MOVE_NONE}, // e4 occupied
        {"4k3/8/8/8/8/4p3/4P3/4K3 w - -", "e2e4", MOVE_NONE}, // e3 occupied
        {"4k3/4p3/8/4P3/8/8/8/4K3 b - -", "e7e5", MOVE_NONE}, // e5 occupied
        {"4k3/4p3/4P3/8/8/8/8/4K3 b - -", "e7e5", MOVE_NONE}, // e6 occupied
        {"4k3/8/8/8/8/8/4N3/4K3 w - -", "e2e4", MOVE_NONE},   // not a pawn
        {castles, "e1g1", MOVE_CASTLE},
        {castles, "e1c1", MOVE_CASTLE},
        {castles, "e8g8", MOVE_CASTLE},
        {castles, "e8c8", MOVE_CASTLE},
        {castles, "e1g1q", MOVE_CASTLE}, // a fifth character is not read
        {castles, "e1f1", MOVE_NONE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", "e1g1", MOVE_NONE},  // right gone
        {"4k3/5r2/8/8/8/8/8/R3K2R w KQ -", "e1g1", MOVE_NONE},   // f1 attacked
        {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", "e1c1", MOVE_NONE},   // in check
        {"4k3/3r4/8/8/8/8/8/R3K2R w KQ -", "e1c1", MOVE_NONE},   // d1 attacked
        {"4k3/6r1/8/8/8/8/8/R3K2R w KQ -", "e1g1", MOVE_CASTLE}, // g1 is make_move's test
        {"4k3/1r6/8/8/8/8/8/R3K2R w KQ -", "e1c1", MOVE_CASTLE}, // b1 may be attacked
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ -", "e1c1", MOVE_NONE},    // b1 must be empty
        {"r3k2r/8/8/8/8/8/8/3RK3 b kq -", "e8c8", MOVE_NONE},    // d8 attacked
        {"r3k2r/8/8/8/8/8/8/1R2K3 b kq -", "e8c8", MOVE_CASTLE},
        {"rn2k2r/8/8/8/8/8/8/4K3 b kq -", "e8c8", MOVE_NONE}, // b8 must be empty
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", "e5f6", MOVE_EP},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", "e5d6", MOVE_NONE},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", "e5e6", MOVE_NONE},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", "d4e3", MOVE_EP},
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3", "f4e3", MOVE_EP},
        {"4k3/8/8/4pP2/8/8/8/4K3 w - e6", "f5e6", MOVE_EP},
        {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", MOVE_NONE}, // the caller adds the promotion
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.text);
        ASSERT_TRUE(setup(c.fen));
        BoardSnapshot before = BoardSnapshot::take();
        EXPECT_EQ(type_of_text(c.text), c.type);
        EXPECT_EQ(BoardSnapshot::take().diff(before), "");
    }
    // Squares off the board and short texts read nothing outside the board.
    new_game();
    EXPECT_EQ(special_move_type(-1, 36, "e0e4"), MOVE_NONE);
    EXPECT_EQ(special_move_type(52, 64, "e2e0"), MOVE_NONE);
    EXPECT_EQ(special_move_type(52, 36, "e2"), MOVE_NONE);
    EXPECT_EQ(special_move_type(52, 36, nullptr), MOVE_NONE);
}

TEST_F(BoardTest, RepetitionCountAfterKnightShuffles) {
    new_game();
    EXPECT_EQ(repetition_count(), 0);
    ASSERT_TRUE(play_line({"g1f3", "g8f6", "f3g1"}));
    EXPECT_EQ(repetition_count(), 0);
    ASSERT_TRUE(play("f6g8"));
    EXPECT_EQ(repetition_count(), 1); // the initial position, the key of the first record
    ASSERT_TRUE(play_line({"g1f3", "g8f6"}));
    EXPECT_EQ(repetition_count(), 1); // the position after 1. Nf3 Nf6
    ASSERT_TRUE(play_line({"f3g1", "f6g8"}));
    EXPECT_EQ(repetition_count(), 2);

    // Only the last fifty_count records are compared; a count raised past the stack (as the
    // null move does) is clipped at its bottom.
    const int saved = fifty_count;
    fifty_count = history_count - 1;
    EXPECT_EQ(repetition_count(), 1);
    fifty_count = 500;
    EXPECT_EQ(repetition_count(), 2);
    fifty_count = 0;
    EXPECT_EQ(repetition_count(), 0);
    fifty_count = saved;

    // A pawn move or a capture leaves nothing to compare.
    ASSERT_TRUE(play("e2e4"));
    EXPECT_EQ(repetition_count(), 0);
    ASSERT_TRUE(play_line({"d7d5", "e4d5"}));
    EXPECT_EQ(repetition_count(), 0);
    ASSERT_TRUE(setup(START_FEN));
    EXPECT_EQ(repetition_count(), 0);
}

} // namespace
