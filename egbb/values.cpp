// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Table codes, the values the generator compares, and the scores the library answers.
//
// Score of a decided position, from the side to move's point of view, p being the plies to
// mate with best play on both sides: a win (p odd, mate in (p + 1) / 2 moves) scores
// SCORE_WIN - p, a loss (p even, mated after p / 2 moves) -(SCORE_WIN - p), a draw 0. Every
// ending mates in at most MAX_PLIES plies, so a win scores between 8750 and 8999: above any
// static evaluation of four men, below the search's mate scores.
#include "egbb/egbb.h"

namespace egbb {

int value_of_code(int code) {
    if (code == CODE_DRAW)
        return 0;
    int plies = code - 1;
    return (plies & 1) ? VALUE_MATE - plies : -(VALUE_MATE - plies);
}

int code_of_value(int value) {
    if (value == 0)
        return CODE_DRAW;
    return 1 + plies_of_value(value);
}

int parent_value(int child_value) {
    if (child_value > 0)
        return -(child_value - 1);
    if (child_value < 0)
        return -child_value - 1;
    return 0;
}

int plies_of_value(int value) {
    if (value > 0)
        return VALUE_MATE - value;
    if (value < 0)
        return VALUE_MATE + value;
    return 0;
}

int score_of_code(int code) {
    if (code == CODE_DRAW)
        return 0;
    int plies = code - 1;
    return (plies & 1) ? SCORE_WIN - plies : -(SCORE_WIN - plies);
}

} // namespace egbb
