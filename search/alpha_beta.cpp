// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The full-width node: a principal-variation search with the transposition table, null move
// with verification, internal iterative deepening, late-move reductions, the check and
// pawn-ending capture extensions, draws by repetition and the fifty-move rule, and mate scored
// by distance from the root. The game and the ponder search run this same node; they differ
// only where the family is tested.
#include "eval/eval.h"
#include "search/search.h"

// Material above which the phase is the middlegame; a capture into a pawn ending is extended
// only below it.
constexpr int ENDGAME_MATERIAL = 2500;
// Total material above which the null-move search is one ply shallower still.
constexpr int NULL_EXTRA_REDUCTION_MATERIAL = 5240;
// From this depth on, a failed-high null move needs more than NULL_TRUST_MATERIAL in pieces
// (more than a queen and a knight) to be accepted without a verification search.
constexpr int NULL_VERIFY_DEPTH = 7;
constexpr int NULL_TRUST_MATERIAL = 1265;
// The verification searches this many plies shallower than the node.
constexpr int NULL_VERIFY_REDUCTION = 6;
// Internal iterative deepening runs above this depth.
constexpr int IID_MIN_DEPTH = 4;
// Moves ordered at or above this score (captures, promotions, killers, the hash and line moves,
// quiet moves with a high history count) are never reduced.
constexpr int LMR_SCORE_LIMIT = 9830;

// Extension for the move just made when it captured a piece into a pure pawn ending; 0 for
// every other move. The game search looks two plies further after a rook or queen goes.
static int capture_extension(int family) {
    int captured = history_stack[history_count - 1].captured;
    if (captured < KNIGHT || captured > QUEEN)
        return 0;
    int total = material_on_board();
    if (total >= ENDGAME_MATERIAL || piece_material[WHITE] != 0 || piece_material[BLACK] != 0)
        return 0;
    if (family == GAME_SEARCH && captured >= ROOK)
        return 2;
    return 1;
}

// Plays the null move: the other side moves again, no record is pushed, and the key changes by
// the side and the en-passant square it clears (castling rights are not in the key). The side
// now to move is not in check, since it was not while the other side was to move: the check
// memo of the history index says so for the new key, the position's own memo kept aside.
struct NullMoveUndo {
    uint64_t key;
    int ep;
    CheckMemo memo;
};

static NullMoveUndo make_null_move() {
    CheckMemo &memo = check_memo[history_count];
    NullMoveUndo undo = {position_key, ep_square, memo};
    fifty_count += 1;
    if (ep_square >= 0 && ep_square < 64)
        position_key ^= ep_keys[ep_square];
    position_key ^= side_key;
    ep_square = NO_SQUARE;
    side_to_move = opponent(side_to_move);
    search_ply += 1;
    memo = {position_key, 0};
    BOARD_CHECK();
    return undo;
}

static void unmake_null_move(const NullMoveUndo &undo) {
    check_memo[history_count] = undo.memo;
    position_key = undo.key;
    search_ply -= 1;
    side_to_move = opponent(side_to_move);
    fifty_count -= 1;
    ep_square = undo.ep;
    BOARD_CHECK();
}

// history_count at the root of the running search, written by its root node: the records
// below it hold the positions the game went through before the root, the records from it on
// those of the moves being searched.
static PER_THREAD int root_history;

// Whether the current position is one the game itself went through before the root, since the
// last capture or pawn move (within the window repetition_count scans). A line that comes back
// to such a position gains nothing the game did not have already, and the side behind may bring
// it about a third time and claim the draw; the game search scores it 0 before the table is
// asked, since an entry stored while the position was not yet part of the game would hide the
// draw. The 0 itself is never stored, but the scores of the positions above it are. They stay
// right while the game goes on: the game position stays in the window, and so is a draw for
// every later search, until a capture or pawn move; from then on neither it nor any position
// from which it could be reached can come again, so those entries are never asked again.
static int repeats_game_position() {
    int start = history_count - fifty_count;
    if (start < 0)
        start = 0;
    int end = root_history < history_count ? root_history : history_count;
    for (int i = start; i < end; i++)
        if (record_key(history_stack[i]) == position_key)
            return 1;
    return 0;
}

