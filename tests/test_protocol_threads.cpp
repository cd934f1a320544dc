// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The parallel search through the built executable. With two and with four search threads
// every flow of play gives legal moves, hints and thinking lines, and node counts that only
// grow within a search: games on a clock, a fixed time and a fixed depth per move, pondering,
// analysis with its status lines, set-up positions (one of them an ending the bitbase library
// knows), take-backs during a search, and "?" and "quit" during a search, answered at once. The
// thread count also changes between games, and the UCI protocol's Threads option serves its
// searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine_process.h"
#include "frontend/frontend.h"
#include "legal_lines.h"

namespace {

// Generous for the sanitizer builds, where the engine runs many times slower.
const int TIMEOUT_MS = 120000;
// For what must come at once ("?" and "quit" during a search of a thousand seconds): room for a
// loaded machine, not a measurement.
const int ANSWER_MS = 10000;

// The directory every session runs in: the bitbase library and its KRK tables, named by the
// quillet.ini there. Made once for the test program.
const std::string &bitbase_dir() {
    static const std::string dir = [] {
        std::string made = make_temp_dir() + "/threads/";
        make_dir(made);
        run_tool(QUILLET_EGBBGEN_EXE, {made, "krk"});
        write_file(made + "egbbdll.dll", read_file_bytes(QUILLET_EGBB_LIBRARY));
        write_file(made + "quillet.ini", "path " + made + "\n");
        return made;
    }();
    return dir;
}

// A game as the test follows it on its own board: where it was set up and the moves since, and
// every position it has stood in, to which the thinking lines may belong.
class Game {
  public:
    void set_up(const std::string &fen) {
        now_ = {fen, {}};
        seen_.push_back(now_);
    }
    // Plays move if it is legal here.
    bool play(const std::string &move) {
        if (!legal_here(move))
            return false;
        now_.moves.push_back(move);
        seen_.push_back(now_);
        return true;
    }
    // "undo" and "remove": back by plies, where the game has that many.
    void take_back(size_t plies) {
        if (now_.moves.size() >= plies)
            now_.moves.resize(now_.moves.size() - plies);
    }
    bool legal_here(const std::string &move) const {
        return set_game(now_.fen, now_.moves) && first_unplayable({move}).empty();
    }
    // The first legal move of the side to move, in the generator's order.
    std::string any_move() const {
        set_game(now_.fen, now_.moves);
        MoveList list;
        int count = generate_moves(side_to_move, list);
        for (int i = 0; i < count; i++) {
            std::string text = move_to_text(list[i].from, list[i].to, list[i].type);
            if (first_unplayable({text}).empty())
                return text;
        }
        return "";
    }
    bool playable_somewhere(const std::vector<std::string> &line) const {
        for (const Position &position : seen_)
            if (set_game(position.fen, position.moves) && first_unplayable(line).empty())
                return true;
        return false;
    }

  private:
    struct Position {
        std::string fen; // "" for the initial position
        std::vector<std::string> moves;
    };
    Position now_;
    std::vector<Position> seen_;
};

// The thinking lines, status lines and moves of an output, in order.
struct Event {
    bool move; // a move line: the searches before and after it are different ones
    long long depth, centiseconds, nodes;
    std::string line; // the moves of a thinking line
};

std::vector<Event> events_of(const std::string &text) {
    static const std::regex pattern(
        "(^|\n)(([0-9]+) -?[0-9]+ ([0-9]+) ([0-9]+)((?: +[a-h][1-8][a-h][1-8][qrbn]?)*) *(?=\n)|"
        "stat01: ([0-9]+) ([0-9]+) ([0-9]+) 0 [0-9]+(?=\n)|move [a-h][1-8][a-h][1-8][qrbn]?)");
    std::vector<Event> events;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const std::smatch &m = *it;
        if (m[3].matched)
            events.push_back(
                {false, std::stoll(m[3]), std::stoll(m[4]), std::stoll(m[5]), m[6].str()});
        else if (m[7].matched)
            events.push_back({false, std::stoll(m[9]), std::stoll(m[7]), std::stoll(m[8]), ""});
        else
            events.push_back({true, 0, 0, 0, ""});
    }
    return events;
}

