// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Through the built executable: what the engine prints as its line of play and names as a hint
// can be played move by move from its position, and the engine moves whenever it has a legal
// move, also where the evaluation's material lead passes the mate range.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine_process.h"
#include "frontend/frontend.h"
#include "legal_lines.h"

namespace {

const int TIMEOUT_MS = 120000;
const std::regex
    THINKING_LINE("(^|\n)[0-9]+ -?[0-9]+ [0-9]+ [0-9]+((  ?[a-h][1-8][a-h][1-8][qrbn ]?)*)\n");

std::string joined_lines(const std::vector<std::string> &moves) {
    std::string text;
    for (const std::string &m : moves)
        text += m + "\n";
    return text;
}

// A game position where the rows of the line go stale behind hash cutoffs within a depth-7
// search from empty tables: the line as the rows held it named moves that cannot be played.
const char *STALE_ROWS_GAME =
    "e2e4 e7e5 g1f3 g8f6 f3e5 d7d6 e5f3 f6e4 d2d4 d6d5 f1d3 f8e7 e1g1 b8c6 f1e1 c8g4 c2c3 f7f5 "
    "d1b3 d8d6 c1g5 g4f3 g5e7 e8e7 g2f3 e7d8 f3e4 f5e4 d3b5 h8f8 b5a4 f8f2 g1f2";

TEST(LegalLines, ThinkingLinesAndTheHintCanBePlayed) {
    std::vector<std::string> game = words(STALE_ROWS_GAME);
    EngineProcess engine(make_temp_dir());
    engine.send("xboard\nnew\npost\nforce\n" + joined_lines(game) + "sd 7\ngo");
    std::string played = wait_move(engine, 0);
    ASSERT_FALSE(played.empty()) << engine.output();
    engine.send("hint\nforce\nping 1");
    ASSERT_TRUE(engine.wait_for("pong 1\n", TIMEOUT_MS)) << engine.output();
    std::string output = engine.output();

    ASSERT_TRUE(set_game("", game));
    int lines = 0;
    std::vector<std::string> last;
    for (std::sregex_iterator it(output.begin(), output.end(), THINKING_LINE), end; it != end;
         ++it) {
        std::vector<std::string> line = words((*it)[2].str());
        EXPECT_EQ(first_unplayable(line), "") << it->str() << "\n" << output;
        lines++;
        last = line;
    }
    ASSERT_GT(lines, 0) << output;
    ASSERT_EQ(last.front(), played) << output;
    // The hint is the last line's reply to the move played, when it has one.
    std::smatch hint;
    ASSERT_TRUE(play_text(played));
    if (std::regex_search(output, hint, std::regex("Hint: ([a-h][1-8][a-h][1-8][qrbn]?)"))) {
        ASSERT_GE(last.size(), 2u) << output;
        EXPECT_EQ(hint[1].str(), last[1]) << output;
        EXPECT_TRUE(play_text(hint[1].str())) << output;
    }
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// A hint names a move for the position on the board: none where the line belongs to another
// position, and under pondering the move the ponder search expects from the opponent.
TEST(LegalLines, TheHintBelongsToThePositionOnTheBoard) {
    {
        EngineProcess engine(make_temp_dir());
        engine.send("xboard\npost\nforce\nsetboard k7/8/8/8/8/8/8/K6R w - - 0 1\nsd 4\ngo");
        ASSERT_FALSE(wait_move(engine, 0).empty()) << engine.output();
        engine.send("new\nforce\nhint\nping 1");
        ASSERT_TRUE(engine.wait_for("pong 1\n", TIMEOUT_MS)) << engine.output();
        EXPECT_EQ(engine.output().find("Hint"), std::string::npos) << engine.output();
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }
    {
        EngineProcess engine(make_temp_dir());
        engine.send("xboard\nnew\npost\nforce\nhard\ne2e4\nsd 4\ngo");
        std::string reply = wait_move(engine, 0);
        ASSERT_FALSE(reply.empty()) << engine.output();
        // The ponder search runs to the depth limit, or until the hint stops it.
        engine.send("hint\nforce\nping 1");
        ASSERT_TRUE(engine.wait_for("pong 1\n", TIMEOUT_MS)) << engine.output();
        std::smatch hint;
        std::string output = engine.output();
        ASSERT_TRUE(
            std::regex_search(output, hint, std::regex("Hint: ([a-h][1-8][a-h][1-8][qrbn]?) ?\n")))
            << output;
        ASSERT_TRUE(set_game("", {"e2e4", reply}));
        EXPECT_TRUE(play_text(hint[1].str())) << "a move of White" << output;
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }
}

// The side to move is so far behind that every score lies beyond the mate range; it still
// moves, and goes on playing after the opponent's reply.
TEST(EngineMoves, AHopelessSideStillMoves) {
    const struct {
        const char *fen;
        const char *limit;
    } cases[] = {
        {"7k/6pp/8/8/8/8/QQQQQQQQ/RRBBNNQK b - - 0 1", "sd 3"},
        {"7k/6pp/8/8/8/8/QQQQQQQQ/RRBBNNQK b - - 0 1", "st 1"},
        {"rrbbnnqk/qqqqqqqq/8/8/8/8/6PP/7K w - - 0 1", "sd 3"},
    };
    for (const auto &c : cases) {
        EngineProcess engine(make_temp_dir());
        engine.send(std::string("xboard\npost\nforce\nsetboard ") + c.fen + "\n" + c.limit +
                    "\ngo");
        std::string first = wait_move(engine, 0);
        ASSERT_FALSE(first.empty()) << c.fen << "\n" << engine.output();
        ASSERT_TRUE(set_game(c.fen, {first})) << c.fen << " " << first;
        // Any legal reply of the side with the queens.
        search_ply = 0;
        MoveList list;
        int count = generate_moves(side_to_move, list);
        std::string reply;
        for (int i = 0; i < count && reply.empty(); i++) {
            if (make_move(list[i])) {
                unmake_move();
                reply = move_to_text(list[i].from, list[i].to, list[i].type);
            }
        }
        ASSERT_FALSE(reply.empty());
        size_t at = engine.output().size();
        engine.send(reply);
        std::string second = wait_move(engine, at);
        EXPECT_FALSE(second.empty()) << c.fen << "\n" << engine.output();
        if (!second.empty() && play_text(reply)) {
            EXPECT_TRUE(play_text(second)) << c.fen << " " << second;
        }
        engine.send("force\nquit");
        EXPECT_EQ(engine.finish(), 0);
    }
}

} // namespace
