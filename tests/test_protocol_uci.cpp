// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The UCI protocol, driven through the built executable: scripted sessions with the replies
// each command must give, searches of every go mode in an engine that stays running, and the
// same search through both protocols.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "startup_text.h"

namespace {

// A fresh empty directory: no quillet.ini, no book, no bitbase library.
std::string empty_dir() { return make_temp_dir(); }

// Waits until the engine's output from position at on holds needle.
bool wait_after(EngineProcess &engine, size_t at, const std::string &needle, int timeout_ms) {
    // The output is looked at before the first pause, so text that has already arrived returns at
    // once. With a timeout of 10000 the loop looks 201 times, at 0, 50, ... 10000 ms of waiting.
    for (int waited = 0; waited <= timeout_ms; waited += 50) {
        if (engine.output().find(needle, at) != std::string::npos)
            return true;
        // The text waited for is one the engine has no reason to print, so the call serves as a
        // pause of 50 ms.
        engine.wait_for("\x01 never printed", 50);
    }
    return false;
}

// Compared byte for byte, and also cut into pieces at option names by the setoption case below, so
// the order of the options matters as much as their wording. It must stay defined above SESSIONS,
// whose initialisers read it.
const std::string HANDSHAKE = "id name Quillet v2.73\n"
                              "id author Quillet developers\n"
                              "option name Hash type spin default 16 min 1 max 4095\n"
                              "option name Eval cache type spin default 2 min 1 max 4095\n"
                              "option name Threads type spin default 1 min 1 max 64\n"
                              "option name White book type string default <empty>\n"
                              "option name Black book type string default <empty>\n"
                              "option name Bitbase directory type string default <empty>\n"
                              "option name Clear Hash type button\n"
                              "option name Reopen books type button\n"
                              "option name Reload bitbases type button\n"
                              "option name Ponder type check default false\n"
                              "option name OwnBook type check default true\n"
                              "info string Bitbases: no egbbdll.dll in the working directory; "
                              "nothing loaded\n"
                              "uciok\n";
// Printed before the bestmove when go looks for a book and the directory has none. With OwnBook
// off these lines are not expected.
const std::string NO_BOOK = "info string Book: \ninfo string Opening book no found.\n";

// What the engine printed after its answer to the shell's "uci", for a session of commands
// after it; the whole output when the answer is missing.
std::string uci_output(const std::string &commands, const std::string &dir = empty_dir()) {
    // The default directory is made anew at each call, so no session sees the files of another.
    SessionResult result = run_session("uci\n" + commands, dir);
    // The first "uciok" is the cut, so the answer to a second "uci" among the commands stays in
    // the result. When none is found, the marker put before the output makes a comparison fail
    // with all the text in view.
    size_t at = result.output.find("uciok\n");
    if (at == std::string::npos)
        return "<no uciok>" + result.output;
    // 6 is the length of "uciok\n", so the result starts with the first character of the next
    // line.
    return result.output.substr(at + 6);
}

TEST(UciProtocol, HandshakeFollowsThePromptOnALineOfItsOwn) {
    SessionResult result = run_session("uci\nquit\n", empty_dir());
    // What comes before the prompt is left unjudged; from the prompt to the end the text must
    // match exactly, so anything printed after "uciok" fails the test too.
    size_t prompt = result.output.find(PROMPT);
    ASSERT_NE(prompt, std::string::npos) << result.output;
    EXPECT_EQ(result.output.substr(prompt), PROMPT + "\n" + HANDSHAKE) << result.output;
    EXPECT_EQ(result.exit_status, 0);
    // "uci" again gives the same answer; end of input ends the run like quit.
    result = run_session("uci\nuci\n", empty_dir());
    EXPECT_EQ(occurrences(result.output, HANDSHAKE), 2u) << result.output;
    EXPECT_EQ(result.exit_status, 0);
}

// ---- Sessions without a search that the input check could stop: their exact replies ----

struct UciCase {
    // Also turned into the test's name, so two cases must still differ once their punctuation and
    // blanks have become underscores.
    const char *name;
    // Whole lines, each with its newline. A case without "quit" ends at the end of input.
    std::string input;    // after "uci"
    std::string expected; // after "uciok"
};

// White is mated after these moves (and has no legal move: bestmove 0000).
const std::string FOOLS_MATE = "position startpos moves f2f3 e7e5 g2g4 d8h4\n";
// White in check with one legal move: the king takes the queen.
const std::string ONE_REPLY = "position fen 7k/8/8/8/8/8/6q1/7K w - - 0 1\n";

// Every go here leaves at most one root move, and the expected text holds no "info depth" line, so
// replies can be compared exactly. The mated position doubles as a probe: after a refused position
// command, "bestmove 0000" shows that the old position is still set. Dropping the last character
// of FOOLS_MATE or ONE_REPLY removes the newline, so that further words join the same command. In
// the second refused FEN the queen on a1 attacks the king on h8 with White to move, which no legal
// game allows.
const UciCase SESSIONS[] = {
    {"isready, debug, register and stop or ponderhit outside a search",
     "isready\ndebug on\nregister later\nstop\nponderhit\nisready\nquit\n", "readyok\nreadyok\n"},
    {"quit ends the run at once", "quit\nisready\n", ""},
    {"empty lines are passed over, unknown commands named", "\n  \t\nxboard\nposition2\nisready\n",
     "info string Unknown command: xboard\ninfo string Unknown command: position2\nreadyok\n"},
    {"setoption: sizes, checks and buttons act as the settings do",
     "setoption name Hash value 8\nsetoption name eval CACHE value 4\n"
     "setoption name Clear Hash\nsetoption name OwnBook value false\n"
     "setoption name ponder value TRUE\nsetoption name Threads value 2\nuci\n",
     "info string Table hash size 8 Mb.\ninfo string Eval cache size 4 Mb.\n"
     "info string Tables cleared.\ninfo string OwnBook off.\ninfo string Ponder on.\n"
     "info string Search threads 2.\n" +
         HANDSHAKE.substr(0, HANDSHAKE.find("option name Hash")) +
         "option name Hash type spin default 8 min 1 max 4095\n"
         "option name Eval cache type spin default 4 min 1 max 4095\n"
         "option name Threads type spin default 2 min 1 max 64\n" +
         HANDSHAKE.substr(HANDSHAKE.find("option name White book"),
                          HANDSHAKE.find("option name Ponder") -
                              HANDSHAKE.find("option name White book")) +
         "option name Ponder type check default true\n"
         "option name OwnBook type check default false\n" +
         HANDSHAKE.substr(HANDSHAKE.find("info string Bitbases"))},
    {"setoption: bad values and names change nothing and say what is expected",
     "setoption name Hash value 0\nsetoption name Hash value lots\nsetoption name Hash\n"
     "setoption name OwnBook value maybe\nsetoption name Threads value 65\n"
     "setoption name Big Red Button\nsetoption Hash 8\n"
     "setoption\nisready\n",
     "info string option Hash: bad size \"0\" for hash ignored (expected whole megabytes, 1 to "
     "4095); hash 16 Mb stays in effect\n"
     "info string option Hash: bad size \"lots\" for hash ignored (expected whole megabytes, 1 "
     "to 4095); hash 16 Mb stays in effect\n"
     "info string option Hash: hash has no value; hash 16 Mb stays in effect\n"
     "info string option OwnBook: bad value \"maybe\" ignored (expected true or false); "
     "OwnBook stays on\n"
     "info string option Threads: bad count \"65\" for threads ignored (expected a whole number, "
     "1 to 64); threads 1 stays in effect\n"
     "info string Unknown option: Big Red Button (the options are Hash, Eval cache, Threads, "
     "White book, "
     "Black book, Bitbase directory, Clear Hash, Reopen books, Reload bitbases, Ponder, "
     "OwnBook)\n"
     "info string setoption refused: expected setoption name NAME [value VALUE]\n"
     "info string setoption refused: expected setoption name NAME [value VALUE]\n"
     "readyok\n"},
    {"position with moves: a mated side answers bestmove 0000", FOOLS_MATE + "go depth 3\n",
     NO_BOOK + "bestmove 0000\n"},
    {"position fen with a move", ONE_REPLY + "go depth 1\n", NO_BOOK + "bestmove h1g2\n"},
    {"an illegal move in the list keeps the moves before it",
     FOOLS_MATE.substr(0, FOOLS_MATE.size() - 1) + " e2e3 a2a3\ngo depth 1\n",
     "info string Illegal move: e2e3 (the position stays after the moves before it)\n" + NO_BOOK +
         "bestmove 0000\n"},
    {"a malformed move in the list keeps the moves before it",
     "position startpos moves f2f3 e7e5 g2g4 d8h4 castle\ngo depth 1\n",
     "info string Malformed move: castle (the position stays after the moves before it)\n" +
         NO_BOOK + "bestmove 0000\n"},
    {"a refused FEN keeps the previous position, and its moves are not played",
     FOOLS_MATE + "position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves a2a3\n"
                  "position fen 7k/8/8/8/8/8/8/Q6K w - - 0 1\ngo depth 1\n",
     "info string Illegal position: 8/8/8/8/8/8/8/8 w - - 0 1 (the position stays as it was)\n"
     "info string Illegal position: 7k/8/8/8/8/8/8/Q6K w - - 0 1 (the position stays as it "
     "was)\n" +
         NO_BOOK + "bestmove 0000\n"},
    {"position without startpos or fen, or with words in place of moves",
     FOOLS_MATE + "position\nposition start\n" + ONE_REPLY.substr(0, ONE_REPLY.size() - 1) +
         " with h1g2\ngo depth 1\n",
     "info string position refused: expected position startpos|fen FEN [moves M1 M2 ...]\n"
     "info string position refused: expected position startpos|fen FEN [moves M1 M2 ...]\n"
     "info string Illegal position: 7k/8/8/8/8/8/6q1/7K w - - 0 1 with h1g2 (the position stays "
     "as it was)\n" +
         NO_BOOK + "bestmove 0000\n"},
    {"go before any position searches the initial position", "go depth 1 searchmoves g1h3\n",
     NO_BOOK + "bestmove g1h3\n"},
    {"go: numbers out of range and unknown parameters are refused, the rest searched",
     ONE_REPLY + "go depth 0 movestogo 0 nodes -5 mate x wtime 99999999999 sideways depth 1\n",
     "info string go: depth 0 refused (expected a whole number from 1 to 2147483647)\n"
     "info string go: movestogo 0 refused (expected a whole number from 1 to 2147483647)\n"
     "info string go: nodes -5 refused (expected a whole number from 1 to "
     "4611686018427387903)\n"
     "info string go: mate x refused (expected a whole number from 1 to 4999)\n"
     "info string go: wtime 99999999999 refused (expected a whole number from -2147483648 to "
     "2147483647)\n"
     "info string go: unknown parameter sideways ignored\n" +
         NO_BOOK + "bestmove h1g2\n"},
    {"searchmoves leaves out what is no legal move",
     ONE_REPLY + "go depth 1 searchmoves h1h2 h1g2\n",
     "info string go: searchmoves h1h2 is no legal move here; left out\n" + NO_BOOK +
         "bestmove h1g2\n"},
};

// Test names and failure messages name the case.
void PrintTo(const UciCase &session, std::ostream *out) { *out << session.name; }

class UciSession : public testing::TestWithParam<UciCase> {};

// Each case runs a session of its own, so options set in one cannot change the replies in another.
TEST_P(UciSession, RepliesAsExpected) {
    EXPECT_EQ(uci_output(GetParam().input), GetParam().expected) << GetParam().input;
}

// The last argument builds the test names, for which gtest takes letters, digits and underscores
// but no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Sessions, UciSession, testing::ValuesIn(SESSIONS),
                         [](const testing::TestParamInfo<UciCase> &param) {
                             std::string name;
                             // Each other character becomes one underscore: "go: numbers" gives
                             // "go__numbers". The cast is needed because isalnum is undefined for
                             // negative char values.
                             for (const char *c = param.param.name; *c != '\0'; c++)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(UciProtocol, BookMoveIsNamedWithItsBookAndPlayedAtOnce) {
    std::string dir = empty_dir();
    // Both files are written before the session starts, so the engine finds them when it comes up.
    write_file(dir + "/quillet.ini", "bookblack black.book\n");
    // A book line is moves written without separators: after e2e4 the reply is c7c5.
    write_file(dir + "/black.book", "e2e4c7c5\n");
    // The same position is searched twice, with the book on and then off. The second go allows the
    // single move e7e6, which is not the book's reply, so the two answers cannot be confused.
    std::string output = uci_output("position startpos moves e2e4\ngo wtime 60000 btime 60000\n"
                                    "setoption name OwnBook value false\nposition startpos "
                                    "moves e2e4\ngo depth 1 searchmoves e7e6\n",
                                    dir);
    // The exact text also proves what is absent: no thinking lines before the book move, and no
    // book lines once OwnBook is off.
    EXPECT_EQ(output, "info string Book: black.book\ninfo string Book move: c7c5\n"
                      "info string Book move c7c5 from black.book\nbestmove c7c5\n"
                      "info string OwnBook off.\nbestmove e7e6\n");
}

TEST(UciProtocol, SetoptionTakesAValueWithBlanksWhole) {
    std::string dir = empty_dir();
    write_file(dir + "/my black book.txt", "e2e4e7e5\n");
    // The path holds blanks and is followed by one more. The value must run to the end of the line
    // and lose that last blank, or the name in the reply would differ. The option's name is given
    // in mixed case on purpose, since case does not count.
    std::string output = uci_output("setoption name black BOOK value " + dir +
                                        "/my black book.txt \nposition startpos moves e2e4\n"
                                        "go depth 1\n",
                                    dir);
    EXPECT_EQ(output, "info string Book: " + dir +
                          "/my black book.txt\ninfo string Book move: e7e5\n" +
                          "info string Book move e7e5 from " + dir + "/my black book.txt\n" +
                          "bestmove e7e5\n");
}

// ---- Searches in an engine that stays running ----

const std::regex
    INFO_LINE("info depth ([0-9]+) score (cp|mate) (-?[0-9]+) nodes ([0-9]+) nps "
              "[0-9]+ time [0-9]+ hashfull [0-9]+ pv((?: [a-h][1-8][a-h][1-8][qrbn]?)+)"
              "\n");

// The fields that must agree between two runs of the same search. INFO_LINE also requires nps,
// time and hashfull to be there but does not capture them.
struct InfoLine {
    int depth;
    std::string score; // "cp 31", "mate -2"
    // Kept wider than int, as node limits and counts can go beyond 32 bits.
    long long nodes;
    std::string pv; // moves separated by single blanks
};

std::vector<InfoLine> info_lines(const std::string &text) {
    std::vector<InfoLine> lines;
    // Text that does not fit the pattern, such as "info string" lines, is passed over. The last
    // group starts with a blank, as in " e2e4 e7e5", so its first character is cut off.
    for (std::sregex_iterator it(text.begin(), text.end(), INFO_LINE), end; it != end; ++it)
        lines.push_back({std::stoi((*it)[1]), (*it)[2].str() + " " + (*it)[3].str(),
                         std::stoll((*it)[4]), (*it)[5].str().substr(1)});
    return lines;
}

// The move of the output's last "bestmove" line, and its ponder move (empty when none).
std::pair<std::string, std::string> best_move(const std::string &text) {
    // Searching from the end gives the latest answer when the text covers several searches.
    size_t at = text.rfind("bestmove ");
    if (at == std::string::npos)
        return {"", ""};
    std::istringstream line(text.substr(at, text.find('\n', at) - at));
    std::string word, move, ponder;
    // For "bestmove e2e4 ponder e7e5" word takes the two labels in turn. Without a ponder part the
    // last reads fail and ponder stays empty.
    line >> word >> move >> word >> ponder;
    return {move, ponder};
}

// Each test gets its own process, which keeps its position and options from one search to the next
// within that test.
class UciEngine : public testing::Test {
  protected:
    UciEngine() : engine_(empty_dir()) {
        engine_.send("uci");
        // EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(engine_.wait_for("uciok\n", 10000)) << engine_.output();
    }
    // Every test of this fixture thereby also checks that quit ends the engine with status 0. The
    // quit must go out before finish.
    ~UciEngine() override {
        engine_.send("quit");
        EXPECT_EQ(engine_.finish(), 0);
    }
    // Sends the lines and waits for the next bestmove; gives the output since the lines.
    std::string search(const std::string &lines, int timeout_ms = 60000) {
        // The mark is taken before sending; taken afterwards, it could lie beyond a quick reply.
        size_t at = engine_.output().size();
        engine_.send(lines);
        // The result is not checked here: after a timeout the returned text has no bestmove,
        // best_move gives an empty move, and the caller's own check fails with the output shown.
        wait_after(at, "bestmove ", timeout_ms);
        return engine_.output().substr(at);
    }
    bool wait_after(size_t at, const std::string &needle, int timeout_ms) {
        // The leading :: is needed, as the member hides the free function of the same name.
        return ::wait_after(engine_, at, needle, timeout_ms);
    }
    EngineProcess engine_;
};

TEST_F(UciEngine, DepthEndsTheSearchAndBestmoveIsTheLinesFirstMoveWithItsReply) {
    std::string output = search("position startpos moves e2e4\ngo depth 5");
    std::vector<InfoLine> lines = info_lines(output);
    ASSERT_FALSE(lines.empty()) << output;
    // The last line must show the full depth asked for, so neither an early end nor a deeper
    // iteration passes.
    EXPECT_EQ(lines.back().depth, 5) << output;
    std::istringstream pv(lines.back().pv);
    std::string first, second;
    pv >> first >> second;
    // The pair compares both the move and the ponder move. Had the line a single move, second
    // would be empty, just as best_move leaves the ponder move when none is given.
    EXPECT_EQ(best_move(output), std::make_pair(first, second)) << output;
}

TEST_F(UciEngine, MovetimeNodesAndTheClockEachEndASearch) {
    std::string output = search("position startpos\ngo movetime 200");
    EXPECT_FALSE(best_move(output).first.empty()) << output;
    // No position is sent from here on; the initial one set above stays, with White to move.
    output = search("go nodes 20000");
    std::vector<InfoLine> lines = info_lines(output);
    ASSERT_FALSE(lines.empty()) << output;
    // The stop test runs every 1024 nodes: the limit is passed by less than that.
    EXPECT_LT(lines.back().nodes, 20000 + 1024) << output;
    EXPECT_FALSE(best_move(output).first.empty()) << output;
    output = search("go wtime 2000 btime 2000 winc 10 binc 10 movestogo 5");
    EXPECT_FALSE(best_move(output).first.empty()) << output;
    // White is to move, so the clock that counts is the one at 0. A value of 0 must be taken as a
    // time, not as a clock that was not given.
    output = search("go wtime 0 btime 1");
    EXPECT_FALSE(best_move(output).first.empty()) << output;
    // A clock past its time still gets a move at once, not a search without a clock.
    output = search("go wtime -100 btime -100", 10000);
    EXPECT_FALSE(best_move(output).first.empty()) << output;
}

TEST_F(UciEngine, MateStopsOnceTheMateIsProvedAndScoresCountMoves) {
    // Mate in two: 1. Qg7+? no: 1. Rb7 and 2. Ra8 mate, with the king shut in on h8.
    std::string output = search("position fen 7k/8/5K2/8/8/8/1R6/R7 w - - 0 1\ngo mate 2");
    std::vector<InfoLine> lines = info_lines(output);
    ASSERT_FALSE(lines.empty()) << output;
    // Mate scores count the mating side's moves, not half-moves: three half-moves are "mate 2".
    EXPECT_EQ(lines.back().score, "mate 2") << output;
    // White, Black, White is three half-moves, so depth 3 is enough to prove the mate and a deeper
    // line would mean the search went on after it.
    EXPECT_LE(lines.back().depth, 3) << output;
    // The side that is mated in one sees it counted negative.
    output = search("position fen 7k/8/6K1/8/8/8/8/1Q6 w - - 0 1 moves b1b2\ngo depth 4");
    lines = info_lines(output);
    ASSERT_FALSE(lines.empty()) << output;
    // From b2 the queen checks along the diagonal to h8. Black's one move is h8g8, and then Qg7 is
    // mate, so Black sees one mating move against it.
    EXPECT_EQ(lines.back().score, "mate -1") << output;
}

TEST_F(UciEngine, SearchmovesRestrictsTheRoot) {
    std::string output = search("position startpos\ngo depth 5 searchmoves a2a3 h2h4");
    std::string move = best_move(output).first;
    EXPECT_TRUE(move == "a2a3" || move == "h2h4") << output;
    // The restriction must hold in every line printed on the way, not just in the final answer.
    // rfind with position 0 tests for a prefix.
    for (const InfoLine &line : info_lines(output))
        EXPECT_TRUE(line.pv.rfind("a2a3", 0) == 0 || line.pv.rfind("h2h4", 0) == 0) << output;
}

TEST_F(UciEngine, InfiniteRunsUntilStopAnsweringIsreadyAndKeepingOtherLines) {
    size_t at = engine_.output().size();
    engine_.send("position startpos\ngo infinite");
    // Seeing depth 5 proves that the search is under way before the next commands arrive.
    ASSERT_TRUE(wait_after(at, "info depth 5 ", 30000)) << engine_.output();
    // Three kinds of handling at once: isready is answered during the search, setoption is kept
    // for later, and a second go is refused.
    engine_.send("isready\nsetoption name Hash value 8\ngo depth 2");
    ASSERT_TRUE(wait_after(at, "readyok\n", 10000)) << engine_.output();
    EXPECT_TRUE(wait_after(at, "info string go refused: a search is running", 10000));
    // A short wait gives a wrong bestmove or an early hash message time to show; without it the
    // checks for absence could pass too soon.
    engine_.wait_for("\x01 never printed", 300);
    std::string during = engine_.output().substr(at);
    EXPECT_EQ(during.find("bestmove"), std::string::npos) << during;
    EXPECT_EQ(during.find("Table hash size"), std::string::npos) << during;
    std::string output = search("stop");
    EXPECT_FALSE(best_move(output).first.empty()) << output;
    // The kept setoption acts after bestmove.
    EXPECT_TRUE(wait_after(at, "info string Table hash size 8 Mb.\n", 10000)) << output;
    output = engine_.output().substr(at);
    // Both positions are counted from the same mark, so the smaller one was printed first.
    EXPECT_LT(output.find("bestmove"), output.find("Table hash size")) << output;
}

TEST_F(UciEngine, InfiniteThatEndsOnItsOwnWaitsForStop) {
    size_t at = engine_.output().size();
    // Mated at once: nothing to search, but bestmove waits for stop.
    engine_.send("position startpos moves f2f3 e7e5 g2g4 d8h4\ngo infinite\nisready");
    // The isready was sent after go, so its answer shows that the engine has gone past the go
    // before the silence is tested.
    ASSERT_TRUE(wait_after(at, "readyok\n", 10000)) << engine_.output();
    engine_.wait_for("\x01 never printed", 300);
    EXPECT_EQ(engine_.output().find("bestmove", at), std::string::npos) << engine_.output();
    // The stop releases the answer that was held back: 0000, as the mated side has no legal move.
    EXPECT_EQ(best_move(search("stop")).first, "0000");
}

TEST_F(UciEngine, PonderSearchesWithoutDeadlineUntilPonderhitStartsTheClock) {
    size_t at = engine_.output().size();
    // The 300 ms must not count while pondering; they apply from ponderhit on.
    engine_.send("position startpos moves e2e4 e7e5\ngo ponder movetime 300");
    ASSERT_TRUE(wait_after(at, "info depth 5 ", 30000)) << engine_.output();
    // Far past the 300 ms the pondering goes on.
    engine_.wait_for("\x01 never printed", 1000);
    // Here 1000 ms have passed since depth 5 was seen, more than three times the movetime, so a
    // clock already running would have brought a bestmove.
    EXPECT_EQ(engine_.output().find("bestmove", at), std::string::npos) << engine_.output();
    std::string output = search("ponderhit", 30000);
    EXPECT_FALSE(best_move(output).first.empty()) << output;
    // Stopped while pondering: bestmove at once.
    at = engine_.output().size();
    engine_.send("position startpos moves d2d4\ngo ponder wtime 100000 btime 100000");
    ASSERT_TRUE(wait_after(at, "info depth 4 ", 30000)) << engine_.output();
    // Both commands go out together and search returns at bestmove, so the readyok must have been
    // printed by then to be found below.
    output = search("isready\nstop", 10000);
    EXPECT_NE(output.find("readyok\n"), std::string::npos) << output;
    EXPECT_FALSE(best_move(output).first.empty()) << output;
}

TEST(UciProtocol, QuitDuringASearchEndsTheRun) {
    EngineProcess engine(empty_dir());
    // No position is given, so the initial one is searched. The process is new, which is why the
    // wait may look from 0.
    engine.send("uci\ngo infinite");
    ASSERT_TRUE(wait_after(engine, 0, "info depth 4 ", 30000)) << engine.output();
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    // Looked at once the process has ended, when nothing more can be printed: quit drops the
    // search without an answer.
    EXPECT_EQ(engine.output().find("bestmove"), std::string::npos) << engine.output();
}

// ---- The same search through both protocols ----

// The thinking lines of an xboard search as info lines' fields (its time field left out).
std::vector<InfoLine> xboard_lines(const std::string &text) {
    std::vector<InfoLine> lines;
    // The line end is looked at, not taken: it is the next line's start.
    std::regex pattern("(^|\n)([0-9]+) (-?[0-9]+) [0-9]+ ([0-9]+)((?: [a-h][1-8][a-h][1-8][qrbn "
                       "]?)+)(?=\n)");
    // The groups are depth, score, nodes and moves, in the order 2 to 5; the time stands between
    // score and nodes and is matched without a group.
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        // The pattern allows an extra blank after a move, so the moves are read word by word and
        // joined again with single blanks, the form that info_lines gives.
        std::istringstream moves((*it)[5].str());
        std::string pv, move;
        while (moves >> move)
            pv += (pv.empty() ? "" : " ") + move;
        int score = std::stoi((*it)[3]);
        // A mate score is 9999 less the half-moves to the mate, turned here into moves. 9996 is
        // three half-moves: (9999 - 9996 + 1) / 2 = 2, "mate 2". -9997 is two: (9999 - 9997) / 2 =
        // 1, "mate -1". 9743 and -9743 themselves still count as centipawns.
        std::string shown = score > 9743    ? "mate " + std::to_string((9999 - score + 1) / 2)
                            : score < -9743 ? "mate " + std::to_string(-((9999 + score) / 2))
                                            : "cp " + std::to_string(score);
        lines.push_back({std::stoi((*it)[2]), shown, std::stoll((*it)[4]), pv});
    }
    return lines;
}

TEST(UciSameTree, TheSearchOfAPositionAtADepthIsTheXboardSearch) {
    const char *const positions[] = {
        "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w - - 0 1",
        "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    };
    const int depth = 6;
    // Both engines stay running over all positions and get them in the same order, so what one
    // search leaves behind for the next is alike on both sides.
    EngineProcess xboard(empty_dir());
    // The post command asks for the thinking lines, without which there would be nothing to
    // compare.
    xboard.send("xboard\nprotover 2\npost");
    EngineProcess uci(empty_dir());
    uci.send("uci");
    for (const char *fen : positions) {
        size_t xboard_at = xboard.output().size();
        // In force mode the engine does not answer by itself while the position is set up; go then
        // starts the search for the side to move, limited by sd.
        xboard.send(std::string("new\nforce\nsetboard ") + fen + "\nsd " + std::to_string(depth) +
                    "\ngo");
        ASSERT_TRUE(wait_after(xboard, xboard_at, "\nmove ", 60000)) << xboard.output();
        // The pong comes after the move, so the text cut out next holds the whole move line.
        xboard.send("ping 1");
        ASSERT_TRUE(wait_after(xboard, xboard_at, "pong 1\n", 60000)) << xboard.output();
        std::string xboard_output = xboard.output().substr(xboard_at);
        size_t uci_at = uci.output().size();
        // ucinewgame takes the part that new has on the other side, so that both begin each
        // position the same way.
        uci.send(std::string("ucinewgame\nposition fen ") + fen + "\ngo depth " +
                 std::to_string(depth));
        ASSERT_TRUE(wait_after(uci, uci_at, "bestmove ", 60000)) << uci.output();
        // Serves as ping does above: once readyok has come, the bestmove line is complete.
        uci.send("isready");
        ASSERT_TRUE(wait_after(uci, uci_at, "readyok\n", 60000)) << uci.output();
        std::string uci_output = uci.output().substr(uci_at);

        std::vector<InfoLine> expected = xboard_lines(xboard_output);
        std::vector<InfoLine> found = info_lines(uci_output);
        ASSERT_FALSE(expected.empty()) << xboard_output;
        // Must end the test on a difference, because the loop below uses one index for both lists.
        ASSERT_EQ(found.size(), expected.size()) << fen << "\n" << xboard_output << uci_output;
        for (size_t i = 0; i < found.size(); i++) {
            EXPECT_EQ(found[i].depth, expected[i].depth) << fen;
            EXPECT_EQ(found[i].score, expected[i].score) << fen;
            // Equal node counts at each depth are the strict part of the test: two searches may
            // agree on score and line and still have walked different trees.
            EXPECT_EQ(found[i].nodes, expected[i].nodes) << fen;
            EXPECT_EQ(found[i].pv, expected[i].pv) << fen;
        }
        // The match points into xboard_output, which therefore has to be a named string that lives
        // as long as move is used.
        std::smatch move;
        ASSERT_TRUE(std::regex_search(xboard_output, move, std::regex("\nmove ([a-h1-8qrbn]+)\n")));
        EXPECT_EQ(best_move(uci_output).first, move[1].str()) << fen;
    }
    // Both are told to quit before either is waited for, and both must end with status 0.
    xboard.send("quit");
    uci.send("quit");
    EXPECT_EQ(xboard.finish(), 0);
    EXPECT_EQ(uci.finish(), 0);
}

} // namespace
