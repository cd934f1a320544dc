// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Making and unmaking moves: castling tests, en passant, promotions, rights, the fifty-move
// count, legality, the bounded history stack, and exact restoration by unmake_move.
#include "test_board_helpers.h"

namespace {

// No square is negative, so a from or to that still reads -7 shows that make_move did not touch
// the slot.
constexpr int32_t POISON = -7;

// Fills the slot that the next successful record would use, the one at the current history_count.
// It needs a count below MAX_HISTORY and has to run after setup, so that the slot matches the
// count the move will see.
void poison_next_record() {
    UndoRecord &r = history_stack[history_count];
    r = UndoRecord{POISON, POISON, POISON, POISON, POISON, POISON, POISON, POISON, POISON, POISON};
}

// Plays a capture right after a double push, so that one record has to carry a captured kind, an
// en passant square, full castling rights and a nonzero fifty-move count, all of which the move
// itself overwrites or could not rebuild.
TEST_F(BoardTest, RecordHoldsTheMoveAndWhatItDestroys) {
    new_game();
    ASSERT_TRUE(play_line({"e2e4", "d7d5"}));
    // The double push left the count at 0 and the capture will set it to 0 again; a 5 in between
    // shows that the record and unmake_move carry the old value.
    fifty_count = 5; // not part of the key
    const uint64_t key_before = position_key;
    // make_move writes at the old count and then raises it, so the index has to be kept from
    // before the call.
    const int index = history_count;
    ASSERT_TRUE(make_move(sq("e4"), sq("d5"), MOVE_NORMAL, 1234));
    const UndoRecord &r = history_stack[index];
    EXPECT_EQ(r.from, sq("e4"));
    EXPECT_EQ(r.to, sq("d5"));
    EXPECT_EQ(r.type, MOVE_NORMAL);
    EXPECT_EQ(r.score, 1234);
    EXPECT_EQ(r.captured, PAWN);
    EXPECT_EQ(r.rights, 15);
    EXPECT_EQ(r.ep, sq("d6"));
    EXPECT_EQ(r.fifty, 5);
    // The record keeps the 64-bit key of the position before the move as two 32-bit halves. Both
    // sides are cast to unsigned so that a half with its top bit set compares by its bits and not
    // by its sign.
    EXPECT_EQ(static_cast<uint32_t>(r.key_low), static_cast<uint32_t>(key_before));
    EXPECT_EQ(static_cast<uint32_t>(r.key_high), static_cast<uint32_t>(key_before >> 32));
    EXPECT_EQ(history_count, index + 1);
    // Two moves of the line plus the capture: search_ply rises with each move made, not only
    // inside a search.
    EXPECT_EQ(search_ply, 3);
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(piece_count[BLACK][PAWN], 7);
    EXPECT_EQ(pawn_material[BLACK], 700);
    EXPECT_EQ(fifty_count, 0);
    EXPECT_EQ(ep_square, NO_SQUARE);
    unmake_move();
    EXPECT_EQ(position_key, key_before);
    EXPECT_EQ(ep_square, sq("d6"));
    EXPECT_EQ(fifty_count, 5);
}

// A refused castling leaves everything as it was. Refused before the record (an occupied or
// attacked square on the way, a king or rook off its home square) the next stack slot is not
// even written; refused by the final legality test (only the destination attacked) it was.
TEST_F(BoardTest, CastlingRefusals) {
    struct Case {
        const char *fen;
        const char *from;
        const char *to;
        // True when the refusal comes only after the move was recorded and made, which leaves its
        // squares behind in the slot.
        bool record_written;
        const char *why;
    };
    // The rook's file decides the stage of the refusal. From f7 it hits f1, which the king
    // crosses, so nothing is recorded; from g7 it hits only g1, so the castling is made, found to
    // leave the king in check and taken back. On the queen's side d1 and c1 play the same parts.
    const Case cases[] = {
        {"4k3/5r2/8/8/8/8/8/R3K2R w KQ -", "e1", "g1", false, "f1 attacked"},
        {"4k3/6r1/8/8/8/8/8/R3K2R w KQ -", "e1", "g1", true, "only g1 attacked"},
        {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", "e1", "g1", false, "in check"},
        {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", "e1", "c1", false, "in check"},
        {"4k3/3r4/8/8/8/8/8/R3K2R w KQ -", "e1", "c1", false, "d1 attacked"},
        {"4k3/2r5/8/8/8/8/8/R3K2R w KQ -", "e1", "c1", true, "only c1 attacked"},
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ -", "e1", "c1", false, "b1 occupied"},
        {"4k3/8/8/8/8/8/8/R3KB1R w KQ -", "e1", "g1", false, "f1 occupied"},
        {"4k3/8/8/8/8/8/8/R3K1NR w KQ -", "e1", "g1", false, "g1 occupied"},
        {"4k3/8/8/8/8/8/8/R2K3R w KQ -", "e1", "g1", false, "king not on e1"},
        {"4k3/8/8/8/8/8/8/R2K3R w KQ -", "e1", "c1", false, "king not on e1"},
        {"4k3/8/8/8/8/8/8/R3K3 w KQ -", "e1", "g1", false, "no rook on h1"},
        {"4k3/8/8/8/8/8/8/R3K2n w KQ -", "e1", "g1", false, "enemy piece on h1"},
        {"4k3/8/8/8/8/8/8/B3K2R w KQ -", "e1", "c1", false, "bishop on a1"},
        {"r3k2r/8/8/8/8/8/8/3RK3 b kq -", "e8", "c8", false, "d8 attacked"},
        {"r3k2r/8/8/8/8/8/8/4KR2 b kq -", "e8", "g8", false, "f8 attacked"},
        {"r3k2r/8/8/8/8/8/8/4K1R1 b kq -", "e8", "g8", true, "only g8 attacked"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e8", "g8", false, "not the mover's castling"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.from + c.to + ": " + c.why);
        ASSERT_TRUE(setup(c.fen));
        poison_next_record();
        BoardSnapshot before = BoardSnapshot::take();
        // Calls make_move directly instead of looking the move up, so the refusal is tested
        // whether or not the generator would list the castling.
        EXPECT_EQ(make_move(sq(c.from), sq(c.to), MOVE_CASTLE, 0), 0);
        EXPECT_EQ(BoardSnapshot::take().diff(before), "");
        // The snapshot comparison has just checked that the count is unchanged, so this is the
        // same slot that was poisoned. Taking a move back lowers the count but does not wipe the
        // record, which is why the two kinds of refusal can be told apart here.
        const UndoRecord &slot = history_stack[history_count];
        if (c.record_written) {
            EXPECT_EQ(slot.from, sq(c.from));
            EXPECT_EQ(slot.to, sq(c.to));
        } else {
            EXPECT_EQ(slot.from, POISON);
            EXPECT_EQ(slot.to, POISON);
        }
    }
}

// Castling moves two pieces under a single record that names only the king's squares, so the
// rook's squares have to follow from the king's move both when making and when unmaking it.
TEST_F(BoardTest, CastlingMovesKingAndRookAndUnmakeRestores) {
    struct Case {
        const char *fen;
        const char *from;
        const char *to;
        const char *rook_from;
        const char *rook_to;
        // The mover loses both of its rights whichever side it castles to; the opponent's rights
        // stay.
        int rights_after;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1", "g1", "h1", "f1", CASTLE_BK | CASTLE_BQ},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1", "c1", "a1", "d1", CASTLE_BK | CASTLE_BQ},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8", "g8", "h8", "f8", CASTLE_WK | CASTLE_WQ},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8", "c8", "a8", "d8", CASTLE_WK | CASTLE_WQ},
        // b1 and b8 may be attacked: the king does not cross them.
        {"4k3/1r6/8/8/8/8/8/R3K2R w KQ -", "e1", "c1", "a1", "d1", 0},
        {"r3k2r/8/8/8/8/8/8/1R2K3 b kq -", "e8", "c8", "a8", "d8", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.from + c.to);
        ASSERT_TRUE(setup(c.fen));
        // A nonzero start tells an increment to 4 from a reset, and it is set before the snapshot
        // so that unmake_move has to bring the 3 back.
        fifty_count = 3;
        const int mover = side_to_move;
        BoardSnapshot before = BoardSnapshot::take();
        ASSERT_TRUE(play(std::string(c.from) + c.to));
        EXPECT_EQ(board_kind[sq(c.to)], KING);
        EXPECT_EQ(board_color[sq(c.to)], mover);
        EXPECT_EQ(board_kind[sq(c.rook_to)], ROOK);
        EXPECT_EQ(board_color[sq(c.rook_to)], mover);
        EXPECT_EQ(board_color[sq(c.from)], EMPTY);
        EXPECT_EQ(board_color[sq(c.rook_from)], EMPTY);
        EXPECT_EQ(king_square[mover], sq(c.to));
        EXPECT_EQ(castle_rights, c.rights_after);
        EXPECT_EQ(fifty_count, 4);
        EXPECT_EQ(history_stack[history_count - 1].captured, EMPTY);
        unmake_move();
        EXPECT_EQ(BoardSnapshot::take().diff(before), "");
    }
}

// En passant is the one capture whose victim does not stand on the destination square: e5f6
// removes the pawn on f5.
TEST_F(BoardTest, EnPassantCaptureAndUnmake) {
    struct Case {
        const char *fen;
        const char *move;
        const char *victim;
    };
    // The first two rows share one board with black pawns on both d5 and f5; only the en passant
    // square decides which of them can be taken.
    const Case cases[] = {
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", "e5f6", "f5"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6", "e5d6", "d5"},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", "d4e3", "e4"},
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3", "f4e3", "e4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(setup(c.fen));
        const int mover = side_to_move;
        // In the first row Black has eight pawns, so seven must remain, with a pawn material of
        // 700.
        const int victims = piece_count[opponent(mover)][PAWN];
        fifty_count = 7;
        BoardSnapshot before = BoardSnapshot::take();
        Move m = find_move(c.move);
        ASSERT_EQ(m.type, MOVE_EP);
        ASSERT_TRUE(make_move(m));
        EXPECT_EQ(board_color[sq(c.victim)], EMPTY);
        EXPECT_EQ(board_kind[sq(c.victim)], EMPTY);
        EXPECT_EQ(piece_count[opponent(mover)][PAWN], victims - 1);
        EXPECT_EQ(pawn_material[opponent(mover)], 100 * (victims - 1));
        // The destination was empty, so the record names no captured piece. unmake_move has to put
        // the pawn back on the strength of the move type MOVE_EP.
        EXPECT_EQ(history_stack[history_count - 1].captured, EMPTY);
        EXPECT_EQ(fifty_count, 0);
        EXPECT_EQ(ep_square, NO_SQUARE);
        unmake_move();
        EXPECT_EQ(BoardSnapshot::take().diff(before), "");
    }
}

TEST_F(BoardTest, DoublePushSetsTheEnPassantSquareForOneMove) {
    new_game();
    Move m = find_move("e2e4");
    ASSERT_EQ(m.type, MOVE_DOUBLE);
    ASSERT_TRUE(make_move(m));
    // Squares count from a8 = 0 row by row to h1 = 63, so 44 is row 5, file 4: e3, the square the
    // pawn skipped. It is set although no black pawn stands ready to capture there.
    EXPECT_EQ(ep_square, 44);
    ASSERT_TRUE(play("b8c6"));
    EXPECT_EQ(ep_square, NO_SQUARE);
    ASSERT_TRUE(play("a2a3")); // a single step sets none
    EXPECT_EQ(ep_square, NO_SQUARE);
    ASSERT_TRUE(play("h7h5"));
    EXPECT_EQ(ep_square, sq("h6"));
}

// A promotion lowers the mover's pawn count and raises that of the new kind, and with a capture it
// also lowers an enemy count. Two snapshots of the counts let each kind be checked, not only those
// that change.
TEST_F(BoardTest, PromotionsChangeTheCountsAndUnmakeReversesThem) {
    struct Case {
        const char *fen;
        const char *move;
        int kind;
        int captured; // EMPTY for a push
        int rights_after;
    };
    // Capturing on a8 or h1 removes a castling rook and with it the right, while the push to b8
    // and the capture on f1 leave the rook and the right in place.
    const Case cases[] = {
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "b7a8q", QUEEN, ROOK, 0},
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "b7a8r", ROOK, ROOK, 0},
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "b7a8b", BISHOP, ROOK, 0},
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "b7a8n", KNIGHT, ROOK, 0},
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "b7b8q", QUEEN, EMPTY, CASTLE_BQ},
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "b7b8n", KNIGHT, EMPTY, CASTLE_BQ},
        {"4k3/8/8/8/8/8/6p1/4K2R b K -", "g2h1q", QUEEN, ROOK, 0},
        {"4k3/8/8/8/8/8/6p1/4KN1R b K -", "g2f1n", KNIGHT, KNIGHT, CASTLE_WK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(setup(c.fen));
        const int mover = side_to_move;
        const int enemy = opponent(mover);
        int own_before[6];
        int enemy_before[6];
        std::memcpy(own_before, piece_count[mover], sizeof own_before);
        std::memcpy(enemy_before, piece_count[enemy], sizeof enemy_before);
        BoardSnapshot before = BoardSnapshot::take();
        ASSERT_TRUE(play(c.move));
        // Read from the record, since the move text may end in a promotion letter after the
        // destination.
        const int to = history_stack[history_count - 1].to;
        EXPECT_EQ(board_kind[to], c.kind);
        EXPECT_EQ(board_color[to], mover);
        for (int kind = PAWN; kind <= QUEEN; kind++) {
            // For b7a8r the mover goes from one pawn to none and from no rook to one, while the
            // enemy goes from one rook to none. For a push, EMPTY matches no kind in the loop, so
            // the enemy counts must stay as they were.
            int own = own_before[kind] - (kind == PAWN) + (kind == c.kind);
            int theirs = enemy_before[kind] - (kind == c.captured);
            EXPECT_EQ(piece_count[mover][kind], own) << kind;
            EXPECT_EQ(piece_count[enemy][kind], theirs) << kind;
        }
        EXPECT_EQ(history_stack[history_count - 1].captured, c.captured);
        EXPECT_EQ(castle_rights, c.rights_after);
        // Checked while the promotion stands, because an error that unmake_move happens to reverse
        // would not show in the snapshot afterwards.
        EXPECT_TRUE(board_is_consistent());
        unmake_move();
        EXPECT_EQ(BoardSnapshot::take().diff(before), "");
    }
}

