// Start-up and the console shell, through the built executable and in-process.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "board/board.h"
#include "capture_stdout.h"
#include "engine_process.h"
#include "frontend/frontend.h"
#include "search/search.h"
#include "startup_text.h"

namespace {

const std::string NO_INI = "Ini file quillet.ini no found.\n"
                           "Quillet play without own opening book.\n"
                           "Table hash size 16 Mb.\n"
                           "Eval cache size 2 Mb.\n";

std::string prompts(int count) {
    std::string text;
    for (int i = 0; i < count; i++)
        text += PROMPT;
    return text;
}

size_t occurrences(const std::string &text, const std::string &needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        count++;
    return count;
}

} // namespace

TEST(Shell, StartsWithBannerAndConfigLinesAndEndsAtEndOfInput) {
    SessionResult result = run_session("", make_temp_dir());
    EXPECT_EQ(result.output, BANNER + NO_INI + PROMPT);
    EXPECT_EQ(result.exit_status, 0);
}

TEST(Shell, KnowsOnlyTheExactWordsQuitAndXboard) {
    struct Case {
        std::string input;
        int prompts; // the first one included
    };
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
    // The ignored word brings the prompt once more; the command loop's first line follows it.
    SessionResult result = run_session("foo xboard\nquit\nquit\n", make_temp_dir());
    EXPECT_EQ(result.output.rfind(BANNER + NO_INI + PROMPT + PROMPT + "feature done=0\n", 0), 0u)
        << result.output;
    EXPECT_EQ(occurrences(result.output, PROMPT), 2u) << "no prompt after the command loop";
    EXPECT_EQ(result.exit_status, 0);
}

TEST(Shell, EndOfInputInsideTheCommandLoopEndsWithStatusZero) {
    SessionResult result = run_session("xboard\n", make_temp_dir());
    EXPECT_EQ(occurrences(result.output, PROMPT), 1u);
    EXPECT_EQ(result.exit_status, 0);
}

TEST(Shell, BeforeNewTheBoardHoldsTheInitialPositionAndTheEngineNoSide) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(make_temp_dir().c_str()), 0);
    const int depth_before = max_depth;
    int status = -1;
    {
        StdinPipe input;
        input.write("quit\n");
        input.close_writer();
        capture_stdout([&] { status = run_engine(); });
    }
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(engine_side, EMPTY);
    EXPECT_EQ(game_over, 0);
    EXPECT_EQ(max_depth, depth_before) << "no game setting changes before \"new\"";
    EXPECT_EQ(board_is_consistent(), 1);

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
