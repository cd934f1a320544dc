// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Whole games through the engine with the endgame bitbase library: an attacker with a lone
// rook or queen, configured with the real library and its tables, plays out the ending against
// a defender without bitbases, the test relaying the moves between the two processes. With the
// library the attacker mates quickly from either colour; without it the engine plays on as
// before, with no score of the library's range anywhere.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

#if defined(QUILLET_EGBBGEN_EXE) && defined(QUILLET_EGBB_LIBRARY)

namespace {

// Scores the library answers for decided positions lie in this band (a win is 9000 minus the
// plies to mate); the engine's own evaluation of these endings never reaches it, and the
// search's mate scores lie above it.
constexpr int LIBRARY_BAND_LOW = 8000;
constexpr int LIBRARY_BAND_HIGH = 9742;
bool in_library_band(int score) {
    int magnitude = score < 0 ? -score : score;
    return magnitude >= LIBRARY_BAND_LOW && magnitude <= LIBRARY_BAND_HIGH;
}

// Generous for a sanitizer build: one search of these endings takes well under a second.
constexpr int MOVE_TIMEOUT_MS = 120000;
constexpr int DEFENDER_DEPTH = 3;
constexpr int ATTACKER_DEPTH = 4;

const std::regex MOVE_LINE("(^|\n)move ([a-h][1-8][a-h][1-8][qrbn]?) ?\n");
const std::regex RESULT_LINE("(^|\n)((1-0|0-1|1/2-1/2) \\{[^}\n]*\\})\n");
const std::regex
    THINKING_LINE("(^|\n)[0-9]+ (-?[0-9]+) [0-9]+ [0-9]+( [a-h][1-8][a-h][1-8][qrbn ])+");

std::vector<int> thinking_scores(const std::string &text) {
    std::vector<int> scores;
    for (std::sregex_iterator it(text.begin(), text.end(), THINKING_LINE), end; it != end; ++it)
        scores.push_back(std::stoi((*it)[2]));
    return scores;
}

std::string result_in(const std::string &text) {
    std::smatch match;
    return std::regex_search(text, match, RESULT_LINE) ? match[2].str() : std::string();
}

// One engine of a game and how far the test has read its output.
struct Player {
    explicit Player(const std::string &dir) : engine(dir) {}
    EngineProcess engine;
    size_t read = 0;
};

int next_ping = 0;

// Sends a ping and returns everything the engine printed after p.read up to its answer; p.read
// moves past the answer. Empty when no answer came.
std::string synchronise(Player &p) {
    std::string pong = "pong " + std::to_string(++next_ping) + "\n";
    p.engine.send("ping " + std::to_string(next_ping));
    if (!p.engine.wait_for(pong, MOVE_TIMEOUT_MS))
        return std::string();
    size_t at = p.engine.output().find(pong, p.read);
    std::string text = p.engine.output().substr(p.read, at - p.read);
    p.read = at + pong.size();
    return text;
}

// One move of an engine that is on turn: the move word, the scores of its thinking lines and
// the result line it printed after the move, if any.
struct Turn {
    bool moved = false;
    std::string move;
    std::vector<int> scores;
    std::string result;
};

Turn take_turn(Player &p) {
    Turn turn;
    auto start = std::chrono::steady_clock::now();
    while (!turn.moved) {
        std::string fresh = p.engine.output().substr(p.read);
        std::smatch match;
        if (std::regex_search(fresh, match, MOVE_LINE)) {
            turn.moved = true;
            turn.move = match[2].str();
        } else if (std::chrono::steady_clock::now() - start >
                   std::chrono::milliseconds(MOVE_TIMEOUT_MS)) {
            return turn;
        } else {
            // Reads what arrives within a few milliseconds.
            p.engine.wait_for("\x01 never printed", 5);
        }
    }
    // The engine waits for the opponent once it has moved, so a ping is answered only after
    // the game-end check that follows the move.
    std::string text = synchronise(p);
    size_t move_at = text.find("move " + turn.move);
    if (move_at == std::string::npos) {
        turn.moved = false; // no answer to the ping
        return turn;
    }
    turn.scores = thinking_scores(text.substr(0, move_at));
    turn.result = result_in(text.substr(move_at));
    return turn;
}

struct Game {
    std::string failure;            // empty when the game ran without a fault
    std::vector<std::string> moves; // all moves of both sides, in order
    int attacker_moves = 0;
    std::string result;          // the result line that ended the game, if any
    std::string defender_result; // the line the defender printed on the last move it received
    std::vector<std::vector<int>> attacker_scores; // thinking scores, one list per search
    std::vector<int> defender_scores;
    std::string attacker_output;
    std::string defender_output;
};

// Plays from fen (the attacker to move) until a result line or until the attacker has made
// move_cap moves. The attacker runs in attacker_dir, the defender in an empty directory.
Game play_game(const std::string &attacker_dir, const std::string &fen, int move_cap) {
    Game game;
    std::string defender_dir = make_temp_dir();
    {
        Player attacker(attacker_dir);
        Player defender(defender_dir);
        const std::string setup = "xboard\nprotover 2\npost\nnew\nforce\nsetboard " + fen + "\n";
        attacker.engine.send(setup + "sd " + std::to_string(ATTACKER_DEPTH) + "\ngo");
        defender.engine.send(setup + "sd " + std::to_string(DEFENDER_DEPTH));
        bool defender_started = false;
        while (true) {
            Turn a = take_turn(attacker);
            if (!a.moved) {
                game.failure = "the attacker made no move";
                break;
            }
            game.attacker_moves++;
            game.moves.push_back(a.move);
            game.attacker_scores.push_back(a.scores);
            // The defender gets the move also after the game's end, to see it announce the end.
            defender.engine.send(a.move);
            if (!a.result.empty()) {
                game.result = a.result;
                game.defender_result = result_in(synchronise(defender));
                break;
            }
            if (game.attacker_moves >= move_cap)
                break;
            // The defender's side is given once, by "go" after the first move in force mode.
            if (!defender_started) {
                defender.engine.send("go");
                defender_started = true;
            }
            Turn d = take_turn(defender);
            if (!d.moved) {
                game.failure = "the defender made no move";
                break;
            }
            game.moves.push_back(d.move);
            game.defender_scores.insert(game.defender_scores.end(), d.scores.begin(),
                                        d.scores.end());
            if (!d.result.empty()) {
                game.result = d.result;
                break;
            }
            attacker.engine.send(d.move);
        }
        attacker.engine.send("force\nquit");
        defender.engine.send("force\nquit");
        int attacker_status = attacker.engine.finish();
        int defender_status = defender.engine.finish();
        if (game.failure.empty() && (attacker_status != 0 || defender_status != 0))
            game.failure = "an engine did not exit normally";
        game.attacker_output = attacker.engine.output();
        game.defender_output = defender.engine.output();
    }
    std::filesystem::remove_all(defender_dir);
    return game;
}

std::string describe(const Game &game) {
    std::ostringstream text;
    text << "moves:";
    for (const std::string &m : game.moves)
        text << ' ' << m;
    text << "\nresult: " << game.result << "\n--- attacker ---\n"
         << game.attacker_output << "\n--- defender ---\n"
         << game.defender_output;
    return text.str();
}

void expect_no_protocol_errors(const Game &game) {
    for (const std::string *out : {&game.attacker_output, &game.defender_output}) {
        EXPECT_EQ(out->find("Illegal move"), std::string::npos) << describe(game);
        EXPECT_EQ(out->find("Error"), std::string::npos) << describe(game);
    }
}

bool copy_file(const std::string &from, const std::string &to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() && out.good();
}

// Start positions, the attacker to move, kings in the middle of the board. The tables give
// the KRK one a mate in 14 (27 plies) and the KQK one a mate in 8 (15 plies) with best play,
// so an attacker that follows them mates within that many moves whatever the defence; the
// limits leave two moves of room. The last two are the same positions with the colours
// reversed.
struct Start {
    const char *name;
    const char *fen;
    int move_limit;     // attacker moves within which the mate has to come
    const char *result; // the attacker's mate
};
const Start KRK = {"KRK", "8/8/5K2/3k4/8/2R5/8/8 w - - 0 1", 16, "1-0 {White mates}"};
const Start KQK = {"KQK", "8/7Q/2k5/8/8/5K2/8/8 w - - 0 1", 10, "1-0 {White mates}"};
const Start KRK_BLACK = {"KRK, attacker Black", "8/8/2r5/8/3K4/5k2/8/8 b - - 0 1", 16,
                         "0-1 {Black mates}"};
const Start KQK_BLACK = {"KQK, attacker Black", "8/8/5k2/8/8/2K5/7q/8 b - - 0 1", 10,
                         "0-1 {Black mates}"};

// Without the library the attacker plays this many moves (or to the game's end).
constexpr int NO_LIBRARY_MOVE_CAP = 15;
// Below the engine's own score for a rook or a queen more.
constexpr int OWN_WIN_LOW = 300;

class BitbaseGames : public ::testing::Test {
  protected:
    // One directory for the whole suite: the tables, the library and a quillet.ini naming it.
    static void SetUpTestSuite() {
        library_dir_ = make_temp_dir() + "/";
        ToolRun generator = run_tool(QUILLET_EGBBGEN_EXE, {library_dir_, "krk", "kqk"});
        write_file(library_dir_ + "generator.log", generator.out + generator.err);
        generator_status_ = generator.status;
        library_copied_ = copy_file(QUILLET_EGBB_LIBRARY, library_dir_ + "egbbdll.dll");
        write_file(library_dir_ + "quillet.ini", "hash 16\npath " + library_dir_ + "\n");
        no_path_dir_ = make_temp_dir();
        write_file(no_path_dir_ + "/quillet.ini", "hash 16\n");
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(library_dir_);
        std::filesystem::remove_all(no_path_dir_);
    }
    void SetUp() override {
        ASSERT_EQ(generator_status_, 0) << "quillet-egbbgen failed";
        ASSERT_TRUE(std::filesystem::exists(library_dir_ + "krk.egb"));
        ASSERT_TRUE(std::filesystem::exists(library_dir_ + "kqk.egb"));
        ASSERT_TRUE(library_copied_);
    }

