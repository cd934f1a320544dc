// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Helpers shared by the board tests: square names, FEN setup, finding and playing generated
// moves by their text, and a byte-for-byte snapshot of the position globals.
#pragma once

#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "frontend/frontend.h"

// "e4" -> 36.
inline int sq(const char *name) { return (name[0] - 'a') + 8 * (8 - (name[1] - '0')); }

inline std::string square_name(int square) {
    std::string text;
    text += static_cast<char>('a' + file_of(square));
    text += static_cast<char>('8' - row_of(square));
    return text;
}

inline std::string move_name(const Move &m) {
    std::string text = square_name(m.from) + square_name(m.to);
    if (m.type >= MOVE_PROMO_Q)
        text += "qrbn"[m.type - MOVE_PROMO_Q];
    return text;
}

// The first four fields of a FEN record run together, as the command loop hands them over.
inline std::string joined_fen(const std::string &fen) {
    std::istringstream in(fen);
    std::string field;
    std::string joined;
    for (int i = 0; i < 4 && in >> field; i++)
        joined += field;
    return joined;
}

// Sets the position up as "setboard" does: load_fen and the game-wide effects of a set-up.
inline int setup(const std::string &fen) { return set_up_position(joined_fen(fen).c_str()); }

// The generated move with this text ("e2e4", "b7a8n"), or no_move.
inline Move find_move(const std::string &text) {
    MoveList moves;
    int count = generate_moves(side_to_move, moves);
    for (int i = 0; i < count; i++)
        if (move_name(moves[i]) == text)
            return moves[i];
    return no_move;
}

// Plays a generated move by its text; 0 when there is none or make_move refuses it.
inline int play(const std::string &text) {
    Move m = find_move(text);
    return m.type == MOVE_NONE ? 0 : make_move(m);
}

inline int play_line(std::initializer_list<const char *> moves) {
    for (const char *text : moves)
        if (!play(text))
            return 0;
    return 1;
}

// Plays a random game of up to plies moves from the position of the FEN, the same one for the
// same seed, and calls visit() in each position reached, the first one included. The game ends
// early where the side to move has no legal move. The moves stay on the board.
template <typename Visit>
void random_game(const std::string &fen, int plies, unsigned seed, Visit visit) {
    ASSERT_TRUE(setup(fen)) << fen;
    search_ply = 0; // as a search starts: the plies of the last game no longer count
    std::mt19937 random(seed);
    visit();
    for (int ply = 0; ply < plies; ply++) {
        MoveList moves;
        const int count = generate_moves(side_to_move, moves);
        if (count == 0)
            return;
        const int first = static_cast<int>(random() % static_cast<unsigned>(count));
        int i = 0;
        while (i < count && !make_move(moves[(first + i) % count]))
            i++;
        if (i == count)
            return;
        visit();
    }
}

// Every position global, copied; the history stack only as far as it is in use.
struct BoardSnapshot {
    int kind[64];
    int color[64];
    int side;
    int engine;
    int rights;
    int ep;
    int fifty;
    int history;
    int ply;
    uint64_t key;
    int count[2][6];
    int kings[2];
    int pieces[2];
    int pawns[2];
    uint64_t occupancy[2];
    uint64_t kinds[KING + 1];
    std::vector<UndoRecord> stack;

    static BoardSnapshot take() {
        BoardSnapshot s;
        std::memcpy(s.kind, board_kind, sizeof s.kind);
        std::memcpy(s.color, board_color, sizeof s.color);
        s.side = side_to_move;
        s.engine = engine_side;
        s.rights = castle_rights;
        s.ep = ep_square;
        s.fifty = fifty_count;
        s.history = history_count;
        s.ply = search_ply;
        s.key = position_key;
        std::memcpy(s.count, piece_count, sizeof s.count);
        std::memcpy(s.kings, king_square, sizeof s.kings);
        std::memcpy(s.pieces, piece_material, sizeof s.pieces);
        std::memcpy(s.pawns, pawn_material, sizeof s.pawns);
        std::memcpy(s.occupancy, occupied, sizeof s.occupancy);
        std::memcpy(s.kinds, kind_squares, sizeof s.kinds);
        s.stack.assign(history_stack, history_stack + history_count);
        return s;
    }

    // The name of the first field that differs, or "" when all are equal byte for byte.
    std::string diff(const BoardSnapshot &o) const {
        if (std::memcmp(kind, o.kind, sizeof kind) != 0)
            return "board_kind";
        if (std::memcmp(color, o.color, sizeof color) != 0)
            return "board_color";
        if (side != o.side)
            return "side_to_move";
        if (engine != o.engine)
            return "engine_side";
        if (rights != o.rights)
            return "castle_rights";
        if (ep != o.ep)
            return "ep_square";
        if (fifty != o.fifty)
            return "fifty_count";
        if (history != o.history)
            return "history_count";
        if (ply != o.ply)
            return "search_ply";
        if (key != o.key)
            return "position_key";
        if (std::memcmp(count, o.count, sizeof count) != 0)
            return "piece_count";
        if (std::memcmp(kings, o.kings, sizeof kings) != 0)
            return "king_square";
        if (std::memcmp(pieces, o.pieces, sizeof pieces) != 0)
            return "piece_material";
        if (std::memcmp(pawns, o.pawns, sizeof pawns) != 0)
            return "pawn_material";
        if (std::memcmp(occupancy, o.occupancy, sizeof occupancy) != 0)
            return "occupied";
        if (std::memcmp(kinds, o.kinds, sizeof kinds) != 0)
            return "kind_squares";
        if (stack.size() != o.stack.size() ||
            (!stack.empty() &&
             std::memcmp(stack.data(), o.stack.data(), stack.size() * sizeof(UndoRecord)) != 0))
            return "history_stack";
        return "";
    }
};

// Every board test starts from fresh keys and a search ply of 0.
class BoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        init_keys();
        search_ply = 0;
    }
};

constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char *KIWIPETE_FEN =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
