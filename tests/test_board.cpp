// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The position model: squares, the key generator and keys, the setups and their refusals, and
// the copy of the position a search thread starts from.
#include <set>
#include <string>
#include <thread>

#include "eval/eval.h"
#include "frontend/frontend.h"
#include "resources/resources.h"
#include "search/search.h"
#include "test_board_helpers.h"

namespace {

// XOR of the piece keys of every occupied square: the key without side and en passant.
uint64_t placement_key() {
    uint64_t key = 0;
    for (int s = 0; s < 64; s++)
        if (board_color[s] != EMPTY)
            key ^= piece_keys[board_color[s]][board_kind[s]][s];
    return key;
}

TEST_F(BoardTest, SquareNumbersAndDistances) {
    EXPECT_EQ(sq("a8"), 0);
    EXPECT_EQ(sq("e1"), 60);
    EXPECT_EQ(sq("e8"), 4);
    EXPECT_EQ(sq("g1"), 62);
    EXPECT_EQ(sq("c8"), 2);
    new_game();
    struct Case {
        const char *a;
        const char *b;
        int distance;
    };
    const Case cases[] = {{"a1", "h8", 7}, {"e4", "e4", 0}, {"a1", "b2", 1}, {"h1", "a2", 7},
                          {"e4", "g5", 2}, {"b7", "b2", 5}, {"h8", "a8", 7}};
    for (const Case &c : cases) {
        EXPECT_EQ(square_distance[sq(c.a)][sq(c.b)], c.distance) << c.a << "-" << c.b;
        EXPECT_EQ(square_distance[sq(c.b)][sq(c.a)], c.distance) << c.b << "-" << c.a;
    }
}

// The key tables are the first 1666 draws of the generator, two per key, the first draw in the
// high half. Reading them back as draws, every draw from the 56th on must be the sum of the
// draws 55 and 24 before it; a swapped half, a wrong lag or a wrong index walk breaks that.
TEST_F(BoardTest, KeyTablesFollowTheLaggedFibonacciRecurrence) {
    std::vector<uint64_t> keys;
    for (auto &by_color : piece_keys)
        for (auto &by_kind : by_color)
            for (uint64_t key : by_kind)
                keys.push_back(key);
    keys.push_back(side_key);
    for (uint64_t key : ep_keys)
        keys.push_back(key);
    ASSERT_EQ(keys.size(), 833u);
    std::vector<uint32_t> draws;
    for (uint64_t key : keys) {
        draws.push_back(static_cast<uint32_t>(key >> 32));
        draws.push_back(static_cast<uint32_t>(key));
    }
    for (size_t n = 55; n < draws.size(); n++)
        ASSERT_EQ(draws[n], static_cast<uint32_t>(draws[n - 55] + draws[n - 24])) << "draw " << n;
    // The draws after init_keys continue the same sequence.
    uint32_t next = rand32();
    size_t n = draws.size();
    EXPECT_EQ(next, static_cast<uint32_t>(draws[n - 55] + draws[n - 24]));
    uint64_t wide = rand64();
    draws.push_back(next);
    n = draws.size();
    EXPECT_EQ(static_cast<uint32_t>(wide >> 32),
              static_cast<uint32_t>(draws[n - 55] + draws[n - 24]));

    // All keys differ, and a second init_keys (which reseeds) gives the same tables again.
    EXPECT_EQ(std::set<uint64_t>(keys.begin(), keys.end()).size(), keys.size());
    uint64_t first_piece_key = piece_keys[0][0][0];
    uint64_t last_ep_key = ep_keys[63];
    init_keys();
    EXPECT_EQ(piece_keys[0][0][0], first_piece_key);
    EXPECT_EQ(ep_keys[63], last_ep_key);
}

TEST_F(BoardTest, KeyOfInitialPositionAndAfterDoublePush) {
    new_game();
    EXPECT_EQ(position_key, placement_key());
    ASSERT_TRUE(play("e2e4"));
    EXPECT_EQ(ep_square, sq("e3"));
    // The en-passant key is in although no black pawn can capture on e3.
    EXPECT_EQ(position_key, placement_key() ^ side_key ^ ep_keys[44]);
    ASSERT_TRUE(play("g8f6"));
    EXPECT_EQ(position_key, placement_key());
}

TEST_F(BoardTest, CastlingRightsAndFiftyCountAreNotInTheKey) {
    ASSERT_TRUE(setup("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"));
    uint64_t all_rights = position_key;
    ASSERT_TRUE(setup("r3k2r/8/8/8/8/8/8/R3K2R w - -"));
    EXPECT_EQ(position_key, all_rights);
    ASSERT_TRUE(setup("r3k2r/8/8/8/8/8/8/R3K2R b Kq -"));
    EXPECT_EQ(position_key, all_rights ^ side_key);
}

TEST_F(BoardTest, NewGameSetsTheInitialPosition) {
    max_depth = 5;
    game_over = 1;
    from_start_position = 0;
    new_game();
    // The game-wide settings are the front end's business.
    EXPECT_EQ(max_depth, 5);
    EXPECT_EQ(game_over, 1);
    EXPECT_EQ(from_start_position, 0);
    game_over = 0;
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(engine_side, BLACK);
    EXPECT_EQ(castle_rights, 15);
    EXPECT_EQ(ep_square, NO_SQUARE);
    EXPECT_EQ(fifty_count, 0);
    EXPECT_EQ(history_count, 0);
    EXPECT_EQ(king_square[WHITE], 60);
    EXPECT_EQ(king_square[BLACK], 4);
    const int back_rank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
    for (int f = 0; f < 8; f++) {
        EXPECT_EQ(board_kind[f], back_rank[f]);
        EXPECT_EQ(board_color[f], BLACK);
        EXPECT_EQ(board_kind[56 + f], back_rank[f]);
        EXPECT_EQ(board_color[56 + f], WHITE);
        EXPECT_EQ(board_kind[8 + f], PAWN);
        EXPECT_EQ(board_kind[48 + f], PAWN);
    }
    for (int s = 16; s < 48; s++) {
        EXPECT_EQ(board_kind[s], EMPTY);
        EXPECT_EQ(board_color[s], EMPTY);
    }
    for (int side = 0; side < 2; side++) {
        EXPECT_EQ(piece_material[side], 2 * 315 + 2 * 320 + 2 * 500 + 950);
        EXPECT_EQ(pawn_material[side], 800);
    }
    EXPECT_TRUE(board_is_consistent());
}

TEST_F(BoardTest, InitialFenMatchesNewGameButKeepsGameSettings) {
    new_game();
    BoardSnapshot fresh = BoardSnapshot::take();
    max_depth = 9;
    game_over = 1;
    ASSERT_TRUE(play_line({"e2e4", "e7e5"}));
    ASSERT_TRUE(setup(START_FEN));
    search_ply = 0; // the setups leave it to the search drivers
    EXPECT_EQ(BoardSnapshot::take().diff(fresh), "");
    EXPECT_EQ(max_depth, 9);
    EXPECT_EQ(game_over, 1);
    EXPECT_EQ(repetition_count(), 0);
    game_over = 0;
}

TEST_F(BoardTest, LoadFenReadsSideCastlingAndEnPassant) {
    struct Case {
        const char *fen;
        int side;
        int rights;
        int ep;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", BLACK, 15, 44},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w - d6", WHITE, 0, 19},
        // Only the rights the placement can have are kept: the king on its first square and
        // the rook of its own colour in its corner.
        {"8/8/3k4/8/8/4K3/8/8 w KQkq -", WHITE, 0, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", WHITE, CASTLE_BK | CASTLE_BQ, NO_SQUARE},
        {"1r2k2r/8/8/8/8/8/8/R3K1R1 b KQkq -", BLACK, CASTLE_WQ | CASTLE_BK, NO_SQUARE},
        {"N3k2n/8/8/8/8/8/8/b3K2B w KQkq -", WHITE, 0, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", WHITE, CASTLE_BK | CASTLE_BQ, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", WHITE, CASTLE_WK | CASTLE_BQ, NO_SQUARE},
        // A repeated letter sets its bit once.
        {"r3k2r/8/8/8/8/8/8/R3K2R b KKqq -", BLACK, CASTLE_WK | CASTLE_BQ, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w kQ", WHITE, CASTLE_WQ | CASTLE_BK, NO_SQUARE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(setup(c.fen));
        EXPECT_EQ(side_to_move, c.side);
        EXPECT_EQ(engine_side, opponent(c.side));
        EXPECT_EQ(castle_rights, c.rights);
        EXPECT_EQ(ep_square, c.ep);
        EXPECT_EQ(history_count, 0);
        EXPECT_EQ(fifty_count, 0);
        EXPECT_TRUE(board_is_consistent());
    }
}

TEST_F(BoardTest, LoadFenCountsPiecesAndFindsKings) {
    ASSERT_TRUE(setup("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -"));
    EXPECT_EQ(king_square[WHITE], sq("g1"));
    EXPECT_EQ(king_square[BLACK], sq("e8"));
    const int white[5] = {8, 2, 2, 2, 1};
    const int black[5] = {7, 2, 2, 2, 1};
    for (int kind = PAWN; kind <= QUEEN; kind++) {
        EXPECT_EQ(piece_count[WHITE][kind], white[kind]) << kind;
        EXPECT_EQ(piece_count[BLACK][kind], black[kind]) << kind;
    }
    EXPECT_EQ(pawn_material[WHITE], 800);
    EXPECT_EQ(pawn_material[BLACK], 700);
    EXPECT_EQ(piece_material[BLACK], 2 * 315 + 2 * 320 + 2 * 500 + 950);
    EXPECT_TRUE(board_is_consistent());
}

TEST_F(BoardTest, SideFieldNamingNoColourKeepsThePreviousSides) {
    ASSERT_TRUE(setup("8/8/3k4/8/8/4K3/8/8 b - -"));
    ASSERT_EQ(load_fen("8/8/3k4/8/8/4K3/8/8x-"), 1);
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(castle_rights, 0);
}

// A refused text leaves the position, the history and the tables exactly as they were; an
// accepted one empties the tables.
// The check test of a set-up looks at the new placement only: the board it replaces, with other
// pieces, other counts and other occupied squares, does not hide or invent a check.
TEST_F(BoardTest, LoadFenJudgesTheCheckOnTheNewPlacement) {
    struct Case {
        const char *before;
        const char *text;
        int accepted;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K2rb-", 0},    // no black rook before
        {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/5n2/8/4K3b-", 0},   // no black knight before
        {"4k3/8/8/8/8/8/8/4KN1r w - -", "4k3/8/8/8/8/8/8/4K2rb-", 0},  // f1 was blocked before
        {"4k3/8/8/8/8/8/8/R3K2r w - -", "4k3/8/8/8/8/8/8/4KN1rb-", 1}, // the knight blocks now
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " then " + c.text);
        ASSERT_TRUE(setup(c.before));
        EXPECT_EQ(load_fen(c.text), c.accepted);
    }
}

TEST_F(BoardTest, LoadFenRefusesTextsThatAreNoPlayablePosition) {
    const char *refused[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN",        // too few squares
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN2wKQkq-", // a run past square 63
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNRw-",     // "9" is skipped: one row short
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRPw-",    // a 65th square
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR1w-",    // a 65th square
        "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNRw-",     // no such piece letter
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNRw-",     // no white king
        "rnbqkbnr/pppppppp/8/8/8/3K4/PPPPPPPP/RNBQKBNRw-",   // two white kings
        "rnbqqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRw-",     // no black king
        "Pnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRw-",     // pawn on the last rank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/pNBQKBNRw-",     // pawn on the first rank
        "4k3/8/8/8/8/8/8/4K2rb-",                            // White in check, Black to move
        "4k3/4R3/8/8/8/8/8/4K3w-",                           // Black in check, White to move
    };
    HashEntry *saved_hash = hash_table;
    uint32_t saved_hash_entries = hash_entries;
    HashEntry entries[4];
    std::memset(static_cast<void *>(entries), 0x5a, sizeof entries);
    hash_table = entries;
    hash_entries = 4;

    start_new_game(); // empties the stand-in table
    std::memset(static_cast<void *>(entries), 0x5a, sizeof entries);
    ASSERT_TRUE(play_line({"e2e4", "c7c5", "g1f3"}));
    search_ply = 0;
    from_start_position = 1;
    BoardSnapshot before = BoardSnapshot::take();
    for (const char *text : refused) {
        EXPECT_EQ(set_up_position(text), 0) << text;
        EXPECT_EQ(BoardSnapshot::take().diff(before), "") << text;
        EXPECT_EQ(from_start_position, 1) << text;
        EXPECT_EQ(reinterpret_cast<unsigned char *>(entries)[0], 0x5a) << text;
    }
    EXPECT_EQ(set_up_position(nullptr), 0);
    // The side to move may stand in check; the same placement is accepted with it to move.
    EXPECT_EQ(set_up_position("4k3/8/8/8/8/8/8/4K2rw-"), 1);
    EXPECT_EQ(from_start_position, 0);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(entries)[0], 0);
    hash_table = saved_hash;
    hash_entries = saved_hash_entries;
}

// An en-passant field is kept only where the side not to move can just have pushed a pawn two
// squares: the square on its third rank, empty, its pawn in front, the square behind empty.
TEST_F(BoardTest, EnPassantFieldMustNameAJustPassedSquare) {
    struct Case {
        const char *fen;
        int ep;
    };
    const Case cases[] = {
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3", 44},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", 19},
        {"4k3/8/8/8/4P3/8/8/4K3 b - -", NO_SQUARE},
        {"4k3/8/8/8/4P3/8/8/4K3 b - z3", NO_SQUARE},   // no such file
        {"4k3/8/8/8/4P3/8/8/4K3 b - e9", NO_SQUARE},   // no such rank
        {"4k3/8/8/8/4P3/8/8/4K3 b - e", NO_SQUARE},    // cut short
        {"4k3/8/8/8/4P3/8/8/4K3 w - e3", NO_SQUARE},   // White pushed but White is to move
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6", NO_SQUARE},  // Black pushed but Black is to move
        {"4k3/8/8/8/4P3/8/8/4K3 b - e4", NO_SQUARE},   // the pawn's own square
        {"4k3/8/8/8/4P3/8/8/4K3 b - d3", NO_SQUARE},   // no pawn in front
        {"4k3/8/8/8/4p3/8/8/4K3 b - e3", NO_SQUARE},   // the pawn in front is Black's
        {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3", NO_SQUARE}, // the passed square is occupied
        {"4k3/8/8/8/4P3/8/4N3/4K3 b - e3", NO_SQUARE}, // the origin square is occupied
        {"4k3/8/8/8/P7/8/8/4K3 b - a3", 40},
        {"4k3/8/8/7p/8/8/8/4K3 w - h6", 23},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(setup(c.fen));
        EXPECT_EQ(ep_square, c.ep);
        EXPECT_EQ(position_key, placement_key() ^ (side_to_move == BLACK ? side_key : 0) ^
                                    (c.ep == NO_SQUARE ? 0 : ep_keys[c.ep]));
    }
}

// The consistency check finds every kept value that disagrees with the board, and accepts the
// search_ply values that undo, remove and the null move legitimately produce.
TEST_F(BoardTest, ConsistencyCheckCatchesEveryKeptValue) {
    struct Corruption {
        const char *what;
        void (*apply)();
    };
    const Corruption corruptions[] = {
        {"key", [] { position_key ^= 1; }},
        {"side key", [] { side_to_move = BLACK; }},
        {"ep key", [] { ep_square = sq("e6"); }},
        {"pawn count", [] { piece_count[WHITE][PAWN]++; }},
        {"queen count", [] { piece_count[BLACK][QUEEN]--; }},
        {"king count", [] { piece_count[BLACK][KING] = 1; }},
        {"king square", [] { king_square[BLACK] = sq("d8"); }},
        {"piece material", [] { piece_material[WHITE] += 1; }},
        {"pawn material", [] { pawn_material[BLACK] -= 100; }},
        {"occupancy", [] { occupied[WHITE] ^= square_bit(sq("e4")); }},
        {"kind squares", [] { kind_squares[KNIGHT] ^= square_bit(sq("e4")); }},
        {"kind without colour", [] { board_kind[sq("e4")] = KNIGHT; }},
        {"colour without kind", [] { board_color[sq("e4")] = WHITE; }},
        {"kind out of range", [] { board_kind[sq("a1")] = 9; }},
        {"colour out of range", [] { board_color[sq("a1")] = 3; }},
        {"side", [] { side_to_move = EMPTY; }},
        {"rights", [] { castle_rights = 16; }},
        {"ep square", [] { ep_square = 64; }},
        {"fifty count", [] { fifty_count = -1; }},
        {"history above", [] { history_count = MAX_HISTORY + 1; }},
        {"history below", [] { history_count = -1; }},
        {"ply below", [] { search_ply = -1; }},
        {"ply far above", [] { search_ply = MAX_HISTORY + MAX_PLY + 1; }},
    };
    for (const Corruption &c : corruptions) {
        SCOPED_TRACE(c.what);
        new_game();
        ASSERT_TRUE(board_is_consistent());
        c.apply();
        EXPECT_FALSE(board_is_consistent());
        search_ply = 0; // the setups, which check the board, keep it
    }
    new_game();
    ASSERT_TRUE(play("e2e4"));
    search_ply = 0; // as the user-move reader leaves it
    unmake_move();  // "undo": a game move taken back outside a search
    EXPECT_EQ(search_ply, 0);
    EXPECT_TRUE(board_is_consistent());
    search_ply = 3; // null moves raise it without records
    EXPECT_TRUE(board_is_consistent());
    new_game();
}

#if QUILLET_BOARD_CHECKS
TEST_F(BoardTest, MakeMoveAbortsOnAnInconsistentBoard) {
    EXPECT_DEATH(
        {
            new_game();
            piece_count[WHITE][KNIGHT] = 5;
            make_move(sq("g1"), sq("f3"), MOVE_NORMAL, 0);
        },
        "board consistency check failed");
    EXPECT_DEATH(board_check_failed("somewhere.cpp", 12), "somewhere.cpp:12");
}
#endif

// A search thread starts from a copy of the main thread's position: in a thread of its own, the
// copy gives every position global byte for byte, at ply 0, with the history that repetitions
// and the check memos are read from.
TEST_F(BoardTest, APositionCopyGivesAnotherThreadTheSamePositionAndHistory) {
    new_game();
    for (const char *move : {"b1c3", "b8c6", "g1f3", "g8f6", "f3g1", "f6g8"})
        ASSERT_EQ(play(move), 1) << move;
    search_ply = 0;
    const BoardSnapshot before = BoardSnapshot::take();
    const int in_check = side_to_move_in_check();
    ASSERT_EQ(repetition_count(), 1);
    PositionCopy copy;
    save_position(copy);
    std::string difference = "not run";
    int consistent = 0;
    int checked = -1;
    int repeated = -1;
    std::thread other([&] {
        restore_position(copy);
        difference = before.diff(BoardSnapshot::take());
        consistent = board_is_consistent();
        checked = side_to_move_in_check();
        repeated = repetition_count();
    });
    other.join();
    EXPECT_EQ(difference, "");
    EXPECT_EQ(consistent, 1);
    EXPECT_EQ(checked, in_check);
    EXPECT_EQ(repeated, 1);
    // This thread's position is its own.
    EXPECT_EQ(before.diff(BoardSnapshot::take()), "");
}

} // namespace
