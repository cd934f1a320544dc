// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The command sequences that desktop front ends send, replayed line by line through the built
// executable with the engine's default books, each judged by what that front end needs to see.
// The sequences were captured from each front end's traffic with the engine (fixtures/front-ends).
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "platform.h"

namespace {

const std::string FIXTURES = std::string(QUILLET_SOURCE_DIR) + "/tests/fixtures/front-ends/";
const std::string BOOKS = std::string(QUILLET_SOURCE_DIR) + "/resources/books";

// What the replay waits for after a line, as the front end did before sending the next one.
enum Wait { MOVE, THINKING };

struct FrontEndCase {
    const char *file;
    // Line number (from 1) -> what the front end waited for after sending that line.
    std::map<int, Wait> waits;
    bool thinking;      // whether thinking lines may come (the front end sent "post")
    int moves;          // the number of "move" lines the replay must bring
    const char *wanted; // a line the front end needs to see, or empty
};

const std::regex ANY_MOVE_LINE("(^|\n)move [^\n]*\n");
const std::regex MOVE_LINE("^move [a-h][1-8][a-h][1-8][qrbn]?$");
const std::regex THINKING_LINE("(^|\n)[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ [^\n]*\n");

bool wait_for_pattern_after(EngineProcess &engine, size_t mark, const std::regex &pattern,
                            int timeout_ms) {
    for (int waited = 0;; waited += 100) {
        if (engine.output().size() > mark &&
            std::regex_search(engine.output().substr(mark), pattern))
            return true;
        if (waited >= timeout_ms)
            return false;
        engine.wait_for("\x01 never printed", 100);
    }
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Replays the fixture and returns what the engine printed after its start-up lines.
std::string replay(const FrontEndCase &c) {
    EngineProcess engine(BOOKS);
    const std::vector<std::string> sent = lines_of(read_text(FIXTURES + c.file));
    EXPECT_FALSE(sent.empty()) << c.file;
    for (size_t i = 0; i < sent.size(); i++) {
        size_t mark = engine.output().size();
        engine.send(sent[i]);
        auto wait = c.waits.find(static_cast<int>(i + 1));
        if (wait == c.waits.end())
            continue;
        const std::regex &pattern = wait->second == MOVE ? ANY_MOVE_LINE : THINKING_LINE;
        EXPECT_TRUE(wait_for_pattern_after(engine, mark, pattern, 60000))
            << c.file << ": nothing after line " << i + 1 << " (" << sent[i] << ")\n"
            << engine.output();
    }
    // The engine has acted on every line once it answers the ping after them.
    engine.send("ping 9001");
    EXPECT_TRUE(engine.wait_for("pong 9001\n", 60000)) << c.file << engine.output();
    engine.send("force\nquit");
    EXPECT_EQ(engine.finish(), 0) << c.file;
    const std::string &output = engine.output();
    size_t at = output.find("quillet> \n");
    EXPECT_NE(at, std::string::npos) << "the prompt's line ends before the protocol\n" << output;
    return at == std::string::npos ? output : output.substr(at + 10);
}

TEST(FrontEnds, EachFrontEndGetsWhatItNeeds) {
    const FrontEndCase cases[] = {
        // GNOME Chess sends neither "new" nor "post" nor a clock.
        {"gnome-chess-engine-black.txt", {{6, MOVE}}, false, 1, ""},
        {"gnome-chess-engine-white.txt", {{4, MOVE}}, false, 1, ""},
        {"gnome-chess-new-option-takeback.txt", {{5, MOVE}, {8, MOVE}, {15, MOVE}}, false, 3, ""},
        {"gnome-chess-new-option-engine-black-mate.txt", {{7, MOVE}, {10, MOVE}}, false, 2, ""},
        // Knights: no "new", no "post", a period of 40 moves and no "time".
        {"knights-engine-black.txt", {{3, MOVE}}, false, 1, ""},
        // eboard turns thinking off with "nopost" and ponders.
        {"eboard-engine-black.txt", {{7, MOVE}, {8, MOVE}}, false, 2, ""},
        {"eboard-engine-white.txt", {{8, MOVE}}, false, 1, ""},
        // ChessX rejects almost every feature and wants no reply to it.
        {"chessx-startup.txt", {}, false, 0, "feature analyze=1 ping=1"},
        {"chessx-analysis.txt", {{22, MOVE}}, true, 1, ""},
        // Scid: timed searches it interrupts with the next position, then "exit".
        {"scid-analysis.txt", {{13, THINKING}, {21, THINKING}}, true, 2, ""},
        {"pychess-engine-black.txt", {{25, MOVE}, {28, MOVE}, {35, MOVE}}, true, 3, ""},
        {"pychess-option-hash.txt", {}, true, 0, "# Table hash size 32 Mb."},
        {"pychess-setup-engine-white.txt", {{28, MOVE}}, true, 1, "1-0 {White mates}"},
        {"pychess-setup-engine-black-repetition.txt",
         {{29, MOVE}, {32, MOVE}, {35, MOVE}, {38, MOVE}},
         true,
         4,
         "1/2-1/2 {Draw by repetition}"},
        {"tourney-manager-engine-white.txt", {{35, MOVE}, {38, MOVE}, {41, MOVE}}, true, 3, ""},
        {"tourney-manager-engine-black.txt", {{29, MOVE}, {32, MOVE}}, true, 2, ""},
    };
    for (const FrontEndCase &c : cases) {
        const std::string output = replay(c);
        int moves = 0;
        for (const std::string &line : lines_of(output)) {
            if (line.rfind("move", 0) == 0) {
                moves++;
                EXPECT_TRUE(std::regex_match(line, MOVE_LINE)) << c.file << ": \"" << line << "\"";
            }
            EXPECT_EQ(line.rfind("feature rejected", 0), std::string::npos) << c.file;
            EXPECT_EQ(line.find("Error (unknown command): exit"), std::string::npos) << c.file;
        }
        EXPECT_EQ(moves, c.moves) << c.file << "\n" << output;
        if (!c.thinking) {
            EXPECT_FALSE(std::regex_search(output, THINKING_LINE)) << c.file << "\n" << output;
        } else if (c.moves > 0) {
            EXPECT_TRUE(std::regex_search(output, THINKING_LINE)) << c.file << "\n" << output;
        }
        if (*c.wanted != '\0') {
            EXPECT_NE(output.find(std::string(c.wanted) + "\n"), std::string::npos)
                << c.file << "\n"
                << output;
        }
    }
}

// PyChess stops each analysis with "exit" and an empty board, and opens an error dialog for
// every refusal that does not name the position it sent.
TEST(FrontEnds, PyChessAnalysisEndsQuietlyOnItsEmptyBoard) {
    // The first two analyses start from positions with moves; the third is a mate on the board.
    FrontEndCase c = {"pychess-analysis.txt", {{22, THINKING}, {32, THINKING}}, true, 0, ""};
    EngineProcess engine(BOOKS);
    const std::vector<std::string> sent = lines_of(read_text(FIXTURES + c.file));
    for (size_t i = 0; i < sent.size(); i++) {
        size_t mark = engine.output().size();
        engine.send(sent[i]);
        if (c.waits.count(static_cast<int>(i + 1)) != 0) {
            EXPECT_TRUE(wait_for_pattern_after(engine, mark, THINKING_LINE, 60000))
                << "after line " << i + 1 << "\n"
                << engine.output();
        }
    }
    // The analysis has ended: a status request is now an unknown word, not a stat01 line.
    engine.send(".\nping 1");
    ASSERT_TRUE(engine.wait_for("pong 1\n", 60000)) << engine.output();
    const std::string &output = engine.output();
    EXPECT_NE(output.find("Error (unknown command): .\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("stat01"), std::string::npos) << output;
    EXPECT_EQ(occurrences(output, "tellusererror Illegal position: 8/8/8/8/8/8/8/8 w - - 0 1\n"),
              3u)
        << output;
    EXPECT_EQ(occurrences(output, "tellusererror"), 3u) << output;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// An empty board sent during an analysis ends it as "exit" does.
TEST(FrontEnds, EmptyBoardDuringAnalysisEndsIt) {
    EngineProcess engine(BOOKS);
    engine.send("xboard\nprotover 2\nnew\nforce\nsetboard 6k1/5ppp/8/8/8/8/1q3PPP/3R2K1 w - - 0 1\n"
                "analyze");
    size_t mark = engine.output().size();
    ASSERT_TRUE(wait_for_pattern_after(engine, mark, THINKING_LINE, 60000)) << engine.output();
    engine.send("setboard 8/8/8/8/8/8/8/8 w - - 0 1\n.\nping 1");
    ASSERT_TRUE(engine.wait_for("pong 1\n", 60000)) << engine.output();
    EXPECT_NE(engine.output().find("tellusererror Illegal position: 8/8/8/8/8/8/8/8 w - - 0 1\n"
                                   "Error (unknown command): .\npong 1\n"),
              std::string::npos)
        << engine.output();
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

} // namespace