// Node counts grow within a search. A search ends at a move line, and a new one starts over at
// depth 1 and time 0, so a line of lower depth or time than the one before starts another.
void expect_growing_node_counts(const std::string &output) {
    std::vector<Event> events = events_of(output);
    for (size_t i = 1; i < events.size(); i++) {
        const Event &a = events[i - 1];
        const Event &b = events[i];
        if (a.move || b.move || b.depth < a.depth || b.centiseconds < a.centiseconds)
            continue;
        EXPECT_GE(b.nodes, a.nodes) << "event " << i << "\n" << output;
    }
}

// Plays a flow's script against the engine after "xboard", "protover 2" and "post". The lines
// are sent as they are, and the ones that change the game (new, setboard, moves, undo, remove)
// are done on the test's board too, except:
//   =move     waits for the engine's next move (TIMEOUT_MS) and plays it on the test's board
//   =answer   the same within ANSWER_MS, for the move "?" asks for
//   =think    waits for a thinking line of depth 4 or more since the last line sent and the
//             engine's last move
//   =status   sends "." and waits for its status line
//   =reply    sends a legal move of the side to move
//   =hint     sends "hint" and a ping: a hint before the answer must be legal on the board
//   ~LINE     sends LINE while the engine searches its move: LINE acts after the move
//   quit      ends the session: the engine must be gone within ANSWER_MS
// The session ends with "force", "ping" and "quit". Every "cores" line is taken in turn, every
// move and hint is legal where it is played, every thinking line can be played from one of the
// positions of the game, the node counts grow, and nothing is refused.
void run_flow(const std::string &script) {
    SCOPED_TRACE(script);
    static const std::regex thinking_line("(?:^|\n)([4-9]|[1-9][0-9]+) -?[0-9]+ [0-9]+ [0-9]+ ");
    static const std::regex status_line("(?:^|\n)(stat01: [^\n]*)\n");
    static const std::regex hint_line("(?:^|\n)Hint: ([a-h][1-8][a-h][1-8][qrbn]?) ?\n");
    static const std::regex move_word("[a-h][1-8][a-h][1-8][qrbn]?");
    EngineProcess engine(bitbase_dir());
    engine.send("xboard\nprotover 2\npost");
    Game game;
    game.set_up("");
    size_t sent_at = 0;       // the output's length when the last line was sent
    size_t moves_at = 0;      // the output after the last move the test has played
    std::string pending;      // a "~" line, acting after the engine's next move
    std::string thread_notes; // the notes that the "cores" lines must give, in order
    bool quit = false;
    auto send = [&](const std::string &text) {
        sent_at = engine.output().size();
        engine.send(text);
    };
    auto act = [&](const std::string &text) {
        if (text == "new") {
            game.set_up("");
        } else if (text.rfind("setboard ", 0) == 0) {
            game.set_up(text.substr(9));
        } else if (text == "undo") {
            game.take_back(1);
        } else if (text == "remove") {
            game.take_back(2);
        } else if (text.rfind("cores ", 0) == 0) {
            thread_notes += "# Search threads " + text.substr(6) + ".\n";
        } else if (std::regex_match(text, move_word)) {
            EXPECT_TRUE(game.play(text)) << text;
        }
    };
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "=move" || line == "=answer") {
            std::string move =
                wait_move(engine, moves_at, line == "=move" ? TIMEOUT_MS : ANSWER_MS);
            ASSERT_FALSE(move.empty()) << engine.output();
            ASSERT_TRUE(game.play(move)) << move << "\n" << engine.output();
            moves_at = engine.output().find("\nmove " + move, moves_at) + 6;
            act(pending);
            pending.clear();
        } else if (line == "=think") {
            ASSERT_NE(wait_match(engine, std::max(sent_at, moves_at), thinking_line, TIMEOUT_MS),
                      "")
                << engine.output();
        } else if (line == "=status") {
            send(".");
            ASSERT_NE(wait_match(engine, sent_at, status_line, TIMEOUT_MS), "") << engine.output();
        } else if (line == "=reply") {
            std::string move = game.any_move();
            ASSERT_NE(move, "");
            send(move);
            act(move);
        } else if (line == "=hint") {
            send("hint\nping 2");
            ASSERT_TRUE(engine.wait_for("pong 2\n", TIMEOUT_MS)) << engine.output();
            std::smatch hint;
            std::string answer = engine.output().substr(sent_at);
            if (std::regex_search(answer, hint, hint_line)) {
                EXPECT_TRUE(game.legal_here(hint[1])) << hint[1] << "\n" << engine.output();
            }
        } else if (line[0] == '~') {
            send(line.substr(1));
            pending = line.substr(1);
        } else {
            send(line);
            act(line);
            quit = line == "quit";
        }
    }
    if (!quit) {
        engine.send("force\nping 3");
        EXPECT_TRUE(engine.wait_for("pong 3\n", TIMEOUT_MS)) << engine.output();
        engine.send("quit");
    }
    EXPECT_EQ(engine.finish(ANSWER_MS), 0) << engine.output();
    const std::string &output = engine.output();
    std::string notes;
    static const std::regex thread_note("(?:^|\n)(# Search threads [0-9]+\\.\n)");
    for (std::sregex_iterator it(output.begin(), output.end(), thread_note), end; it != end; ++it)
        notes += (*it)[1].str();
    EXPECT_EQ(notes, thread_notes) << output;
    EXPECT_EQ(output.find("Illegal"), std::string::npos) << output;
    EXPECT_EQ(output.find("Error"), std::string::npos) << output;
    int lines_seen = 0;
    for (const Event &event : events_of(output)) {
        if (event.move || event.line.empty())
            continue;
        lines_seen++;
        EXPECT_TRUE(game.playable_somewhere(words(event.line))) << event.line << "\n" << output;
    }
    EXPECT_GT(lines_seen, 0) << output;
    expect_growing_node_counts(output);
}

