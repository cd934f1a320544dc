// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The PGN reader of quillet-book: games cut out of PGN text, and moves in standard algebraic
// notation played on the engine's own board by matching them against the generated legal moves.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One game as read from the PGN text, before it is replayed.
struct PgnGame {
    int number = 0;                                        // 1-based, counted over all files
    std::vector<std::pair<std::string, std::string>> tags; // in file order
    std::vector<std::string> moves;                        // the main line's move words
    std::string result_token;                              // the movetext's closing result
    std::string syntax_error;                              // empty when the text was sound
};

// The value of a tag of the game, empty when it has none.
std::string tag_value(const PgnGame &game, const char *name);
// How a game is named in messages: its number and the White, Black and Event tags it has.
std::string game_label(const PgnGame &game);
// 1 for "1-0", "0-1", "1/2-1/2" and "*".
int is_result_token(const std::string &word);
// Cuts PGN text into games, numbering them on from game_count (which it advances). A tag
// section after movetext starts a new game; a result token ends one. Comments, ';' remarks, '%'
// lines, variations (nested), numeric glyphs and move numbers are dropped; the main line's move
// words stay in order.
std::vector<PgnGame> split_games(const std::string &text, int &game_count);
// Plays the move a word names on the engine's board. Returns 1 when exactly one legal move
// matches; otherwise leaves the board as it was and describes why in problem.
int play_san(const std::string &word, std::string &problem);
