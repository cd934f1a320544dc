// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Colour symmetry: a position and its colour mirror (ranks flipped, colours and the side to move
// swapped) score exactly the same from the side to move's view. The tables are not left-right
// symmetric, so no file mirror is tested.

#include <cctype>
#include <sstream>
#include <string>

#include "search/search.h"
#include "test_eval_helpers.h"

namespace {

using EvalSymmetry = EvalTest;

// The colour mirror of a FEN's first four fields.
std::string colour_mirror(const std::string &fen) {
    // Only the first four fields are read; move counters after them would be dropped.
    std::istringstream in(fen);
    std::string placement, side, castling, ep;
    in >> placement >> side >> castling >> ep;
    // FEN lists rank 8 first, so ranks[0] is rank 8 and ranks[7] is rank 1.
    std::string ranks[8];
    std::istringstream rows(placement);
    for (std::string &rank : ranks)
        std::getline(rows, rank, '/');
    std::string mirrored;
    // Going from rank 1 up to rank 8 turns the board over while each rank keeps its file order.
    // Letters change case and so colour; the digits for empty squares pass through unchanged.
    // "R3K3" at the bottom becomes "r3k3" at the top.
    for (int r = 7; r >= 0; r--) {
        for (char c : ranks[r])
            mirrored += std::isupper(static_cast<unsigned char>(c))
                            ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                            : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (r > 0)
            mirrored += '/';
    }
    std::string rights;
    // Asking for each right in turn keeps the result in KQkq order; swapping the field letter by
    // letter would turn "KQkq" into "kqKQ". For "Q" only the pass for 'q' finds its partner.
    for (char c : std::string("KQkq")) {
        char swapped = std::isupper(static_cast<unsigned char>(c))
                           ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                           : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (castling.find(swapped) != std::string::npos)
            rights += c;
    }
    // A "-" has length one and is kept. For a square the rank digit is reflected: '3' gives '1' +
    // 5 = '6', so e3 becomes e6.
    std::string passant = ep;
    if (ep.size() == 2)
        passant[1] = static_cast<char>('1' + ('8' - ep[1]));
    // A castling field of "-" leaves rights empty, so the dash has to be put back.
    return mirrored + " " + (side == "w" ? "b" : "w") + " " + (rights.empty() ? "-" : rights) +
           " " + passant;
}

TEST_F(EvalSymmetry, MirrorHelperSwapsEverything) {
    EXPECT_EQ(colour_mirror("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"),
              "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6");
    // A single right shows the swap, which the full KQkq above cannot, as it reads the same
    // afterwards.
    EXPECT_EQ(colour_mirror("4k3/8/8/8/8/8/8/R3K3 w Q -"), "r3k3/8/8/8/8/8/8/4K3 b q -");
}

TEST_F(EvalSymmetry, ColourMirrorScoresTheSame) {
    const char *positions[] = {
        // openings
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
        "rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR w KQkq -",
        "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq -",
        // middlegames with castled kings and queens
        "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - -",
        "r2q1rk1/1b2bppp/p2ppn2/1p6/3NP3/1BN1Q3/PPP2PPP/2KR3R b - -",
        "2kr3r/pppq1ppp/2n1bn2/3pp3/1b2P3/2NP1N2/PPPBBPPP/R2QK2R w KQ -",
        "r4rk1/pp3ppp/2n5/3qp3/1b1P4/2N1BN2/PP3PPP/R2Q1RK1 w - -",
        "6k1/5ppp/8/8/8/8/1Q3PPP/q5K1 w - -",
        "r1b2rk1/ppq2pp1/2n1p2p/3pP3/3P1B2/P1PB1N2/5PPP/R2QK2R b KQ -",
        // endgames and passed pawns
        "8/8/4P3/4K3/8/8/8/k7 w - -",
        "8/5pk1/6p1/3P4/2P5/6K1/5P2/8 b - -",
        "4r1k1/5ppp/8/1P6/8/8/5PPP/2R3K1 w - -",
        "8/2b1k3/8/3P4/2P5/8/5K2/1B6 w - -",
        "8/8/3k4/8/2N5/8/4PK2/8 b - -",
        "1n2k1n1/8/8/8/8/8/P7/2B1KB2 w - -",
        "8/p4k2/1p6/8/8/5P2/r5PK/4R3 w - -",
        "4k3/B1p5/1p6/8/8/8/8/4K2N w - -",
    };
    for (const char *fen : positions) {
        std::string mirror_fen = colour_mirror(fen);
        SCOPED_TRACE(testing::Message() << fen << " | " << mirror_fen);
        // evaluate takes no position argument, so the first score must be read before the mirror
        // replaces the position.
        set_position(fen);
        int score = evaluate(-MATE, MATE);
        set_position(mirror_fen);
        // The scores are compared without a sign change because the side to move is swapped along
        // with the colours.
        EXPECT_EQ(evaluate(-MATE, MATE), score);
    }
}

} // namespace
