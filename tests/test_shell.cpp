// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Start-up and the console shell, through the built executable and in-process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "capture_stdout.h"
#include "engine_process.h"
#include "frontend/frontend.h"
#include "search/search.h"
#include "startup_text.h"

namespace {

// What start-up prints when the working directory holds no ini file. The tests compare it byte for
// byte, so its spelling must follow the program's output exactly, and each session needs a
// directory without that file.
const std::string NO_INI = "Ini file quillet.ini no found.\n"
                           "Quillet play without own opening book.\n"
                           "Table hash size 16 Mb.\n"
                           "Eval cache size 2 Mb.\n";

// The prompts stand back to back because PROMPT goes to the output while the typed input does not
// appear there. A count of 0 gives an empty string.
std::string prompts(int count) {
    std::string text;
    for (int i = 0; i < count; i++)
        text += PROMPT;
    return text;
}

} // namespace

TEST(Shell, StartsWithBannerAndConfigLinesAndEndsAtEndOfInput) {
    // Even with empty input one prompt is expected: the shell prints it before it reads, and only
    // then meets the end of input.
    SessionResult result = run_session("", make_temp_dir());
    EXPECT_EQ(result.output, BANNER + NO_INI + PROMPT);
    EXPECT_EQ(result.exit_status, 0);
}

TEST(Shell, KnowsOnlyTheExactWordsQuitAndXboard) {
    struct Case {
        std::string input;
        int prompts; // the first one included
    };
    // The count is 1 for the first prompt plus 1 for each word that is ignored; quit adds none.
    // Four ignored spellings before quit give 5. Blank lines and spaces are no words, so "hello"
    // and "world" give 3. The 300 letters split into pieces of 259 and 41, two ignored words,
    // which gives 3 again.
    const Case cases[] = {
        {"quit\n", 1},
        {"quit\nthis is never read\n", 1},
        {"QUIT Quit XBOARD Xboard quit\n", 5},
        {"quitx xboard2 xquit\nquit\n", 4},
        {"hello\n\n  world \n", 3}, // ends at end of input
        // A word of more than 259 characters is taken in pieces of 259.
        {std::string(300, 'a') + "\nquit\n", 3},
    };
    const std::string dir = make_temp_dir();
    for (const Case &c : cases) {
        SessionResult result = run_session(c.input, dir);
        EXPECT_EQ(result.output, BANNER + NO_INI + prompts(c.prompts)) << c.input.substr(0, 30);
        EXPECT_EQ(result.exit_status, 0) << c.input.substr(0, 30);
    }
}

TEST(Shell, XboardHandsTheRestOfTheInputToTheCommandLoop) {
    // The ignored word brings the prompt once more; the prompt's line ends before the command
    // loop's first line, which a front end must read as a line of its own.
    SessionResult result = run_session("foo xboard\nquit\nquit\n", make_temp_dir());
    // rfind with position 0 can only match at the very start, so a result of 0 means the output
    // begins with this text. What the command loop prints afterwards is left open.
    EXPECT_EQ(result.output.rfind(BANNER + NO_INI + PROMPT + PROMPT + "\nfeature done=0\n", 0), 0u)
        << result.output;
    // Two prompts are the first one and the one after "foo". The first quit ends the command loop,
    // and the second would be left for the shell, which must not prompt for it.
    EXPECT_EQ(occurrences(result.output, PROMPT), 2u) << "no prompt after the command loop";
    EXPECT_EQ(result.exit_status, 0);
}

TEST(Shell, EndOfInputInsideTheCommandLoopEndsWithStatusZero) {
    SessionResult result = run_session("xboard\n", make_temp_dir());
    EXPECT_EQ(occurrences(result.output, PROMPT), 1u);
    EXPECT_EQ(result.exit_status, 0);
}

// Runs the engine in-process with nothing but quit, copies the global state it leaves, then calls
// new_game and compares the two.
TEST(Shell, BeforeNewTheEngineIsInTheStateNewGives) {
    const std::string cwd = current_dir();
    ASSERT_NE(cwd, "");
    // The working directory belongs to the whole process, so the old one is kept above and
    // restored before the results are checked; a failed check then cannot leave later tests in the
    // temporary directory.
    ASSERT_TRUE(change_dir(make_temp_dir()));
    // Both globals get values other than those expected below, so the checks pass only if
    // run_engine sets them itself.
    max_depth = 0;
    engine_side = EMPTY;
    int status = -1;
    {
        StdinPipe input;
        input.write("quit\n");
        // With the writer closed, a read past quit meets the end of input instead of waiting for
        // more.
        input.close_writer();
        capture_stdout([&] { status = run_engine(); });
    }
    ASSERT_TRUE(change_dir(cwd));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(engine_side, BLACK);
    EXPECT_EQ(game_over, 0);
    EXPECT_EQ(max_depth, MAX_PLY);
    EXPECT_EQ(history_count, 0);
    EXPECT_EQ(board_is_consistent(), 1);

    // Copies are needed because new_game overwrites these same globals.
    int kind[64];
    int color[64];
    for (int s = 0; s < 64; s++) {
        kind[s] = board_kind[s];
        color[s] = board_color[s];
    }
    const int side = side_to_move;
    const int rights = castle_rights;
    const int ep = ep_square;
    const uint64_t key = position_key;
    new_game();
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(kind[s], board_kind[s]) << "square " << s;
        EXPECT_EQ(color[s], board_color[s]) << "square " << s;
    }
    EXPECT_EQ(side, side_to_move);
    EXPECT_EQ(rights, castle_rights);
    EXPECT_EQ(ep, ep_square);
    EXPECT_EQ(key, position_key);
}

