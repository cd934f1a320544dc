// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Perft: the leaf counts of the legal move tree against the published values, in process and
// through the quillet-perft tool.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine_process.h"
#include "test_board_helpers.h"

namespace {

// Counts the positions exactly depth half-moves ahead, not those on the way. A depth below 1 is
// treated as 1.
uint64_t perft(int depth) {
    MoveList moves;
    const int count = generate_moves(side_to_move, moves);
    uint64_t leaves = 0;
    for (int i = 0; i < count; i++) {
        // The generator also lists moves that make_move refuses. A refused move leaves nothing to
        // take back, so unmake_move must not be called for it.
        if (!make_move(moves[i]))
            continue;
        // The last level still makes each move instead of adding count, because only make_move
        // tells whether a move is legal.
        leaves += depth <= 1 ? 1 : perft(depth - 1);
        unmake_move();
    }
    return leaves;
}

// The count below every legal root move, for the failure message.
std::string divide(int depth) {
    std::ostringstream out;
    MoveList moves;
    const int count = generate_moves(side_to_move, moves);
    for (int i = 0; i < count; i++) {
        if (!make_move(moves[i]))
            continue;
        // The same "move: count" form as the tool prints, so the two outputs can be compared line
        // by line.
        out << move_name(moves[i]) << ": " << (depth <= 1 ? 1 : perft(depth - 1)) << "\n";
        unmake_move();
    }
    return out.str();
}

struct PerftCase {
    const char *name;
    const char *fen;
    int depth;
    uint64_t leaves;
};

// Depths chosen to stay within seconds in a checked debug build, also under the sanitizers.
const PerftCase PERFT_CASES[] = {
    {"Initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
    {"RookEndgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"UnderPromotion", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"Middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3,
     89890},
    // Colours swapped and the board flipped: the same counts.
    {"KiwipeteMirrored", "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b KQkq - 0 1", 3,
     97862},
    {"PromotionsMirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3,
     9467},
};

// Failure messages name the position instead of dumping the record's bytes.
void PrintTo(const PerftCase &c, std::ostream *out) { *out << c.name; }

// WithParamInterface adds the parameter to the existing BoardTest fixture; TestWithParam would
// bring in a second ::testing::Test base.
class PerftTest : public BoardTest, public ::testing::WithParamInterface<PerftCase> {};

TEST_P(PerftTest, MatchesReferenceCount) {
    const PerftCase &c = GetParam();
    ASSERT_TRUE(setup(c.fen));
    BoardSnapshot before = BoardSnapshot::take();
    const uint64_t leaves = perft(c.depth);
    // Checked before the count: if the walk left the board changed, the breakdown below would
    // start from the wrong position.
    EXPECT_EQ(BoardSnapshot::take().diff(before), "");
    // The streamed text is evaluated only on failure, so the second walk in divide costs nothing
    // when the count is right.
    ASSERT_EQ(leaves, c.leaves) << "depth " << c.depth << "\n" << divide(c.depth);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Positions, PerftTest, ::testing::ValuesIn(PERFT_CASES),
                         [](const ::testing::TestParamInfo<PerftCase> &param) {
                             return std::string(param.param.name);
                         });

using ToolResult = ToolRun;

// Runs quillet-perft with the arguments, each passed as one word.
ToolResult run_perft(const std::vector<std::string> &args) {
    return run_tool(std::string(QUILLET_TOOL_DIR) + "/quillet-perft", args);
}

// A newline at the end of the text adds no empty last line, and an empty text gives no lines at
// all.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

TEST_F(BoardTest, PerftToolPrintsCountsPerRootMove) {
    ToolResult r = run_perft({"2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = lines_of(r.out);
    // One line for each of the 20 first moves and one for the total. Each move has 20 replies,
    // hence 20 * 20 = 400 nodes.
    ASSERT_EQ(lines.size(), 21u) << r.out;
    // Generation order, refused castling left out.
    new_game();
    MoveList moves;
    const int count = generate_moves(WHITE, moves);
    // The limit of 20 keeps the comparison off the total, which is the last line.
    for (int i = 0; i < 20 && i < count; i++)
        EXPECT_EQ(lines[i], move_name(moves[i]) + ": 20");
    EXPECT_EQ(lines[20], "nodes 400");

    // Without the last two fields, with promotions, and the counts add up.
    r = run_perft({"2", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -"});
    ASSERT_EQ(r.status, 0) << r.err;
    lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 45u) << r.out;
    EXPECT_EQ(lines.back(), "nodes 1486");
    uint64_t sum = 0;
    bool promotion_seen = false;
    // Stops before the total line, which has no colon and must not enter the sum.
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        size_t colon = lines[i].find(": ");
        ASSERT_NE(colon, std::string::npos) << lines[i];
        sum += std::stoull(lines[i].substr(colon + 2));
        // rfind with position 0 matches only at the start of the line, which makes it a prefix
        // test.
        promotion_seen = promotion_seen || lines[i].rfind("d7c8n: ", 0) == 0;
    }
    EXPECT_EQ(sum, 1486u);
    EXPECT_TRUE(promotion_seen);
}

TEST_F(BoardTest, PerftToolRefusesBadArguments) {
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // Bad depths come first: zero, negative, not a number, trailing characters, empty. Then the
    // FEN is absent, has three or seven fields where four and six are accepted, lacks the white
    // king, names no side, or has a last rank of seven squares.
    const std::vector<std::vector<std::string>> cases = {
        {"0", start},
        {"-2", start},
        {"x", start},
        {"3x", start},
        {"", start},
        {"2"},
        {"2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"},
        {"2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra"},
        {"2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNR w KQkq - 0 1"},
        {"2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1"},
        {"2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1"},
        {"2", ""},
    };
    for (const auto &args : cases) {
        std::string shown;
        // The brackets make an empty argument visible in the trace, as [].
        for (const std::string &arg : args)
            shown += "[" + arg + "]";
        SCOPED_TRACE(shown);
        ToolResult r = run_perft(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // One line on what was wrong, then the usage.
        const std::vector<std::string> lines = lines_of(r.err);
        ASSERT_GE(lines.size(), 2u) << r.err;
        EXPECT_EQ(lines[0].rfind("quillet-perft: ", 0), 0u) << r.err;
        EXPECT_EQ(lines[1].rfind("usage: quillet-perft ", 0), 0u) << r.err;
    }
}

} // namespace
