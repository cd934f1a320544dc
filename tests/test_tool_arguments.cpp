// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The command lines of the tools: --help prints the usage on standard output and creates
// nothing; a bad argument gets a line naming it and what was expected, then the usage, on
// standard error, and exit status 2, and creates nothing either.
#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <vector>

#include "build_config.h"
#include "engine_process.h"

namespace {

// Programs are addressed by full path, since each run is given a temporary directory of its own to
// work in.
const std::string TOOL_DIR = QUILLET_TOOL_DIR;
// A complete, valid record, so that in the perft cases that use it the depth is the only argument
// at fault.
const std::string START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The tools with their program paths; the bitbase generator only where it is built.
std::vector<std::pair<std::string, std::string>> tools() {
    std::vector<std::pair<std::string, std::string>> list = {
        {"quillet-perft", TOOL_DIR + "/quillet-perft"},
        {"quillet-eval", TOOL_DIR + "/quillet-eval"},
        {"quillet-bench", TOOL_DIR + "/quillet-bench"},
        {"quillet-book", TOOL_DIR + "/quillet-book"},
    };
#ifdef QUILLET_EGBBGEN_EXE
    // This path comes whole from the build and is not joined to TOOL_DIR. Without the macro the
    // tool is missing from the list, and the loops over tools() pass it by.
    list.emplace_back("quillet-egbbgen", QUILLET_EGBBGEN_EXE);
#endif
    return list;
}

// An empty result means that the tool is not in this build; the bad-argument test relies on that
// to skip its cases.
std::string tool_path(const std::string &name) {
    for (const auto &tool : tools())
        if (tool.first == name)
            return tool.second;
    return "";
}

// The names in a directory, "." and ".." left out.
std::vector<std::string> entries_of(const std::string &dir) {
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    // A directory that cannot be opened gives the same empty list as one with nothing in it.
    if (d == nullptr)
        return names;
    while (dirent *entry = readdir(d)) {
        // Copied at once, because a later readdir or the closedir may invalidate the entry. The
        // order of the names is unspecified, which does not matter while callers expect one name
        // at most.
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(d);
    return names;
}

// Without a newline, find gives npos and substr returns the whole text.
std::string first_line(const std::string &text) { return text.substr(0, text.find('\n')); }

} // namespace

TEST(ToolArguments, HelpPrintsTheUsageOnStandardOutputAndCreatesNothing) {
    for (const auto &tool : tools()) {
        for (const char *help : {"--help", "-h"}) {
            // A new directory for each run, so that a file found afterwards can only come from
            // that run.
            const std::string dir = make_temp_dir();
            ToolRun result = run_tool(tool.second, {help}, dir);
            EXPECT_EQ(result.status, 0) << tool.first << " " << help;
            EXPECT_EQ(result.err, "") << tool.first;
            // Searching backwards from position 0 can match only at the start, so 0 means "begins
            // with" and anything else is npos.
            EXPECT_EQ(result.out.rfind("usage: " + tool.first + " ", 0), 0u) << result.out;
            EXPECT_EQ(entries_of(dir), std::vector<std::string>()) << tool.first << " " << help;
        }
    }
}

TEST(ToolArguments, VersionNamesTheToolTheEngineVersionAndTheLicence) {
    for (const auto &tool : tools()) {
        const std::string dir = make_temp_dir();
        ToolRun result = run_tool(tool.second, {"--version"}, dir);
        EXPECT_EQ(result.status, 0) << tool.first;
        EXPECT_EQ(result.err, "") << tool.first;
        // QUILLET_VERSION has to be a string literal, as it is joined to its neighbours at compile
        // time. The whole line is compared, so extra text after the bracket fails.
        EXPECT_EQ(first_line(result.out), tool.first + " (Quillet v" QUILLET_VERSION ")");
        EXPECT_NE(result.out.find("GNU GPL version 3 or later"), std::string::npos) << result.out;
        EXPECT_EQ(entries_of(dir), std::vector<std::string>()) << tool.first;
    }
}

TEST(ToolArguments, ABadArgumentIsNamedWithWhatWasExpectedThenTheUsage) {
    struct Case {
        std::string tool;
        std::vector<std::string> arguments;
        std::string named; // in the first line of the message, before "expected"
    };
    // Each row has one thing wrong, and the message must name that one: in "6 2 7" the first two
    // are valid and the third is surplus. The test never creates games.pgn, so a bad option must
    // be reported before the missing file is.
    const std::vector<Case> cases = {
        {"quillet-perft", {}, "no arguments"},
        {"quillet-perft", {"3"}, "only one argument"},
        {"quillet-perft", {"x", START}, "\"x\""},
        {"quillet-perft", {"65", START}, "\"65\""},
        {"quillet-perft", {"2", "8/8/8 w - -"}, "\"8/8/8 w - -\""},
        {"quillet-eval", {}, "0 arguments"},
        {"quillet-eval", {"--help", "x"}, "2 arguments"},
        {"quillet-eval", {"8/8/8 w"}, "\"8/8/8 w\""},
        {"quillet-bench", {"x"}, "\"x\""},
        {"quillet-bench", {"0"}, "\"0\""},
        {"quillet-bench", {"6x"}, "\"6x\""},
        {"quillet-bench", {"6", "65"}, "\"65\""},
        {"quillet-bench", {"6", "2", "7"}, "\"7\""},
        {"quillet-book", {}, "no PGN file"},
        {"quillet-book", {"-n", "abc", "games.pgn"}, "-n \"abc\""},
        {"quillet-book", {"-n", "0", "games.pgn"}, "-n \"0\""},
        {"quillet-book", {"--min-elo", "high", "games.pgn"}, "--min-elo \"high\""},
        {"quillet-book", {"--for", "red", "games.pgn"}, "--for \"red\""},
        {"quillet-book", {"--result", "2-0", "games.pgn"}, "--result \"2-0\""},
        {"quillet-book", {"--frobnicate", "games.pgn"}, "--frobnicate"},
        {"quillet-book", {"games.pgn", "-o"}, "-o"},
        {"quillet-egbbgen", {}, "no directory"},
        {"quillet-egbbgen", {"-j", "many", "tables"}, "-j \"many\""},
        {"quillet-egbbgen", {"-j"}, "-j"},
        {"quillet-egbbgen", {"--threads", "tables"}, "\"--threads\""},
        {"quillet-egbbgen", {"tables", "kxk"}, "no ending \"kxk\""},
        {"quillet-egbbgen", {"tables", "krkq"}, "no ending \"krkq\""},
        {"quillet-egbbgen", {"tables", "KRKQ"}, "no ending \"KRKQ\""},
    };
    for (const Case &c : cases) {
        const std::string path = tool_path(c.tool);
        if (path.empty())
            continue; // a tool not built here
        const std::string dir = make_temp_dir();
        ToolRun result = run_tool(path, c.arguments, dir);
        // Adds the tool and the expected text to every failure in the rest of this pass, so the
        // checks below need not repeat them.
        SCOPED_TRACE(c.tool + " " + c.named);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        const std::string line = first_line(result.err);
        EXPECT_EQ(line.rfind(c.tool + ": ", 0), 0u) << line;
        // The position is kept so that "expected" is searched for only from there on. For
        // quillet-bench with "x", the quoted argument is at 25 and "expected" at 30. If the name
        // is missing, the second search starts at npos and fails too.
        size_t named = line.find(c.named);
        EXPECT_NE(named, std::string::npos) << line;
        EXPECT_NE(line.find("expected", named), std::string::npos) << line;
        // The leading newline requires the usage to start a line of its own after the message.
        EXPECT_NE(result.err.find("\nusage: " + c.tool + " "), std::string::npos) << result.err;
        EXPECT_EQ(entries_of(dir), std::vector<std::string>()) << "nothing is created";
    }
}

#ifdef QUILLET_EGBBGEN_EXE
// The two runs share one directory and their order matters: the second needs the kqk.egb written
// by the first as the plain file in its path.
TEST(ToolArguments, TheGeneratorTakesEndingsInAnyCaseAndSaysWhyItCannotWrite) {
    const std::string dir = make_temp_dir();
    ToolRun upper = run_tool(QUILLET_EGBBGEN_EXE, {"-j", "0", "tables", "KQK"}, dir);
    EXPECT_EQ(upper.status, 0) << upper.err;
    // The entire listing is compared, so a leftover temporary file or a name in capitals would
    // fail.
    EXPECT_EQ(entries_of(dir + "/tables"), std::vector<std::string>({"kqk.egb"}));

    // A directory below a plain file cannot be made.
    ToolRun blocked = run_tool(QUILLET_EGBBGEN_EXE, {"tables/kqk.egb/more", "kqk"}, dir);
    // Status 1 is for work that failed with valid arguments, as opposed to 2 for a bad command
    // line.
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.out, "");
    // The prefix stops before the reason, whose wording is not checked. The path is expected with
    // a closing slash that the argument did not have.
    EXPECT_EQ(blocked.err.rfind("quillet-egbbgen: cannot create \"tables/kqk.egb/more/\": ", 0), 0u)
        << blocked.err;
}
#endif