// ---- The command line ----

// The start command --help gives: the places configured for the installation.
#ifdef _WIN32
const std::string HELP_START_COMMAND = "-fcp quillet.exe -fd";
#else
// The closing newline is part of the text searched for, so the data directory must end its line: a
// longer path that merely starts with it does not match.
const std::string HELP_START_COMMAND = std::string("xboard -fcp ") + QUILLET_INSTALL_BIN_DIR +
                                       "/quillet -fd " + QUILLET_INSTALL_DATA_DIR + "\n";
#endif

TEST(CommandLine, VersionAndHelpAnswerAndEndWithoutStartingTheEngine) {
    const std::string dir = make_temp_dir();
    ToolRun version = run_tool(QUILLET_EXE, {"--version"}, dir, "quit\n");
    EXPECT_EQ(version.out.rfind(std::string(ENGINE_ID) + "\nCopyright (C) ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("GNU GPL version 3 or later"), std::string::npos) << version.out;
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.status, 0);

    for (const char *help_word : {"--help", "-h"}) {
        ToolRun help = run_tool(QUILLET_EXE, {help_word}, dir, "quit\n");
        EXPECT_EQ(help.status, 0) << help_word;
        EXPECT_EQ(help.err, "") << help_word;
        EXPECT_EQ(help.out.find(BANNER), std::string::npos) << "the engine does not start";
        EXPECT_EQ(help.out.find("Ini file"), std::string::npos) << "no configuration is read";
        // Each piece has to occur somewhere in the help text; their order and the wording between
        // them are not checked.
        const std::string expected[] = {
            ENGINE_ID,
            "xboard",
            "WinBoard",
            HELP_START_COMMAND,
            "quillet.ini",
            "bookwhite FILE",
            "bookblack FILE",
            "hash MB",
            "ecache MB",
            "path DIR/",
            "quillet-perft",
            "quillet-eval",
            "quillet-bench",
            "quillet-book",
            "quillet-egbbgen",
            "--version",
            "GNU General Public License version 3 or later",
        };
        for (const std::string &text : expected)
            EXPECT_NE(help.out.find(text), std::string::npos) << help_word << ": " << text;
    }
}

TEST(CommandLine, AnUnknownArgumentGetsOneLineAndStatusTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string named; // the argument the message names
    };
    // Words are matched with their case, and an option that is valid alone is refused when another
    // argument follows: "--version --help" names "--help". An empty argument is passed over, so
    // "-x" is named in the last case.
    const Case cases[] = {
        {{"-x"}, "-x"},
        {{"--verbose"}, "--verbose"},
        {{"xboard"}, "xboard"},
        {{"--Version"}, "--Version"},
        {{"--help", "extra"}, "extra"},
        {{"--version", "--help"}, "--help"},
        {{"", "-x"}, "-x"},
    };
    const std::string dir = make_temp_dir();
    for (const Case &c : cases) {
        ToolRun result = run_tool(QUILLET_EXE, c.arguments, dir, "quit\n");
        EXPECT_EQ(result.status, 2) << c.named;
        EXPECT_EQ(result.out, "") << c.named;
        EXPECT_EQ(occurrences(result.err, "\n"), 1u) << result.err;
        // The quotes around the name make sure the argument is reported whole, not as part of a
        // longer word.
        EXPECT_NE(result.err.find("\"" + c.named + "\""), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    }
}

TEST(CommandLine, WithoutArgumentsTheEngineStartsAsBefore) {
    // Empty arguments count as none: a front end may start the engine with one.
    const std::string dir = make_temp_dir();
    // The first element spells out its type because the bare braces after it give the compiler
    // nothing to deduce one from.
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{}, {""}, {"", ""}}) {
        ToolRun result = run_tool(QUILLET_EXE, arguments, dir, "quit\n");
        EXPECT_EQ(result.out, BANNER + NO_INI + PROMPT) << arguments.size();
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
    // An empty argument is skipped rather than ending the scan, so the option behind it still
    // counts.
    EXPECT_EQ(run_tool(QUILLET_EXE, {"", "--version"}, dir, "").out.rfind(ENGINE_ID, 0), 0u);
}

// ---- "help" at the prompt ----

TEST(Shell, HelpListsTheWordsAndPointsToTheHelpOption) {
    const std::string help = "Quillet understands three words here:\n"
                             "  xboard  start the xboard protocol (a front end such as xboard "
                             "sends it)\n"
                             "  uci     start the UCI protocol (a UCI front end sends it)\n"
                             "  quit    leave\n"
                             "Run quillet --help for how to use it under xboard or WinBoard.\n";
    const std::string dir = make_temp_dir();
    SessionResult result = run_session("help\nquit\n", dir);
    EXPECT_EQ(result.output, BANNER + NO_INI + PROMPT + help + PROMPT);
    EXPECT_EQ(result.exit_status, 0);
    // Only the exact word: the others stay unanswered, and help leaves the shell running.
    result = run_session("Help HELP --help help? ? help xboard\nquit\n", dir);
    // Six prompts come first: the opening one and one after each of the five words not answered.
    // The exact "help" then prints its text and a seventh prompt, whose line xboard ends before
    // the command loop starts.
    EXPECT_EQ(
        result.output.rfind(BANNER + NO_INI + prompts(6) + help + PROMPT + "\nfeature done=0\n", 0),
        0u)
        << result.output;
    EXPECT_EQ(result.exit_status, 0);
}
