// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The test's own board, on which the moves and lines that the built engine prints are played
// back to see that each of them is legal where it stands.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"

// The words of text, split at white space.
std::vector<std::string> words(const std::string &text);

// Plays the move named by text (coordinate notation) in the engine of this process if it is a
// generated move that make_move accepts.
bool play_text(const std::string &text);

// Sets up the game (a FEN or the initial position, then moves) in this process.
bool set_game(const std::string &fen, const std::vector<std::string> &moves);

// The first move of line that cannot be played in its place, or "" when all can. The position
// is left as it was.
std::string first_unplayable(const std::vector<std::string> &line);

// Waits for a line of the engine's output after the first at characters that matches pattern;
// returns the pattern's first group, or "" when none came within timeout_ms.
std::string wait_match(EngineProcess &engine, size_t at, const std::regex &pattern, int timeout_ms);

// Waits for the engine's move line after the first at characters; returns its move, or ""
// when none came within timeout_ms.
std::string wait_move(EngineProcess &engine, size_t at, int timeout_ms = 120000);