// A right is lost when a move starts from or ends on a king's or rook's home square, so a single
// move can cost both sides a right.
TEST_F(BoardTest, RightsFollowKingAndRookSquares) {
    struct Case {
        const char *fen;
        const char *move;
        int rights_after;
    };
    const char *both = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
    // For example h1h8 leaves h1 and takes on h8, which clears both kingside rights and keeps the
    // two queenside ones. The bishop's b2h8 touches only h8 and clears just Black's kingside
    // right.
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq -", "b2h8", 15 & ~CASTLE_BK}, // rook taken on h8
        {both, "h1h8", CASTLE_WQ | CASTLE_BQ},
        {both, "a1a8", CASTLE_WK | CASTLE_BK},
        {both, "e1f1", CASTLE_BK | CASTLE_BQ},
        {both, "e1d2", CASTLE_BK | CASTLE_BQ},
        {both, "a1b1", 15 & ~CASTLE_WQ},
        {both, "h1g1", 15 & ~CASTLE_WK},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8e7", CASTLE_WK | CASTLE_WQ},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "a8a1", CASTLE_WK | CASTLE_BK},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "h8h5", 15 & ~CASTLE_BK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(setup(c.fen));
        BoardSnapshot before = BoardSnapshot::take();
        ASSERT_TRUE(play(c.move));
        EXPECT_EQ(castle_rights, c.rights_after);
        // The record holds the rights from before the move, since a lost right cannot be worked
        // out from the board again.
        EXPECT_EQ(history_stack[history_count - 1].rights, before.rights);
        unmake_move();
        EXPECT_EQ(BoardSnapshot::take().diff(before), "");
    }
}

