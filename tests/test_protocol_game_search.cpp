// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The engine's game search, through the built executable in scripted games: a position that the
// game has already been through since the last capture or pawn move is a draw when the search
// comes back to it, and on a clock a forced move or a proved mate is answered without searching
// on.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

const int TIMEOUT_MS = 120000;
const std::regex MOVE_WORD("[a-h][1-8][a-h][1-8][qrbn]?");

// One move of the engine: the move sent, and the depth and score of the last thinking line
// before it (depth 0 when there was none).
struct EngineMove {
    std::string move;
    int depth;
    int score;
};

// The engine's moves in its output, each with the thinking line printed last before it.
std::vector<EngineMove> engine_moves(const std::string &output) {
    static const std::regex line_pattern("(^|\n)(([0-9]+) (-?[0-9]+) [0-9]+ [0-9]+ [^\n]*|"
                                         "move ([a-h][1-8][a-h][1-8][qrbn]?))");
    std::vector<EngineMove> moves;
    int depth = 0;
    int score = 0;
    for (std::sregex_iterator it(output.begin(), output.end(), line_pattern), end; it != end;
         ++it) {
        if ((*it)[5].matched) {
            moves.push_back({(*it)[5], depth, score});
            depth = 0;
        } else {
            depth = std::stoi((*it)[3]);
            score = std::stoi((*it)[4]);
        }
    }
    return moves;
}

// How many times the engine has answered: move lines and result lines.
size_t answers(const std::string &output) {
    return occurrences(output, "\nmove ") + occurrences(output, "}\n");
}

// Plays the session as a front end does: its lines are sent one at a time, and after each line
// that hands the engine its turn ("go", or a move of the opponent once the engine plays a side)
// the next waits for the engine's move or a result line. Ends with "ping 1" answered and gives
// what the engine printed, thinking lines included ("post").
std::string play_session(const std::string &session) {
    EngineProcess engine(make_temp_dir());
    std::istringstream in("xboard\npost\n" + session);
    std::string line;
    bool playing = false;
    while (std::getline(in, line)) {
        size_t before = answers(engine.output());
        engine.send(line);
        if (line == "force" || line == "new")
            playing = false;
        bool turn = line == "go" || (playing && std::regex_match(line, MOVE_WORD));
        playing = playing || line == "go";
        for (int waited = 0; turn && answers(engine.output()) == before && waited < TIMEOUT_MS;
             waited += 100)
            engine.wait_for("\x01 never printed", 100);
    }
    engine.send("ping 1");
    engine.wait_for("pong 1\n", TIMEOUT_MS);
    engine.send("quit");
    engine.finish();
    return engine.output();
}

// The lines of a space-separated list of moves.
std::string move_lines(const std::string &moves) {
    std::istringstream in(moves);
    std::string text;
    std::string word;
    while (in >> word)
        text += word + "\n";
    return text;
}

// Black three pawns up; its bishop gives check on d6 and goes back to b4.
const char *BISHOP_AHEAD = "8/pp3kpp/8/8/1b6/6K1/PP6/2B5 b - - 0 1";
const char *BISHOP_SHUFFLE = "b4d6 g3f3 d6b4 f3g3";
// White a knight and a pawn down, with the knight's perpetual check on f7 and h6.
const char *KNIGHT_BEHIND = "5n1k/6np/8/4N3/8/8/8/K7 w - - 0 1";

TEST(GameSearchRepetition, APositionOfTheGameIsADrawWhenTheSearchComesBack) {
    const struct {
        const char *name;
        const char *fen;
        const char *history; // played in force mode before the engine's turn
        const char *move;    // the move the engine must play, or must not play
        bool played;
        int lowest_score;
        int highest_score;
    } cases[] = {
        // Back to d6 would stand the position after the check a second time: a draw the side
        // ahead has no use for.
        {"ahead: a repetition on offer is avoided", BISHOP_AHEAD, BISHOP_SHUFFLE, "b4d6", false,
         100, 1000},
        {"behind: the check that repeats saves the game", KNIGHT_BEHIND, "e5f7 h8g8 f7h6 g8h8",
         "h6f7", true, 0, 0},
        // The same shuffle with a black pawn on h3 that the king then takes: the positions before
        // the capture cannot come again, and the check on d6 is played as from a fresh position.
        {"a capture ends the window", "8/pp3kpp/8/8/1b6/6Kp/PP6/2B5 b - - 0 1",
         "b4d6 g3f3 d6b4 f3g3 f7e7 g3h3 e7f7 h3g3", "b4d6", true, 100, 1000},
    };
    for (const auto &c : cases) {
        std::string output = play_session(std::string("new\nforce\nsetboard ") + c.fen + "\n" +
                                          move_lines(c.history) + "sd 3\ngo\n");
        std::vector<EngineMove> moves = engine_moves(output);
        ASSERT_EQ(moves.size(), 1u) << c.name << "\n" << output;
        EXPECT_EQ(moves[0].move == c.move, c.played) << c.name << "\n" << output;
        EXPECT_GE(moves[0].score, c.lowest_score) << c.name << "\n" << output;
        EXPECT_LE(moves[0].score, c.highest_score) << c.name << "\n" << output;
        EXPECT_EQ(occurrences(output, "{Draw by repetition}"), 0u) << c.name << "\n" << output;
    }
}

