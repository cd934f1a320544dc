// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The input layer (lines, words, the non-blocking poll), the clock and the stop tests, with a
// pipe standing in for standard input.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <regex>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

#include "capture_stdout.h"
#include "engine_process.h"
#include "frontend/frontend.h"
#include "search/search.h"

namespace {

// Reads lines with the command loop's buffer size until end of input.
std::vector<std::string> read_all_lines(int size = PROTOCOL_LINE_SIZE) {
    std::vector<std::string> lines;
    std::vector<char> buf(static_cast<size_t>(size));
    while (read_input_line(buf.data(), size))
        lines.emplace_back(buf.data());
    return lines;
}

std::vector<std::string> read_all_words(int size) {
    std::vector<std::string> words;
    std::vector<char> buf(static_cast<size_t>(size));
    while (read_input_word(buf.data(), size))
        words.emplace_back(buf.data());
    return words;
}

// Every test leaves the engine's input buffer empty for the next one: it reads to the end.
class InputLayer : public ::testing::Test {
  protected:
    void TearDown() override {
        input.close_writer();
        read_all_lines();
    }
    StdinPipe input;
};

} // namespace

TEST(InputLines, LongLinesArriveInPiecesAndTheLastLineNeedsNoLineEnd) {
    const std::string x255(255, 'x');
    struct Case {
        std::string written;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"e2e4\n", {"e2e4\n"}},
        {"\n\nnew\n", {"\n", "\n", "new\n"}},
        {std::string(254, 'x') + "\n", {std::string(254, 'x') + "\n"}},
        {x255 + "\n", {x255, "\n"}},
        {x255 + "x\n", {x255, "x\n"}},
        {std::string(600, 'y') + "\nok\n",
         {std::string(255, 'y'), std::string(255, 'y'), std::string(90, 'y') + "\n", "ok\n"}},
        {"quit", {"quit"}},
        {"go\nquit", {"go\n", "quit"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        StdinPipe input;
        input.write(c.written);
        input.close_writer();
        EXPECT_EQ(read_all_lines(), c.pieces) << "written: " << c.written.substr(0, 20);
    }
}

TEST(InputLines, ManyLinesLongerTogetherThanAnyBufferComeBackExactly) {
    StdinPipe input;
    std::vector<std::string> lines;
    std::string written;
    for (int i = 0; i < 400; i++) {
        std::string line(static_cast<size_t>((i * 37) % 200), static_cast<char>('a' + i % 26));
        line += std::to_string(i) + "\n";
        lines.push_back(line);
        written += line;
    }
    ASSERT_GT(written.size(), 40000u);
    input.write(written);
    input.close_writer();
    EXPECT_EQ(read_all_lines(), lines);
}

TEST(InputLines, ALineWrittenInTwoPartsIsReadAsOne) {
    StdinPipe input;
    input.write("pi");
    // The second part follows while the reader is (most likely) already waiting on the first.
    std::thread writer([&input] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        input.write("ng 7\nquit\n");
        input.close_writer();
    });
    std::vector<std::string> lines = read_all_lines();
    writer.join();
    EXPECT_EQ(lines, (std::vector<std::string>{"ping 7\n", "quit\n"}));
}

TEST_F(InputLayer, AWordLeavesTheRestOfItsLineForTheLineReader) {
    input.write("  \n\t xboard protover 2\nnew\n");
    char word[260];
    ASSERT_EQ(read_input_word(word, sizeof word), 1);
    EXPECT_STREQ(word, "xboard");
    input.close_writer();
    EXPECT_EQ(read_all_lines(), (std::vector<std::string>{" protover 2\n", "new\n"}));
}

TEST(InputWords, WordsAreSplitAtWhiteSpaceAndAtTheSizeLimit) {
    struct Case {
        std::string written;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"foo xboard\n", {"foo", "xboard"}},
        {"\r\n\t quit", {"quit"}},
        {" \n \t\n", {}},
        {std::string(300, 'a') + " b\n", {std::string(259, 'a'), std::string(41, 'a'), "b"}},
        {std::string(259, 'a') + " b\n", {std::string(259, 'a'), "b"}},
    };
    for (const Case &c : cases) {
        StdinPipe input;
        input.write(c.written);
        input.close_writer();
        EXPECT_EQ(read_all_words(260), c.words) << "written: " << c.written.substr(0, 20);
    }
}