// Captures and pawn moves of any type, en passant and promotion included, reset the count to 0;
// other moves, castling among them, add one.
TEST_F(BoardTest, FiftyCountGrowsForQuietPieceMovesOnly) {
    struct Case {
        const char *fen;
        const char *move;
        int after; // from a count of 10
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", 11},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f2", 11},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a5", 11},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a8", 0},
        {START_FEN, "g1f3", 11},
        {START_FEN, "e2e3", 0},
        {START_FEN, "e2e4", 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 0},
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8q", 0},
        {"4k3/8/8/8/8/8/8/4K1n1 w - -", "e1f1", 11},
        {"4k3/8/8/8/8/8/4n3/4K3 w - -", "e1e2", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(setup(c.fen));
        // Starting from 10 makes a reset, an increment and an untouched count give three different
        // values: 0, 11 and 10.
        fifty_count = 10;
        ASSERT_TRUE(play(c.move));
        EXPECT_EQ(fifty_count, c.after);
        unmake_move();
        EXPECT_EQ(fifty_count, 10);
    }
}

TEST_F(BoardTest, MovesLeavingTheKingAttackedAreRefusedWithoutTrace) {
    struct Case {
        const char *fen;
        const char *move;
    };
    const Case illegal[] = {
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - -", "e2c3"}, // pinned knight
        {"4k3/8/8/b7/8/8/3P4/4K3 w - -", "d2d4"},  // pinned pawn, double push
        {"8/8/8/KPp4r/8/8/8/4k3 w - c6", "b5c6"},  // en passant uncovers the rank
        {"4k3/8/8/8/8/8/3r4/4K3 w - -", "e1e2"},   // into the rook's rank
        {"4k3/8/8/8/8/3b4/4r3/4K3 w - -", "e1e2"}, // takes a defended rook
        {"8/8/8/8/8/3k4/8/4K3 w - -", "e1e2"},     // next to the other king
        {"4k3/8/8/8/8/8/8/r3K2R w K -", "h1h2"},   // ignores a check
        {"4k3/4n3/8/8/8/8/8/4R1K1 b - -", "e7c6"}, // Black's pinned knight
        {"4k3/8/8/8/8/5n2/8/R3K3 w - -", "a1a2"},  // ignores a knight's check
        {"4k3/8/8/8/8/5n2/8/R3K3 w - -", "a1d1"},  // beside the king, the knight still checks
        {"4k3/8/8/8/1b6/8/8/R3K3 w - -", "a1a5"},  // behind the checking bishop
    };
    for (const Case &c : illegal) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(setup(c.fen));
        Move m = find_move(c.move);
        ASSERT_NE(m.type, MOVE_NONE);
        BoardSnapshot before = BoardSnapshot::take();
        EXPECT_EQ(make_move(m), 0);
        EXPECT_EQ(BoardSnapshot::take().diff(before), "");
    }
}

