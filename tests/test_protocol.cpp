// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The xboard command loop, driven through the built executable with scripted sessions, and
// in-process where the test has to look at the settings a command leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "capture_stdout.h"
#include "engine_process.h"
#include "frontend/frontend.h"
#include "resources/resources.h"
#include "search/search.h"
#include "startup_text.h"

namespace {

const std::string NO_BOOK = "Book: \nOpening book no found.\n";
// The option features without a quillet.ini, then the bitbase report between them and
// "feature done=1".
const std::string OPTION_FEATURES = "feature option=\"Hash -spin 16 1 4095\"\n"
                                    "feature option=\"Eval cache -spin 2 1 4095\"\n"
                                    "feature option=\"Threads -spin 1 1 64\"\n"
                                    "feature option=\"White book -file \"\n"
                                    "feature option=\"Black book -file \"\n"
                                    "feature option=\"Bitbase directory -path \"\n"
                                    "feature option=\"Clear tables -button\"\n"
                                    "feature option=\"Reopen books -button\"\n"
                                    "feature option=\"Reload bitbases -button\"\n";
const std::string PROTOVER_REPLY =
    FEATURE_LINES + OPTION_FEATURES +
    "# Bitbases: no egbbdll.dll in the working directory; nothing loaded\nfeature done=1\n";

// A fresh empty directory, so that no configuration file or book lies beside the engine.
std::string empty_dir() { return make_temp_dir(); }

// What the engine printed after entering the protocol (its first line "feature done=0"
// removed), for a session that starts with "xboard" and goes on with commands.
std::string protocol_output(const std::string &commands, const std::string &dir = empty_dir(),
                            int *exit_status = nullptr) {
    SessionResult result = run_session("xboard\n" + commands, dir);
    if (exit_status != nullptr)
        *exit_status = result.exit_status;
    const std::string entry = "feature done=0\n";
    size_t at = result.output.find(entry);
    if (at == std::string::npos)
        return "<no protocol>" + result.output;
    return result.output.substr(at + entry.size());
}

// ---- Sessions without a search: the exact output of each ----

struct SessionCase {
    const char *name;
    std::string input;    // after "xboard"
    std::string expected; // after "feature done=0"
};

const std::string FOOLS_MATE = "f2f3\ne7e5\ng2g4\nd8h4\n";
const std::string KNIGHT_SHUFFLE = "g1f3\ng8f6\nf3g1\nf6g8\n";

const SessionCase SESSIONS[] = {
    {"feature negotiation: no reply to accepted or rejected",
     "protover 2\naccepted done\naccepted sigint\nrejected draw\naccepted myname\nrejected x y\n"
     "rejected\nquit\n",
     PROTOVER_REPLY},
    {"new opens the book of the side it gives the engine", "new\nquit\n", NO_BOOK},
    {"end of input ends the loop like quit", "new\nping 3", NO_BOOK + "pong 3\n"},
    {"quit ends the loop at once", "quit\nping 3\n", ""},
    {"force game with legal and illegal moves",
     "new\nforce\ne2e4\ne7e5\ne2e5\ng1f3\nz9z9\nb8c6\ne7e5x\nping 1\n",
     NO_BOOK + "Illegal move: e2e5\nError (unknown command): z9z9\nIllegal move: e7e5x\npong 1\n"},
    {"mate by Black, then force mode and a forgotten history",
     "new\nforce\n" + FOOLS_MATE + "undo\nd8h4\nping 2\n",
     NO_BOOK + "0-1 {Black mates}\nIllegal move: d8h4\n0-1 {Black mates}\npong 2\n"},
    // "new" gives the engine a side, which setboard turns to the side not to move (Black).
    {"mate by White against the engine: it stops playing",
     "new\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\na1a8\nremove\nundo\nping 3\n",
     NO_BOOK + "1-0 {White mates}\npong 3\n"},
    {"stalemate", "setboard k7/8/1K6/8/8/8/8/2Q5 w - - 0 1\nc1c7\na8b8\nping 4\n",
     "1/2-1/2 {Stalemate}\nIllegal move: a8b8\n1/2-1/2 {Stalemate}\npong 4\n"},
    {"repetition on the third occurrence only",
     "new\nforce\n" + KNIGHT_SHUFFLE + "ping 5\n" + KNIGHT_SHUFFLE + "ping 6\n",
     NO_BOOK + "pong 5\n1/2-1/2 {Draw by repetition}\npong 6\n"},
    {"insufficient material, history forgotten",
     "setboard k7/8/8/8/8/8/1q6/K7 w - - 0 1\na1b2\nundo\na1b2\nping 7\n",
     "1/2-1/2 {Draw by insufficient material}\nIllegal move: a1b2\n"
     "1/2-1/2 {Draw by insufficient material}\npong 7\n"},
    {"undo and remove at the history's edges",
     "new\nforce\nundo\nremove\ne2e4\nremove\ne7e5\nundo\ne7e5\nremove\ne7e5\ne2e4\nundo\nundo\n"
     "undo\ne2e4\nping 8\n",
     NO_BOOK + "Illegal move: e7e5\npong 8\n"},
    {"ping in the middle of a game", "new\nforce\ne2e4\nping 7\ne7e5\nping -12\n",
     NO_BOOK + "pong 7\npong -12\n"},
    {"usermove lines are ignored whole", "new\nforce\nusermove e2e4\ne7e5\nping 9\n",
     NO_BOOK + "Illegal move: e7e5\npong 9\n"},
    {"empty and blank lines are skipped", "new\nforce\n\n   \n\t \n\r\n\nping 10\n",
     NO_BOOK + "pong 10\n"},
    {"commands that do nothing",
     "new\nforce\naccepted x\nxboard\nvariant normal\nrandom\notim 100\n"
     "?\ndraw\nresult 1-0 {x}\nedit\npost\nnopost\nname x\nrating 1 2\n"
     "ics -\ncomputer\npause\nresume\neasy\nhint\nping 11\n",
     NO_BOOK + "pong 11\n"},
    // "exit" outside analysis has nothing to leave and is taken silently.
    {"words the loop does not know go to the move handling", "new\nforce\n.\nexit\nNew\nping 12\n",
     NO_BOOK + "Error (unknown command): .\nError (unknown command): New\npong 12\n"},
    {"white and black change the side without a move",
     "new\nforce\ne2e4\nwhite\nforce\nd2d4\nblack\nforce\ne7e5\nping 13\n", NO_BOOK + "pong 13\n"},
    // Taking back after a change of side puts back the side that made the move.
    {"undo and remove after white and black take back the moves made",
     "new\nforce\ne2e4\nwhite\nforce\nundo\ne2e4\ne7e5\nblack\nforce\nremove\ne2e4\ne7e5\n"
     "ping 14\n",
     NO_BOOK + "pong 14\n"},
    // A side that would leave the other side in check cannot be given the move: after 2.Qh5+
    // Black stays to move, and after 2...Qa5+ White.
    {"white and black refuse a position with the side not to move in check",
     "new\nforce\ne2e4\nf7f6\nd1h5\nwhite\ng7g6\nforce\nnew\nforce\nd2d4\nc7c6\ne2e4\n"
     "d8a5\nblack\nc2c3\nblack\nping 21\n",
     NO_BOOK + "Error (illegal position): white\n" + NO_BOOK +
         "Error (illegal position): black\n"
         "pong 21\n"},
    // Rights without their king or rook are dropped: the rook moves along the first rank are
    // ordinary moves; castling with the pieces in place still works.
    {"setboard drops castling rights the placement cannot have",
     "setboard 3k4/8/8/8/8/8/8/4R2K w Q - 0 1\nforce\ne1c1\nd8e8\nc1c4\n"
     "setboard 4r2k/8/8/8/8/8/8/K7 b kq - 0 1\nforce\ne8g8\na1b1\ng8g1\n"
     "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\nforce\ne1g1\ne8c8\nf1f5\nd8d5\nping 22\n",
     "pong 22\n"},
    // The side is part of the key: the initial position with Black to move repeats only if
    // "black" gave it its own key.
    {"black recomputes the key",
     "new\nblack\nforce\ng8f6\ng1f3\nf6g8\nf3g1\ng8f6\ng1f3\nf6g8\nf3g1\n",
     NO_BOOK + "1/2-1/2 {Draw by repetition}\n"},
    {"setboard with White to move",
     "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2\nforce\ng1f3\nping "
     "14\n",
     "pong 14\n"},
    {"setboard with Black to move",
     "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\nforce\ne7e5\nping 15\n",
     "pong 15\n"},
    {"setboard of a refused position keeps the previous one",
     "new\nforce\ne2e4\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\nsetboard\nsetboard k7/8/8/8/8/8/8/K6k "
     "w\n"
     "setboard xyz w - -\ne7e5\nping 16\n",
     NO_BOOK + "tellusererror Illegal position: 8/8/8/8/8/8/8/8 w - - 0 1\n"
               "tellusererror Illegal position\n"
               "tellusererror Illegal position: k7/8/8/8/8/8/8/K6k w\n"
               "tellusererror Illegal position: xyz w - -\npong 16\n"},
    // 71 characters of placement: only a board read whole has a knight on b4.
    {"setboard with a crowded placement field",
     "setboard r1b1k1n1/1p1p1p1p/p1p1p1p1/1q1r1b1n/1N1B1R1Q/P1P1P1P1/1P1P1P1P/R1B1K1N1 w - - 0 1\n"
     "force\nb4c6\nping 17\n",
     "pong 17\n"},
    {"malformed numbers are reported and ignored",
     "level\nlevel 40\nlevel 40 5\nlevel x 5 0\nlevel 40 0:xx 0\nlevel 40 5 0.1.2\nlevel -1 5 0\n"
     "st\nst abc\nst 5x\nsd\nsd four\ntime\ntime 1.5\ntime 99999999999\nping\nping x\n"
     "level 40 0:20 0\nlevel 0 0:10 0.1\nlevel 40 5 0\nst 1\nsd 4\ntime 2000\nping 18\n",
     "Error (bad argument): level\nError (bad argument): level 40\n"
     "Error (bad argument): level 40 5\nError (bad argument): level x 5 0\n"
     "Error (bad argument): level 40 0:xx 0\nError (bad argument): level 40 5 0.1.2\n"
     "Error (bad argument): level -1 5 0\nError (bad argument): st\n"
     "Error (bad argument): st abc\nError (bad argument): st 5x\nError (bad argument): sd\n"
     "Error (bad argument): sd four\nError (bad argument): time\n"
     "Error (bad argument): time 1.5\nError (bad argument): time 99999999999\n"
     "Error (bad argument): ping\nError (bad argument): ping x\npong 18\n"},
    {"hint before any search prints nothing", "new\nhint\nping 19\n", NO_BOOK + "pong 19\n"},
    {"a move word after the game has ended", "new\nforce\n" + FOOLS_MATE + "e2e4\nh4e1\nping 20\n",
     NO_BOOK + "0-1 {Black mates}\nIllegal move: e2e4\n0-1 {Black mates}\n"
               "Illegal move: h4e1\n0-1 {Black mates}\npong 20\n"},
};

TEST(ProtocolSession, ScriptedSessionsPrintExactly) {
    for (const SessionCase &c : SESSIONS) {
        int status = -1;
        EXPECT_EQ(protocol_output(c.input, empty_dir(), &status), c.expected) << c.name;
        EXPECT_EQ(status, 0) << c.name;
    }
}

TEST(ProtocolSession, LongLinesAndBinaryBytesBreakNothing) {
    std::string input = std::string(600, 'x') + "\n"; // three pieces
    input += std::string(255, 'y') + "\n";            // a full piece, then its line end
    input += std::string("\x01\x02\xff\xfe\n", 5);    // bytes outside text
    input += std::string("\0abc\n", 5);               // a NUL first: no word
    input += std::string(300, ' ') + "ping 1\n";      // the word lies in the 2nd piece
    input += "new\nforce\ne2e4\nping 2\n";
    std::string expected = "Error (unknown command): " + std::string(255, 'x') + "\n" +
                           "Error (unknown command): " + std::string(255, 'x') + "\n" +
                           "Error (unknown command): " + std::string(90, 'x') + "\n" +
                           "Error (unknown command): " + std::string(255, 'y') + "\n" +
                           "Error (unknown command): \x01\x02\xff\xfe\n" + "pong 1\n" + NO_BOOK +
                           "pong 2\n";
    EXPECT_EQ(protocol_output(input), expected);
}

// The moves of the side to move, generated as at a search root: the ordering tables of the
// generator hold only MAX_PLY plies, and the line below runs longer than that.
int root_moves(Move *list) {
    int ply = search_ply;
    search_ply = 0;
    int count = generate_moves(side_to_move, list);
    search_ply = ply;
    return count;
}

// Whether the side to move has a legal move; the position is left as it was.
bool has_legal_move() {
    MoveList list;
    int count = root_moves(list);
    for (int i = 0; i < count; i++)
        if (make_move(list[i])) {
            unmake_move();
            return true;
        }
    return false;
}

// Extends line by quiet moves (no capture, no pawn move, no position twice, the side to move
// never without a move) up to length, searching depth first; the board comes back as it was.
bool extend_quiet_line(std::vector<std::string> &line, std::vector<uint64_t> &seen, size_t length) {
    if (line.size() == length)
        return true;
    MoveList list;
    int count = root_moves(list);
    for (int i = 0; i < count; i++) {
        const Move m = list[i];
        if (m.type != MOVE_NORMAL || board_kind[m.from] == PAWN || board_color[m.to] != EMPTY)
            continue;
        std::string text = move_to_text(m.from, m.to, m.type);
        if (!make_move(m))
            continue;
        bool fresh = std::find(seen.begin(), seen.end(), position_key) == seen.end();
        if (fresh && has_legal_move()) {
            seen.push_back(position_key);
            line.push_back(text);
            bool done = extend_quiet_line(line, seen, length);
            unmake_move();
            if (done)
                return true;
            line.pop_back(); // the key stays in seen: that position leads nowhere
        } else {
            unmake_move();
        }
    }
    return false;
}

std::vector<std::string> quiet_line(const char *fen, size_t length) {
    init_keys();
    EXPECT_EQ(load_fen(fen), 1);
    search_ply = 0;
    std::vector<std::string> line;
    std::vector<uint64_t> seen = {position_key};
    extend_quiet_line(line, seen, length);
    return line;
}

TEST(ProtocolSession, FiftyMoveRuleEndsTheGameAndTheEngineStops) {
    const char *fen = "r3k3/8/8/8/8/8/8/4K2R w - - 0 1";
    std::vector<std::string> line = quiet_line(fen, 100);
    ASSERT_EQ(line.size(), 100u);
    std::string input = std::string("setboard ") + fen + "\nforce\n";
    for (int i = 0; i < 99; i++)
        input += line[i] + "\n";
    // The engine takes White, which is to move after the hundredth half-move: the game's end
    // must keep it from moving.
    input += "playother\n" + line[99] + "\nping 1\n";
    std::string output = protocol_output(input);
    EXPECT_EQ(output, "1/2-1/2 {Draw by 50 move rule}\npong 1\n");
}

// ---- The bitbase library, loaded on every "protover" ----

TEST(ProtocolSession, ProtoverLoadsTheBitbaseLibraryEveryTime) {
    std::string dir = empty_dir();
    write_file(dir + "/quillet.ini", std::string("path ") + FAKE_EGBB_DIR + "\n");
    std::string log = dir + "/calls.log";
    set_environment("FAKE_EGBB_LOG", log);
    std::string output = protocol_output("protover 2\nprotover 2\nping 1\n", dir);
    clear_environment("FAKE_EGBB_LOG");
    const std::string reply = FEATURE_LINES +
                              std::regex_replace(OPTION_FEATURES, std::regex("-path "),
                                                 std::string("-path ") + FAKE_EGBB_DIR) +
                              "# Bitbases: 1 table loaded from " + FAKE_EGBB_DIR +
                              "\nfeature done=1\n";
    EXPECT_EQ(output, reply + reply + "pong 1\n");
    std::string load_line = std::string("load ") + FAKE_EGBB_DIR + "\n";
    EXPECT_EQ(read_text(log), load_line + load_line);
}

TEST(ProtocolSession, ALibraryThatCannotBeUsedIsReportedInOneCommentLine) {
    const std::string not_a_library = empty_dir() + "/";
    write_file(not_a_library + "egbbdll.dll", "not a library\n");
    struct Case {
        std::string path;
        std::string report;
    };
    const Case cases[] = {
        {"/nonexistent-quillet-dir/",
         "no egbbdll.dll in /nonexistent-quillet-dir/; nothing loaded"},
        {FAKE_EGBB_NOPROBE_DIR, std::string(FAKE_EGBB_NOPROBE_DIR) +
                                    "egbbdll.dll lacks load_egbb or probe_egbb; nothing loaded"},
        {not_a_library, not_a_library + "egbbdll.dll cannot be loaded; nothing loaded"},
    };
    for (const Case &c : cases) {
        std::string dir = empty_dir();
        write_file(dir + "/quillet.ini", "path " + c.path + "\n");
        const std::string output = protocol_output("protover 2\nping 1\n", dir);
        EXPECT_EQ(output.substr(output.find("# ")),
                  "# Bitbases: " + c.report + "\nfeature done=1\npong 1\n")
            << c.path;
    }
}

// ---- The book through the engine's turn ----

std::string book_dir(const std::string &white_book, const std::string &black_book) {
    std::string dir = empty_dir();
    write_file(dir + "/quillet.ini", "bookwhite white.book\nbookblack black.book\n");
    write_file(dir + "/white.book", white_book);
    write_file(dir + "/black.book", black_book);
    return dir;
}

TEST(ProtocolBook, WhiteStartsWithOneOfTheFixedFirstMoves) {
    std::string dir = book_dir("b1c3b8c6\n", "");
    std::string output = protocol_output("new\npost\ngo\nforce\nquit\n", dir);
    std::regex expected("Book: black.book\nBook: white.book\n0 0 0 0 Book move\n"
                        "move (e2e4|d2d4|c2c4|g1f3)\n");
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}

TEST(ProtocolBook, BlackAnswersFromItsBook) {
    // The book's thinking line comes only where thinking lines do, after "post".
    std::string dir = book_dir("", "e2e4e7e5g1f3\ne2e4e7e5\nd2d4d7d5\n");
    EXPECT_EQ(protocol_output("new\npost\ne2e4\nforce\nquit\n", dir),
              "Book: black.book\nBook move: e7e5\n0 0 0 0 Book move\nmove e7e5\n");
    EXPECT_EQ(protocol_output("new\ne2e4\nforce\nquit\n", dir),
              "Book: black.book\nBook move: e7e5\nmove e7e5\n");
}

TEST(ProtocolBook, CastlingFromTheBookIsPlayedAsCastling) {
    std::string game = "e2e4e7e5g1f3b8c6f1c4g8f6";
    std::string dir = book_dir(game + "e1g1\n", "");
    std::string input = "new\nforce\n";
    for (size_t i = 0; i < game.size(); i += 4)
        input += game.substr(i, 4) + "\n";
    // After castling the rook stands on f1: f1e1 is legal only then.
    input += "post\ngo\nforce\nd7d6\nf1e1\nping 1\n";
    EXPECT_EQ(protocol_output(input, dir), "Book: black.book\nBook: white.book\n"
                                           "Book move: e1g1\n0 0 0 0 Book move\nmove e1g1\n"
                                           "pong 1\n");
}

TEST(ProtocolBook, IllegalBookMoveFallsBackToTheSearch) {
    // A move of no piece, and text that names no squares at all (a rank 9 or 0 lies off the
    // board and must not be looked up there).
    for (const char *book : {"e2e4e7e5e1e3\n", "e2e4e7e5h9a0\n", "e2e4e7e5~~~~\n"}) {
        std::string dir = book_dir(book, "");
        std::string output =
            protocol_output("new\npost\nforce\ne2e4\ne7e5\nsd 2\ngo\nforce\nquit\n", dir);
        EXPECT_NE(output.find("Book move: "), std::string::npos) << output;
        EXPECT_EQ(output.find("0 0 0 0 Book move"), std::string::npos) << output;
        EXPECT_EQ(occurrences(output, "\nmove "), 1u) << output;
        EXPECT_EQ(output.find("move e1e3"), std::string::npos) << output;
    }
}

TEST(ProtocolBook, NoBookAfterSetboard) {
    std::string dir = book_dir("e2e4\n", "e2e4\n");
    std::string output = protocol_output("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w "
                                         "KQkq - 0 1\nsd 1\ngo\nforce\nquit\n",
                                         dir);
    EXPECT_EQ(output.find("Book move"), std::string::npos) << output;
    EXPECT_EQ(occurrences(output, "move "), 1u) << output;
}

// ---- The engine's own moves ----

// Reads the engine's output until pattern matches or timeout_ms pass.
bool wait_for_pattern(EngineProcess &engine, const std::regex &pattern, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 100) {
        if (std::regex_search(engine.output(), pattern))
            return true;
        engine.wait_for("\x01 never printed", 100);
    }
    return std::regex_search(engine.output(), pattern);
}