TEST_F(InputLayer, InputAvailableSeesTheOwnBufferThePipeAndItsEnd) {
    EXPECT_EQ(input_available(), 0) << "open pipe without data";
    input.write("a\nb");
    EXPECT_NE(input_available(), 0) << "data in the pipe";
    EXPECT_NE(input_available(), 0) << "asking again consumes nothing";
    char line[PROTOCOL_LINE_SIZE];
    ASSERT_EQ(read_input_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "a\n");
    // The pipe is empty now; the partial line "b" waits in the engine's own buffer.
    EXPECT_NE(input_available(), 0) << "partial line in the engine's buffer";
    input.write("\n");
    ASSERT_EQ(read_input_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "b\n");
    EXPECT_EQ(input_available(), 0) << "everything read, pipe still open";
    input.close_writer();
    EXPECT_NE(input_available(), 0) << "end of input counts as waiting";
    EXPECT_EQ(read_input_line(line, sizeof line), 0);
    EXPECT_NE(input_available(), 0) << "still at end of input";
}

// A file on standard input (on Windows the pipe query fails on it, and a reader thread takes
// over), then a new pipe put on descriptor 0: the check follows the descriptor each time.
TEST(InputSources, AFileAndThenANewPipeOnDescriptorZeroAreEachSeen) {
    static const std::string dir = make_temp_dir();
    const std::string path = dir + "/input.txt";
    write_file(path, "xboard\nnew\n");
    char line[PROTOCOL_LINE_SIZE];
    {
        StdinFile file(path);
        // A reader thread may need a moment for its first read.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!input_available() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_NE(input_available(), 0) << "a file with data";
        EXPECT_EQ(read_all_lines(), (std::vector<std::string>{"xboard\n", "new\n"}));
        EXPECT_NE(input_available(), 0) << "the end of the file counts as waiting";
    }
    StdinPipe input;
    EXPECT_EQ(input_available(), 0) << "the new, empty pipe is asked, not the file";
    input.write("go\n");
    EXPECT_NE(input_available(), 0);
    ASSERT_EQ(read_input_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "go\n");
    EXPECT_EQ(input_available(), 0);
    input.close_writer();
    EXPECT_EQ(read_input_line(line, sizeof line), 0);
}

TEST(Clock, ReadsWallClockMillisecondsModulo2To32) {
    auto wall_ms = [] {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<uint32_t>(now.tv_sec) * 1000u +
               static_cast<uint32_t>(now.tv_nsec / 1000000);
    };
    uint32_t before = wall_ms();
    uint32_t reading = static_cast<uint32_t>(clock_ms());
    uint32_t after = wall_ms();
    EXPECT_LE(reading - before, after - before);
}

namespace {

// Stop-test state for one test: an open, empty standard input and a fresh search clock.
class StopTest : public InputLayer {
  protected:
    void SetUp() override {
        node_count = 0;
        search_stopped = 0;
        ponder_stopped = 0;
        search_checks_enabled = 1;
        search_start_ms = clock_ms();
        move_time_ms = INT_MAX;
    }
    void TearDown() override {
        search_checks_enabled = 1;
        InputLayer::TearDown();
    }
    // Runs the test nodes times; returns the 1-based call that stopped, or 0.
    static int first_stop(int (*test)(), int nodes) {
        for (int i = 1; i <= nodes; i++)
            if (test())
                return i;
        return 0;
    }
};

} // namespace

TEST_F(StopTest, GameSearchStopsAtTheFirstMultipleOf1024PastItsTime) {
    move_time_ms = 0;
    EXPECT_EQ(first_stop(search_stop_test, 3000), 1024);
    EXPECT_EQ(search_stopped, 1);
    EXPECT_EQ(ponder_stopped, 0);
    EXPECT_EQ(node_count, 1024);
}

TEST_F(StopTest, GameSearchRunsOnWithinItsTimeAndStopsForWaitingInput) {
    EXPECT_EQ(first_stop(search_stop_test, 5000), 0);
    EXPECT_EQ(search_stopped, 0);
    input.write("?\n");
    EXPECT_EQ(first_stop(search_stop_test, 5000), 120) << "node 5120 is the next test";
    EXPECT_EQ(search_stopped, 1);
}