// Every generated move of every position two plies deep from a few hard ones: the answer
// without making the move is make_move's, and the position is left as it was.
void expect_legality_as_make_move(int depth) {
    MoveList moves;
    const int count = generate_moves(side_to_move, moves);
    for (int i = 0; i < count; i++) {
        BoardSnapshot before = BoardSnapshot::take();
        const int answer = is_legal_move(moves[i]);
        ASSERT_EQ(BoardSnapshot::take().diff(before), "");
        const int made = make_move(moves[i]);
        ASSERT_EQ(answer, made) << move_name(moves[i]);
        if (!made)
            continue;
        if (depth > 1)
            expect_legality_as_make_move(depth - 1);
        unmake_move();
    }
}

TEST_F(BoardTest, LegalityWithoutMakingAnswersAsMakeMove) {
    const char *fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
        "8/8/8/KPp4r/8/8/8/4k3 w - c6",     // en passant uncovers the rank
        "4k3/8/8/8/4r3/8/4K3/8 w - -",      // the king steps away along the checking file
        "4k3/8/8/b7/8/8/3P4/4K3 w - -",     // pinned pawn
        "4k3/4r3/8/8/8/8/4R3/4K3 w - -",    // the pinned rook may take its pinner
        "4k3/8/8/8/8/3b4/4r3/4K3 w - -",    // a defended rook beside the king
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", // castling across the rooks' files
    };
    for (const char *fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(setup(fen));
        expect_legality_as_make_move(2);
    }
    history_count = MAX_HISTORY;
    EXPECT_EQ(is_legal_move(find_move("e1e2")), 0);
}