struct Flow {
    const char *name;
    std::string script; // see run_flow
};
void PrintTo(const Flow &flow, std::ostream *out) { *out << flow.name; }

// A set-up position with castling rights on both sides and a clock of a few dozen
// milliseconds a move.
const std::string ITALIAN = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5";
const std::string SHORT_CLOCK = "level 0 0:02 0\ntime 200\notim 200\n";

const Flow FLOWS[] = {
    {"clock_moves_per_period",
     "new\nlevel 40 0:10 0\ntime 1000\notim 1000\ngo\n=move\ntime 970\notim 990\n=reply\n=move\n"
     "=hint"},
    {"clock_increment", "new\nlevel 0 0:05 0.2\ntime 500\notim 500\ngo\n=move\n=reply\n=move"},
    {"fixed_time", "new\nst 1\ngo\n=move"},
    {"fixed_depth", "new\nsd 7\nforce\nd2d4\ng8f6\ngo\n=move\n=reply\n=move\n=hint"},
    // The reply arrives while the engine ponders; the hint stops the next ponder search.
    {"pondering",
     "new\nhard\nlevel 0 0:10 0.1\ntime 1000\notim 1000\ngo\n=move\n=think\n=reply\n=move\n"
     "=think\n=hint"},
    {"analysis", "new\nforce\ne2e4\nc7c5\nanalyze\n=think\n=status\n=status\nundo\n=think\n"
                 "=status\nsetboard " +
                     ITALIAN + "\n=think\nexit"},
    {"setboard", "setboard " + ITALIAN + "\nsd 6\ngo\n=move\n=hint"},
    // White's rook and king against the king: the library answers for every thread.
    {"bitbases", "setboard 8/8/5K2/3k4/8/2R5/8/8 w - - 0 1\nsd 8\ngo\n=move\n=reply\n=move"},
    // The search is stopped by the take-back: the engine moves, then takes back its move and
    // the one before.
    {"remove_while_thinking", "new\nforce\ne2e4\ne7e5\nst 1000\ngo\n=think\n~remove\n=move"},
    {"undo_while_thinking", "new\nforce\ng1f3\nst 1000\ngo\n=think\n~undo\n=move\n?\n=answer"},
    {"question_mark", "new\nst 1000\ngo\n=think\n?\n=answer"},
    {"quit_while_thinking", "new\nst 1000\ngo\n=think\nquit"},
    {"quit_while_pondering", "new\nhard\n" + SHORT_CLOCK + "go\n=move\n=think\nquit"},
};

