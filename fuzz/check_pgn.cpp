// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// PGN text through quillet-book's reader: the games are cut out and each one from the initial
// position is replayed move by move, as the tool does. A move the reader plays must leave a
// sound position, and a move it refuses must leave the board as it was.
#include "fuzz/checks.h"

#include "frontend/frontend.h"
#include "fuzz/harness.h"
#include "tools/pgn.h"

std::string check_pgn_input(const uint8_t *data, size_t size) {
    prepare_engine();
    QuietOutput quiet;
    std::string text(reinterpret_cast<const char *>(data), size);
    int game_count = 0;
    std::vector<PgnGame> games = split_games(text, game_count);
    for (const PgnGame &game : games) {
        (void)game_label(game);
        if (!game.syntax_error.empty() || !tag_value(game, "FEN").empty())
            continue;
        new_game();
        for (const std::string &word : game.moves) {
            if (history_count >= MAX_HISTORY - 1)
                break;
            PositionSnapshot before = take_snapshot();
            std::string problem;
            if (!play_san(word, problem)) {
                if (!same_position(before, take_snapshot()))
                    return "game " + std::to_string(game.number) + ": refused move " + word +
                           " changed the board";
                break;
            }
            std::string fault = position_fault();
            if (!fault.empty())
                return "game " + std::to_string(game.number) + ": after " + word + ": " + fault;
        }
    }
    return "";
}
