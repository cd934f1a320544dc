// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// King safety: the shelter term with its scaling, the attack on the king's zone, and attacks that
// leave the attacker's king out.

#include <cstdlib>
#include <random>
#include <string>

#include "test_board_helpers.h"
#include "test_eval_helpers.h"

namespace {

using EvalKing = EvalTest;

// The terms' start for the current position, with the attack maps the piece loop gives: those of
// side_attacks. The accumulators are left at 0.
void prepare_maps(SideAttacks (&maps)[2]) {
    prepare_terms();
    eval_pieces_middle(maps);
    SideAttacks expected[2];
    side_attacks(expected);
    for (int color = BLACK; color <= WHITE; color++) {
        EXPECT_EQ(maps[color].attacks, expected[color].attacks) << "colour " << color;
        EXPECT_EQ(maps[color].pawns, expected[color].pawns) << "colour " << color;
    }
    eval_score[WHITE] = 0;
    eval_score[BLACK] = 0;
}

TEST_F(EvalKing, ShelterScaledByTheEnemyPieces) {
    // "rnbqkbnr" is the full enemy army (3220): the placement and shelter count in full.
    struct Case {
        const char *fen;
        const char *king;
        int expected;
    };
    const Case cases[] = {
        // g1 behind f2, g3, h2, no black pawns: h 0-15, g -10-15, f (0-15)/2 = -7, shelter -47,
        // plus pst 10; the h1 corner is free (+30).
        {"rnbqkbnr/8/8/8/8/6P1/5P1P/6K1 w - -", "g1", 30 + (10 - 47)},
        // Half the army (queen and rook, 1450): -37 x 1450 / 3220 = -16.66, truncated to -16.
        {"3qk2r/8/8/8/8/6P1/5P1P/6K1 w - -", "g1", 30 - 16},
        // No enemy pieces: the wing bonus alone.
        {"4k3/8/8/8/8/6P1/5P1P/6K1 w - -", "g1", 30},
        // The same for Black on g8 (f7, g6, h7), against White's full army.
        {"6k1/5p1p/6p1/8/8/8/8/RNBQKBNR b - -", "g8", 30 + (10 - 47)},
        // Storm: black pawns h3 (-10), g4 (-5), f5 (0) against f2, g2, h2.
        {"rnbqkbnr/8/8/5p2/6p1/7p/5PPP/6K1 w - -", "g1", 30 + (10 - 10 - 5)},
        // An own pawn further up than the third rank shelters for -20 (g4).
        {"rnbqkbnr/8/8/8/6P1/8/5P1P/6K1 w - -", "g1", 30 + (10 - 15 - 35 - 7)},
        // Queen side: b1 behind a2, b2, c3: a -15, b -15, c (-10-15)/2 = -12 (toward zero).
        {"rnbqkbnr/8/8/8/8/2P5/PP6/1K6 w - -", "b1", 30 + (10 - 15 - 15 - 12)},
        // Centre king: -10 for each pawnless file among d, e and f.
        {"rnbqkbnr/8/8/8/8/8/8/4K3 w - -", "e1", 0 - 30},
        {"rnbqkbnr/4p3/8/8/8/8/8/4K3 w - -", "e1", 0 - 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        prepare_terms();
        EXPECT_EQ(king_shelter(sq(c.king)), c.expected);
    }
}

TEST_F(EvalKing, WingBonusNeedsACornerFreeOfOwnPiecesAndRooks) {
    // Without pawns the g1 king's placement and shelter is 10 - 40 - 40 - 20 = -90, scaled by
    // the black piece material (none, a bishop 320 or a rook 500).
    struct Case {
        const char *fen;
        const char *king;
        int expected;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/6K1 w - -", "g1", 30},
        {"4k3/8/8/8/8/8/8/6KR w - -", "g1", 0},      // own rook in the corner
        {"4k3/8/8/8/8/8/8/6KN w - -", "g1", 0},      // any own piece in the corner
        {"4k3/8/8/8/8/8/8/6Kb w - -", "g1", 30 - 8}, // an enemy bishop: still the bonus
        {"4k3/8/8/8/8/8/8/6Kr w - -", "g1", 0 - 13}, // an enemy rook: no bonus
        {"4k3/8/8/8/8/8/8/1K6 w - -", "b1", 30},
        {"4k3/8/8/8/8/8/8/R1K5 w - -", "c1", 0},
        {"4k3/8/8/8/8/8/8/3K4 w - -", "d1", 0}, // d- and e-files are no wing
        {"4k3/8/8/8/8/8/8/7K w - -", "h1", 0},  // the king in the corner is an own piece there
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        prepare_terms();
        EXPECT_EQ(king_shelter(sq(c.king)), c.expected);
    }
}

TEST_F(EvalKing, AttackOnTheKingZone) {
    struct Case {
        const char *fen;
        int white_gain;
        int black_gain;
    };
    const Case cases[] = {
        // g1 behind f2, g2, h2 with nothing attacked: base 0, count 0.
        {"2q1k3/8/8/8/8/8/5PPP/6K1 w - -", 0, 0},
        // King e4: base 4; f5 attacked, empty, undefended (3 + 1); d5, e5 empty (1 each): 10.
        {"2q1k3/8/8/8/4K3/8/8/8 w - -", 0, 100},
        // g2 attacked: own pawn 1, undefended +1 (count 2); a knight on e1 defends it (1); an
        // own bishop there counts 2 (+1 undefended: 3).
        {"4k3/1q6/8/8/8/8/5PPP/6K1 w - -", 0, 2},
        {"4k3/1q6/8/8/8/8/5PPP/4N1K1 w - -", 0, 1},
        {"4k3/1q6/8/8/8/8/5PBP/6K1 w - -", 0, 4},
        // In check along the first rank: f1 attacked and undefended (2), h1 behind the king is
        // not reached; 2 plus 50 for the check.
        {"4k3/8/8/8/8/8/5PPP/q5K1 w - -", 0, 2 + 50},
        // Without the enemy queen nothing is counted, however exposed the king.
        {"4k3/8/8/8/4K3/8/8/r7 w - -", 0, 0},
        // The black king scored for White's queen: g7 attacked, own pawn, undefended.
        {"6k1/5ppp/8/8/8/8/1Q6/4K3 w - -", 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        SideAttacks maps[2];
        prepare_maps(maps);
        king_attack(maps);
        EXPECT_EQ(eval_score[WHITE], c.white_gain);
        EXPECT_EQ(eval_score[BLACK], c.black_gain);
    }
}

// The starting count of a king on s, White's view: 4 from the fourth rank up; 3, 1 and 0 on the
// third, second and first rank, the a- and h-files 4, 2 and 2.
int base_count(int s) {
    const int rank = 8 - row_of(s);
    const bool edge = file_of(s) == 0 || file_of(s) == 7;
    if (rank >= 4)
        return 4;
    if (rank == 3)
        return edge ? 4 : 3;
    return edge ? 2 : rank == 2 ? 1 : 0;
}

// The zone count of the king of colour m by the rule, square by square with the attack test.
int zone_count_by_squares(int m, int base) {
    const int k = king_square[m];
    int count = base;
    for (int q = 0; q < 64; q++) {
        if (q == k || square_distance[q][k] != 1)
            continue;
        const bool front = row_of(q) == row_of(k) + (m == WHITE ? -1 : 1);
        const bool own = board_color[q] == m;
        if (!is_attacked(q, m)) {
            count += front && !own ? 1 : 0;
            continue;
        }
        const bool defended = is_attacked_except_king(q, opponent(m)) == 1;
        if (front)
            count += (!own ? 3 : board_kind[q] == PAWN ? 1 : 2) + (defended ? 0 : 1);
        else
            count += defended ? 1 : 2;
    }
    return count;
}

// Each side's gain from king_attack by the rule, square by square: the weight of the zone
// count of the enemy king, plus the check bonus, for each king whose enemy has a queen.
void expected_king_attack(int (&gain)[2]) {
    static const int weight[32] = {0,   1,   2,   4,   15,  30,  50,  60,  73,  85,  100,
                                   125, 150, 175, 200, 225, 250, 275, 300, 325, 350, 375,
                                   400, 425, 450, 475, 500, 525, 550, 575, 600, 600};
    gain[WHITE] = 0;
    gain[BLACK] = 0;
    for (int m = BLACK; m <= WHITE; m++) {
        if (piece_count[opponent(m)][QUEEN] == 0)
            continue;
        const int k = king_square[m];
        const int count = zone_count_by_squares(m, base_count(m == WHITE ? k : mirror(k)));
        gain[opponent(m)] += weight[count > 31 ? 31 : count];
        if (is_attacked(k, m))
            gain[opponent(m)] += 50;
    }
}

// Compares king_attack with the rule in the current position, on the piece loop's maps.
void check_king_attack() {
    int gain[2];
    expected_king_attack(gain);
    SideAttacks maps[2];
    prepare_maps(maps);
    king_attack(maps);
    EXPECT_EQ(eval_score[WHITE], gain[WHITE]);
    EXPECT_EQ(eval_score[BLACK], gain[BLACK]);
}

// On the boards of random games with both queens on, king_attack follows the rule.
TEST_F(EvalKing, ZoneCountFollowsTheRuleInRandomGames) {
    init_keys();
    const char *const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
        "2kr3r/ppq2ppp/2n1bn2/2b1p3/4P3/2NB1N2/PPPQ1PPP/R3K2R w KQ -",
    };
    int positions = 0;
    for (const char *fen : fens) {
        for (unsigned seed = 1; seed <= 6; seed++) {
            random_game(fen, 80, seed, [&] {
                if (piece_count[WHITE][QUEEN] == 0 || piece_count[BLACK][QUEEN] == 0)
                    return;
                positions++;
                check_king_attack();
            });
        }
    }
    EXPECT_GT(positions, 500);
    new_game();
}

// A king on every square, the edges and corners included, among pieces strewn at random (a
// queen or none for each side): king_attack follows the rule.
TEST_F(EvalKing, ZoneCountFollowsTheRuleForAKingOnEverySquare) {
    init_keys();
    std::mt19937 random(7);
    int positions = 0;
    for (int k = 0; k < 64; k++) {
        for (int m = BLACK; m <= WHITE; m++) {
            for (int board = 0; board < 6; board++) {
                std::string squares(64, '.');
                squares[k] = m == WHITE ? 'K' : 'k';
                int other_king = k;
                while (std::abs(row_of(other_king) - row_of(k)) < 2 &&
                       std::abs(file_of(other_king) - file_of(k)) < 2)
                    other_king = static_cast<int>(random() % 64);
                squares[other_king] = m == WHITE ? 'k' : 'K';
                const std::string pieces = board % 3 == 0   ? "QqPPPPpppp"
                                           : board % 3 == 1 ? "qNBRPPpnbrp"
                                                            : "QqRrBbNnPPPpp";
                for (char piece : pieces) {
                    int s = static_cast<int>(random() % 64);
                    while (squares[s] != '.' ||
                           ((piece == 'P' || piece == 'p') && (row_of(s) == 0 || row_of(s) == 7)))
                        s = static_cast<int>(random() % 64);
                    squares[s] = piece;
                }
                std::string fen;
                for (int row = 0; row < 8; row++) {
                    int gap = 0;
                    for (int file = 0; file < 8; file++) {
                        const char c = squares[8 * row + file];
                        if (c == '.') {
                            gap++;
                            continue;
                        }
                        if (gap > 0)
                            fen += static_cast<char>('0' + gap);
                        gap = 0;
                        fen += c;
                    }
                    if (gap > 0)
                        fen += static_cast<char>('0' + gap);
                    if (row < 7)
                        fen += '/';
                }
                // The side not to move must not stand in check; either side may be to move.
                if (load_fen_record((fen + " w - -").c_str()) != 1 &&
                    load_fen_record((fen + " b - -").c_str()) != 1)
                    continue;
                SCOPED_TRACE(fen);
                positions++;
                check_king_attack();
            }
        }
    }
    EXPECT_GT(positions, 500);
    new_game();
}

TEST_F(EvalKing, AttackedExceptByTheKing) {
    struct Case {
        const char *fen;
        const char *square;
        int defender;
        int expected;
    };
    const Case cases[] = {
        {"4k3/8/8/8/4K3/8/8/8 w - -", "e5", BLACK, 0},  // only the king reaches it
        {"4k3/8/8/8/8/P7/8/4K3 w - -", "b4", BLACK, 1}, // white pawn a3
        {"4k3/8/8/8/8/P7/8/4K3 w - -", "h5", BLACK, 0}, // a3 is h5 + 9, across the edge
        {"4k3/8/8/8/8/P7/8/4K3 w - -", "a4", BLACK, 0}, // pawns do not take straight ahead
        {"4k3/7p/8/8/8/8/8/4K3 w - -", "g6", WHITE, 1}, // black pawn h7
        {"4k3/7p/8/8/8/8/8/4K3 w - -", "a5", WHITE, 0}, // h7 is a5 - 9, across the edge
        {"4k3/8/8/8/8/8/8/N3K3 w - -", "b3", BLACK, 1},
        {"4k3/8/8/8/8/8/8/N3K3 w - -", "g3", BLACK, 0}, // a1 - 10 wraps onto g3
        {"4k3/8/8/8/8/8/8/R1n1K3 w - -", "c1", BLACK, 1},
        {"4k3/8/8/8/8/8/8/R1n1K3 w - -", "d1", BLACK, 0}, // behind the knight
        {"4k3/8/8/8/8/8/8/B3K3 w - -", "d4", BLACK, 1},
        {"4k3/8/8/8/8/8/8/B3K3 w - -", "a5", BLACK, 0}, // a bishop has no files
        {"4k3/8/8/8/3q4/8/8/4K3 w - -", "d1", WHITE, 1},
        {"4k3/8/8/8/3q4/8/8/4K3 w - -", "a1", WHITE, 1},
        {"4k3/8/8/8/3q4/8/8/4K3 w - -", "e2", WHITE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " " << c.square);
        set_position(c.fen);
        EXPECT_EQ(is_attacked_except_king(sq(c.square), c.defender), c.expected);
    }
    set_position("4k3/8/8/8/4K3/8/8/8 w - -");
    EXPECT_EQ(is_attacked(sq("e5"), BLACK), 1); // the king does count for is_attacked
}

} // namespace