// What make_move leaves known about the check of the side it hands the move to agrees with a
// full attack test, over every move two plies deep from positions rich in checks: direct ones
// of each kind, discovered ones (also by a king step and a promotion), checks by a promoted
// piece, and moves along the line between a slider and the king.
void expect_known_checks_as_attack_test(int depth) {
    MoveList moves;
    const int count = generate_moves(side_to_move, moves);
    for (int i = 0; i < count; i++) {
        if (!make_move(moves[i]))
            continue;
        // Known after every move, castling and en passant too.
        const CheckMemo &memo = check_memo[history_count];
        ASSERT_EQ(memo.key, position_key) << move_name(moves[i]);
        ASSERT_EQ(memo.state, is_attacked(king_square[side_to_move], side_to_move))
            << move_name(moves[i]);
        if (depth > 1)
            expect_known_checks_as_attack_test(depth - 1);
        unmake_move();
    }
}

TEST_F(BoardTest, ChecksKnownAfterAMoveAgreeWithTheAttackTest) {
    const char *fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "4k3/8/8/8/4N3/8/4R3/4K3 w - -",   // a knight in front of the rook on the king's file
        "k7/3P4/8/4N3/8/1B6/8/K2R4 w - -", // a promotion checking, knight and bishop checks
        "k7/8/8/3N4/8/8/6K1/7Q w - -",     // a knight in front of the queen on the diagonal
        "3k4/8/3K4/8/8/8/8/3R4 w - -",     // the king steps off the rook's file
        "8/8/8/7k/8/8/P5P1/K7 w - -",      // pawn checks beside the board's edge
        "7k/8/8/4pP2/8/8/8/K7 w - e6",     // en passant
    };
    for (const char *fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(setup(fen));
        expect_known_checks_as_attack_test(2);
    }
}

