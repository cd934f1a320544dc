// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// quillet-pvcheck: replays lines of moves on the engine's own board, for tools that read the
// engine's thinking lines out of game records and must know whether each line is legal.
//
// Every line on standard input is three fields separated by '|':
//     START | GAME MOVES | LINE MOVES
// START is "startpos" or a FEN record; GAME MOVES are the moves played from it, LINE MOVES the
// moves to check after them, all in coordinate notation separated by blanks. For each input
// line one line is written and flushed:
//     ok N                  all N line moves are legal in turn
//     illegal K MOVE        the K-th line move (counted from 1), MOVE, is not legal there
//     bad-start | bad-game K MOVE
//                           the start cannot be set up, or the K-th game move is not legal
// A move is legal when it is spelled exactly as the engine spells one of its legal moves.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "frontend/frontend.h"

static std::vector<std::string> words_of(const std::string &text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            i++;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            i++;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Plays the legal move spelled as text; 0 when there is none.
static int play_text(const std::string &text) {
    search_ply = 0;
    MoveList list;
    int count = generate_moves(side_to_move, list);
    for (int i = 0; i < count; i++) {
        const Move &m = list[i];
        if (text != move_to_text(m.from, m.to, m.type))
            continue;
        if (make_move(m))
            return 1;
    }
    return 0;
}

static std::string trimmed(const std::string &text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    return start == std::string::npos ? "" : text.substr(start, end - start + 1);
}

static void check_line(const std::string &line) {
    size_t first = line.find('|');
    size_t second = first == std::string::npos ? first : line.find('|', first + 1);
    if (second == std::string::npos) {
        std::printf("bad-start\n");
        return;
    }
    std::string start = trimmed(line.substr(0, first));
    if (start == "startpos")
        new_game();
    else if (!load_fen_record(start.c_str())) {
        std::printf("bad-start\n");
        return;
    }
    std::vector<std::string> game = words_of(line.substr(first + 1, second - first - 1));
    for (size_t i = 0; i < game.size(); i++) {
        if (history_count >= MAX_HISTORY - 80 || !play_text(game[i])) {
            std::printf("bad-game %zu %s\n", i + 1, game[i].c_str());
            return;
        }
    }
    std::vector<std::string> moves = words_of(trimmed(line.substr(second + 1)));
    for (size_t i = 0; i < moves.size(); i++) {
        if (!play_text(moves[i])) {
            std::printf("illegal %zu %s\n", i + 1, moves[i].c_str());
            return;
        }
    }
    std::printf("ok %zu\n", moves.size());
}

int main() {
    init_keys();
    char buffer[65536];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        check_line(line);
        std::fflush(stdout);
        line.clear();
    }
    if (!line.empty()) {
        check_line(line);
        std::fflush(stdout);
    }
    return 0;
}
