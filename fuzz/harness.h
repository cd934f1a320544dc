// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// What the engine checks share: the engine set up once for many runs, the position globals
// kept for comparison, the soundness of a position, and standard streams put aside.
#pragma once

#include <string>

#include "board/board.h"

// Once per process: keys, small tables (so that the setups' emptying of them stays cheap) and a
// scratch directory for files the checks write.
void prepare_engine();
// The scratch directory, with its trailing separator.
const std::string &scratch_dir();

// Every global of the position.
struct PositionSnapshot {
    int kind[64];
    int color[64];
    int side;
    int rights;
    int ep;
    int fifty;
    int history;
    uint64_t key;
    int count[2][6];
    int kings[2];
    int pieces[2];
    int pawns[2];
};
PositionSnapshot take_snapshot();
bool same_position(const PositionSnapshot &a, const PositionSnapshot &b);

// Why the current position is not a sound, playable one (its bookkeeping disagrees with the
// board, the side not to move stands in check, a castling right or en-passant square the
// placement cannot have), or an empty text.
std::string position_fault();

// Standard output goes to /dev/null while one of these lives (the engine prints a great deal).
class QuietOutput {
  public:
    QuietOutput();
    ~QuietOutput();
    QuietOutput(const QuietOutput &) = delete;
    QuietOutput &operator=(const QuietOutput &) = delete;

  private:
    int saved_;
};

// The text of an input: its bytes up to the first zero byte, at most limit of them.
std::string input_text(const uint8_t *data, size_t size, size_t limit);