    // The attacker, configured with the library, mates within the start's limit; every one of
    // its thinking lines scores a win for it (the library's band, or a mate the search found),
    // and its first search scores inside the library's band only.
    static void expect_mate_with_library(const Start &start) {
        Game game = play_game(library_dir_, start.fen, 50);
        SCOPED_TRACE(start.name);
        ASSERT_EQ(game.failure, "") << describe(game);
        expect_no_protocol_errors(game);
        EXPECT_EQ(game.result, start.result) << describe(game);
        EXPECT_EQ(game.defender_result, start.result) << describe(game);
        EXPECT_LE(game.attacker_moves, start.move_limit) << describe(game);
        ASSERT_FALSE(game.attacker_scores.empty());
        ASSERT_FALSE(game.attacker_scores.front().empty()) << describe(game);
        for (int score : game.attacker_scores.front())
            EXPECT_TRUE(in_library_band(score) && score > 0) << score << "\n" << describe(game);
        for (const std::vector<int> &search : game.attacker_scores)
            for (int score : search)
                EXPECT_GE(score, LIBRARY_BAND_LOW) << describe(game);
        std::printf("[ with library ] %s: %d moves of the attacker, result \"%s\"\n", start.name,
                    game.attacker_moves, game.result.c_str());
    }

    // Without a path line the attacker plays legal moves, no score anywhere comes from the
    // library's band, and the game is move for move the one of an engine without any
    // configuration file.
    static void expect_unchanged_without_library(const Start &start) {
        Game game = play_game(no_path_dir_, start.fen, NO_LIBRARY_MOVE_CAP);
        SCOPED_TRACE(start.name);
        ASSERT_EQ(game.failure, "") << describe(game);
        expect_no_protocol_errors(game);
        EXPECT_TRUE(!game.result.empty() || game.attacker_moves == NO_LIBRARY_MOVE_CAP)
            << describe(game);
        // The first search cannot meet a repetition yet: the engine's own evaluation of a
        // rook or queen more, and nothing of the library's band.
        ASSERT_FALSE(game.attacker_scores.front().empty()) << describe(game);
        for (int score : game.attacker_scores.front())
            EXPECT_TRUE(score > OWN_WIN_LOW && score < LIBRARY_BAND_LOW) << score << "\n"
                                                                         << describe(game);
        for (const std::vector<int> &search : game.attacker_scores)
            for (int score : search)
                EXPECT_FALSE(in_library_band(score)) << score << "\n" << describe(game);
        for (int score : game.defender_scores)
            EXPECT_FALSE(in_library_band(score)) << score << "\n" << describe(game);

        std::string bare_dir = make_temp_dir();
        Game bare = play_game(bare_dir, start.fen, NO_LIBRARY_MOVE_CAP);
        std::filesystem::remove_all(bare_dir);
        EXPECT_EQ(bare.moves, game.moves) << describe(game) << "\n=== without quillet.ini ===\n"
                                          << describe(bare);
        EXPECT_EQ(bare.attacker_scores, game.attacker_scores);
        std::printf("[ no library   ] %s: %d moves of the attacker, result \"%s\"\n", start.name,
                    game.attacker_moves, game.result.c_str());
    }

