// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// quillet-eval: one "eval N" line for a FEN, exit status 2 for a text that is no position.

#include "engine_process.h"
#include "search/search.h"
#include "test_eval_helpers.h"

namespace {

using EvalTool = EvalTest;

const std::string TOOL = std::string(QUILLET_TOOL_DIR) + "/quillet-eval";

SessionResult run_eval_tool(const std::vector<std::string> &args) {
    return run_program(TOOL, "", "", args);
}

TEST_F(EvalTool, PrintsTheScoreFromTheSideToMovesView) {
    const char *positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "8/8/4P3/4K3/8/8/8/k7 b - - 3 50",
        "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - -",
    };
    for (const char *fen : positions) {
        SCOPED_TRACE(fen);
        set_position(fen);
        // The expected score comes from evaluate in this process, not from fixed numbers, so a
        // change of evaluation weights leaves this test valid. What it checks is that the separate
        // program reads the same position and prints its score in the exact format.
        int expected = evaluate(-MATE, MATE);
        SessionResult result = run_eval_tool({fen});
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.output, "eval " + std::to_string(expected) + "\n");
    }
}

TEST_F(EvalTool, RefusesTextThatIsNoPosition) {
    const char *bad[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",          // fields missing
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -", // no side
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -",  // a square short
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w KQkq -", // no white king
    };
    for (const char *fen : bad) {
        SCOPED_TRACE(fen);
        // The empty text is still passed as one argument here, which is a different case from the
        // call without arguments below.
        SessionResult result = run_eval_tool({fen});
        EXPECT_EQ(result.exit_status, 2);
        // A refusal must leave the output empty, so that a caller reading it never takes a score
        // from a bad position.
        EXPECT_EQ(result.output, "");
    }
    // The empty braces make an empty argument list, so the tool starts with no FEN at all.
    SessionResult no_argument = run_eval_tool({});
    EXPECT_EQ(no_argument.exit_status, 2);
}

} // namespace