// Remaining depth of the null-move search below a node of the given depth.
static int null_move_search_depth(int depth) {
    int total = material_on_board();
    int reduced = depth - 3;
    if (depth > 6)
        reduced -= 1;
    if (depth > 11)
        reduced -= 1;
    if (total > NULL_EXTRA_REDUCTION_MATERIAL)
        reduced -= 1;
    return reduced;
}

// Steps 5 on of the full-width node, for a node that is in check when checked is 1.
static int full_width_search(int family, int alpha, int beta, int depth, int allow_null,
                             int checked);

// Steps 1 to 4 of the node, which end most nodes (those at the horizon and at the ply limit)
// before the rest of it runs: kept apart so that the node calling it does them in place.
static inline int node(int family, int alpha, int beta, int depth, int allow_null) {
    // 1. stop test
    if (family_stop_test(family))
        return 0;

    // 2. ply limit
    pv_length[search_ply] = search_ply;
    if (search_ply >= ply_limit())
        return evaluate(alpha, beta);

    // 3. check
    const int checked = known_in_check();

    // 4. horizon: a node in check is searched in full at any depth
    if (depth <= 0 && !checked)
        return capture_node(family, alpha, beta);
    return full_width_search(family, alpha, beta, depth, allow_null, checked);
}

int full_width_node(int family, int alpha, int beta, int depth, int allow_null) {
    return node(family, alpha, beta, depth, allow_null);
}

