// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// What the bitbase tests share: the tables they read and the built library.
#pragma once

#include "egbb/egbb.h"

// The directory (with its separator) holding the tables of every ending the tests read. The
// test run generates them beforehand and names the directory in EGBB_TEST_TABLES; a test
// program started without it generates them into a temporary directory of its own. The
// first call also maps them for the lookups of egbb_core, so egbb::endings[].data is set.
const char *test_table_dir();

// The library egbbdll.dll as the engine loads it, already given test_table_dir().
struct BitbaseLibrary {
    int (*load_egbb)(char *path);
    int (*probe_egbb)(int side, int white_king, int black_king, int piece1, int square1, int piece2,
                      int square2);
};
const BitbaseLibrary &bitbase_library();

// Score of a win in the given number of plies, as the library answers it.
constexpr int win_score(int plies) { return 9000 - plies; }
