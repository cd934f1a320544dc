// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Attack detection and move generation: the attack test's edges, the fixed generation order,
// the scores written with each move, the captures-only lists and the bounded lists.
#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "search/search.h"
#include "test_board_helpers.h"

namespace {

std::vector<std::string> names(const Move *moves, int count) {
    std::vector<std::string> result;
    for (int i = 0; i < count; i++)
        result.push_back(move_name(moves[i]));
    return result;
}

// Whether a lone piece of the kind and colour on square k attacks square t on an empty board.
bool attacks_on_empty_board(int kind, int color, int k, int t) {
    const int dr = row_of(t) - row_of(k);
    const int df = file_of(t) - file_of(k);
    const int ar = dr < 0 ? -dr : dr;
    const int af = df < 0 ? -df : df;
    if (t == k)
        return false;
    switch (kind) {
    case PAWN:
        return af == 1 && dr == (color == WHITE ? -1 : 1);
    case KNIGHT:
        return (ar == 1 && af == 2) || (ar == 2 && af == 1);
    case BISHOP:
        return ar == af;
    case ROOK:
        return ar == 0 || af == 0;
    case QUEEN:
        return ar == af || ar == 0 || af == 0;
    default:
        return ar <= 1 && af <= 1;
    }
}

void clear_board_arrays() {
    for (int s = 0; s < 64; s++) {
        board_kind[s] = EMPTY;
        board_color[s] = EMPTY;
    }
    for (int side = 0; side < 2; side++)
        for (int kind = PAWN; kind <= KING; kind++)
            piece_count[side][kind] = 0;
}

// Puts one piece on the cleared board with the counts and king square that go with it (the
// attack test relies on them).
void place_lone_piece(int square, int kind, int color) {
    board_kind[square] = kind;
    board_color[square] = color;
    if (kind == KING)
        king_square[color] = square;
    else
        piece_count[color][kind] = 1;
    compute_occupancy();
}

// Every kind of either colour on every square, against every target square: the attack test
// and the generators agree with the geometry of an empty board (no wrapping at the edges).
TEST_F(BoardTest, LonePiecesAttackAndMoveByTheGeometry) {
    for (int kind = PAWN; kind <= KING; kind++) {
        for (int color = BLACK; color <= WHITE; color++) {
            for (int k = 0; k < 64; k++) {
                if (kind == PAWN && (row_of(k) == 0 || row_of(k) == 7))
                    continue;
                clear_board_arrays();
                place_lone_piece(k, kind, color);
                castle_rights = 0;
                ep_square = NO_SQUARE;
                for (int t = 0; t < 64; t++) {
                    ASSERT_EQ(is_attacked(t, opponent(color)) == 1,
                              attacks_on_empty_board(kind, color, k, t))
                        << "kind " << kind << " colour " << color << " on " << square_name(k)
                        << ", target " << square_name(t);
                    ASSERT_EQ(is_attacked(t, color), 0);
                }
                // The attack map of the colour: every square the piece attacks, unless it is
                // the king, which side_attacks leaves out.
                SideAttacks maps[2];
                side_attacks(maps);
                const SideAttacks &map = maps[color];
                ASSERT_EQ(maps[opponent(color)].attacks, 0);
                for (int t = 0; t < 64; t++)
                    ASSERT_EQ((map.attacks & square_bit(t)) != 0,
                              kind != KING && attacks_on_empty_board(kind, color, k, t))
                        << "kind " << kind << " colour " << color << " on " << square_name(k)
                        << ", target " << square_name(t);
                ASSERT_EQ(map.pawns, kind == PAWN ? square_bit(k) : 0);
                if (kind == PAWN)
                    continue; // pawns move where they do not attack
                MoveList moves;
                const int count = generate_moves(color, moves);
                std::set<int> targets;
                for (int i = 0; i < count; i++)
                    targets.insert(moves[i].to);
                std::set<int> expected;
                for (int t = 0; t < 64; t++)
                    if (attacks_on_empty_board(kind, color, k, t))
                        expected.insert(t);
                ASSERT_EQ(targets, expected) << "kind " << kind << " on " << square_name(k);
                ASSERT_EQ(static_cast<size_t>(count), expected.size());
            }
        }
    }
    new_game();
}

// make_move judges most moves by whether the mover stands in check, which the board remembers
// per history index: the answer follows the position through moves, take-backs, set-ups and a
// history count reset without any move (as at the end of a game).
TEST_F(BoardTest, TheRememberedCheckFollowsThePosition) {
    ASSERT_TRUE(setup("4k3/8/8/8/8/8/8/4R1K1 b - -"));
    EXPECT_EQ(in_check(BLACK), 1);
    EXPECT_EQ(make_move(sq("e8"), sq("e7"), MOVE_NORMAL, 0), 0); // still on the rook's file
    ASSERT_TRUE(play("e8d8"));
    EXPECT_EQ(in_check(WHITE), 0);
    unmake_move();
    EXPECT_EQ(in_check(BLACK), 1);

    new_game();
    EXPECT_EQ(in_check(WHITE), 0); // remembered for the first history index
    ASSERT_TRUE(play_line({"e2e4", "f7f6", "d1h5"}));
    EXPECT_EQ(in_check(BLACK), 1);
    history_count = 0; // the same position, now at the first index
    EXPECT_EQ(in_check(BLACK), 1);
    EXPECT_EQ(make_move(sq("a7"), sq("a6"), MOVE_NORMAL, 0), 0); // ignores the check
    EXPECT_EQ(play("g7g6"), 1);
    new_game();
}

TEST_F(BoardTest, AttackDetection) {
    struct Case {
        const char *fen;
        const char *square;
        int defender;
        int attacked;
    };
    const Case cases[] = {
        {START_FEN, "e3", BLACK, 1},
        {START_FEN, "e4", BLACK, 0},
        {START_FEN, "f6", WHITE, 1},
        {START_FEN, "h3", BLACK, 1}, // the knight on g1 and the pawn on g2
        {"4k3/8/8/8/4P3/8/8/4K3 w - -", "d5", BLACK, 1},
        {"4k3/8/8/8/4P3/8/8/4K3 w - -", "f5", BLACK, 1},
        {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e5", BLACK, 0},
        {"4k3/8/8/8/4P3/8/8/4K3 w - -", "d3", BLACK, 0}, // pawns attack forwards only
        {"4k3/8/8/4p3/8/8/8/4K3 w - -", "d4", WHITE, 1},
        {"4k3/8/8/4p3/8/8/8/4K3 w - -", "d6", WHITE, 0},
        {"r3k3/8/8/8/8/8/8/4K3 w - -", "a1", WHITE, 1},
        {"r3k3/8/8/8/P7/8/8/4K3 w - -", "a1", WHITE, 0}, // blocked by a white piece
        {"r3k3/8/8/8/p7/8/8/4K3 w - -", "a1", WHITE, 0}, // blocked by a black piece
        {"r3k3/8/8/8/p7/8/8/4K3 w - -", "a4", WHITE, 1}, // the blocker itself is attacked
        {"4k3/8/8/8/8/8/8/4K2N w - -", "f2", BLACK, 1},
        {"4k3/8/8/8/8/8/8/4K2N w - -", "g3", BLACK, 1},
        {"4k3/8/8/8/8/8/8/4K2N w - -", "a2", BLACK, 0}, // 63 - 15, no knight jump
        {"4k3/8/8/8/8/8/8/4K2N w - -", "b1", BLACK, 0}, // 63 - 6, no knight jump
        {"4k3/8/8/8/8/7B/8/4K3 w - -", "a3", BLACK, 0}, // 40 + 7 = 47 wraps the edge
        {"4k3/8/8/8/8/7B/8/4K3 w - -", "f1", BLACK, 1},
        {"4k3/8/8/8/8/7B/8/4K3 w - -", "c8", BLACK, 1},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", "h8", BLACK, 0}, // rank walk stops at the row's end
        {"4k3/8/8/8/8/8/8/R3K3 w - -", "d1", BLACK, 1},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", "f1", BLACK, 1}, // the king's own step
        {"4k3/8/8/8/8/8/8/R3K3 w - -", "g1", BLACK, 0}, // kings only from next door
        {"7k/8/8/8/8/8/8/K7 w - -", "h2", BLACK, 0},    // a1 king does not wrap to h2
        {"4k3/8/8/8/8/8/8/Q3K3 w - -", "h8", BLACK, 1},
        {"4k3/8/8/8/8/8/1P6/Q3K3 w - -", "h8", BLACK, 0},
        {"4k3/8/8/8/8/8/8/q3K3 w - -", "a8", WHITE, 1},
        {"4k3/8/8/8/2b5/8/8/4K3 w - -", "g8", WHITE, 1},
        {"4k3/8/8/8/2b5/8/8/4K3 w - -", "c5", WHITE, 0}, // bishops do not move straight
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        ASSERT_TRUE(setup(c.fen));
        EXPECT_EQ(is_attacked(sq(c.square), c.defender), c.attacked);
    }
    // in_check takes any value other than WHITE as Black.
    ASSERT_TRUE(setup("4k3/8/8/8/8/8/8/r3K3 w - -"));
    EXPECT_EQ(in_check(WHITE), 1);
    EXPECT_EQ(in_check(BLACK), 0);
    ASSERT_TRUE(setup("4k3/8/8/8/8/8/8/R3K3 b - -"));
    EXPECT_EQ(in_check(BLACK), 0);
    ASSERT_TRUE(setup("4k3/8/8/8/8/8/8/4RK2 b - -"));
    EXPECT_EQ(in_check(BLACK), 1);
    EXPECT_EQ(in_check(EMPTY), 1);
    EXPECT_EQ(in_check(7), 1);
}

// attackers_of names every man of the attacker that reaches the square and no other: each kind
// of attacker, sliders stopped by the first man on their ray (no x-ray through a man of either
// colour), and pawns on the edge files that must not wrap round to the other side.
TEST_F(BoardTest, AttackersOfASquareAreExactlyTheMenThatReachIt) {
    struct Case {
        const char *fen;
        const char *square;
        int attacker;
        std::vector<const char *> attackers;
    };
    const char *crowded = "B5k1/8/1N2p3/3p3r/2P1Kn2/5B2/3R4/3Q4 w - -";
    const Case cases[] = {
        // pawn, king, knight, rook and bishop; the bishop on f3 is stopped by the king and the
        // queen on d1 by the rook
        {crowded, "d5", WHITE, {"c4", "e4", "b6", "d2", "a8"}},
        {crowded, "d5", BLACK, {"e6", "f4", "h5"}},
        {crowded, "e4", BLACK, {"d5"}}, // not the knight next door nor the rook on the rank above
        {"4k3/8/8/8/8/6P1/P7/4K3 w - -", "h4", WHITE, {"g3"}}, // not the pawn on a2
        {"4k3/7p/1p6/8/8/8/8/4K3 w - -", "a5", BLACK, {"b6"}}, // not the pawn on h7
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        ASSERT_TRUE(setup(c.fen));
        uint64_t expected = 0;
        for (const char *name : c.attackers)
            expected |= square_bit(sq(name));
        EXPECT_EQ(attackers_of(sq(c.square), c.attacker, occupied[WHITE] | occupied[BLACK]),
                  expected);
    }
    // Over other men: the rook on d2 passes an emptied d4 square, the bishop on f3 an emptied e4.
    ASSERT_TRUE(setup(crowded));
    const uint64_t men = (occupied[WHITE] | occupied[BLACK]) & ~square_bit(sq("e4"));
    EXPECT_EQ(attackers_of(sq("d5"), WHITE, men) & square_bit(sq("f3")), square_bit(sq("f3")));
}

// The attack map of a colour holds exactly the squares that the square-by-square test finds
// attacked by the colour's pieces other than its king, on the boards of random games from
// crowded and open positions (blocked lines, pieces on the edges, pawns about to promote).
TEST_F(BoardTest, AttackMapsAgreeWithTheSquareTest) {
    const char *const fens[] = {
        START_FEN,
        KIWIPETE_FEN,
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
        "1q5k/8/8/8/8/8/8/K5Q1 w - -",
    };
    int positions = 0;
    for (const char *fen : fens) {
        for (unsigned seed = 1; seed <= 4; seed++) {
            random_game(fen, 100, seed, [&] {
                positions++;
                SideAttacks maps[2];
                side_attacks(maps);
                for (int color = BLACK; color <= WHITE; color++) {
                    const SideAttacks &map = maps[color];
                    for (int t = 0; t < 64; t++) {
                        ASSERT_EQ((map.attacks & square_bit(t)) != 0,
                                  is_attacked_except_king(t, opponent(color)) == 1)
                            << "colour " << color << ", target " << square_name(t);
                        ASSERT_EQ((map.pawns & square_bit(t)) != 0, holds(t, PAWN, color) == 1);
                    }
                }
            });
        }
    }
    EXPECT_GT(positions, 1000);
    new_game();
}

TEST_F(BoardTest, InitialPositionGenerationOrder) {
    new_game();
    MoveList moves;
    const int count = generate_moves(WHITE, moves);
    const std::vector<std::string> expected = {
        "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4", "f2f3",
        "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1c3", "b1a3", "g1h3", "g1f3", "e1g1", "e1c1"};
    EXPECT_EQ(names(moves, count), expected);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(moves[i].type, i % 2 ? MOVE_DOUBLE : MOVE_NORMAL) << i;
    EXPECT_EQ(moves[20].type, MOVE_CASTLE);
    EXPECT_EQ(moves[21].type, MOVE_CASTLE);
    int legal = 0;
    for (int i = 0; i < count; i++) {
        if (make_move(moves[i])) {
            legal++;
            unmake_move();
        } else {
            EXPECT_EQ(moves[i].type, MOVE_CASTLE) << move_name(moves[i]);
        }
    }
    EXPECT_EQ(legal, 20);
    EXPECT_EQ(generate_captures(WHITE, moves), 0);

    const std::vector<std::string> black = {
        "b8a6", "b8c6", "g8f6", "g8h6", "a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6",
        "d7d5", "e7e6", "e7e5", "f7f6", "f7f5", "g7g6", "g7g5", "h7h6", "h7h5", "e8g8", "e8c8"};
    EXPECT_EQ(names(moves, generate_moves(BLACK, moves)), black);
}

TEST_F(BoardTest, PromotionOrderAndScores) {
    ASSERT_TRUE(setup("r3k3/1P6/8/8/8/8/8/4K3 w - -"));
    MoveList moves;
    int count = generate_moves(WHITE, moves);
    ASSERT_GE(count, 8);
    const std::vector<std::tuple<std::string, int, int>> expected = {
        {"b7a8q", MOVE_PROMO_Q, 1000075}, {"b7a8r", MOVE_PROMO_R, 30000},
        {"b7a8b", MOVE_PROMO_B, 20000},   {"b7a8n", MOVE_PROMO_N, 40000},
        {"b7b8q", MOVE_PROMO_Q, 1000050}, {"b7b8r", MOVE_PROMO_R, 30000},
        {"b7b8b", MOVE_PROMO_B, 20000},   {"b7b8n", MOVE_PROMO_N, 40000},
    };
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(move_name(moves[i]), std::get<0>(expected[i])) << i;
        EXPECT_EQ(moves[i].type, std::get<1>(expected[i])) << i;
        EXPECT_EQ(moves[i].score, std::get<2>(expected[i])) << i;
    }
    count = generate_captures(WHITE, moves);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(move_name(moves[0]), "b7b8q");
    EXPECT_EQ(moves[0].score, 1000050);
    EXPECT_EQ(move_name(moves[1]), "b7a8q");
    EXPECT_EQ(moves[1].score, 1000075);

    // Black's pawn: the capture towards the a-file, then towards the h-file, then the push.
    ASSERT_TRUE(setup("4k3/8/8/8/8/8/3p4/2N1QK2 b - -"));
    count = generate_moves(BLACK, moves);
    std::vector<std::string> pawn_moves;
    for (int i = 0; i < count; i++)
        if (moves[i].from == sq("d2"))
            pawn_moves.push_back(move_name(moves[i]));
    const std::vector<std::string> black = {"d2c1q", "d2c1r", "d2c1b", "d2c1n", "d2e1q", "d2e1r",
                                            "d2e1b", "d2e1n", "d2d1q", "d2d1r", "d2d1b", "d2d1n"};
    EXPECT_EQ(pawn_moves, black);
}

TEST_F(BoardTest, EnPassantComesLastAndAloneAmongCaptures) {
    new_game();
    ASSERT_TRUE(play_line({"e2e4", "d7d5", "e4e5", "f7f5"}));
    ASSERT_EQ(ep_square, 21);
    MoveList moves;
    int count = generate_moves(WHITE, moves);
    ASSERT_GT(count, 0);
    EXPECT_EQ(move_name(moves[count - 1]), "e5f6");
    EXPECT_EQ(moves[count - 1].type, MOVE_EP);
    for (int i = 0; i < count - 1; i++)
        EXPECT_NE(moves[i].type, MOVE_EP);
    count = generate_captures(WHITE, moves);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(move_name(moves[0]), "e5f6");
    EXPECT_EQ(moves[0].type, MOVE_EP);
    EXPECT_EQ(moves[0].score, 0);
    // Only the capture generator gives the move onto an empty square 0; the full one scores it
    // as a quiet move.
    clear_ordering_tables();
    history_table[sq("e5")][sq("f6")] = 500;
    EXPECT_EQ(generate_captures(WHITE, moves), 1);
    EXPECT_EQ(moves[0].score, 0);
    count = generate_moves(WHITE, moves);
    EXPECT_EQ(moves[count - 1].score, 500);
    clear_ordering_tables();

    // Two capturers: the one towards the a-file first, for both colours.
    ASSERT_TRUE(setup("4k3/8/8/3PpP2/8/8/8/4K3 w - e6"));
    count = generate_captures(WHITE, moves);
    EXPECT_EQ(names(moves, count), (std::vector<std::string>{"d5e6", "f5e6"}));
    ASSERT_TRUE(setup("4k3/8/8/8/3pPp2/8/8/4K3 b - e3"));
    count = generate_captures(BLACK, moves);
    EXPECT_EQ(names(moves, count), (std::vector<std::string>{"d4e3", "f4e3"}));
}

// An en-passant square on the a- or h-file is taken from the one file beside it: a pawn of the
// side on the square across the board's edge is no capturer.
TEST_F(BoardTest, EnPassantOnAnEdgeFile) {
    const struct {
        const char *fen;
        const char *capture;
    } cases[] = {
        {"4k3/8/7P/pP6/8/8/8/4K3 w - a6", "b5a6"},
        {"4k3/8/8/6Pp/P7/8/8/4K3 w - h6", "g5h6"},
        {"4k3/8/8/7p/Pp6/8/8/4K3 b - a3", "b4a3"},
        {"4k3/8/8/8/6pP/p7/8/4K3 b - h3", "g4h3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(setup(c.fen));
        MoveList moves;
        int count = generate_captures(side_to_move, moves);
        EXPECT_EQ(names(moves, count), (std::vector<std::string>{c.capture}));
        count = generate_moves(side_to_move, moves);
        ASSERT_GT(count, 0);
        EXPECT_EQ(move_name(moves[count - 1]), c.capture);
        EXPECT_EQ(moves[count - 1].type, MOVE_EP);
        EXPECT_NE(moves[count - 2].type, MOVE_EP);
    }
}

TEST_F(BoardTest, PieceOrderAndBoardEdges) {
    struct Case {
        const char *fen;
        const char *from;
        std::vector<std::string> moves;
        std::vector<std::string> captures;
    };
    const Case cases[] = {
        // King steps: west, east, north, south, north-west, north-east, south-west, south-east.
        {"4k3/8/8/8/8/8/p1b5/nK6 w - -",
         "b1",
         {"b1a1", "b1c1", "b1b2", "b1a2", "b1c2"},
         {"b1a1", "b1a2", "b1c2"}},
        {"4k3/8/8/3K4/8/8/8/8 w - -",
         "d5",
         {"d5c5", "d5e5", "d5d6", "d5d4", "d5c6", "d5e6", "d5c4", "d5e4"},
         {}},
        {"4k3/8/8/8/8/8/8/R3K3 w - -",
         "a1",
         {"a1b1", "a1c1", "a1d1", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8"},
         {}},
        {"4k3/8/8/8/7B/8/8/4K3 w - -", "h4", {"h4g5", "h4f6", "h4e7", "h4d8", "h4g3", "h4f2"}, {}},
        // Knight jumps: -6, -10, -15, -17, +6, +10, +15, +17.
        {"4k3/8/8/3p4/1N6/8/8/4K3 w - -",
         "b4",
         {"b4d5", "b4c6", "b4a6", "b4d3", "b4a2", "b4c2"},
         {"b4d5"}},
        {"4k3/8/8/8/8/8/8/4K2N w - -", "h1", {"h1f2", "h1g3"}, {}},
        // Every jump a capture: the capture list keeps the jump order too.
        {"4k3/8/2p1p3/1p3p2/3N4/1p3p2/2p1p3/7K w - -",
         "d4",
         {"d4f5", "d4b5", "d4e6", "d4c6", "d4b3", "d4f3", "d4c2", "d4e2"},
         {"d4f5", "d4b5", "d4e6", "d4c6", "d4b3", "d4f3", "d4c2", "d4e2"}},
        // Queen: the bishop's slides, then the rook's; captures end a slide.
        {"4k3/8/8/8/8/1p6/1Qp5/1n2K3 w - -",
         "b2",
         {"b2a3", "b2c3", "b2d4", "b2e5", "b2f6", "b2g7", "b2h8", "b2c1", "b2a1", "b2a2", "b2c2",
          "b2b3", "b2b1"},
         {"b2c2", "b2b3", "b2b1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.from);
        ASSERT_TRUE(setup(c.fen));
        MoveList moves;
        std::vector<std::string> got;
        int count = generate_moves(side_to_move, moves);
        for (int i = 0; i < count; i++)
            if (moves[i].from == sq(c.from))
                got.push_back(move_name(moves[i]));
        EXPECT_EQ(got, c.moves);
        got.clear();
        count = generate_captures(side_to_move, moves);
        for (int i = 0; i < count; i++)
            if (moves[i].from == sq(c.from))
                got.push_back(move_name(moves[i]));
        EXPECT_EQ(got, c.captures);
    }
}

TEST_F(BoardTest, ScoresWrittenWithEachMove) {
    clear_ordering_tables();
    // Captures: 1000000 + 100 x victim - attacker; quiet moves their history counter.
    ASSERT_TRUE(setup("4k3/8/8/3q4/4P3/8/8/4K2R w - -"));
    history_table[sq("h1")][sq("h5")] = 77;
    MoveList moves;
    const int count = generate_moves(WHITE, moves);
    int seen = 0;
    for (int i = 0; i < count; i++) {
        const std::string name = move_name(moves[i]);
        if (name == "e4d5") {
            EXPECT_EQ(moves[i].score, 1000000 + 100 * QUEEN - PAWN);
            seen++;
        } else if (name == "h1h5") {
            EXPECT_EQ(moves[i].score, 77);
            seen++;
        } else if (name == "e4e5") {
            EXPECT_EQ(moves[i].score, 0);
            seen++;
        }
    }
    EXPECT_EQ(seen, 3);
    const int captures = generate_captures(WHITE, moves);
    ASSERT_EQ(captures, 1);
    EXPECT_EQ(moves[0].score, 1000400);
    clear_ordering_tables();
}

// Every generated move that is no promotion carries order_score's value, whatever killers the
// ply has: killers that are generated here, one sharing its destination with other moves, a
// killer two plies back and a mate killer, at plies inside and outside the killer tables.
TEST_F(BoardTest, GeneratedScoresAreOrderScores) {
    ASSERT_TRUE(setup(KIWIPETE_FEN));
    clear_ordering_tables();
    history_table[sq("e2")][sq("d3")] = 9;
    history_table[sq("c3")][sq("b1")] = 4;
    const struct {
        Move *table;
        int ply;
        const char *from;
        const char *to;
    } killers[] = {
        {killer1, 4, "e2", "d3"},     // d3 is reached by the e5 knight too
        {killer2, 4, "c3", "b1"},     // b1 by the a1 rook too
        {killer1, 2, "d2", "e3"},     // two plies back from 4
        {killer2, 2, "e5", "g4"},     // two plies back from 4
        {mate_killer, 4, "f3", "f5"}, // the mate killer of ply 4
        {killer1, 3, "g2", "g3"},     // a ply of its own
        {killer2, 0, "a1", "c1"},     // two plies back from 2
    };
    for (const auto &k : killers)
        k.table[k.ply] = Move{sq(k.from), sq(k.to), MOVE_NORMAL, 0};
    for (int ply : {0, 1, 2, 3, 4, 5, MAX_PLY - 1, MAX_PLY, MAX_PLY + 7}) {
        SCOPED_TRACE(ply);
        search_ply = ply;
        MoveList moves;
        const int count = generate_moves(WHITE, moves);
        for (int i = 0; i < count; i++)
            if (moves[i].type < MOVE_PROMO_Q) {
                EXPECT_EQ(moves[i].score, order_score(moves[i].from, moves[i].to))
                    << move_name(moves[i]);
            }
    }
    search_ply = 0;
    clear_ordering_tables();
}

// The masks and directions of the ray tables: each king mask holds the king's targets, and each
// direction is one whose ray leads to the square.
TEST_F(BoardTest, RayTableMasksAndDirectionsAgree) {
    for (int s = 0; s < 64; s++) {
        uint64_t steps = 0;
        for (int i = 0; i < rays.king_targets[s]; i++)
            steps |= square_bit(rays.king_target[s][i]);
        EXPECT_EQ(rays.king_mask[s], steps) << square_name(s);
        for (int t = 0; t < 64; t++) {
            const int direction = direction_between(s, t);
            const bool on_line = row_of(s) == row_of(t) || file_of(s) == file_of(t) ||
                                 row_of(s) - row_of(t) == file_of(s) - file_of(t) ||
                                 row_of(s) - row_of(t) == file_of(t) - file_of(s);
            ASSERT_EQ(direction >= 0, s != t && on_line) << square_name(s) << square_name(t);
            if (direction >= 0) {
                EXPECT_NE(rays.ray_mask[s][direction] & square_bit(t), 0u)
                    << square_name(s) << square_name(t);
            }
        }
    }
}

// The reach of a slider walked step by step over the rows and files: along each (row, file)
// step of steps, every square up to and including the first of men.
uint64_t walked_slider_reach(int square, uint64_t men, const int (&steps)[4][2]) {
    uint64_t reach = 0;
    for (const auto &step : steps) {
        int row = row_of(square) + step[0];
        int file = file_of(square) + step[1];
        for (; row >= 0 && row < 8 && file >= 0 && file < 8; row += step[0], file += step[1]) {
            reach |= square_bit(8 * row + file);
            if ((men >> (8 * row + file)) & 1)
                break;
        }
    }
    return reach;
}

// The slider reach of every square over every subset of the squares that can stop the slider,
// each with random men added beyond the rays' ends and on the square itself, and over random
// boards of every density.
TEST_F(BoardTest, SliderAttacksMatchTheWalkedRays) {
    const int diagonal[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const int line[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    std::mt19937_64 random(23);
    for (int s = 0; s < 64; s++) {
        SCOPED_TRACE(square_name(s));
        for (const auto *steps : {&diagonal, &line}) {
            const bool bishop = steps == &diagonal;
            // The stopping squares: the reach on an empty board without its edge squares.
            uint64_t stops = 0;
            for (int t = 0; t < 64; t++) {
                const bool edge = (row_of(t) == 0 || row_of(t) == 7) && row_of(t) != row_of(s);
                const bool side = (file_of(t) == 0 || file_of(t) == 7) && file_of(t) != file_of(s);
                if (!edge && !side)
                    stops |= square_bit(t);
            }
            stops &= walked_slider_reach(s, 0, *steps);
            uint64_t subset = 0;
            do {
                const uint64_t men = subset | (random() & ~stops);
                const uint64_t want = walked_slider_reach(s, men, *steps);
                ASSERT_EQ(bishop ? bishop_attacks(s, men) : rook_attacks(s, men), want) << men;
                subset = (subset - stops) & stops;
            } while (subset != 0);
        }
        for (int i = 0; i < 200; i++) {
            const uint64_t men = random() & random() & (i % 2 ? random() : ~uint64_t{0});
            const uint64_t want =
                walked_slider_reach(s, men, diagonal) | walked_slider_reach(s, men, line);
            ASSERT_EQ(queen_attacks(s, men), want) << men;
        }
    }
}

// The generators' lists written out the plain way, walking the board's rows and files: squares
// 0..63; a pawn's captures towards the a-file then the h-file before its pushes (the capture
// generator: a queen promotion by a push first, then its captures), knight jumps -6 -10 -15
// -17 6 10 15 17, bishop diagonals -9 -7 9 7, rook lines -1 1 -8 8, a queen's diagonals
// before its lines, king steps -1 1 -8 8 -9 -7 7 9; then castling, then en passant.
std::vector<Move> listed_moves(int side, bool captures) {
    std::vector<Move> list;
    const int enemy = opponent(side);
    auto on_board = [](int row, int file) { return row >= 0 && row < 8 && file >= 0 && file < 8; };
    auto add = [&](int from, int to, int type) {
        if (type == MOVE_EP)
            list.push_back(Move{from, to, type, captures ? 0 : order_score(from, to)});
        else if (type != MOVE_NORMAL && type != MOVE_DOUBLE && type != MOVE_CASTLE) {
            const int scores[] = {board_color[to] == enemy ? 1000075 : 1000050, 30000, 20000,
                                  40000};
            list.push_back(Move{from, to, type, scores[type - MOVE_PROMO_Q]});
        } else
            list.push_back(Move{from, to, type, order_score(from, to)});
    };
    auto add_pawn = [&](int from, int to) {
        if (row_of(to) != 0 && row_of(to) != 7) {
            add(from, to, MOVE_NORMAL);
            return;
        }
        for (int type = MOVE_PROMO_Q; type <= (captures ? MOVE_PROMO_Q : MOVE_PROMO_N); type++)
            add(from, to, type);
    };
    // A target of a jump or a step: enemy ones always, empty ones in the full list.
    auto add_target = [&](int from, int row, int file) {
        if (!on_board(row, file))
            return;
        const int to = 8 * row + file;
        if (board_color[to] == enemy || (!captures && board_color[to] == EMPTY))
            add(from, to, MOVE_NORMAL);
    };
    const int knight[8][2] = {{-1, 2}, {-1, -2}, {-2, 1}, {-2, -1},
                              {1, -2}, {1, 2},   {2, -1}, {2, 1}};
    const int slides[8][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    const int king[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const int forward = side == WHITE ? -1 : 1;
    for (int s = 0; s < 64; s++) {
        if (board_color[s] != side)
            continue;
        const int row = row_of(s);
        const int file = file_of(s);
        const int kind = board_kind[s];
        if (kind == PAWN) {
            const int ahead = s + 8 * forward;
            const bool last = row + 2 * forward < 0 || row + 2 * forward > 7;
            if (captures && last && board_color[ahead] == EMPTY)
                add_pawn(s, ahead);
            for (int df : {-1, 1})
                if (on_board(row + forward, file + df) && board_color[ahead + df] == enemy)
                    add_pawn(s, ahead + df);
            if (captures || board_color[ahead] != EMPTY)
                continue;
            add_pawn(s, ahead);
            if (row == (side == WHITE ? 6 : 1) && board_color[ahead + 8 * forward] == EMPTY)
                add(s, ahead + 8 * forward, MOVE_DOUBLE);
        } else if (kind == KNIGHT || kind == KING) {
            for (const auto &d : kind == KNIGHT ? knight : king)
                add_target(s, row + d[0], file + d[1]);
        } else {
            for (int d = kind == ROOK ? 4 : 0; d < (kind == BISHOP ? 4 : 8); d++) {
                for (int r = row + slides[d][0], f = file + slides[d][1]; on_board(r, f);
                     r += slides[d][0], f += slides[d][1]) {
                    const int to = 8 * r + f;
                    if (board_color[to] == side)
                        break;
                    if (board_color[to] == enemy || !captures)
                        add(s, to, MOVE_NORMAL);
                    if (board_color[to] == enemy)
                        break;
                }
            }
        }
    }
    if (!captures) {
        const int rights[2][2] = {{CASTLE_BK, CASTLE_BQ}, {CASTLE_WK, CASTLE_WQ}};
        const int home = side == WHITE ? 60 : 4;
        for (int i = 0; i < 2; i++)
            if (castle_rights & rights[side][i])
                add(home, home + (i == 0 ? 2 : -2), MOVE_CASTLE);
    }
    if (ep_square >= 0) {
        for (int df : {-1, 1}) {
            const int from = ep_square - 8 * forward + df;
            if (on_board(row_of(ep_square) - forward, file_of(ep_square) + df) &&
                holds(from, PAWN, side))
                add(from, ep_square, MOVE_EP);
        }
    }
    return list;
}

// Both generators write exactly the plain lists, move for move and score for score, all through
// random games from positions rich in captures, promotions, castling and en passant, with the
// history counters and killers set.
TEST_F(BoardTest, GeneratedListsFollowTheFixedOrder) {
    const char *fens[] = {
        KIWIPETE_FEN,
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    };
    std::mt19937 random(7);
    unsigned seed = 1;
    for (const char *fen : fens) {
        for (int game = 0; game < 6; game++) {
            SCOPED_TRACE(std::string(fen) + " game " + std::to_string(game));
            clear_ordering_tables();
            for (int i = 0; i < 400; i++)
                history_table[random() % 64][random() % 64] = static_cast<int>(random() % 500);
            for (int ply = 0; ply < MAX_PLY; ply++) {
                const int a = static_cast<int>(random() % 64);
                const int b = static_cast<int>(random() % 64);
                killer1[ply] = Move{a, b, MOVE_NORMAL, 0};
                killer2[ply] = Move{b, a, MOVE_NORMAL, 0};
            }
            random_game(fen, 120, seed++, [&] {
                search_ply = static_cast<int>(random() % 8);
                for (bool captures : {false, true}) {
                    MoveList moves;
                    const int count = captures ? generate_captures(side_to_move, moves)
                                               : generate_moves(side_to_move, moves);
                    const std::vector<Move> want = listed_moves(side_to_move, captures);
                    ASSERT_EQ(count, static_cast<int>(want.size())) << captures;
                    for (int i = 0; i < count; i++) {
                        const Move &w = want[static_cast<size_t>(i)];
                        ASSERT_TRUE(same_squares(moves[i], w) && moves[i].type == w.type &&
                                    moves[i].score == w.score)
                            << captures << " " << i << " " << move_name(moves[i]) << " "
                            << move_name(w);
                    }
                }
            });
        }
    }
    search_ply = 0;
    clear_ordering_tables();
}

// The capture generator lists exactly the full generator's captures, en-passant moves and
// queen promotions (also those onto an empty square), nothing else.
TEST_F(BoardTest, CapturesAreTheCapturingSubsetOfAllMoves) {
    const char *fens[] = {
        KIWIPETE_FEN,
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
    };
    for (const char *fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(setup(fen));
        const int enemy = opponent(side_to_move);
        MoveList moves;
        std::set<std::tuple<int, int, int>> expected;
        const int count = generate_moves(side_to_move, moves);
        for (int i = 0; i < count; i++) {
            const Move &m = moves[i];
            bool capture = board_color[m.to] == enemy && m.type != MOVE_PROMO_R &&
                           m.type != MOVE_PROMO_B && m.type != MOVE_PROMO_N;
            if (capture || m.type == MOVE_EP || m.type == MOVE_PROMO_Q)
                expected.insert({m.from, m.to, m.type});
        }
        const int captures = generate_captures(side_to_move, moves);
        std::set<std::tuple<int, int, int>> got;
        for (int i = 0; i < captures; i++)
            got.insert({moves[i].from, moves[i].to, moves[i].type});
        EXPECT_EQ(got.size(), static_cast<size_t>(captures)); // no duplicates
        EXPECT_EQ(got, expected);
    }
}

// The generators never write past MAX_MOVES entries, however many moves a setup allows.
TEST_F(BoardTest, MoveListsAreBounded) {
    // 220 legal moves, so more pseudo-legal ones than a list holds.
    ASSERT_TRUE(setup("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNNQKBQ w - -"));
    Move buffer[MAX_MOVES + 8];
    for (Move &m : buffer)
        m = Move{-1, -1, -1, -1};
    const int count = generate_moves(WHITE, buffer);
    EXPECT_EQ(count, MAX_MOVES);
    for (int i = MAX_MOVES; i < MAX_MOVES + 8; i++)
        EXPECT_EQ(buffer[i].from, -1) << i;
    int legal = 0;
    for (int i = 0; i < count; i++)
        if (make_move(buffer[i])) {
            legal++;
            unmake_move();
        }
    EXPECT_GT(legal, 0);
}

} // namespace