// Jumps to the last free slot instead of playing a long game. Both black moves tried on the full
// stack are ordinary opening moves, so only the limit can refuse them.
TEST_F(BoardTest, HistoryStackIsBounded) {
    new_game();
    history_count = MAX_HISTORY - 1;
    ASSERT_TRUE(play("e2e4"));
    EXPECT_EQ(history_count, MAX_HISTORY);
    BoardSnapshot full = BoardSnapshot::take();
    EXPECT_EQ(play("e7e5"), 0);
    EXPECT_EQ(make_move(sq("g8"), sq("f6"), MOVE_NORMAL, 0), 0);
    EXPECT_EQ(BoardSnapshot::take().diff(full), "");
    // Takes back e2e4, the last move that was recorded; the two refused moves must not count.
    unmake_move();
    EXPECT_EQ(history_count, MAX_HISTORY - 1);
    EXPECT_EQ(board_kind[sq("e2")], PAWN);
    // The slots below the count hold no moves of this game, so they are dropped rather than
    // unmade.
    history_count = 0;
}

TEST_F(BoardTest, UnmakeWithEmptyHistoryChangesNothing) {
    new_game();
    BoardSnapshot before = BoardSnapshot::take();
    unmake_move();
    EXPECT_EQ(BoardSnapshot::take().diff(before), "");
}

// Every move of a few positions, refused ones too, and every reply: make, unmake, and the
// position globals come back byte for byte.
TEST_F(BoardTest, MakeUnmakeRestoresEveryPositionGlobal) {
    // The positions bring in castling, promotions, captures on rook squares and an en passant
    // capture that exposes the king. The last one claims all four rights with the white king on d1
    // and no black rooks.
    const char *fens[] = {
        START_FEN,
        KIWIPETE_FEN,
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "r3k2r/1b4b1/8/8/8/8/8/R3K2R w KQkq -",
        "8/8/8/KPp4r/8/8/8/4k3 w - c6",
        "4k3/8/8/8/8/8/8/R2K3R w KQkq -",
    };
    for (const char *fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(setup(fen));
        search_ply = 0;
        MoveList moves;
        const int count = generate_moves(side_to_move, moves);
        for (int i = 0; i < count; i++) {
            SCOPED_TRACE(move_name(moves[i]));
            BoardSnapshot before = BoardSnapshot::take();
            if (make_move(moves[i])) {
                EXPECT_EQ(history_count, before.history + 1);
                EXPECT_EQ(search_ply, before.ply + 1);
                EXPECT_EQ(side_to_move, opponent(before.side));
                // Compares the board with its derived data in the position after the move, where a
                // fault shared by make_move and unmake_move would still be visible.
                EXPECT_TRUE(board_is_consistent());
                // A list of its own, because the outer loop is still walking through moves.
                MoveList replies;
                const int reply_count = generate_moves(side_to_move, replies);
                for (int j = 0; j < reply_count; j++) {
                    BoardSnapshot inner = BoardSnapshot::take();
                    // A refused reply must already have restored everything itself, so unmake_move
                    // is called only after a successful make_move; a call after a refusal would
                    // take back the outer move instead.
                    if (make_move(replies[j]))
                        unmake_move();
                    // Stops at the first difference, as every later move would start from a
                    // damaged position.
                    ASSERT_EQ(BoardSnapshot::take().diff(inner), "") << move_name(replies[j]);
                }
                unmake_move();
            }
            ASSERT_EQ(BoardSnapshot::take().diff(before), "");
        }
    }
}

} // namespace
