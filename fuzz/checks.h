// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The checks behind the fuzz targets. Each takes one input of arbitrary bytes, runs it through
// the part of the engine it names and gives a description of the first fault it saw, or an
// empty text. Memory errors and undefined behaviour are the sanitizers' to report; these look
// for wrong results. The fuzz targets abort on a fault; the regression tests replay fixture
// files through the same checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The command loop, fed the bytes as its standard input one line at a time; after every line
// the position must be consistent and playable.
std::string check_protocol_input(const uint8_t *data, size_t size);
// The search threads that every input of the two command-loop checks starts with: 1 unless a
// target sets more before its first input. A "cores" line or a Threads option of an input holds
// to the input's end.
extern int check_search_threads;
// The UCI command loop, fed the bytes as its standard input all at once; afterwards the
// position must be consistent and playable.
std::string check_uci_input(const uint8_t *data, size_t size);
// A FEN record (or the joined text the protocol hands to the setup): every move made and taken
// back, the evaluation and a short search.
std::string check_fen_input(const uint8_t *data, size_t size);
// quillet.ini text through the configuration reader.
std::string check_config_input(const uint8_t *data, size_t size);
// An opening-book file, followed from the initial position as far as its moves go.
std::string check_book_input(const uint8_t *data, size_t size);
// PGN text through quillet-book's reader, every game replayed on the engine's board.
std::string check_pgn_input(const uint8_t *data, size_t size);
// Arguments of probe_egbb over the tables in the directory named by set_bitbase_table_dir.
std::string check_bitbase_input(const uint8_t *data, size_t size);

// The directory (with its trailing separator) whose tables check_bitbase_input loads, before
// its first call.
void set_bitbase_table_dir(const char *dir);
