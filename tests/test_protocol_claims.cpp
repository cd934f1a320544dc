// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The repetition claim of the game-end check, through the built executable: a position counts
// again only with the same side to move, castling rights and en-passant right, as the front end
// judges the claim (under xboard a claim it finds false forfeits the game). The en-passant
// right of a position reached by a double push exists when a pawn of the side to move stands
// beside the pushed pawn, even where taking it would be illegal; a set-up position has the one
// its FEN names.
#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"

namespace {

const std::string NO_BOOK = "Book: \nOpening book no found.\n";
const std::string CLAIM = "1/2-1/2 {Draw by repetition}\n";

// What the engine printed after entering the protocol, in an empty directory.
std::string protocol_output(const std::string &commands) {
    SessionResult result = run_session("xboard\n" + commands, make_temp_dir());
    const std::string entry = "feature done=0\n";
    size_t at = result.output.find(entry);
    if (at == std::string::npos)
        return "<no protocol>" + result.output;
    return result.output.substr(at + entry.size());
}

// A move word per line.
std::string lines(const std::string &moves) {
    std::string text;
    size_t from = 0;
    while (from < moves.size()) {
        size_t end = moves.find(' ', from);
        if (end == std::string::npos)
            end = moves.size();
        text += moves.substr(from, end - from) + "\n";
        from = end + 1;
    }
    return text;
}

struct ClaimCase {
    const char *name;
    const char *start;       // "new" or a setboard line, played in force mode
    const char *moves;       // after which the position has occurred only twice as judged
    const char *more_moves;  // after which it has occurred three times
    const char *start_reply; // what the start prints
};

const ClaimCase CASES[] = {
    // The rooks come home without their kings' rights: the first position with them at home
    // had the rights.
    {"rooks back without the rights", "new", "g1f3 g8f6 h1g1 h8g8 g1h1 g8h8 h1g1 h8g8 g1h1 g8h8",
     "h1g1 h8g8 g1h1 g8h8", NO_BOOK.c_str()},
    {"king back without its right", "setboard r3k3/8/8/8/8/8/8/4K3 w q - 0 1",
     "e1e2 e8d8 e2e1 d8e8 e1e2 e8d8 e2e1 d8e8", "e1e2 e8d8 e2e1 d8e8", ""},
    // No pawn beside e4: the position after the double push is the one the knights come back
    // to, so the claim comes a cycle earlier than the position key would allow.
    {"double push with nothing to take it", "new", "e2e4 g8f6 g1f3 f6g8 f3g1",
     "g8f6 g1f3 f6g8 f3g1", NO_BOOK.c_str()},
    {"double push beside a pawn",
     "setboard rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "e2e4 g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1", "g8f6 g1f3 f6g8 f3g1", ""},
    // The d4 pawn may not take (the rook pins it to its king) but the right counts all the same.
    {"double push beside a pinned pawn", "setboard 3k4/8/8/8/3p4/8/4P3/3RK3 w - - 0 1",
     "e2e4 d8d7 e1f1 d7d8 f1e1 d8d7 e1f1 d7d8 f1e1", "d8d7 e1f1 d7d8 f1e1", ""},
    {"set-up position naming an en-passant square",
     "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
     "g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1", "g8f6 g1f3 f6g8 f3g1", ""},
};

TEST(RepetitionClaim, ClaimedOnlyWhenRightsMatchThreeTimes) {
    for (const ClaimCase &c : CASES) {
        std::string start = std::string("force\n") + c.start + "\nforce\n";
        std::string output =
            protocol_output(start + lines(c.moves) + "ping 1\n" + lines(c.more_moves) + "ping 2\n");
        EXPECT_EQ(output, std::string(c.start_reply) + "pong 1\n" + CLAIM + "pong 2\n") << c.name;
    }
}

// Positions that repeat with the same rights are claimed at their third occurrence, also the
// set-up position itself and the position right after a capture or a pawn move.
TEST(RepetitionClaim, SameRightsAreClaimedOnTheThirdOccurrence) {
    const struct {
        const char *name;
        const char *start;
        const char *moves;
    } cases[] = {
        {"set-up position without en-passant square",
         "setboard rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
         "g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1"},
        {"position after a single pawn step", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
         "e2e3 e8d8 e1d1 d8e8 d1e1 e8d8 e1d1 d8e8 d1e1"},
        {"kings that never had rights", "setboard 4k2r/8/8/8/8/8/8/R3K3 w - - 0 1",
         "e1e2 e8d8 e2e1 d8e8 e1e2 e8d8 e2e1 d8e8"},
    };
    for (const auto &c : cases) {
        std::string output = protocol_output(std::string("force\n") + c.start + "\nforce\n" +
                                             lines(c.moves) + "ping 1\n");
        EXPECT_EQ(output, CLAIM + "pong 1\n") << c.name;
    }
}

} // namespace
