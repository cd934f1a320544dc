// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// A FEN record through the setup, then every move of the position made and taken back, the
// evaluation and a short search, each compared with what the position must give.
#include "fuzz/checks.h"

#include "eval/eval.h"
#include "frontend/frontend.h"
#include "fuzz/harness.h"
#include "search/search.h"

// Depth of the search run on every position set up; deep enough for the search's pruning and
// extensions, shallow enough for thousands of positions a second.
constexpr int CHECK_SEARCH_DEPTH = 3;
// No FEN record of a position is longer.
constexpr size_t FEN_LIMIT = 256;

static bool is_legal_here(const Move &m, const Move *list, int count) {
    for (int i = 0; i < count; i++) {
        if (list[i].from == m.from && list[i].to == m.to && list[i].type == m.type) {
            if (!make_move(list[i]))
                return false;
            unmake_move();
            return true;
        }
    }
    return false;
}

static std::string move_name(const Move &m) { return move_to_text(m.from, m.to, m.type); }

// Makes and takes back every generated move: each accepted move leaves a sound position with
// the mover's king safe, and each move, accepted or refused, leaves no trace. Gives the number
// of legal moves through legal.
static std::string check_moves(const Move *list, int count, int *legal) {
    PositionSnapshot before = take_snapshot();
    int mover = side_to_move;
    *legal = 0;
    for (int i = 0; i < count; i++) {
        if (make_move(list[i])) {
            (*legal)++;
            std::string fault = position_fault();
            if (fault.empty() && in_check(mover))
                fault = "the mover's king is left in check";
            unmake_move();
            if (!fault.empty())
                return "after " + move_name(list[i]) + ": " + fault;
        }
        if (!same_position(before, take_snapshot()))
            return "making and taking back " + move_name(list[i]) + " changed the position";
    }
    return "";
}

// Every capture is among the moves.
static std::string check_captures(const Move *list, int count) {
    MoveList captures;
    int capture_count = generate_captures(side_to_move, captures);
    for (int i = 0; i < capture_count; i++) {
        bool found = false;
        for (int j = 0; j < count && !found; j++)
            found = same_squares(captures[i], list[j]) && captures[i].type == list[j].type;
        if (!found)
            return "capture " + move_name(captures[i]) + " is not among the moves";
    }
    return "";
}

static std::string check_position() {
    std::string fault = position_fault();
    if (!fault.empty())
        return "set up: " + fault;
    search_ply = 0;
    MoveList list;
    int count = generate_moves(side_to_move, list);
    int legal = 0;
    fault = check_moves(list, count, &legal);
    if (fault.empty())
        fault = check_captures(list, count);
    if (!fault.empty())
        return fault;

    // The widest window: a material lead far past it makes the lazy exit answer the window's
    // bound itself, which the search above it can handle; nothing may lie beyond the bounds.
    int score = evaluate(-MATE, MATE);
    if (score < -MATE || score > MATE)
        return "evaluation " + std::to_string(score) + " outside the mate bounds";

    PositionSnapshot before = take_snapshot();
    max_depth = MAX_PLY;
    move_time_ms = UNLIMITED_TIME_MS;
    search_checks_enabled = 0;
    Move best = search_position(CHECK_SEARCH_DEPTH);
    search_checks_enabled = 1;
    if (!same_position(before, take_snapshot()))
        return "the search changed the position";
    if (legal > 0 && !is_legal_here(best, list, count))
        return "the search gave " + move_name(best) + ", no legal move, with " +
               std::to_string(legal) + " legal moves";
    return "";
}

std::string check_fen_input(const uint8_t *data, size_t size) {
    prepare_engine();
    QuietOutput quiet;
    std::string text = input_text(data, size, FEN_LIMIT);
    new_game();
    PositionSnapshot before = take_snapshot();
    // The record as a front end writes it, else as the joined text the protocol builds.
    if (!load_fen_record(text.c_str()) && !load_fen(text.c_str())) {
        if (!same_position(before, take_snapshot()))
            return "a refused setup changed the position";
        return "";
    }
    return check_position();
}
