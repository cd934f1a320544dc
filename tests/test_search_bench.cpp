// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// quillet-bench: one line per position, the totals line last, the same count every run, and the
// engine's own search tree at depth 6 in every build.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform.h"

namespace {

struct BenchRun {
    std::vector<std::string> lines;
    int status;
};

// Runs quillet-bench with one argument (none when empty) and an empty standard input.
BenchRun run_bench(const std::string &argument) {
    std::vector<std::string> args;
    if (!argument.empty())
        args.push_back(argument);
    ToolRun tool = run_tool(std::string(QUILLET_TOOL_DIR) + "/quillet-bench", args);
    BenchRun run = {{}, tool.status};
    std::istringstream in(tool.out);
    for (std::string line; std::getline(in, line);)
        run.lines.push_back(line);
    return run;
}

TEST(Bench, PrintsEachPositionAndTheTotalTheSameEveryRun) {
    BenchRun first = run_bench("3");
    ASSERT_EQ(first.status, 0);
    ASSERT_FALSE(first.lines.empty());
    std::smatch total;
    const std::string last = first.lines.back();
    ASSERT_TRUE(
        std::regex_match(last, total, std::regex(R"(bench (\d+) nodes (\d+) ms (\d+) nps)")))
        << last;

    // The position lines (thinking lines have four numbers first and are skipped).
    const std::regex position_line(R"((\d+) ([a-h][1-8][a-h][1-8][qrbn]?) (\d+))");
    long long sum = 0;
    int positions = 0;
    for (const std::string &line : first.lines) {
        std::smatch m;
        if (!std::regex_match(line, m, position_line))
            continue;
        positions += 1;
        EXPECT_EQ(std::stoi(m[1]), positions) << line;
        sum += std::stoll(m[3]);
    }
    EXPECT_GE(positions, 25);
    EXPECT_EQ(sum, std::stoll(total[1]));

    BenchRun second = run_bench("3");
    ASSERT_EQ(second.status, 0);
    ASSERT_FALSE(second.lines.empty());
    std::smatch again;
    ASSERT_TRUE(
        std::regex_match(second.lines.back(), again, std::regex(R"(bench (\d+) nodes .*)")));
    EXPECT_EQ(again[1], total[1]);
}

// The node total of depth 6 is the search's signature: a change of the tree (or undefined
// behaviour or uninitialised state that one build meets and another does not) changes it.
TEST(Bench, DepthSixSearchesTheEnginesTree) {
    BenchRun run = run_bench("6");
    ASSERT_EQ(run.status, 0);
    ASSERT_FALSE(run.lines.empty());
    std::smatch total;
    ASSERT_TRUE(std::regex_match(run.lines.back(), total, std::regex(R"(bench (\d+) nodes .*)")))
        << run.lines.back();
    EXPECT_EQ(total[1], "1205229") << "the search tree has changed";
}

TEST(Bench, RefusesADepthOutsideTheTables) {
    for (const char *depth : {"0", "65", "x", "7x"}) {
        BenchRun run = run_bench(depth);
        EXPECT_EQ(run.status, 2) << depth;
        EXPECT_TRUE(run.lines.empty()) << depth;
    }
}

} // namespace