    static std::string library_dir_;
    static std::string no_path_dir_;
    static int generator_status_;
    static bool library_copied_;
};

std::string BitbaseGames::library_dir_;
std::string BitbaseGames::no_path_dir_;
int BitbaseGames::generator_status_ = -1;
bool BitbaseGames::library_copied_ = false;

TEST_F(BitbaseGames, RookMatesQuicklyWithTheLibrary) { expect_mate_with_library(KRK); }

TEST_F(BitbaseGames, QueenMatesQuicklyWithTheLibrary) { expect_mate_with_library(KQK); }

// The library stores these endings with White as the stronger side and answers Black's
// through the colour-reversed position.
TEST_F(BitbaseGames, BlackAttackerMatesQuicklyWithTheLibrary) {
    expect_mate_with_library(KRK_BLACK);
    expect_mate_with_library(KQK_BLACK);
}

// A won position's score is 9000 less the plies from the root to the mate at every depth, and a
// lost one the negative of that: the search counts the library's distances from its root, also
// through the transposition table, however deep the leaf that the library answered.
TEST_F(BitbaseGames, RootScoresCountThePliesFromTheRoot) {
    const struct {
        const char *name;
        const char *fen;
        int score;
    } cases[] = {
        {KRK.name, KRK.fen, 9000 - 27},
        {KRK_BLACK.name, KRK_BLACK.fen, 9000 - 27},
        {KQK.name, KQK.fen, 9000 - 15},
        // The KRK start after White's first move of a shortest mate, Black to move.
        {"KRK, the defender to move", "8/8/8/3k1K2/8/2R5/8/8 b - - 0 1", -(9000 - 26)},
    };
    for (const auto &c : cases) {
        EngineProcess engine(library_dir_);
        engine.send(std::string("xboard\nprotover 2\npost\nforce\nsetboard ") + c.fen +
                    "\nsd 9\ngo");
        ASSERT_TRUE(engine.wait_for("move ", MOVE_TIMEOUT_MS)) << engine.output();
        engine.send("force\nping 1");
        ASSERT_TRUE(engine.wait_for("pong 1\n", MOVE_TIMEOUT_MS)) << engine.output();
        std::vector<int> scores = thinking_scores(engine.output());
        ASSERT_GE(scores.size(), 8u) << c.name << "\n" << engine.output();
        for (int score : scores)
            EXPECT_EQ(score, c.score) << c.name << "\n" << engine.output();
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }
}

TEST_F(BitbaseGames, WithoutTheLibraryNothingChanges) {
    expect_unchanged_without_library(KRK);
    expect_unchanged_without_library(KQK);
}

} // namespace

#else

TEST(BitbaseGames, SkippedWithoutTheBitbaseComponent) {
    GTEST_SKIP() << "built without the egbb component";
}

#endif