static int full_width_search(int family, int alpha, int beta, int depth, int allow_null,
                             int checked) {
    // 5. repetition: the third occurrence is a draw, and in the game search so is the second
    // when the first is one of the game's own positions; the root is never scored as one
    if (search_ply == 0) {
        root_history = history_count;
    } else {
        int seen = repetition_count();
        if (seen > 1 || (seen == 1 && family == GAME_SEARCH && repeats_game_position()))
            return 0;
    }

    // 6. hash probe
    ProbeResult probe = hash_probe(depth, beta);
    Move hash_move = probe.hash_move;

    // 7. hash cutoffs, away from the root
    int null_allowed = allow_null;
    if (search_ply > 0) {
        if (probe.code == BOUND_EXACT) {
            update_pv(hash_move);
            return probe.score;
        }
        if (probe.code == BOUND_UPPER && probe.score <= alpha) {
            update_pv(hash_move);
            return alpha;
        }
        if (probe.code == BOUND_LOWER && probe.score >= beta) {
            update_pv(hash_move);
            return beta;
        }
        if (probe.code == PROBE_AVOID_NULL)
            null_allowed = 0;
    }

    // 8. null move
    if (null_allowed && !checked && !on_pv && piece_material[side_to_move] >= VALUE_KNIGHT) {
        int reduced = null_move_search_depth(depth);
        null_move_depth = reduced;
        NullMoveUndo undo = make_null_move();
        int v = -node(family, -beta, -beta + 1, reduced, 0);
        unmake_null_move(undo);
        if (v >= beta) {
            if (depth < NULL_VERIFY_DEPTH || piece_material[side_to_move] > NULL_TRUST_MATERIAL)
                return beta;
            null_move_depth = depth - NULL_VERIFY_REDUCTION;
            int verified = verification_node(family, alpha, beta, depth - NULL_VERIFY_REDUCTION);
            if (verified >= beta)
                return beta;
        }
    }

    // 9. internal iterative deepening, for a node without a hash move where no null move was
    // allowed
    if (search_ply > 0 && is_no_move(hash_move) && !null_allowed && depth > IID_MIN_DEPTH) {
        int shallow = depth / 2 < depth - 2 ? depth / 2 : depth - 2;
        int v = node(family, alpha, beta, shallow, 1);
        if (v <= alpha)
            node(family, -MATE, beta, shallow, 1);
        hash_move = pv_table[search_ply][search_ply];
    }

    // 10. generate; the line bonus now, the hash bonus at the first selection step
    MoveList moves;
    int count = generate_moves(side_to_move, moves);
    // the root's moves held to those "go searchmoves" allows
    if (search_ply == 0 && allowed_root_move_count > 0)
        count = filter_root_moves(moves, count);
    if (on_pv)
        boost_pv_move(moves, count);

    // 11. move loop
    const int alpha_at_entry = alpha;
    int best = -MATE;
    Move best_move = no_move;
    int legal = 0;
    RankedPicks ranks;
    for (int i = 0; i < count; i++) {
        // 11.1 select and make; the hash bonus at the first step
        if (i == 0) {
            give_hash_bonus(moves, count, hash_move);
            ranks.start(moves, count);
        }
        ranks.pick(moves, i, count);
        Move m = moves[i];
        if (!make_move(m))
            continue;
        eval_cache_prefetch();
        legal += 1;

        // 11.2 extension: check, or a capture into a pawn ending in its place
        int ext = checked ? 1 : 0;
        int capture_ext = capture_extension(family);
        if (capture_ext > 0)
            ext = capture_ext;
        // The child asks the table only when it searches in full: above the horizon, or in
        // check.
        if (depth - 1 + ext > 0 || known_in_check())
            hash_prefetch();

        int v;
        if (legal == 1) {
            // 11.3 first move: full window
            v = -node(family, -beta, -alpha, depth - 1 + ext, 1);
        } else {
            // 11.4.1 late-move reduction of a quiet, late, low-ordered move
            if (legal >= 4 && depth >= 2 && ext == 0 && !known_in_check() && !on_pv &&
                m.score < LMR_SCORE_LIMIT)
                v = -node(family, -alpha - 1, -alpha, depth - 2, 1);
            else
                v = alpha + 1;
            // 11.4.2 null window at full depth, then the full window if it lands inside
            if (v > alpha) {
                v = -node(family, -alpha - 1, -alpha, depth - 1 + ext, 1);
                if (v > alpha && v < beta)
                    v = -node(family, -beta, -alpha, depth - 1 + ext, 1);
            }
        }

        // 11.5 take back; a stopped search unwinds
        unmake_move();
        if (family_stopped(family))
            return 0;

        // 11.6 new best
        if (v > best) {
            best = v;
            best_move = m;
            if (v > alpha) {
                // 11.6.1 history
                record_good_move(m, depth);
                // 11.6.2 beta cutoff: killers, then a lower bound unless a deeper entry holds
                // the slot
                if (v >= beta) {
                    record_cutoff(m, v);
                    if (depth >= hash_slot_depth())
                        hash_store(v, alpha, beta, depth, m);
                    return beta;
                }
                // 11.6.3 new line
                alpha = v;
                update_pv(m);
                if (search_ply == 0 && depth > 1)
                    print_thinking(depth, v);
            }
        }
    }

    // 12. no legal move: mated (shorter mates score further from zero) or stalemate
    if (legal == 0) {
        int score = checked ? -(MATE - search_ply) : 0;
        hash_store(score, alpha, beta, depth, no_move);
        return score;
    }

    // 13. fifty-move draw, scored only once the moves have shown that no mate is on the board
    if (fifty_count >= 100)
        return 0;

    // 14. store against the window the node was called with
    hash_store(best, alpha_at_entry, beta, depth, best_move);
    return best;
}

int verification_node(int family, int alpha, int beta, int depth) {
    // 1. count, empty line, ply limit (no stop test)
    node_count += 1;
    pv_length[search_ply] = search_ply;
    if (search_ply >= ply_limit())
        return evaluate(alpha, beta);

    // 2. generate
    PickList moves;
    int count = generate_moves(side_to_move, moves);
    if (on_pv)
        boost_pv_move(moves, count);
    if (count == 0)
        return -MATE;
    pad_move_list(moves, count);

    // 3. every move at full depth: no table, null move, extension or reduction
    int best = -MATE;
    for (int i = 0; i < count; i++) {
        pick_move(moves, i, count);
        Move m = moves[i];
        if (!make_move(m))
            continue;
        int v = -node(family, -beta, -alpha, depth - 1, 1);
        unmake_move();
        if (v > best) {
            best = v;
            if (v > alpha) {
                if (v >= beta)
                    return beta;
                update_pv(m);
                alpha = v;
            }
        }
    }
    // 4.
    return best;
}

int alpha_beta(int alpha, int beta, int depth, int allow_null) {
    return full_width_node(GAME_SEARCH, alpha, beta, depth, allow_null);
}

int verification_search(int alpha, int beta, int depth) {
    return verification_node(GAME_SEARCH, alpha, beta, depth);
}
