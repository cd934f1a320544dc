// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Moves as coordinate text (e2e4, e7e8q) in both directions, and the check for a game ended on
// the board with its result line.
#include <cstdio>

#include "frontend/frontend.h"

// 1 once check_game_end has printed a result line; 0 from start-up and after "new"
// (start_new_game). The command loop stops the engine playing while it is set.
int game_over;

void print_move(int from, int to, int type) {
    char text[MOVE_TEXT_SIZE];
    write_move_text(text, from, to, type, 0);
    std::printf("move %s\n", text);
}

static int is_file_letter(char c) { return c >= 'a' && c <= 'h'; }
static int is_rank_digit(char c) { return c >= '0' && c <= '9'; }

int play_move_text(const char *word) {
    // 1. syntax: letter, digit, letter, digit (tested in turn, so a short word stops at its end)
    if (!is_file_letter(word[0]) || !is_rank_digit(word[1]) || !is_file_letter(word[2]) ||
        !is_rank_digit(word[3]))
        return MOVE_TEXT_MALFORMED;
    // 2. squares; the rank digits 0 and 9 name no square, so nothing on the board is read
    if (word[1] == '0' || word[1] == '9' || word[3] == '0' || word[3] == '9')
        return MOVE_TEXT_ILLEGAL;
    int from = square_of_text(word[0], word[1]);
    int to = square_of_text(word[2], word[3]);
    // 3. requested type: only a pawn reaching the last rank reads the fifth character
    int type = MOVE_NORMAL;
    if (board_kind[from] == PAWN && (to < 8 || to > 55))
        type = promotion_of_letter(word[4]);
    // 4. castling, en passant and the double push come from the position
    int special = special_move_type(from, to, word);
    if (special == MOVE_CASTLE || special == MOVE_EP || special == MOVE_DOUBLE)
        type = special;
    // 5.-6. the first generated move that matches and that make_move accepts is played
    if (play_matching_move(from, to, type))
        return MOVE_TEXT_PLAYED;
    // 7. nothing matched
    return MOVE_TEXT_ILLEGAL;
}

void parse_user_move(const char *word) {
    int outcome = play_move_text(word);
    if (outcome == MOVE_TEXT_MALFORMED)
        std::printf("Error (unknown command): %s\n", word);
    else if (outcome == MOVE_TEXT_ILLEGAL)
        std::printf("Illegal move: %s\n", word);
}

int play_matching_move(int from, int to, int type) {
    search_ply = 0;
    return play_generated_move(from, to, type);
}

void announce_game_end() {
    search_ply = 0;
    MoveList list;
    int count = generate_moves(side_to_move, list);
    check_game_end(list, count);
}

// 1 when some listed move is legal; the position is left as it was.
static int has_legal_move(const Move *list, int count) {
    for (int i = 0; i < count; i++) {
        if (make_move(list[i])) {
            unmake_move();
            return 1;
        }
    }
    return 0;
}

static void announce_result(const char *line) {
    std::printf("%s\n", line);
    game_over = 1;
}

void check_game_end(const Move *list, int count) {
    // 1-2. no legal move: mate or stalemate, before any draw rule
    if (!has_legal_move(list, count)) {
        if (!in_check(side_to_move))
            announce_result("1/2-1/2 {Stalemate}");
        else if (side_to_move == WHITE)
            announce_result("0-1 {Black mates}");
        else
            announce_result("1-0 {White mates}");
        return;
    }
    // 3. the current position is there for the third time since the last capture or pawn move,
    // each time with the same castling rights and en-passant right, so that the front end
    // finds the claim true
    if (claim_repetition_count() == 2) {
        announce_result("1/2-1/2 {Draw by repetition}");
        return;
    }
    // 4. fifty moves of each side without capture or pawn move
    if (fifty_count >= 100) {
        announce_result("1/2-1/2 {Draw by 50 move rule}");
        return;
    }
    // 5. neither side can mate
    if (insufficient_material())
        announce_result("1/2-1/2 {Draw by insufficient material}");
}

// The square of some bishop of side, or NO_SQUARE.
static int bishop_square(int side) {
    for (int square = 0; square < 64; square++)
        if (board_kind[square] == BISHOP && board_color[square] == side)
            return square;
    return NO_SQUARE;
}

int insufficient_material() {
    if (pawn_material[WHITE] != 0 || pawn_material[BLACK] != 0)
        return 0;
    if (piece_material[WHITE] >= VALUE_ROOK || piece_material[BLACK] >= VALUE_ROOK)
        return 0;
    // Each side now has a bare king, one knight or one bishop.
    int white = piece_material[WHITE];
    int black = piece_material[BLACK];
    if (white == VALUE_KNIGHT)
        return black == 0;
    if (white == VALUE_BISHOP) {
        if (black == VALUE_KNIGHT)
            return 0;
        if (black == VALUE_BISHOP)
            return square_color(bishop_square(WHITE)) == square_color(bishop_square(BLACK));
        return 1;
    }
    return 1;
}
