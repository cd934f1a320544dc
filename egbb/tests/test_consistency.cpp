// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Every sampled position's answer must be the best over its legal moves of the answers of the
// positions they lead to, found with the reference board's own move generation: a win in p
// plies has a move to a loss in p - 1 and none to a faster one, a loss in p has only moves to
// wins of at most p - 1 plies and one of exactly p - 1, a draw has no winning move and one
// that does not lose. Checked for all positions this way, the tables are exact.
#include "egbb/tests/reference_board.h"
#include "egbb/tests/support.h"

#include <gtest/gtest.h>
#include <random>

namespace {

constexpr int NO_ANSWER = 99999;

// The score of a position reached by a move, seen from the side that made the move.
int score_after(int child) {
    if (child > 0)
        return -(child - 1);
    if (child < 0)
        return -child - 1;
    return 0;
}

int probe_board(const RefBoard &board) {
    int answer = ref_probe(board, bitbase_library().probe_egbb);
    EXPECT_NE(answer, NO_ANSWER) << ref_to_fen(board);
    return answer;
}

struct BestScores {
    int with_en_passant; // the true value: a double push hands the opponent its captures
    int without;         // the value if en-passant captures did not exist
};

// The best over all moves of the board, each successor answered through the library. After a
// double push the successor has an en-passant right the tables do not store, so it is
// searched one ply more here.
BestScores best_move_scores(const RefBoard &board, int ep_square) {
    std::vector<RefMove> moves = ref_legal_moves(board, ep_square);
    if (moves.empty()) {
        int score = ref_in_check(board, board.side) ? -win_score(0) : 0;
        return BestScores{score, score};
    }
    BestScores best = {-NO_ANSWER, -NO_ANSWER};
    for (const RefMove &move : moves) {
        RefBoard next = ref_play(board, move);
        int stored = probe_board(next);
        int child = stored;
        if (move.double_push)
            child = best_move_scores(next, (move.from + move.to) / 2).with_en_passant;
        best.with_en_passant = std::max(best.with_en_passant, score_after(child));
        best.without = std::max(best.without, score_after(stored));
    }
    return best;
}

// How the men of a sample are placed.
enum Placement {
    ANYWHERE,
    PAWN_ABOUT_TO_PROMOTE, // the first pawn on the square before promotion
    EN_PASSANT_CHANCE,     // a pawn on its first rank beside a file an enemy pawn could take on
};

// A random board of the ending's men, colours reversed when asked: no two men share a square,
// but the position may be illegal.
RefBoard random_board(const char *ending, Placement placement, int reversed, std::mt19937 &rng) {
    const std::string letters = " KQRBNP";
    RefBoard board = {};
    std::uniform_int_distribution<int> any_square(0, 63), pawn_square(8, 55), coin(0, 1);
    auto place = [&](int code, int square) {
        if (board.piece[square] != REF_EMPTY)
            return 0;
        board.piece[square] = code;
        return 1;
    };
    std::vector<int> codes;
    int color = 0;
    for (const char *c = ending + 1; *c != '\0'; c++) {
        if (*c == 'k') {
            color = 1;
            continue;
        }
        int code = static_cast<int>(letters.find(static_cast<char>(std::toupper(*c))));
        codes.push_back(code + 6 * (color ^ reversed));
    }
    board.side = coin(rng);
    for (;;) {
        board = RefBoard{{}, board.side};
        int ok = place(REF_WHITE_KING, any_square(rng)) && place(REF_BLACK_KING, any_square(rng));
        int first_pawn = 1;
        for (int code : codes) {
            int pawn = code == REF_WHITE_PAWN || code == REF_BLACK_PAWN;
            int white = code <= 6;
            int square = pawn ? pawn_square(rng) : any_square(rng);
            if (pawn && first_pawn && placement == PAWN_ABOUT_TO_PROMOTE) {
                square = (white ? 48 : 8) + any_square(rng) % 8;
                board.side = white ? 0 : 1;
            }
            if (pawn && first_pawn && placement == EN_PASSANT_CHANCE) {
                // The pawn stands on its first rank, the enemy pawn (next in the list) will
                // stand beside the square of its double push.
                int file = any_square(rng) % 8;
                square = (white ? 8 : 48) + file;
                board.side = white ? 0 : 1;
                int beside = file == 0 ? 1 : file == 7 ? 6 : file + (coin(rng) ? 1 : -1);
                ok = ok && place(code, square);
                ok = ok &&
                     place(white ? REF_BLACK_PAWN : REF_WHITE_PAWN, (white ? 24 : 32) + beside);
                break;
            }
            first_pawn = first_pawn && !pawn;
            ok = ok && place(code, square);
        }
        if (ok)
            return board;
    }
}

struct SampleCounts {
    int legal;
    int en_passant_decides; // positions whose value the en-passant right changes
};

// Checks count samples; every illegal one must get no answer, every legal one the best value.
SampleCounts check_samples(const char *ending, Placement placement, int count, unsigned seed) {
    std::mt19937 rng(seed);
    SampleCounts counts = {0, 0};
    for (int i = 0; i < count; i++) {
        RefBoard board = random_board(ending, placement, i % 2, rng);
        int stored = ref_probe(board, bitbase_library().probe_egbb);
        if (!ref_position_is_legal(board)) {
            EXPECT_EQ(stored, NO_ANSWER) << ref_to_fen(board);
            continue;
        }
        counts.legal++;
        BestScores expected = best_move_scores(board, -1);
        if (expected.with_en_passant != expected.without)
            counts.en_passant_decides++;
        EXPECT_EQ(stored, expected.with_en_passant) << ref_to_fen(board);
        if (stored != expected.with_en_passant)
            return counts;
    }
    return counts;
}

class TableConsistency : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { bitbase_library(); }
};

TEST_F(TableConsistency, RandomPositionsOfEachEnding) {
    const char *const cases[] = {"kqk",  "krk",  "kpk",  "kbnk", "kbbk", "knnk", "kqkr",
                                 "krkn", "kqkq", "kqkp", "krkp", "knkp", "kbkp", "kpkp"};
    unsigned seed = 100;
    for (const char *ending : cases) {
        SCOPED_TRACE(ending);
        SampleCounts counts = check_samples(ending, ANYWHERE, 5000, seed++);
        EXPECT_GT(counts.legal, 2000);
    }
}

// Every promotion, to each piece, leads into another ending's table.
TEST_F(TableConsistency, PawnsAboutToPromote) {
    unsigned seed = 200;
    for (const char *ending : {"kpk", "kqkp", "krkp", "knkp", "kbkp", "kpkp"}) {
        SCOPED_TRACE(ending);
        SampleCounts counts = check_samples(ending, PAWN_ABOUT_TO_PROMOTE, 3000, seed++);
        EXPECT_GT(counts.legal, 1500);
    }
}

// A double push beside an enemy pawn: the answers must be those of the game tree in which the
// opponent may take en passant, and the right must change some of the outcomes, or the
// samples would not tell the two trees apart.
TEST_F(TableConsistency, DoublePushesBesideAnEnemyPawn) {
    SampleCounts counts = check_samples("kpkp", EN_PASSANT_CHANCE, 6000, 300);
    EXPECT_GT(counts.legal, 3000);
    EXPECT_GT(counts.en_passant_decides, 100);
}

} // namespace
