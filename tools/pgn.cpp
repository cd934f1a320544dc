// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The PGN reader of quillet-book: the games of a PGN text, and their moves in standard
// algebraic notation matched against the engine's generated legal moves.
#include "tools/pgn.h"

#include <cstring>

#include "board/board.h"

// A move word taken apart: either a castling or a piece, a destination and the hints.
struct SanMove {
    int castle = 0; // 0 none, 1 king side, 2 queen side
    int kind = PAWN;
    int to = NO_SQUARE;
    int from_file = -1; // 0..7 when the word names it
    int from_row = -1;  // 0..7 (0 = rank 8) when the word names it
    int promotion = 0;  // MOVE_PROMO_Q..MOVE_PROMO_N, or 0
};

// ---- Reading PGN text ----

std::string tag_value(const PgnGame &game, const char *name) {
    for (const auto &tag : game.tags)
        if (tag.first == name)
            return tag.second;
    return "";
}

// How a game is named in messages: its number and the White, Black and Event tags it has.
std::string game_label(const PgnGame &game) {
    std::string label = "game " + std::to_string(game.number);
    const char *names[] = {"White", "Black", "Event"};
    std::string tags;
    for (const char *name : names) {
        std::string value = tag_value(game, name);
        if (value.empty())
            continue;
        tags += tags.empty() ? "" : ", ";
        tags += std::string(name) + " \"" + value + "\"";
    }
    // Opening lines such as the ECO classification have no players; their name tells them.
    if (tags.empty() && !tag_value(game, "Opening").empty())
        tags = "Opening \"" + tag_value(game, "Opening") + "\"";
    return tags.empty() ? label : label + " (" + tags + ")";
}

int is_result_token(const std::string &word) {
    return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*";
}

// Reads "[Name "Value"]" starting at text[i] == '['; returns the index after the ']'. The value
// may hold ']' and escaped quotes; a tag broken off at the line end keeps what it has.
static size_t read_tag(const std::string &text, size_t i, PgnGame &game) {
    size_t k = i + 1;
    std::string name;
    std::string value;
    while (k < text.size() && text[k] != '"' && text[k] != ']' && text[k] != '\n') {
        if (text[k] != ' ' && text[k] != '\t')
            name += text[k];
        k++;
    }
    if (k < text.size() && text[k] == '"') {
        for (k++; k < text.size() && text[k] != '"' && text[k] != '\n'; k++) {
            if (text[k] == '\\' && k + 1 < text.size())
                k++;
            value += text[k];
        }
        while (k < text.size() && text[k] != ']' && text[k] != '\n')
            k++;
    }
    game.tags.emplace_back(name, value);
    return k < text.size() && text[k] == ']' ? k + 1 : k;
}

// Cuts the PGN text into games. A tag section after movetext starts a new game; a result token
// ends one. Comments, ';' remarks, '%' lines, variations (nested), numeric glyphs and move
// numbers are dropped; the main line's move words stay in order.
std::vector<PgnGame> split_games(const std::string &text, int &game_count) {
    std::vector<PgnGame> games;
    PgnGame game;
    int in_game = 0;  // something of the current game has been read
    int in_moves = 0; // its movetext has begun
    int depth = 0;    // variation nesting
    auto finish = [&]() {
        if (in_game) {
            if (depth > 0 && game.syntax_error.empty())
                game.syntax_error = "variation not closed before the game ends";
            games.push_back(game);
        }
        game = PgnGame();
        in_game = in_moves = depth = 0;
    };
    auto start = [&]() {
        if (!in_game) {
            in_game = 1;
            game.number = ++game_count;
        }
    };
    size_t i = 0;
    size_t n = text.size();
    if (n >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;
    while (i < n) {
        char c = text[i];
        int line_start = i == 0 || text[i - 1] == '\n';
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            i++;
        } else if (c == '%' && line_start) {
            size_t end = text.find('\n', i);
            i = end == std::string::npos ? n : end;
        } else if (c == ';') {
            size_t end = text.find('\n', i);
            i = end == std::string::npos ? n : end;
        } else if (c == '{') {
            start();
            size_t end = text.find('}', i);
            if (end == std::string::npos) {
                if (game.syntax_error.empty())
                    game.syntax_error = "comment not closed";
                i = n;
            } else {
                i = end + 1;
            }
        } else if (c == '[' && depth == 0 && (!in_moves || line_start)) {
            if (in_moves)
                finish();
            start();
            i = read_tag(text, i, game);
        } else if (c == '(') {
            start();
            depth++;
            i++;
        } else if (c == ')') {
            if (depth == 0 && game.syntax_error.empty())
                game.syntax_error = "')' without a variation";
            depth = depth > 0 ? depth - 1 : 0;
            i++;
        } else {
            start();
            in_moves = 1;
            size_t end = i;
            while (end < n && !std::strchr(" \t\r\n{}();[", text[end]))
                end++;
            if (end == i) { // a stray '}' or '['
                if (depth == 0 && game.syntax_error.empty())
                    game.syntax_error = std::string("unexpected '") + c + "'";
                i++;
                continue;
            }
            std::string word = text.substr(i, end - i);
            i = end;
            if (depth > 0)
                continue;
            if (is_result_token(word)) {
                game.result_token = word;
                finish();
                continue;
            }
            // "12." and "12..." before a move, or standing alone.
            size_t digits = 0;
            while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9')
                digits++;
            if (digits > 0 && digits < word.size() && word[digits] == '.') {
                size_t dots = digits;
                while (dots < word.size() && word[dots] == '.')
                    dots++;
                word = word.substr(dots);
            } else if (digits == word.size()) {
                word.clear();
            }
            if (word.empty() || word[0] == '$')
                continue;
            game.moves.push_back(word);
        }
    }
    if (in_game && (!game.moves.empty() || !game.tags.empty()))
        finish();
    return games;
}