// A game under xboard as tourney-manager runs it (40 moves a minute, no pondering), from a set-up
// position: the engine, three pawns up as Black, has given the check on d6 and gone back, and the
// front end's clock is running. It does not give the same check again.
TEST(GameSearchRepetition, ReplayedGameAheadDoesNotRepeat) {
    std::string session = "new\nrandom\nlevel 40 1 0\npost\nhard\neasy\nforce\nsetboard " +
                          std::string(BISHOP_AHEAD) + "\n" + move_lines(BISHOP_SHUFFLE) +
                          "computer\ntime 5853\notim 5622\ngo\n";
    std::string output = play_session(session);
    std::vector<EngineMove> moves = engine_moves(output);
    ASSERT_EQ(moves.size(), 1u) << output;
    EXPECT_NE(moves[0].move, "b4d6") << output;
    EXPECT_GT(moves[0].score, 100) << output;
}

// On a clock ("level" and "time", or "st") a single legal move is answered after depth 1 and a
// mate in one once depth 2 has confirmed it; with a depth limit from "sd" the search goes on to
// the limit.
TEST(GameSearchClock, ForcedMovesAndProvedMatesEndTheSearch) {
    // Black's king has the one move h8g8 after the knight's check.
    const std::string forced = "setboard " + std::string(KNIGHT_BEHIND) + "\ne5f7\n";
    const std::string mate_in_one = "setboard 6k1/5ppp/8/8/8/8/1q3PPP/3R2K1 w - - 0 1\n";
    const struct {
        const char *name;
        std::string position;
        const char *limits;
        const char *move;
        int depth;
        const char *hint; // after the move: the reply the engine expects, or "" for none
    } cases[] = {
        {"forced move on a clock", forced, "level 0 5 0\ntime 30000\notim 30000\n", "h8g8", 1,
         "Hint: f7e5 \n"},
        {"forced move with a fixed time per move", forced, "st 30\n", "h8g8", 1, "Hint: f7e5 \n"},
        {"forced move to a depth limit", forced, "level 0 5 0\nsd 5\n", "h8g8", 5, ""},
        {"mate in one on a clock", mate_in_one, "level 0 5 0\ntime 30000\notim 30000\n", "d1d8", 2,
         ""},
        {"mate in one to a depth limit", mate_in_one, "sd 5\n", "d1d8", 5, ""},
    };
    for (const auto &c : cases) {
        std::string output =
            play_session("new\neasy\nforce\n" + c.position + c.limits + "go\nhint\n");
        std::vector<EngineMove> moves = engine_moves(output);
        ASSERT_EQ(moves.size(), 1u) << c.name << "\n" << output;
        EXPECT_EQ(moves[0].move, c.move) << c.name << "\n" << output;
        EXPECT_EQ(moves[0].depth, c.depth) << c.name << "\n" << output;
        if (*c.hint != '\0') {
            EXPECT_EQ(occurrences(output, c.hint), 1u) << c.name << "\n" << output;
        }
    }
}

// The knight perpetual as PyChess played it, the engine Black and pondering: each of the king's
// moves is forced and answered after a search of at most two plies, and the third occurrence is
// claimed as before.
TEST(GameSearchClock, ReplayedPerpetualAnswersEachForcedMoveAtOnce) {
    std::string session = "protover 2\nnew\npost\nhard\nlevel 0 5 0\nforce\nforce\nsetboard " +
                          std::string(KNIGHT_BEHIND) +
                          "\ntime 29988\notim 30000\ne5f7\ngo\n"
                          "time 28974\notim 28823\nf7h6\ntime 27993\notim 28705\nh6f7\n"
                          "time 27048\notim 28562\nf7h6\ntime 26133\notim 28381\nh6f7\n";
    std::string output = play_session(session);
    std::vector<EngineMove> moves = engine_moves(output);
    const char *expected[] = {"h8g8", "g8h8", "h8g8", "g8h8"};
    ASSERT_EQ(moves.size(), 4u) << output;
    for (size_t i = 0; i < moves.size(); i++) {
        EXPECT_EQ(moves[i].move, expected[i]) << output;
        EXPECT_GE(moves[i].depth, 1) << output;
        EXPECT_LE(moves[i].depth, 2) << output;
    }
    EXPECT_EQ(occurrences(output, "1/2-1/2 {Draw by repetition}\n"), 1u) << output;
}

} // namespace
