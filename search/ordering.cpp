// Move ordering: the generation-time scores, the history and killer tables, the principal-
// variation and hash-move bonuses and the one-step selection of the next move to try.
#include "search/search.h"

// [from][to] counters, raised by the node depth when a move scores above alpha. Zeroed at
// the start of every search; they only grow within a search.
int history_table[64][64];
// Per ply: the last two quiet moves that cut off, newest in killer1. Only from and to are read.
Move killer1[MAX_PLY];
Move killer2[MAX_PLY];
// Per ply: the last move that cut off with a mate score.
Move mate_killer[MAX_PLY];
// Set while the path being searched follows row 0 of pv_table (the previous iteration's line).
int on_pv;

constexpr int SCORE_CAPTURE = 1000000;
constexpr int SCORE_MATE_KILLER = 1500000;
constexpr int BONUS_KILLER1 = 300000;
constexpr int BONUS_KILLER1_BACK = 200000;
constexpr int BONUS_KILLER2 = 100000;
constexpr int BONUS_KILLER2_BACK = 50000;
constexpr int BONUS_PV = 10000000;
constexpr int BONUS_HASH = 20000000;

static bool matches(const Move &m, int from, int to) { return m.from == from && m.to == to; }

int order_score(int from, int to) {
    if (board_color[to] != EMPTY)
        return SCORE_CAPTURE + 100 * board_kind[to] - board_kind[from];
    int ply = search_ply;
    if (ply < 0 || ply >= MAX_PLY)
        return history_table[from][to];
    int score = history_table[from][to];
    if (matches(mate_killer[ply], from, to))
        score = SCORE_MATE_KILLER;
    if (matches(killer1[ply], from, to))
        score += BONUS_KILLER1;
    if (ply >= 2 && matches(killer1[ply - 2], from, to))
        score += BONUS_KILLER1_BACK;
    if (matches(killer2[ply], from, to))
        score += BONUS_KILLER2;
    if (ply >= 2 && matches(killer2[ply - 2], from, to))
        score += BONUS_KILLER2_BACK;
    return score;
}

void clear_ordering_tables() {
    for (auto &row : history_table)
        for (int &counter : row)
            counter = 0;
    for (int ply = 0; ply < MAX_PLY; ply++) {
        killer1[ply] = no_move;
        killer2[ply] = no_move;
        mate_killer[ply] = no_move;
    }
}

void boost_pv_move(Move *moves, int count) {
    int ply = search_ply;
    if (ply < 0 || ply >= MAX_PLY) {
        on_pv = 0;
        return;
    }
    const Move &pv = pv_table[0][ply];
    for (int i = 0; i < count; i++) {
        if (same_squares(moves[i], pv)) {
            moves[i].score += BONUS_PV;
            on_pv = 1;
            return;
        }
    }
    on_pv = 0;
}

void give_hash_bonus(Move *moves, int count, Move hash_move) {
    if (is_no_move(hash_move))
        return;
    for (int i = 0; i < count; i++) {
        if (same_squares(moves[i], hash_move)) {
            moves[i].score += BONUS_HASH;
            return;
        }
    }
}

void pick_move(Move *moves, int index, int count) {
    int best = moves[index].score;
    int position = index;
    for (int j = index + 1; j < count; j++) {
        if (moves[j].score > best) {
            best = moves[j].score;
            position = j;
        }
    }
    if (best != moves[index].score) {
        Move chosen = moves[position];
        moves[position] = moves[index];
        moves[index] = chosen;
    }
}

void pick_move_with_hash(Move *moves, int index, int count, Move hash_move) {
    if (index == 0)
        give_hash_bonus(moves, count, hash_move);
    pick_move(moves, index, count);
}

void record_good_move(Move m, int depth) { history_table[m.from][m.to] += depth; }

void record_cutoff(Move m, int score) {
    int ply = search_ply;
    if (ply < 0 || ply >= MAX_PLY)
        return;
    if (board_kind[m.to] == EMPTY && m.type < MOVE_PROMO_Q) {
        killer2[ply] = killer1[ply];
        killer1[ply] = m;
    }
    if (score > MATE_THRESHOLD || score < -MATE_THRESHOLD)
        mate_killer[ply] = m;
}
