// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// probe_egbb with arbitrary arguments over tables generated for the check. Besides not
// crashing, an answer must be a score of the documented form, must be given exactly for the
// legal positions of the loaded endings, must not change when the colours are reversed, the
// board is mirrored or the two men swap places in the arguments, and must agree with the
// answers of the positions one move on.
#include "fuzz/checks.h"

#include <cstring>

#include "egbb/egbb.h"

extern "C" int load_egbb(char *path);
extern "C" int probe_egbb(int side, int white_king, int black_king, int piece1, int square1,
                          int piece2, int square2);

namespace {

std::string table_dir;
bool tables_loaded = false;

struct Arguments {
    int side, white_king, black_king, piece1, square1, piece2, square2;
};

int probe(const Arguments &a) {
    return probe_egbb(a.side, a.white_king, a.black_king, a.piece1, a.square1, a.piece2, a.square2);
}

std::string describe(const Arguments &a) {
    char text[128];
    std::snprintf(text, sizeof text, "probe_egbb(%d, %d, %d, %d, %d, %d, %d)", a.side, a.white_king,
                  a.black_king, a.piece1, a.square1, a.piece2, a.square2);
    return text;
}

// The answer's form: no answer, a draw, or a win or loss within the plies a table can hold.
bool is_score(int score) {
    if (score == egbb::NO_ANSWER || score == 0)
        return true;
    int magnitude = score < 0 ? -score : score;
    return magnitude <= egbb::SCORE_WIN && magnitude >= egbb::SCORE_WIN - egbb::MAX_PLIES;
}

// Men of the argument codes: 2..6 white queen, rook, bishop, knight, pawn; 8..12 black.
const int CODE_KIND[5] = {egbb::QUEEN, egbb::ROOK, egbb::BISHOP, egbb::KNIGHT, egbb::PAWN};

int code_of(int kind, int color) {
    for (int i = 0; i < 5; i++)
        if (CODE_KIND[i] == kind)
            return 2 + i + (color == egbb::BLACK ? 6 : 0);
    return 0;
}

// The position the arguments describe, when they describe one that can stand on a board
// (kings apart, men on distinct squares, pawns off the first and last ranks, the side not to
// move not in check).
bool legal_position(const Arguments &a, egbb::Position *pos) {
    if ((a.side != 0 && a.side != 1) || a.white_king < 0 || a.white_king > 63 || a.black_king < 0 ||
        a.black_king > 63)
        return false;
    pos->count = 2;
    pos->side = a.side == 0 ? egbb::WHITE : egbb::BLACK;
    pos->square[0] = a.white_king, pos->kind[0] = egbb::KING, pos->color[0] = egbb::WHITE;
    pos->square[1] = a.black_king, pos->kind[1] = egbb::KING, pos->color[1] = egbb::BLACK;
    const int men[2][2] = {{a.piece1, a.square1}, {a.piece2, a.square2}};
    for (const auto &man : men) {
        int code = man[0];
        int square = man[1];
        if (code == 0) {
            if (square != 0)
                return false;
            continue;
        }
        if (square < 0 || square > 63 || code < 2 || code > 12 || code == 7)
            return false;
        int color = code >= 8 ? egbb::BLACK : egbb::WHITE;
        int kind = CODE_KIND[code - (color == egbb::BLACK ? 8 : 2)];
        if (kind == egbb::PAWN && (egbb::rank_of(square) == 0 || egbb::rank_of(square) == 7))
            return false;
        pos->square[pos->count] = square;
        pos->kind[pos->count] = kind;
        pos->color[pos->count] = color;
        pos->count++;
    }
    for (int i = 0; i < pos->count; i++)
        for (int j = i + 1; j < pos->count; j++)
            if (pos->square[i] == pos->square[j])
                return false;
    if (egbb::king_attacks[a.white_king] & egbb::bit(a.black_king))
        return false;
    return !egbb::in_check(*pos, 1 - pos->side);
}

Arguments arguments_of(const egbb::Position &pos) {
    Arguments a = {pos.side == egbb::WHITE ? 0 : 1, pos.square[0], pos.square[1], 0, 0, 0, 0};
    int *slots[2][2] = {{&a.piece1, &a.square1}, {&a.piece2, &a.square2}};
    for (int i = 2; i < pos.count; i++) {
        *slots[i - 2][0] = code_of(pos.kind[i], pos.color[i]);
        *slots[i - 2][1] = pos.square[i];
    }
    return a;
}

// Whether the tables hold the position's ending (two bare kings need none).
bool ending_loaded(const egbb::Position &pos) {
    if (pos.count == 2)
        return true;
    egbb::EndingRef ref = egbb::find_ending(pos);
    return ref.ending >= 0 && egbb::endings[ref.ending].data[0] != nullptr &&
           egbb::endings[ref.ending].data[1] != nullptr;
}

// The same question asked in other words: colours reversed, files mirrored, men swapped.
std::string symmetry_fault(const Arguments &a, int answer) {
    auto reverse_code = [](int code) { return code == 0 ? 0 : code >= 8 ? code - 6 : code + 6; };
    auto flip = [](int code, int square) { return code == 0 ? 0 : square ^ 56; };
    auto mirror = [](int code, int square) { return code == 0 ? 0 : square ^ 7; };
    Arguments reversed = {1 - a.side,
                          a.black_king ^ 56,
                          a.white_king ^ 56,
                          reverse_code(a.piece1),
                          flip(a.piece1, a.square1),
                          reverse_code(a.piece2),
                          flip(a.piece2, a.square2)};
    Arguments mirrored = {a.side,
                          a.white_king ^ 7,
                          a.black_king ^ 7,
                          a.piece1,
                          mirror(a.piece1, a.square1),
                          a.piece2,
                          mirror(a.piece2, a.square2)};
    Arguments swapped = {a.side,    a.white_king, a.black_king, a.piece2,
                         a.square2, a.piece1,     a.square1};
    const Arguments *others[3] = {&reversed, &mirrored, &swapped};
    for (const Arguments *other : others) {
        int other_answer = probe(*other);
        if (other_answer != answer)
            return describe(a) + " = " + std::to_string(answer) + " but " + describe(*other) +
                   " = " + std::to_string(other_answer);
    }
    return "";
}

// A score of the library on the generator's value scale, and back.
int value_of_score(int score) {
    if (score > 0)
        return score - (egbb::SCORE_WIN - egbb::VALUE_MATE);
    if (score < 0)
        return score + (egbb::SCORE_WIN - egbb::VALUE_MATE);
    return 0;
}

// The answer must be the best of the answers one move on. Positions where a double push
// allows an en-passant reply are left out: their successors are answered without that right.
std::string search_fault(const egbb::Position &pos, const Arguments &a, int answer) {
    egbb::Move moves[egbb::MAX_GENERATED_MOVES];
    int count = egbb::generate_moves(pos, moves);
    int best = 0;
    bool any = false;
    for (int i = 0; i < count; i++) {
        egbb::Position next = egbb::play_move(pos, moves[i]);
        if (moves[i].double_push) {
            egbb::Move replies[egbb::MAX_GENERATED_MOVES];
            if (egbb::generate_en_passant(next, moves[i].to, replies) > 0)
                return "";
        }
        if (next.count > 4 || !ending_loaded(next))
            return "";
        int child = probe(arguments_of(next));
        if (child == egbb::NO_ANSWER)
            return describe(arguments_of(next)) + " gives no answer after a move from " +
                   describe(a);
        int value = egbb::parent_value(value_of_score(child));
        if (!any || value > best)
            best = value;
        any = true;
    }
    if (!any)
        best = egbb::in_check(pos, pos.side) ? -egbb::VALUE_MATE : 0;
    if (egbb::plies_of_value(best) > egbb::MAX_PLIES)
        return "";
    int expected = value_of_score(answer);
    if (expected != best)
        return describe(a) + " = " + std::to_string(answer) + " but the best move leads to value " +
               std::to_string(best);
    return "";
}

// Four little-endian bytes, or fewer at the end of the input (missing bytes are 0).
int read_int(const uint8_t *data, size_t size, size_t at) {
    uint32_t value = 0;
    for (size_t k = 0; k < 4; k++)
        if (at + k < size)
            value |= static_cast<uint32_t>(data[at + k]) << (8 * k);
    int result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

} // namespace

void set_bitbase_table_dir(const char *dir) { table_dir = dir; }

std::string check_bitbase_input(const uint8_t *data, size_t size) {
    if (!tables_loaded) {
        tables_loaded = true;
        std::string dir = table_dir;
        if (load_egbb(&dir[0]) == 0)
            return "no tables loaded from " + table_dir;
    }
    // Seven bytes are seven small numbers (as the engine passes them); longer inputs give
    // seven 32-bit numbers.
    int values[7];
    for (int i = 0; i < 7; i++)
        values[i] = size == 7 ? static_cast<int8_t>(data[i]) : read_int(data, size, 4 * i);
    Arguments a = {values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
    int answer = probe(a);
    if (!is_score(answer))
        return describe(a) + " = " + std::to_string(answer) + ", not a score";
    egbb::Position pos;
    bool legal = legal_position(a, &pos);
    if (!legal) {
        if (answer != egbb::NO_ANSWER)
            return describe(a) + " = " + std::to_string(answer) + " for no legal position";
        return "";
    }
    if (!ending_loaded(pos))
        return answer == egbb::NO_ANSWER ? "" : describe(a) + " answered without its table";
    if (answer == egbb::NO_ANSWER)
        return describe(a) + " gives no answer with its table loaded";
    std::string fault = symmetry_fault(a, answer);
    if (fault.empty())
        fault = search_fault(pos, a, answer);
    return fault;
}
