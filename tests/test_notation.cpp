// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Coordinate notation: square text in, move text out (with and without the padding blank).
#include <gtest/gtest.h>

#include "board/board.h"

// Squares are numbered from a8 along each rank down to h1: e4 is file 4 plus 8 * (8 - 4), which
// gives 36.
TEST(Notation, SquareTextNamesOnlyTheBoardsSquares) {
    struct Case {
        const char *text;
        int square;
    };
    // The refused characters lie just outside the ranges: the backquote comes right before 'a' and
    // 'i' right after 'h'.
    const Case cases[] = {
        {"a8", 0},         {"h8", 7},         {"a1", 56},         {"h1", 63},
        {"e4", 36},        {"i4", NO_SQUARE}, {"`4", NO_SQUARE},  {"e0", NO_SQUARE},
        {"e9", NO_SQUARE}, {"E4", NO_SQUARE}, {"e\0", NO_SQUARE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(square_of_text(c.text[0], c.text[1]), c.square) << c.text;
}

TEST(Notation, MoveTextCarriesThePromotionLetterOrThePaddingBlank) {
    struct Case {
        int from, to, type;
        const char *plain;
        const char *padded;
    };
    const Case cases[] = {
        {52, 36, MOVE_DOUBLE, "e2e4", "e2e4 "},  {12, 4, MOVE_PROMO_Q, "e7e8q", "e7e8q"},
        {9, 0, MOVE_PROMO_N, "b7a8n", "b7a8n"},  {60, 62, MOVE_CASTLE, "e1g1", "e1g1 "},
        {0, 63, MOVE_PROMO_R, "a8h1r", "a8h1r"}, {7, 56, MOVE_PROMO_B, "h8a1b", "h8a1b"},
    };
    for (const Case &c : cases) {
        char text[MOVE_TEXT_SIZE];
        write_move_text(text, c.from, c.to, c.type, 1);
        EXPECT_STREQ(text, c.padded);
        // The buffer still holds the padded text, so e2e4 must now end where the blank stood.
        write_move_text(text, c.from, c.to, c.type, 0);
        EXPECT_STREQ(text, c.plain);
        EXPECT_STREQ(move_to_text(c.from, c.to, c.type), c.plain);
    }
}

TEST(Notation, ColourAndMirrorOfASquare) {
    EXPECT_EQ(square_color(0), 0);  // a8 light
    EXPECT_EQ(square_color(63), 0); // h1 light
    EXPECT_EQ(square_color(56), 1); // a1 dark
    // Mirroring turns rank r into 9 - r and keeps the file. The rank's parity flips, and the
    // square's colour with it.
    EXPECT_EQ(mirror(square_of(4, 2)), square_of(4, 7));
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(mirror(mirror(s)), s);
        EXPECT_EQ(file_of(mirror(s)), file_of(s));
        EXPECT_EQ(square_color(mirror(s)), 1 - square_color(s));
    }
    EXPECT_TRUE(is_no_move(no_move));
    // A move from square 0 (a8 to a7) is a real move and must not be taken for the empty one.
    EXPECT_FALSE(is_no_move(Move{0, 8, MOVE_NORMAL, 0}));
}