const std::regex MOVE_LINE("(^|\n)move [a-h][1-8][a-h][1-8][qrbn]?\n");
const std::regex
    THINKING_LINE("(^|\n)[0-9]+ -?[0-9]+ [0-9]+ [0-9]+( [a-h][1-8][a-h][1-8][qrbn ])+\n");

// The thinking lines of text, as (depth, moves) pairs.
std::vector<std::pair<int, std::string>> thinking_lines(const std::string &text) {
    std::vector<std::pair<int, std::string>> lines;
    std::regex line_pattern(
        "(^|\n)([0-9]+) -?[0-9]+ [0-9]+ [0-9]+(( [a-h][1-8][a-h][1-8][qrbn ])+)");
    for (std::sregex_iterator it(text.begin(), text.end(), line_pattern), end; it != end; ++it)
        lines.emplace_back(std::stoi((*it)[2]), (*it)[3]);
    return lines;
}

TEST(ProtocolEngine, NewAndGoSearchesToTheDepthLimitAndMoves) {
    EngineProcess engine(empty_dir());
    engine.send("xboard\nnew\npost\nsd 4\ngo");
    ASSERT_TRUE(wait_for_pattern(engine, MOVE_LINE, 60000)) << engine.output();
    std::string output = engine.output();
    std::vector<std::pair<int, std::string>> lines = thinking_lines(output);
    ASSERT_FALSE(lines.empty()) << output;
    for (const auto &line : lines)
        EXPECT_LE(line.first, 4) << output;
    // The move sent is the first move of the last line of thinking, and the hint is its second.
    std::smatch move;
    ASSERT_TRUE(std::regex_search(output, move, MOVE_LINE));
    std::string played = move.str().substr(move.str().find("move ") + 5, 4);
    const std::string &last = lines.back().second;
    EXPECT_EQ(last.substr(1, 4), played) << output;
    engine.send("hint\nping 1");
    ASSERT_TRUE(engine.wait_for("pong 1\n", 30000)) << engine.output();
    EXPECT_NE(engine.output().find("Hint: " + last.substr(7, 5) + "\npong 1\n"), std::string::npos)
        << engine.output();
    engine.send("force\nquit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(ProtocolEngine, QuestionMarkEndsTheSearchAtOnce) {
    EngineProcess engine(empty_dir());
    // A budget of 1000 s: only the waiting "?" can end this search early.
    engine.send("xboard\nnew\npost\nst 1000\ngo\n?\nping 1");
    EXPECT_TRUE(engine.wait_for("pong 1\n", 60000)) << engine.output();
    EXPECT_TRUE(std::regex_search(engine.output(), MOVE_LINE)) << engine.output();
    engine.send("force\nquit");
    EXPECT_EQ(engine.finish(), 0);
}

// A fixed second per move: the move comes within the second (with room to spare for a loaded
// machine; this is a check that the clock stops the search, not a measurement).
TEST(ProtocolEngine, FixedTimePerMoveStopsTheSearch) {
    EngineProcess engine(empty_dir());
    engine.send("xboard\nnew\npost\nst 1\ngo");
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(wait_for_pattern(engine, MOVE_LINE, 60000)) << engine.output();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
    EXPECT_LT(elapsed, 5000) << engine.output();
    std::vector<std::pair<int, std::string>> lines = thinking_lines(engine.output());
    ASSERT_FALSE(lines.empty()) << engine.output();
    EXPECT_LT(lines.back().first, 64) << "stopped by the clock, not by the depth limit";
    engine.send("force\nquit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(ProtocolEngine, HardPondersUntilTheNextLineAndEasyDoesNot) {
    EngineProcess engine(empty_dir());
    engine.send("xboard\nnew\npost\nhard\nst 1\ngo");
    ASSERT_TRUE(wait_for_pattern(engine, MOVE_LINE, 60000)) << engine.output();
    size_t move_end = engine.output().find("\n", engine.output().find("move ")) + 1;
    // The ponder search prints its own thinking lines after the move and runs on.
    bool pondering = false;
    for (int waited = 0; waited < 60000 && !pondering; waited += 100) {
        pondering = !thinking_lines(engine.output().substr(move_end)).empty();
        if (!pondering)
            engine.wait_for("\x01 never printed", 100);
    }
    EXPECT_TRUE(pondering) << engine.output();
    engine.send("ping 5");
    EXPECT_TRUE(engine.wait_for("pong 5\n", 60000)) << engine.output();

    // Pondering off: nothing between the move and the answer to the next line.
    engine.send("easy\nforce\nnew\nsd 3\ngo");
    size_t from = engine.output().size();
    ASSERT_TRUE(engine.wait_for("move ", 60000));
    ASSERT_TRUE(wait_for_pattern(engine, std::regex("move [a-h][1-8][a-h][1-8]\n"), 60000));
    engine.send("ping 6");
    ASSERT_TRUE(engine.wait_for("pong 6\n", 60000)) << engine.output();
    std::string tail = engine.output().substr(from);
    std::smatch move;
    ASSERT_TRUE(std::regex_search(tail, move, MOVE_LINE));
    EXPECT_EQ(tail.substr(move.position() + move.length()), "pong 6\n") << tail;
    engine.send("force\nquit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(ProtocolEngine, EngineAnswersForTheSideNotToMoveAfterSetboard) {
    struct {
        const char *fen;
        const char *opponent_move;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e7e5"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "d2d4"},
    };
    for (const auto &c : cases) {
        EngineProcess engine(empty_dir());
        engine.send(std::string("xboard\nnew\nsetboard ") + c.fen + "\nsd 2\nping 1");
        ASSERT_TRUE(engine.wait_for("pong 1\n", 30000)) << engine.output();
        EXPECT_FALSE(std::regex_search(engine.output(), MOVE_LINE)) << "the engine waits";
        engine.send(c.opponent_move);
        EXPECT_TRUE(wait_for_pattern(engine, MOVE_LINE, 60000)) << c.fen << engine.output();
        EXPECT_EQ(engine.output().find("Illegal"), std::string::npos) << engine.output();
        engine.send("force\nquit");
        EXPECT_EQ(engine.finish(), 0);
    }
}

// What a real front end sends for a game from a set-up position: the reset block ends in force
// mode, which "setboard" keeps; the opponent's move comes first and only "go" starts the engine.
const std::string RESET_BLOCK = "new\nrandom\nlevel 40 0:20 0\npost\nhard\neasy\nforce\n";
const std::string XBOARD_START = "xboard\nprotover 2\naccepted done\naccepted sigint\n"
                                 "accepted sigterm\naccepted setboard\naccepted draw\n"
                                 "accepted colors\naccepted myname\naccepted done\n";

std::vector<std::string> sent_moves(const std::string &output) {
    std::vector<std::string> moves;
    std::regex move_pattern("(^|\n)move ([a-h][1-8][a-h][1-8][qrbn]?)");
    for (std::sregex_iterator it(output.begin(), output.end(), move_pattern), end; it != end; ++it)
        moves.push_back((*it)[2]);
    return moves;
}

TEST(ProtocolEngine, SetupGameAsTheFrontEndSendsIt) {
    const char *fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 5 1";
    EngineProcess engine(empty_dir());
    engine.send(XBOARD_START + RESET_BLOCK + RESET_BLOCK + "setboard " + fen +
                "\ncomputer\ntime 1000\notim 964\nf6e4\nping 1");
    ASSERT_TRUE(engine.wait_for("pong 1\n", 30000)) << engine.output();
    EXPECT_TRUE(sent_moves(engine.output()).empty()) << "force mode holds until go";
    engine.send("go");
    ASSERT_TRUE(wait_for_pattern(engine, MOVE_LINE, 60000)) << engine.output();
    engine.send("ping 2");
    ASSERT_TRUE(engine.wait_for("pong 2\n", 30000)) << engine.output();
    std::vector<std::string> moves = sent_moves(engine.output());
    ASSERT_EQ(moves.size(), 1u) << engine.output();
    EXPECT_EQ(engine.output().find("Illegal"), std::string::npos) << engine.output();
    // The engine's move is White's, in the position after f6e4.
    init_keys();
    ASSERT_EQ(load_fen("r1bqkb1r/pppp1ppp/2n5/4p3/2B1n3/5N2/PPPP1PPP/RNBQK2Rw KQkq-"), 1);
    EXPECT_EQ(board_color[(moves[0][0] - 'a') + 8 * (8 - (moves[0][1] - '0'))], WHITE);
    engine.send("force\nquit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(ProtocolEngine, GameAsTheFrontEndSendsIt) {
    EngineProcess engine(empty_dir());
    // Engine Black: White's first move arrives in force mode, then "go"; later moves come bare.
    engine.send(XBOARD_START + RESET_BLOCK + RESET_BLOCK +
                "computer\ntime 500\notim 499\nd2d4\ngo");
    ASSERT_TRUE(wait_for_pattern(engine, MOVE_LINE, 60000)) << engine.output();
    std::vector<std::string> moves = sent_moves(engine.output());
    ASSERT_EQ(moves.size(), 1u);
    // A reply that is legal whatever Black played: a knight move of White.
    engine.send("time 480\notim 470\ng1f3");
    for (int waited = 0; waited < 60000 && sent_moves(engine.output()).size() < 2; waited += 100)
        engine.wait_for("\x01 never printed", 100);
    engine.send("force\nping 3");
    ASSERT_TRUE(engine.wait_for("pong 3\n", 30000)) << engine.output();
    EXPECT_EQ(sent_moves(engine.output()).size(), 2u) << engine.output();
    EXPECT_EQ(engine.output().find("Illegal"), std::string::npos) << engine.output();
    EXPECT_EQ(engine.output().find("Error"), std::string::npos) << engine.output();
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(ProtocolEngine, EnginesMatingMoveIsFollowedByTheResult) {
    EngineProcess engine(empty_dir());
    engine.send("xboard\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\nsd 3\ngo\nping 1");
    ASSERT_TRUE(engine.wait_for("pong 1\n", 60000)) << engine.output();
    EXPECT_NE(engine.output().find("move a1a8\n1-0 {White mates}\npong 1\n"), std::string::npos)
        << engine.output();
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// Output the engine printed after the first at characters.
std::string output_after(EngineProcess &engine, size_t at) { return engine.output().substr(at); }

// Waits until the output after the first at characters holds a thinking line.
bool thinks_after(EngineProcess &engine, size_t at, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 100) {
        if (std::regex_search(output_after(engine, at), THINKING_LINE))
            return true;
        engine.wait_for("\x01 never printed", 100);
    }
    return false;
}

// The numbers of the thinking lines and of the status lines in text, in the order printed.
struct AnalysisLine {
    bool status; // a stat01 line, else a thinking line
    long long depth, centiseconds, nodes, legal_moves;
};

std::vector<AnalysisLine> analysis_lines(const std::string &text) {
    std::vector<AnalysisLine> lines;
    std::regex pattern("(^|\n)(([0-9]+) -?[0-9]+ (-?[0-9]+) ([0-9]+) [a-h]|"
                       "stat01: ([0-9]+) ([0-9]+) ([0-9]+) 0 ([0-9]+)(?=\n))");
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const std::smatch &m = *it;
        if (m[6].matched)
            lines.push_back(
                {true, std::stoll(m[8]), std::stoll(m[6]), std::stoll(m[7]), std::stoll(m[9])});
        else
            lines.push_back({false, std::stoll(m[3]), std::stoll(m[4]), std::stoll(m[5]), 0});
    }
    return lines;
}

// Waits until the output after the first at characters holds count status lines.
bool status_lines_after(EngineProcess &engine, size_t at, size_t count, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 100) {
        if (occurrences(output_after(engine, at), "stat01: ") >= count)
            return true;
        engine.wait_for("\x01 never printed", 100);
    }
    return false;
}

// The front end's analysis mode: status requests arrive every two seconds while the engine
// analyses, and are answered without stopping the search: its depth, time and nodes only grow.
// Moves, take-backs and set-ups start the analysis again on the new position, until "exit".
TEST(ProtocolEngine, AnalysisGoesOnThroughStatusRequestsAndNewPositions) {
    EngineProcess engine(empty_dir());
    const std::string reset = "new\nrandom\nlevel 40 5 0\npost\nhard\neasy\n";
    engine.send(XBOARD_START + reset + reset + "force\ne2e4\nanalyze");
    ASSERT_TRUE(thinks_after(engine, 0, 60000)) << engine.output();
    size_t analysis_start = engine.output().find("Book: \nOpening book no found.\n");
    auto first_line_seen = std::chrono::steady_clock::now();

    // Three status requests in one write, and later one more: a status line each, at once.
    size_t mark = engine.output().size();
    engine.send(".\n.\n.");
    ASSERT_TRUE(status_lines_after(engine, mark, 3, 30000)) << engine.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    long long waited_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - first_line_seen)
                              .count();
    engine.send(".");
    ASSERT_TRUE(status_lines_after(engine, mark, 4, 30000)) << engine.output();
    // A status request followed by a move in the same write: the status of this position, then
    // the analysis of the next one.
    mark = engine.output().size();
    engine.send(".\ne7e5");
    ASSERT_TRUE(status_lines_after(engine, mark, 1, 30000)) << engine.output();
    ASSERT_TRUE(thinks_after(engine, engine.output().rfind("stat01: "), 60000)) << engine.output();

    // Up to the move, one search: depth, time and nodes never fall back, and the status lines
    // count the 20 moves after 1.e4 and the time since the analysis started.
    std::vector<AnalysisLine> lines =
        analysis_lines(engine.output().substr(analysis_start, mark - analysis_start));
    std::vector<AnalysisLine> status;
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].status)
            status.push_back(lines[i]);
        if (i == 0)
            continue;
        EXPECT_GE(lines[i].depth, lines[i - 1].depth) << i << engine.output();
        EXPECT_GE(lines[i].centiseconds, lines[i - 1].centiseconds) << i << engine.output();
        EXPECT_GE(lines[i].nodes, lines[i - 1].nodes) << i << engine.output();
    }
    ASSERT_EQ(status.size(), 4u) << engine.output();
    for (const AnalysisLine &line : status)
        EXPECT_EQ(line.legal_moves, 20) << engine.output();
    EXPECT_GE(status[3].centiseconds * 10, waited_ms) << engine.output();
    auto first_status = std::find_if(lines.begin(), lines.end(),
                                     [](const AnalysisLine &line) { return line.status; });
    EXPECT_TRUE(std::any_of(first_status, lines.end(),
                            [](const AnalysisLine &line) { return !line.status; }))
        << "thinking goes on after the status lines\n"
        << engine.output();
    // After the move: a new search of the new position, with its own count of moves. A line the
    // running search finished before it read the request may come first and is passed over.
    std::vector<AnalysisLine> after = analysis_lines(output_after(engine, mark));
    while (!after.empty() && !after[0].status)
        after.erase(after.begin());
    ASSERT_GE(after.size(), 2u) << engine.output();
    EXPECT_EQ(after[0].legal_moves, 20) << engine.output();
    EXPECT_EQ(after[1].depth, 2) << engine.output();
    mark = engine.output().size();
    engine.send(".");
    ASSERT_TRUE(status_lines_after(engine, mark, 1, 30000)) << engine.output();
    EXPECT_NE(output_after(engine, mark).find(" 0 29\n"), std::string::npos) << engine.output();

    // A take-back and a set-up each restart the analysis on the new position.
    mark = engine.output().size();
    engine.send("undo");
    EXPECT_TRUE(thinks_after(engine, mark, 60000)) << engine.output();
    mark = engine.output().size();
    engine.send("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    const std::regex mate_line("(^|\n)[0-9]+ 99[0-9][0-9] [0-9]+ [0-9]+ a1a8 ");
    bool found = false;
    for (int waited = 0; waited < 60000 && !found; waited += 100) {
        found = std::regex_search(output_after(engine, mark), mate_line);
        engine.wait_for("\x01 never printed", 100);
    }
    EXPECT_TRUE(found) << engine.output();

    // "exit" ends the analysis: nothing more is searched, and "." is an unknown word again.
    engine.send("exit\nforce\n.\nping 1");
    ASSERT_TRUE(engine.wait_for("pong 1\n", 60000)) << engine.output();
    mark = engine.output().size();
    EXPECT_NE(engine.output().find("Error (unknown command): .\npong 1\n"), std::string::npos)
        << engine.output();
    engine.wait_for("\x01 never printed", 1000);
    EXPECT_EQ(output_after(engine, mark), "");
    EXPECT_TRUE(sent_moves(engine.output()).empty()) << engine.output();
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// Lines without a word stop the analysis search like any line but a status request; it goes on
// after them. End of input ends it, also right after status requests.
TEST(ProtocolEngine, AnalysisGoesOnAfterEmptyLinesAndEndsWithItsInput) {
    EngineProcess engine(empty_dir());
    engine.send("xboard\nnew\npost\nforce\nd2d4\nanalyze");
    ASSERT_TRUE(thinks_after(engine, 0, 60000)) << engine.output();
    size_t mark = engine.output().size();
    engine.send("\n  \n.");
    ASSERT_TRUE(status_lines_after(engine, mark, 1, 30000)) << engine.output();
    EXPECT_TRUE(thinks_after(engine, engine.output().rfind("stat01: "), 60000)) << engine.output();
    engine.send(".\n.");
    engine.close_input();
    EXPECT_EQ(engine.finish(30000), 0);
    EXPECT_EQ(occurrences(output_after(engine, mark), "stat01: "), 3u) << engine.output();
}

// A fixed second per move as the front end sets it: "st 1", and then "time 100" before every
// move. The clock commands leave the second to the engine: each move takes most of it (a lower
// bound only, which a loaded machine cannot break; the games under xboard check the upper one).
TEST(ProtocolEngine, FixedTimePerMoveHoldsUnderTheClockCommands) {
    EngineProcess engine(empty_dir());
    engine.send(XBOARD_START + "new\nrandom\nst 1\npost\nhard\neasy\nforce\n");
    const char *turns[] = {"computer\ntime 100\notim 100\ngo", "time 100\notim 99\ne7e5"};
    for (size_t turn = 0; turn < 2; turn++) {
        auto start = std::chrono::steady_clock::now();
        engine.send(turns[turn]);
        for (int waited = 0; waited < 60000 && sent_moves(engine.output()).size() <= turn;
             waited += 10)
            engine.wait_for("\x01 never printed", 10);
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
        ASSERT_EQ(sent_moves(engine.output()).size(), turn + 1) << engine.output();
        EXPECT_GE(elapsed, 900) << turn << "\n" << engine.output();
    }
    engine.send("force\nquit");
    EXPECT_EQ(engine.finish(), 0);
}

// After a book move no game search has run: the ponder search's thinking lines count their time
// from its own start, never more than the time since the engine was told to move.
TEST(ProtocolEngine, PonderLinesCountTimeFromThePonderSearch) {
    EngineProcess engine(book_dir("e2e4\n", ""));
    auto start = std::chrono::steady_clock::now();
    engine.send("xboard\nnew\npost\nhard\ngo");
    ASSERT_TRUE(wait_for_pattern(engine, MOVE_LINE, 60000)) << engine.output();
    size_t move_end = engine.output().find("\n", engine.output().find("\nmove ") + 1) + 1;
    ASSERT_NE(engine.output().find("0 0 0 0 Book move\n"), std::string::npos) << engine.output();
    std::vector<AnalysisLine> lines;
    for (int waited = 0; waited < 60000 && lines.size() < 3; waited += 100) {
        engine.wait_for("\x01 never printed", 100);
        lines = analysis_lines(output_after(engine, move_end));
    }
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
    ASSERT_GE(lines.size(), 3u) << engine.output();
    for (const AnalysisLine &line : lines) {
        EXPECT_GE(line.centiseconds, 0) << engine.output();
        EXPECT_LE(line.centiseconds * 10, elapsed + 10) << engine.output();
    }
    engine.send("force\nquit");
    EXPECT_EQ(engine.finish(), 0);
}

// An analysis that ends on its own (here: a book move for the initial position) is not run
// again for every status request; the next position change starts it again.
TEST(ProtocolEngine, FinishedAnalysisWaitsForTheNextPosition) {
    std::string dir = empty_dir();
    write_file(dir + "/quillet.ini", "bookblack black.book\n");
    write_file(dir + "/black.book", "e2e4e7e5\n");
    std::string output = protocol_output("new\nforce\nanalyze\n.\n.\n.\nexit\nquit\n", dir);
    EXPECT_EQ(occurrences(output, "0 0 0 0 Book move\n"), 1u) << output;
    EXPECT_EQ(occurrences(output, "stat01: "), 3u) << output;
}

// Without a move to make, the engine sends none: the result line stands instead, and the
// engine stops playing until a command gives it a side again.
TEST(ProtocolEngine, NoMoveIsSentWhenThereIsNone) {
    const SessionCase cases[] = {
        {"engine mated",
         "setboard rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3\ngo\nping 1\n",
         NO_BOOK + "0-1 {Black mates}\npong 1\n"},
        {"engine stalemated", "setboard k7/2Q5/1K6/8/8/8/8/8 b - - 0 1\ngo\nping 2\n",
         NO_BOOK + "1/2-1/2 {Stalemate}\npong 2\n"},
    };
    for (const SessionCase &c : cases) {
        EngineProcess engine(empty_dir());
        engine.send("xboard\n" + c.input);
        std::string pong = c.expected.substr(c.expected.rfind("pong"));
        ASSERT_TRUE(engine.wait_for(pong, 60000)) << c.name << engine.output();
        std::string output = engine.output();
        EXPECT_EQ(output.substr(output.find("feature done=0\n") + 15), c.expected) << c.name;
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }

    // Once a command gives it a side again, the engine plays again.
    EngineProcess engine(empty_dir());
    engine.send("xboard\nsetboard rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3\n"
                "go\nnew\nsd 1\nplayother\ne2e4\nping 5");
    ASSERT_TRUE(engine.wait_for("pong 5\n", 60000)) << engine.output();
    EXPECT_TRUE(std::regex_search(engine.output(),
                                  std::regex("found.\nmove [a-h][1-8][a-h][1-8]\npong 5\n$")))
        << engine.output();
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// A depth limit from "sd" holds through the clock commands the front end sends before every
// move; "sd 0" is refused and the engine keeps moving.
TEST(ProtocolEngine, DepthLimitHoldsUnderTheClockCommands) {
    EngineProcess engine(empty_dir());
    engine.send(XBOARD_START + "new\nrandom\nlevel 40 5 0\nsd 3\npost\nhard\neasy\nforce\n"
                               "computer\ntime 30000\notim 30000\ngo");
    ASSERT_TRUE(wait_for_pattern(engine, MOVE_LINE, 60000)) << engine.output();
    engine.send("time 29900\notim 29800\ne7e5\nsd 0\nping 1");
    ASSERT_TRUE(engine.wait_for("pong 1\n", 60000)) << engine.output();
    engine.send("time 29800\notim 29700\nb8c6");
    for (int waited = 0; waited < 60000 && sent_moves(engine.output()).size() < 3; waited += 100)
        engine.wait_for("\x01 never printed", 100);
    engine.send("force\nping 2");
    ASSERT_TRUE(engine.wait_for("pong 2\n", 60000)) << engine.output();
    const std::string &output = engine.output();
    EXPECT_EQ(sent_moves(output).size(), 3u) << output;
    EXPECT_EQ(occurrences(output, "Error (bad argument): sd 0\n"), 1u) << output;
    std::vector<std::pair<int, std::string>> lines = thinking_lines(output);
    ASSERT_FALSE(lines.empty()) << output;
    int deepest = 0;
    for (const auto &line : lines)
        deepest = std::max(deepest, line.first);
    EXPECT_EQ(deepest, 3) << output;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// ---- In-process: the settings a command leaves behind ----

class CommandLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        init_keys();
        new_game();
        engine_side = EMPTY;
        reset_settings();
    }
    void TearDown() override {
        close_book();
        engine_side = EMPTY;
        reset_settings();
    }
    static void reset_settings() {
        max_depth = 0;
        move_time_ms = 0;
        moves_per_period = 0;
        level_moves = 0;
        increment_ms = 0;
        moves_to_go = 0;
        fixed_time_per_move = 0;
        fixed_move_time_ms = 0;
        ponder_enabled = 0;
        engine_just_moved = 0;
    }
    // Runs the command loop of this process over input to its end; gives what it printed
    // after its first line.
    static std::string run_loop(const std::string &input) {
        StdinPipe in;
        in.write(input);
        in.close_writer();
        std::string output = capture_stdout([] { command_loop(); });
        const std::string entry = "feature done=0\n";
        EXPECT_EQ(output.compare(0, entry.size(), entry), 0);
        return output.substr(std::min(entry.size(), output.size()));
    }
};

TEST_F(CommandLoopTest, LevelReadsMinutesSecondsAndDecimalIncrements) {
    struct {
        const char *line;
        int moves, increment;
    } cases[] = {
        {"level 40 5 0", 40, 0},    {"level 40 0:20 0", 40, 0},  {"level 0 0:10 0.1", 0, 100},
        {"level 0 2 2.5", 0, 2500}, {"level 0 2 0.0125", 0, 12}, {"level 30 1:30 12", 30, 12000},
        {"level 0 10 3.", 0, 3000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run_loop(std::string(c.line) + "\n"), "") << c.line;
        EXPECT_EQ(moves_per_period, c.moves) << c.line;
        EXPECT_EQ(level_moves, c.moves) << c.line;
        EXPECT_EQ(increment_ms, c.increment) << c.line;
        EXPECT_EQ(moves_to_go, c.moves) << c.line; // no engine side, no move made yet
    }
}

TEST_F(CommandLoopTest, BadArgumentsChangeNothing) {
    run_loop("level 40 5 2\nst 7\ntime 30000\nsd 9\n");
    const int before[] = {max_depth,   move_time_ms, moves_per_period,
                          level_moves, increment_ms, moves_to_go};
    std::string output = run_loop("level 20 x 1\nlevel 20 5\nlevel 20 5 1x\nlevel 20 5 -\n"
                                  "st 3s\nst\nsd\nsd -\ntime 1e5\ntime\nping x\n");
    EXPECT_EQ(occurrences(output, "Error (bad argument): "), 11u) << output;
    const int after[] = {max_depth,   move_time_ms, moves_per_period,
                         level_moves, increment_ms, moves_to_go};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(after[i], before[i]) << "setting " << i;
}

TEST_F(CommandLoopTest, WordsAfterTheNumbersAreIgnored) {
    EXPECT_EQ(run_loop("level 20 5 1 more\nsd 5 plies\nping 3 4\n"), "pong 3\n");
    EXPECT_EQ(moves_per_period, 20);
    EXPECT_EQ(increment_ms, 1000);
    EXPECT_EQ(max_depth, 5);
}

TEST_F(CommandLoopTest, TimeCommandsSetTheBudgetAndTheDepth) {
    run_loop("sd 100\n");
    EXPECT_EQ(max_depth, MAX_PLY);
    EXPECT_EQ(move_time_ms, UNLIMITED_TIME_MS);
    // A depth below 1 is refused with the line as given; the limit stays.
    EXPECT_EQ(run_loop("sd 6\nsd 0\nsd -3\n"),
              "Error (bad argument): sd 0\nError (bad argument): sd -3\n");
    EXPECT_EQ(max_depth, 6);
    EXPECT_EQ(move_time_ms, UNLIMITED_TIME_MS);
    // "time" gives the budget only: the depth limit holds until "new", "st" or "sd".
    run_loop("sd 4\ntime 30000\n");
    EXPECT_EQ(max_depth, 4);
    EXPECT_EQ(move_time_ms, 10000);
    run_loop("time 600\n");
    EXPECT_EQ(max_depth, 4);
    run_loop("new\n");
    EXPECT_EQ(max_depth, MAX_PLY);
    run_loop("sd 4\nst 3\n");
    EXPECT_EQ(max_depth, MAX_PLY);
    const int fixed = move_time_ms;
    EXPECT_TRUE(fixed < 3000 && fixed >= 2900) << fixed;
    // Under "st" the front end's clock changes nothing while it shows the fixed time.
    run_loop("time 300\notim 250\nsd 3\ntime 300\n");
    EXPECT_EQ(move_time_ms, fixed);
    EXPECT_EQ(max_depth, 3);
    run_loop("level 0 0:10 0.1\ntime 1000\n");
    EXPECT_EQ(move_time_ms, 100 + 10000 / 25);
    EXPECT_EQ(max_depth, 3);
    run_loop("new\nlevel 40 5 0\ntime 30000\n");
    EXPECT_EQ(move_time_ms, 7312);
    EXPECT_EQ(moves_to_go, 40);
}

TEST_F(CommandLoopTest, SideCommandsKeepTheKeyAndTheBookFlags) {
    run_loop("new\nforce\ne2e4\nwhite\n");
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(engine_side, BLACK);
    EXPECT_EQ(position_key, key_of_position());
    run_loop("black\n");
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(position_key, key_of_position());
    run_loop("playother\n");
    EXPECT_EQ(engine_side, WHITE);
    run_loop("force\nhard\n");
    EXPECT_EQ(engine_side, EMPTY);
    EXPECT_EQ(ponder_enabled, 1);
    run_loop("easy\n");
    EXPECT_EQ(ponder_enabled, 0);
}

TEST_F(CommandLoopTest, RefusedSideChangeKeepsEverything) {
    run_loop("new\nforce\ne2e4\nf7f6\nd1h5\n");
    uint64_t key = position_key;
    EXPECT_EQ(run_loop("white\n"), "Error (illegal position): white\n");
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(engine_side, EMPTY);
    EXPECT_EQ(position_key, key);
    EXPECT_EQ(history_count, 3);
    EXPECT_TRUE(board_is_consistent());
}

TEST_F(CommandLoopTest, RefusedSetboardKeepsThePosition) {
    run_loop("new\nforce\ne2e4\n");
    uint64_t key = position_key;
    int kinds[64];
    std::memcpy(kinds, board_kind, sizeof kinds);
    EXPECT_EQ(run_loop("setboard 8/8/8/8/8/8/8/8 w - -\nsetboard " + std::string(240, '1') + "\n"),
              "tellusererror Illegal position: 8/8/8/8/8/8/8/8 w - -\n"
              "tellusererror Illegal position: " +
                  std::string(240, '1') + "\n");
    EXPECT_EQ(position_key, key);
    EXPECT_EQ(std::memcmp(kinds, board_kind, sizeof kinds), 0);
    EXPECT_EQ(history_count, 1);
    EXPECT_EQ(from_start_position, 1);

    // In force mode the engine stays out of the game; otherwise it takes the side not to move.
    run_loop("setboard 4k3/8/8/8/8/8/8/4K2R b K - 0 1\n");
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(engine_side, EMPTY);
    run_loop("new\nsetboard 4k3/8/8/8/8/8/8/4K2R b K - 0 1\n");
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(castle_rights, CASTLE_WK);
    EXPECT_EQ(history_count, 0);
    EXPECT_EQ(from_start_position, 0);
}

TEST_F(CommandLoopTest, TakeBacksAndGameEndsKeepTheBoardConsistent) {
    run_loop("new\nforce\ne2e4\ne7e5\nundo\nundo\nundo\n");
    EXPECT_EQ(history_count, 0);
    EXPECT_TRUE(search_ply >= 0 && search_ply <= history_count);
    EXPECT_TRUE(board_is_consistent());
    run_loop("e2e4\ne7e5\ng1f3\nremove\n");
    EXPECT_EQ(history_count, 1);
    EXPECT_TRUE(search_ply >= 0 && search_ply <= history_count);
    EXPECT_TRUE(board_is_consistent());
    run_loop("new\nforce\nf2f3\ne7e5\ng2g4\nd8h4\n");
    EXPECT_EQ(game_over, 1);
    EXPECT_EQ(history_count, 0);
    EXPECT_EQ(engine_side, EMPTY);
    EXPECT_TRUE(search_ply >= 0 && search_ply <= history_count);
    EXPECT_TRUE(board_is_consistent());
}

} // namespace
