// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

#include "egbb/tests/reference_board.h"

#include <cctype>
#include <cstdlib>

namespace {

// Each row is a file change followed by a rank change. steps_to reads eight rows of the table it
// is given and slides_to reads four, so a table must keep its row count to suit its reader.
const int KNIGHT_STEPS[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
const int KING_STEPS[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
const int ROOK_STEPS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int BISHOP_STEPS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// The piece letter of a code, upper case for White.
char letter_of(int code) {
    // The position in the string is the piece code: 1 to 6 are White's men, 7 to 12 Black's, each
    // six in the same order. The blank at 0 makes kind_of answer ' ' for an empty square, which
    // matches no piece kind. code_of searches the same string, so the two must stay alike.
    const char *letters = " KQRBNPkqrbnp";
    return letters[code];
}

int code_of(char letter) {
    const char *letters = " KQRBNPkqrbnp";
    // Starting at 1 keeps a blank from being read as a piece; a letter outside the string ends the
    // program.
    for (int code = 1; code <= 12; code++)
        if (letters[code] == letter)
            return code;
    std::abort();
}

// The kind letter of a code regardless of colour: K, Q, R, B, N or P.
char kind_of(int code) { return static_cast<char>(std::toupper(letter_of(code))); }

// File and rank are tested apart because a square number alone hides a step over the side edge:
// one file right of h1 (7) would be 8, which is a2.
int inside(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

int slides_to(const RefBoard &board, int from, int target, const int (*steps)[2]) {
    for (int d = 0; d < 4; d++) {
        int file = from % 8 + steps[d][0], rank = from / 8 + steps[d][1];
        while (inside(file, rank)) {
            int square = rank * 8 + file;
            // The target is compared before the blocking test, so an occupied target still counts
            // as reached, whichever colour stands there.
            if (square == target)
                return 1;
            if (board.piece[square] != REF_EMPTY)
                break;
            file += steps[d][0], rank += steps[d][1];
        }
    }
    return 0;
}

int steps_to(int from, int target, const int (*steps)[2]) {
    for (int d = 0; d < 8; d++) {
        int file = from % 8 + steps[d][0], rank = from / 8 + steps[d][1];
        if (inside(file, rank) && rank * 8 + file == target)
            return 1;
    }
    return 0;
}

// Tells whether the man on from bears on target, leaving aside whose man stands there and whether
// moving would expose its own king. The square from must hold a man, since every kind not named in
// the switch is treated as a pawn; ref_attacked ensures this by its colour test.
int piece_attacks(const RefBoard &board, int from, int target) {
    int code = board.piece[from];
    switch (kind_of(code)) {
    case 'K':
        return steps_to(from, target, KING_STEPS);
    case 'N':
        return steps_to(from, target, KNIGHT_STEPS);
    case 'R':
        return slides_to(board, from, target, ROOK_STEPS);
    case 'B':
        return slides_to(board, from, target, BISHOP_STEPS);
    case 'Q':
        return slides_to(board, from, target, ROOK_STEPS) ||
               slides_to(board, from, target, BISHOP_STEPS);
    default: {
        int forward = ref_color(code) == 0 ? 1 : -1;
        // Only the diagonal squares count, occupied or not. A white pawn on e4 (28, rank 3, file
        // 4) attacks 35 and 37, both on rank 4 and one file away.
        return target / 8 == from / 8 + forward && std::abs(target % 8 - from % 8) == 1;
    }
    }
}

void add_target(const RefBoard &board, int from, int to, std::vector<RefMove> *moves) {
    if (to < 0)
        return;
    int victim = board.piece[to];
    // Own men block the move, and a king is never captured. Whether the mover's own king is left
    // in check is settled later, in ref_legal_moves.
    if (victim != REF_EMPTY && (ref_color(victim) == board.side || kind_of(victim) == 'K'))
        return;
    moves->push_back(RefMove{from, to, 0, 0, 0});
}

// Collects the plain moves in found first, so that pushes and captures reaching the last rank are
// expanded into promotions by one loop. The pawn must not already stand on its last rank, as the
// square ahead is read without a bounds test.
void pawn_moves(const RefBoard &board, int from, int ep_square, std::vector<RefMove> *moves) {
    int forward = board.side == 0 ? 1 : -1;
    int file = from % 8, rank = from / 8;
    int last_rank = board.side == 0 ? 7 : 0;
    std::vector<RefMove> found;
    int ahead = (rank + forward) * 8 + file;
    if (board.piece[ahead] == REF_EMPTY) {
        found.push_back(RefMove{from, ahead, 0, 0, 0});
        int start_rank = board.side == 0 ? 1 : 6;
        int two = (rank + 2 * forward) * 8 + file;
        // Nested under the test of the square ahead, so a pawn cannot jump over a man. The rank is
        // compared first, which keeps the lookup of two on the board.
        if (rank == start_rank && board.piece[two] == REF_EMPTY)
            found.push_back(RefMove{from, two, 0, 1, 0});
    }
    for (int side_step = -1; side_step <= 1; side_step += 2) {
        if (!inside(file + side_step, rank + forward))
            continue;
        int to = (rank + forward) * 8 + file + side_step;
        int victim = board.piece[to];
        if (victim != REF_EMPTY && ref_color(victim) != board.side && kind_of(victim) != 'K')
            found.push_back(RefMove{from, to, 0, 0, 0});
        // With ep_square at -1 this never matches, because to is always a board square here. After
        // White's e2-e4 the passed square is e3 (20), and a black pawn on d4 (27) reaches it with
        // side_step 1.
        if (to == ep_square && victim == REF_EMPTY)
            found.push_back(RefMove{from, to, 0, 0, 1});
    }
    for (const RefMove &move : found) {
        if (move.to / 8 != last_rank) {
            moves->push_back(move);
            continue;
        }
        // Codes 2 to 5 are queen, rook, bishop and knight; Black's are six higher, 8 to 11.
        for (int promoted = 2; promoted <= 5; promoted++) {
            RefMove promotion = move;
            promotion.promotion = promoted + (board.side == 0 ? 0 : 6);
            moves->push_back(promotion);
        }
    }
}

} // namespace

int ref_color(int code) {
    if (code == REF_EMPTY)
        return -1;
    return code <= 6 ? 0 : 1;
}

RefBoard ref_from_fen(const std::string &fen) {
    // Zeroing the board makes every square REF_EMPTY, so digits in the placement only need to
    // advance the file.
    RefBoard board = {};
    int rank = 7, file = 0;
    size_t i = 0;
    for (; i < fen.size() && fen[i] != ' '; i++) {
        char c = fen[i];
        if (c == '/') {
            rank--, file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            board.piece[rank * 8 + file] = code_of(c);
            file++;
        }
    }
    // i stopped at the blank after the placement, so the side letter is next. Anything but 'b',
    // including a missing field, means White to move.
    board.side = i + 1 < fen.size() && fen[i + 1] == 'b' ? 1 : 0;
    return board;
}

std::string ref_to_fen(const RefBoard &board) {
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            int code = board.piece[rank * 8 + file];
            if (code == REF_EMPTY) {
                empty++;
                continue;
            }
            // A run of empty squares is written only when a man or the end of the rank closes it:
            // a lone white king on the e-file gives "4K3".
            if (empty > 0)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += letter_of(code);
        }
        if (empty > 0)
            fen += static_cast<char>('0' + empty);
        if (rank > 0)
            fen += '/';
    }
    fen += board.side == 0 ? " w" : " b";
    return fen;
}

int ref_attacked(const RefBoard &board, int square, int by_side) {
    for (int from = 0; from < 64; from++)
        if (ref_color(board.piece[from]) == by_side && piece_attacks(board, from, square))
            return 1;
    return 0;
}

int ref_in_check(const RefBoard &board, int side) {
    int king = side == 0 ? REF_WHITE_KING : REF_BLACK_KING;
    for (int square = 0; square < 64; square++)
        if (board.piece[square] == king)
            return ref_attacked(board, square, 1 - side);
    // Without a king of that side there is no check to find; ref_position_is_legal therefore
    // counts the kings itself.
    return 0;
}

int ref_position_is_legal(const RefBoard &board) {
    int kings[2] = {0, 0};
    for (int square = 0; square < 64; square++) {
        int code = board.piece[square];
        if (code == REF_WHITE_KING || code == REF_BLACK_KING)
            kings[ref_color(code)]++;
        if (kind_of(code) == 'P' && (square / 8 == 0 || square / 8 == 7))
            return 0;
    }
    return kings[0] == 1 && kings[1] == 1 && !ref_in_check(board, 1 - board.side);
}

// Gathers candidate moves by piece movement alone, then plays each one and drops those that leave
// the mover's king attacked. That single test covers pins, kings stepping into attack and
// en-passant captures that open a line. Castling is not generated.
std::vector<RefMove> ref_legal_moves(const RefBoard &board, int ep_square) {
    std::vector<RefMove> candidates;
    for (int from = 0; from < 64; from++) {
        int code = board.piece[from];
        if (ref_color(code) != board.side)
            continue;
        int file = from % 8, rank = from / 8;
        char kind = kind_of(code);
        if (kind == 'P') {
            pawn_moves(board, from, ep_square, &candidates);
        } else if (kind == 'K' || kind == 'N') {
            const int(*steps)[2] = kind == 'K' ? KING_STEPS : KNIGHT_STEPS;
            for (int d = 0; d < 8; d++)
                if (inside(file + steps[d][0], rank + steps[d][1]))
                    add_target(board, from, (rank + steps[d][1]) * 8 + file + steps[d][0],
                               &candidates);
        } else {
            for (int d = 0; d < 8; d++) {
                // Directions 0 to 3 are the rook's and 4 to 7 the bishop's; a queen uses all
                // eight.
                const int *step = d < 4 ? ROOK_STEPS[d] : BISHOP_STEPS[d - 4];
                if ((kind == 'R' && d >= 4) || (kind == 'B' && d < 4))
                    continue;
                int f = file + step[0], r = rank + step[1];
                while (inside(f, r)) {
                    // The square is offered before the blocking test, so the first man met can be
                    // captured; add_target refuses it if it is the mover's own, and the slide
                    // stops either way.
                    add_target(board, from, r * 8 + f, &candidates);
                    if (board.piece[r * 8 + f] != REF_EMPTY)
                        break;
                    f += step[0], r += step[1];
                }
            }
        }
    }
    std::vector<RefMove> legal;
    for (const RefMove &move : candidates)
        if (!ref_in_check(ref_play(board, move), board.side))
            legal.push_back(move);
    return legal;
}

// Works on a copy, so the caller's board stays as it was. The move is not checked; ref_legal_moves
// relies on this to try out candidates.
RefBoard ref_play(const RefBoard &board, const RefMove &move) {
    RefBoard next = board;
    next.piece[move.to] = move.promotion != 0 ? move.promotion : board.piece[move.from];
    next.piece[move.from] = REF_EMPTY;
    // The captured pawn stands on the rank the capturer left and the file it enters: d4 (27) to e3
    // (20) clears 24 + 4 = 28, e4.
    if (move.en_passant)
        next.piece[(move.from / 8) * 8 + move.to % 8] = REF_EMPTY;
    next.side = 1 - board.side;
    return next;
}

int ref_probe(const RefBoard &board, ProbeFunction probe) {
    int kings[2] = {0, 0}, slot_piece[2] = {0, 0}, slot_square[2] = {0, 0}, slots = 0;
    for (int engine_square = 0; engine_square < 64; engine_square++) {
        // Flipping these bits reverses the rank and keeps the file: 0 becomes 56 (a8) and 63
        // becomes 7 (h1).
        int square = engine_square ^ 56;
        int code = board.piece[square];
        if (code == REF_WHITE_KING || code == REF_BLACK_KING) {
            kings[ref_color(code)] = square;
        } else if (code != REF_EMPTY) {
            // The probe takes two men besides the kings, so a third ends the program. Slots left
            // unused pass 0 for both piece and square.
            if (slots == 2)
                std::abort();
            slot_piece[slots] = code, slot_square[slots] = square, slots++;
        }
    }
    return probe(board.side, kings[0], kings[1], slot_piece[0], slot_square[0], slot_piece[1],
                 slot_square[1]);
}