class ThreadedFlow : public testing::TestWithParam<std::tuple<Flow, int>> {};

TEST_P(ThreadedFlow, GivesLegalMovesAndLines) {
    run_flow("cores " + std::to_string(std::get<1>(GetParam())) + "\n" +
             std::get<0>(GetParam()).script);
}

INSTANTIATE_TEST_SUITE_P(Flows, ThreadedFlow,
                         testing::Combine(testing::ValuesIn(FLOWS), testing::Values(2, 4)),
                         [](const testing::TestParamInfo<std::tuple<Flow, int>> &param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::to_string(std::get<1>(param.param)) + "_threads";
                         });

// The helpers are ended and started again at every change, between games and within one.
TEST(ThreadedEngine, TheThreadCountChangesBetweenGames) {
    run_flow("cores 4\nnew\nsd 6\ngo\n=move\n=reply\n=move\n"
             "cores 2\nnew\nsd 6\ngo\n=move\n=reply\n=move\n"
             "cores 1\nnew\nsd 6\ngo\n=move\n=reply\ncores 3\n=move");
}

// UCI: the Threads option, then a search to a fixed time, an infinite one ended by "stop" and
// a ponder search that "ponderhit" turns into the game search. Each gives legal info lines with
// growing node counts, a legal best move and a legal ponder move.
TEST(ThreadedUci, TheThreadsOptionServesEverySearch) {
    static const std::regex info_line("(?:^|\n)info depth [0-9]+ score (?:cp|mate) -?[0-9]+ "
                                      "nodes ([0-9]+) nps [0-9]+ time [0-9]+ hashfull [0-9]+ "
                                      "pv((?: [a-h][1-8][a-h][1-8][qrbn]?)+)\n");
    static const std::regex best_line("(?:^|\n)bestmove ([a-h][1-8][a-h][1-8][qrbn]?)(?: ponder "
                                      "([a-h][1-8][a-h][1-8][qrbn]?))?\n");
    static const std::regex depth_5("(?:^|\n)(info depth 5 )");
    EngineProcess engine(bitbase_dir());
    engine.send("uci\nsetoption name Threads value 2\nisready");
    ASSERT_TRUE(engine.wait_for("readyok\n", TIMEOUT_MS)) << engine.output();
    EXPECT_NE(engine.output().find("info string Search threads 2.\n"), std::string::npos);
    const struct {
        const char *moves;
        const char *go;
        const char *end; // sent once the search is at depth 5; the answer comes at once
    } searches[] = {
        {"e2e4", "go movetime 300", nullptr},
        {"e2e4 e7e5", "go infinite", "stop"},
        {"d2d4", "go ponder wtime 2000 btime 2000", "ponderhit"},
    };
    for (const auto &s : searches) {
        SCOPED_TRACE(s.go);
        size_t at = engine.output().size();
        engine.send(std::string("position startpos moves ") + s.moves + "\n" + s.go);
        if (s.end != nullptr) {
            ASSERT_NE(wait_match(engine, at, depth_5, TIMEOUT_MS), "") << engine.output();
            engine.send(s.end);
        }
        std::string best =
            wait_match(engine, at, best_line, s.end != nullptr ? ANSWER_MS : TIMEOUT_MS);
        ASSERT_NE(best, "") << engine.output();
        std::string output = engine.output().substr(at);
        std::vector<std::string> game = words(s.moves);
        ASSERT_TRUE(set_game("", game));
        long long nodes = 0;
        for (std::sregex_iterator it(output.begin(), output.end(), info_line), end; it != end;
             ++it) {
            EXPECT_EQ(first_unplayable(words((*it)[2])), "") << it->str() << output;
            EXPECT_GE(std::stoll((*it)[1]), nodes) << output;
            nodes = std::stoll((*it)[1]);
        }
        EXPECT_GT(nodes, 0) << output;
        std::smatch answer;
        ASSERT_TRUE(std::regex_search(output, answer, best_line));
        std::vector<std::string> reply = {answer[1]};
        if (answer[2].matched)
            reply.push_back(answer[2]);
        EXPECT_EQ(first_unplayable(reply), "") << output;
    }
    engine.send("quit");
    EXPECT_EQ(engine.finish(ANSWER_MS), 0) << engine.output();
}

} // namespace
