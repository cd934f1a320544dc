// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Quiescence: at the horizon only captures and queen promotions are searched, from the static
// evaluation as a stand-pat score, and captures too cheap to lift the score above alpha are
// skipped. The game and the ponder search share this node, which recurses into itself.
#include "eval/eval.h"
#include "search/search.h"

// Capture value by the kind on the target square before the move; EMPTY (an en-passant
// capture) counts nothing, and a king is never too cheap to take.
static const int piece_value[7] = {
    VALUE_PAWN, VALUE_KNIGHT, VALUE_BISHOP, VALUE_ROOK, VALUE_QUEEN, MATE, 0};

// Whether a promotion stands among moves[from] to moves[count - 1]: never without a pawn of the
// side to move on the rank before its last.
static bool promotion_among(const Move *moves, int from, int count) {
    static_assert(WHITE == 1 && BLACK == 0 && square_of(0, 7) == 8, "the colours and squares");
    const uint64_t before_last[2] = {0x00ff000000000000ULL, 0x000000000000ff00ULL};
    if ((kind_squares[PAWN] & occupied[side_to_move] & before_last[side_to_move]) == 0)
        return false;
    for (int i = from; i < count; i++)
        if (moves[i].type >= MOVE_PROMO_Q)
            return true;
    return false;
}

// Material at or below which no capture is pruned by its value.
constexpr int PRUNING_MATERIAL = 2500;
// Margin of the material still to win, on top of the balance, before the node can beat alpha.
constexpr int DELTA_MARGIN = 100;

int capture_node(int family, int alpha, int beta) {
    // 1. count (no stop test below the full-width nodes)
    node_count += 1;
    // 2. empty line
    pv_length[search_ply] = search_ply;
    // 3. ply limit
    if (search_ply >= ply_limit())
        return evaluate(alpha, beta);
    // 4.-6. stand pat
    int stand = evaluate(alpha, beta);
    if (stand >= beta)
        return beta;
    int best = stand > alpha ? stand : alpha;

    // 7.-8. material pruning: what must still be won to get above best, with a margin; the
    // dearest piece the opponent has caps it (a knight counts as a bishop, and with no piece
    // left a pawn caps it); total_material is the material on the board, as evaluate left it
    int threshold = 0;
    if (total_material > PRUNING_MATERIAL) {
        int us = side_to_move;
        int them = opponent(us);
        int own = piece_material[us] + pawn_material[us];
        int opp = piece_material[them] + pawn_material[them];
        int delta = best - (own - opp) - DELTA_MARGIN;
        const int *theirs = piece_count[them];
        int cap = (theirs[BISHOP] | theirs[KNIGHT]) != 0 ? VALUE_BISHOP : VALUE_PAWN;
        cap = theirs[ROOK] != 0 ? VALUE_ROOK : cap;
        cap = theirs[QUEEN] != 0 ? VALUE_QUEEN : cap;
        if (delta > cap)
            return stand;
        threshold = delta;
    }

    // 9.-10. captures
    PickList moves;
    int count = generate_captures(side_to_move, moves);
    if (on_pv)
        boost_pv_move(moves, count);
    if (count == 0)
        return best;
    pad_move_list(moves, count);

    // 11. capture loop, fail-hard at beta
    for (int i = 0; i < count; i++) {
        // the last move left is the one to pick: a list of one needs no selection
        if (i + 1 < count)
            pick_move(moves, i, count);
        Move m = moves[i];
        if (threshold >= piece_value[board_kind[m.to]] && m.type < MOVE_PROMO_Q) {
            // The picks come in falling score order, and below the line move's bonus a capture
            // scores by its victim's kind, whose value rises with it, and en passant scores 0:
            // every later move is skipped as well, unless it is a queen promotion.
            if (m.score < BONUS_PV && !promotion_among(moves, i + 1, count))
                break;
            continue;
        }
        if (!make_move(m))
            continue;
        eval_cache_prefetch();
        int v = -capture_node(family, -beta, -best);
        unmake_move();
        if (v >= beta)
            return beta;
        if (v > best) {
            update_pv(m);
            best = v;
        }
    }
    // 12.
    return best;
}

int quiescence(int alpha, int beta) { return capture_node(GAME_SEARCH, alpha, beta); }

// The ponder family's twin lives here beside the game's, since both are this one node.
int ponder_quiescence(int alpha, int beta) { return capture_node(PONDER_SEARCH, alpha, beta); }