// ---- Moves in standard algebraic notation ----

static int piece_of_letter(char c) {
    switch (c) {
    case 'N':
        return KNIGHT;
    case 'B':
        return BISHOP;
    case 'R':
        return ROOK;
    case 'Q':
        return QUEEN;
    case 'K':
        return KING;
    default:
        return EMPTY;
    }
}

static int ends_with(const std::string &s, const char *tail) {
    size_t k = std::strlen(tail);
    return s.size() >= k && s.compare(s.size() - k, k, tail) == 0;
}

// Takes a move word apart; 1 when it has the shape of a move.
static int parse_san(const std::string &word, SanMove &san) {
    std::string s = word;
    for (;;) {
        if (!s.empty() && std::strchr("+#!?", s.back()))
            s.pop_back();
        else if (ends_with(s, "e.p."))
            s.resize(s.size() - 4);
        else
            break;
    }
    san = SanMove();
    if (s == "O-O" || s == "0-0") {
        san.castle = 1;
        return 1;
    }
    if (s == "O-O-O" || s == "0-0-0") {
        san.castle = 2;
        return 1;
    }
    if (s.size() >= 3 && promotion_of_letter(s.back()) != MOVE_NORMAL) {
        char before = s[s.size() - 2];
        if (before == '=' || before == '1' || before == '8') {
            san.promotion = promotion_of_letter(s.back());
            s.pop_back();
            if (before == '=')
                s.pop_back();
        }
    }
    if (s.size() < 2)
        return 0;
    char file = s[s.size() - 2];
    char rank = s[s.size() - 1];
    san.to = square_of_text(file, rank);
    if (san.to == NO_SQUARE)
        return 0;
    size_t first = 0;
    if (piece_of_letter(s[0]) != EMPTY) {
        san.kind = piece_of_letter(s[0]);
        first = 1;
    } else if (s[0] == 'P') {
        first = 1;
    }
    for (size_t k = first; k + 2 < s.size(); k++) {
        char c = s[k];
        if (c == 'x' || c == ':' || c == '-')
            continue;
        if (c >= 'a' && c <= 'h' && san.from_file < 0)
            san.from_file = c - 'a';
        else if (c >= '1' && c <= '8' && san.from_row < 0)
            san.from_row = '8' - c;
        else
            return 0;
    }
    if (san.promotion != 0 && san.kind != PAWN)
        return 0;
    // A pawn that changes file captures, and its word names the file it comes from.
    if (san.kind == PAWN && san.from_file < 0)
        san.from_file = file_of(san.to);
    return 1;
}

static int san_matches(const SanMove &san, const Move &m) {
    if (san.castle != 0)
        return m.type == MOVE_CASTLE && file_of(m.to) == (san.castle == 1 ? 6 : 2);
    if (m.type == MOVE_CASTLE || board_kind[m.from] != san.kind || m.to != san.to)
        return 0;
    if (san.from_file >= 0 && file_of(m.from) != san.from_file)
        return 0;
    if (san.from_row >= 0 && row_of(m.from) != san.from_row)
        return 0;
    if (san.promotion != 0)
        return m.type == san.promotion;
    return m.type < MOVE_PROMO_Q;
}

// Plays the move a word names on the engine's board. Returns 1 when exactly one legal move
// matches; otherwise leaves the board as it was and describes why in problem.
int play_san(const std::string &word, std::string &problem) {
    SanMove san;
    if (!parse_san(word, san)) {
        problem = "not a move";
        return 0;
    }
    MoveList list;
    search_ply = 0;
    int count = generate_moves(side_to_move, list);
    int matches = 0;
    Move found = no_move;
    for (int i = 0; i < count; i++) {
        if (!san_matches(san, list[i]) || !make_move(list[i]))
            continue;
        unmake_move();
        if (matches++ == 0)
            found = list[i];
    }
    if (matches != 1) {
        problem = matches == 0 ? "no legal move matches" : "more than one legal move matches";
        return 0;
    }
    make_move(found);
    search_ply = 0;
    return 1;
}