TEST_F(StopTest, PonderSearchIgnoresTheClockAndStopsForInput) {
    move_time_ms = 0;
    EXPECT_EQ(first_stop(ponder_stop_test, 4096), 0);
    EXPECT_EQ(ponder_stopped, 0);
    input.write("e2e4\n");
    EXPECT_EQ(first_stop(ponder_stop_test, 4096), 1024);
    EXPECT_EQ(ponder_stopped, 1);
    EXPECT_EQ(search_stopped, 0);
}

TEST_F(StopTest, SwitchedOffChecksNeverStopButStillCount) {
    search_checks_enabled = 0;
    move_time_ms = 0;
    input.close_writer(); // a closed input would otherwise read as waiting
    EXPECT_EQ(first_stop(search_stop_test, 4096), 0);
    EXPECT_EQ(first_stop(ponder_stop_test, 4096), 0);
    EXPECT_EQ(node_count, 8192);
    EXPECT_EQ(search_stopped + ponder_stopped, 0);
}

TEST_F(StopTest, ElapsedTimeIsMeasuredAcrossTheWrapOfTheClock) {
    // A start about 24 days back lies on the other side of the signed range for half of all
    // clock readings; the elapsed time must still come out as those 24 days.
    const uint32_t long_ago = 0x7F000000u;
    search_start_ms = static_cast<int>(static_cast<uint32_t>(clock_ms()) - long_ago);
    move_time_ms = static_cast<int>(long_ago) - 60000;
    EXPECT_EQ(first_stop(search_stop_test, 1024), 1024);
    search_stopped = 0;
    move_time_ms = static_cast<int>(long_ago) + 60000;
    EXPECT_EQ(first_stop(search_stop_test, 1024), 0);
}

namespace {

// How many times the status line of the analysis stands in text, and whether text holds
// nothing else.
int status_lines(const std::string &text, bool *nothing_else) {
    std::regex status_line("stat01: [0-9]+ [0-9]+ [0-9]+ 0 [0-9]+\n");
    std::string rest = text;
    int count = 0;
    for (std::smatch m; std::regex_search(rest, m, status_line); rest = m.suffix())
        count++;
    *nothing_else = rest.empty();
    return count;
}

} // namespace

// In analysis the game search's input check answers status requests (lines whose word is ".")
// itself, one status line each, and stops only for other input, which it leaves unread.
TEST_F(StopTest, AnalysisAnswersStatusRequestsAndStopsForAnythingElse) {
    waiting_input_handler = take_status_requests;
    std::string printed = capture_stdout([&] {
        input.write(".\n . \n.\r\n. extra words\n");
        EXPECT_EQ(first_stop(search_stop_test, 4096), 0);
        // A status request still arriving goes on; once whole it is answered.
        input.write(".");
        EXPECT_EQ(first_stop(search_stop_test, 2048), 0);
        input.write("\n.x\n.\n");
        EXPECT_EQ(first_stop(search_stop_test, 2048), 1024);
    });
    waiting_input_handler = nullptr;
    EXPECT_EQ(search_stopped, 1);
    bool nothing_else = false;
    EXPECT_EQ(status_lines(printed, &nothing_else), 5) << printed;
    EXPECT_TRUE(nothing_else) << printed;
    // What stopped the search is still there for the command loop, and so is what follows it.
    input.close_writer();
    EXPECT_EQ(read_all_lines(), (std::vector<std::string>{".x\n", ".\n"}));
}

TEST_F(StopTest, AnalysisStopsAtTheEndOfInputAfterItsStatusRequests) {
    waiting_input_handler = take_status_requests;
    std::string printed = capture_stdout([&] {
        input.write(".\n.\n");
        input.close_writer();
        EXPECT_EQ(first_stop(search_stop_test, 2048), 1024);
    });
    waiting_input_handler = nullptr;
    EXPECT_EQ(search_stopped, 1);
    bool nothing_else = false;
    EXPECT_EQ(status_lines(printed, &nothing_else), 2) << printed;
    EXPECT_TRUE(nothing_else) << printed;
    EXPECT_TRUE(read_all_lines().empty());
}
