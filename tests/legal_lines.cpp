// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

#include "legal_lines.h"

#include <sstream>

#include "board/board.h"
#include "frontend/frontend.h"

// Replays moves given as text on a board in this process and picks replies out of a running
// engine's output. set_game and first_unplayable both apply their moves through play_text, so each
// move is judged in the position left by those before it. wait_move hands wait_match the pattern
// to look for.
std::vector<std::string> words(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

bool play_text(const std::string &text) {
    search_ply = 0;
    MoveList list;
    int count = generate_moves(side_to_move, list);
    for (int i = 0; i < count; i++)
        if (text == move_to_text(list[i].from, list[i].to, list[i].type) && make_move(list[i]))
            return true;
    return false;
}

bool set_game(const std::string &fen, const std::vector<std::string> &moves) {
    init_keys();
    if (fen.empty())
        new_game();
    else if (!load_fen_record(fen.c_str()))
        return false;
    for (const std::string &m : moves)
        if (!play_text(m))
            return false;
    return true;
}

std::string first_unplayable(const std::vector<std::string> &line) {
    int played = 0;
    std::string bad;
    for (const std::string &m : line) {
        if (!play_text(m)) {
            bad = m;
            break;
        }
        played++;
    }
    // Only what was played is taken back: if the third of five moves fails, played is 2 and
    // unmake_move runs twice.
    for (int i = 0; i < played; i++)
        unmake_move();
    return bad;
}

std::string wait_match(EngineProcess &engine, size_t at, const std::regex &pattern,
                       int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        std::string tail = engine.output().substr(at);
        std::smatch match;
        if (std::regex_search(tail, match, pattern))
            return match[1].str();
        // The needle is not expected to appear, so this is just a read lasting up to 50 ms that
        // lets output() grow.
        engine.wait_for("\x01 never printed", 50);
    }
    return "";
}

std::string wait_move(EngineProcess &engine, size_t at, int timeout_ms) {
    // The line end in the pattern holds the match back until the line is complete; otherwise
    // "e7e8" could be taken before its "q" has arrived.
    static const std::regex move_line("(?:^|\n)move ([a-h][1-8][a-h][1-8][qrbn]?) ?\n");
    return wait_match(engine, at, move_line, timeout_ms);
}
