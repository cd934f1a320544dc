// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// A plain chess board for checking the tables, written apart from the generator: the squares
// hold the library's argument codes, and moves are found by stepping over the board.
#pragma once

#include <string>
#include <vector>

// Board codes: the library's piece codes, plus a king of each colour.
constexpr int REF_EMPTY = 0;
constexpr int REF_WHITE_KING = 1;
constexpr int REF_BLACK_KING = 7;
constexpr int REF_WHITE_PAWN = 6;
constexpr int REF_BLACK_PAWN = 12;

struct RefBoard {
    int piece[64]; // a1 = 0 .. h8 = 63
    int side;      // 0 White to move, 1 Black
};

struct RefMove {
    int from;
    int to;
    int promotion;   // the piece code promoted to, 0 for none
    int double_push; // 1 for a pawn's two-square step
    int en_passant;  // 1 for an en-passant capture
};

// 0 for a white man, 1 for a black one, -1 for an empty square.
int ref_color(int code);
// A board from a FEN's placement and side fields ("8/8/.. w").
RefBoard ref_from_fen(const std::string &fen);
std::string ref_to_fen(const RefBoard &board);
int ref_attacked(const RefBoard &board, int square, int by_side);
int ref_in_check(const RefBoard &board, int side);
// 1 when the board could occur with its side to move: one king each, no pawn on the first or
// last rank, the side not to move not in check.
int ref_position_is_legal(const RefBoard &board);
// The legal moves; ep_square is the square passed by a double push just made, or -1.
std::vector<RefMove> ref_legal_moves(const RefBoard &board, int ep_square);
RefBoard ref_play(const RefBoard &board, const RefMove &move);

// Calls a probe function in the engine's way: squares scanned from a8 along the ranks down to
// h1, the first man met in slot 1.
using ProbeFunction = int (*)(int, int, int, int, int, int, int);
int ref_probe(const RefBoard &board, ProbeFunction probe);
