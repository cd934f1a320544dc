// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Making and unmaking moves. make_move is where legality is decided: the generators are
// pseudo-legal, and a move that leaves the mover's king attacked is taken back and refused.
#include "board/board.h"

// The four castling moves, by the king's destination.
struct CastleRule {
    int king_to;
    int king_from;
    int color;
    int empty[3]; // squares that must be empty; -1 ends the list
    int safe[2];  // the king's square and the square it crosses, tested in this order
    int rook_from;
    int rook_to;
};

static const CastleRule CASTLE_RULES[4] = {
    {62, 60, WHITE, {61, 62, -1}, {60, 61}, 63, 61},
    {58, 60, WHITE, {57, 58, 59}, {60, 59}, 56, 59},
    {6, 4, BLACK, {5, 6, -1}, {4, 5}, 7, 5},
    {2, 4, BLACK, {1, 2, 3}, {4, 3}, 0, 3},
};

static const CastleRule *castle_rule(int king_to) {
    for (const CastleRule &rule : CASTLE_RULES)
        if (rule.king_to == king_to)
            return &rule;
    return nullptr;
}

static int promoted_kind(int type) {
    switch (type) {
    case MOVE_PROMO_Q:
        return QUEEN;
    case MOVE_PROMO_R:
        return ROOK;
    case MOVE_PROMO_B:
        return BISHOP;
    default:
        return KNIGHT;
    }
}

// What a man of each kind adds to piece_material and to pawn_material (a king and EMPTY add
// nothing), so that the sums follow the counts without a recomputation.
constexpr int PIECE_VALUE[7] = {0, VALUE_KNIGHT, VALUE_BISHOP, VALUE_ROOK, VALUE_QUEEN, 0, 0};
constexpr int PAWN_VALUE[7] = {VALUE_PAWN, 0, 0, 0, 0, 0, 0};

// All 64 bits when the condition holds, none otherwise.
static uint64_t every_bit(bool condition) { return 0 - static_cast<uint64_t>(condition); }

static void set_empty(int square) {
    board_kind[square] = EMPTY;
    board_color[square] = EMPTY;
}

// Tests a castling move and, when it may go ahead, moves its rook. Refuses (returns 0, nothing
// changed) a destination that is no castling square, a king or rook not on its home square
// (possible after a setup whose rights do not match the placement), an occupied square between
// or a king standing on or crossing an attacked square. Kept out of make_move's body, which it
// would otherwise crowd for the sake of a rare move.
[[gnu::noinline]] static int castle_rook(int from, int to, int mover) {
    const CastleRule *rule = castle_rule(to);
    if (rule == nullptr || rule->color != mover || from != rule->king_from)
        return 0;
    if (board_color[from] != mover || board_kind[from] != KING ||
        board_color[rule->rook_from] != mover || board_kind[rule->rook_from] != ROOK)
        return 0;
    for (int square : rule->empty)
        if (square >= 0 && board_color[square] != EMPTY)
            return 0;
    for (int square : rule->safe)
        if (is_attacked(square, mover))
            return 0;
    board_kind[rule->rook_to] = ROOK;
    board_color[rule->rook_to] = mover;
    set_empty(rule->rook_from);
    occupied[mover] ^= square_bit(rule->rook_from) | square_bit(rule->rook_to);
    kind_squares[ROOK] ^= square_bit(rule->rook_from) | square_bit(rule->rook_to);
    return 1;
}

// What a made move XORs into the key: the side, both en-passant squares, the mover leaving from
// and arriving on to (as the promoted piece), the captured piece and the castling rook. The
// result equals the full scan of key_of_position, which the board check compares with it.
static uint64_t key_change(int from, int to, int type, int old_ep, int captured, int moved,
                           int mover) {
    const int enemy = opponent(mover);
    // The optional parts enter through all-ones or all-zero masks rather than branches.
    uint64_t change = side_key;
    change ^= ep_keys[old_ep & 63] & every_bit(static_cast<unsigned>(old_ep) < 64);
    change ^= ep_keys[ep_square & 63] & every_bit(static_cast<unsigned>(ep_square) < 64);
    change ^= piece_keys[mover][moved][from] ^ piece_keys[mover][board_kind[to]][to];
    change ^=
        piece_keys[enemy][captured == EMPTY ? PAWN : captured][to] & every_bit(captured != EMPTY);
    if (type == MOVE_EP) {
        change ^= piece_keys[enemy][PAWN][mover == WHITE ? to + 8 : to - 8];
    } else if (type == MOVE_CASTLE) {
        const CastleRule *rule = castle_rule(to);
        change ^= piece_keys[mover][ROOK][rule->rook_from] ^ piece_keys[mover][ROOK][rule->rook_to];
    }
    return change;
}

// The caller guarantees a well-formed move: a piece of the side to move on from, and a type
// that fits it. A full history stack refuses every move rather than write past its end.
int make_move(int from, int to, int type, int score) {
    const int mover = side_to_move;
    if (history_count >= MAX_HISTORY) {
        BOARD_CHECK();
        return 0;
    }

    // 1. Castling: test the squares, then move the rook.
    if (type == MOVE_CASTLE && !castle_rook(from, to, mover)) {
        BOARD_CHECK();
        return 0;
    }

    // 2. A king in check stays in check after any other move than a king move or en passant
    // that lands on no square a queen or a knight would reach from the king, since such a move
    // neither takes a checker nor stops between one and the king: it is refused before it is
    // made. The tests are joined without a branch; only the rare refusal takes one.
    const int moved = board_kind[from];
    const int king = king_square[mover];
    const int checked = known_in_check();
    const int stops_nothing =
        ((rays.reach_mask[QUEEN][king] | rays.knight_mask[king]) & square_bit(to)) == 0;
    if (checked & (moved != KING) & (type != MOVE_EP) & stops_nothing) {
        BOARD_CHECK();
        return 0;
    }

    // 3. Record everything the move destroys.
    UndoRecord &record = history_stack[history_count];
    record.from = from;
    record.to = to;
    record.type = type;
    record.score = score;
    record.captured = board_kind[to];
    record.rights = castle_rights;
    record.ep = ep_square;
    record.fifty = fifty_count;
    record.key_low = static_cast<int32_t>(static_cast<uint32_t>(position_key));
    record.key_high = static_cast<int32_t>(static_cast<uint32_t>(position_key >> 32));
    const int captured = record.captured;
    const int enemy = opponent(mover);

    // 4. Move the piece.
    board_kind[to] = moved;
    board_color[to] = board_color[from];
    set_empty(from);
    occupied[mover] ^= square_bit(from) | square_bit(to);
    occupied[enemy] &= ~square_bit(to);
    kind_squares[moved] ^= square_bit(from) | square_bit(to);

    // 5.-7. Rights, en-passant square (the one a double step passes), fifty-move count, all
    // without a branch, since whether a move captures or moves a pawn is hard to foretell.
    castle_rights &= castle_mask[from] & castle_mask[to];
    ep_square = type == MOVE_DOUBLE ? (from + to) / 2 : NO_SQUARE;
    fifty_count = (fifty_count + 1) & -static_cast<int>(captured == EMPTY && moved != PAWN);

    // 8. King square and the opponent's counts and material sums.
    if (moved == KING)
        king_square[mover] = to;
    if (captured != EMPTY) {
        kind_squares[captured] ^= square_bit(to);
        if (captured <= QUEEN)
            piece_count[enemy][captured]--;
        piece_material[enemy] -= PIECE_VALUE[captured];
        pawn_material[enemy] -= PAWN_VALUE[captured];
    }

    // 9. Promotion or the pawn taken en passant.
    if (type >= MOVE_PROMO_Q) {
        int kind = promoted_kind(type);
        board_kind[to] = kind;
        kind_squares[PAWN] ^= square_bit(to);
        kind_squares[kind] ^= square_bit(to);
        piece_count[mover][PAWN]--;
        piece_count[mover][kind]++;
        pawn_material[mover] -= VALUE_PAWN;
        piece_material[mover] += PIECE_VALUE[kind];
    } else if (type == MOVE_EP) {
        const int taken = mover == WHITE ? to + 8 : to - 8;
        set_empty(taken);
        occupied[enemy] ^= square_bit(taken);
        kind_squares[PAWN] ^= square_bit(taken);
        piece_count[enemy][PAWN]--;
        pawn_material[enemy] -= VALUE_PAWN;
    }

    // 10. Counters and side.
    search_ply++;
    history_count++;
    side_to_move = opponent(mover);

    // 11. Legality: whether any man of the enemy attacks the mover's king now, from the masks
    // and lookups of attackers_of. The key still holds the old value, so unmake_move needs to
    // restore only what the record, the counts and the material sums hold.
    const uint64_t men = occupied[WHITE] | occupied[BLACK];
    if (attackers_of(king_square[mover], enemy, men) != 0) {
        unmake_move();
        BOARD_CHECK();
        return 0;
    }

    // 12. The key, and whether the side now to move stands in check.
    position_key ^= key_change(from, to, type, record.ep, captured, moved, mover);
    CheckMemo &memo = check_memo[history_count];
    memo.key = position_key;
    memo.state = attackers_of(king_square[enemy], mover, men) != 0;
    BOARD_CHECK();
    return 1;
}

// The key comes back from the record instead of a rescan, so taking a move back costs no board
// scan. An empty history stack has nothing to take back and is left alone. search_ply counts
// the plies of a search line: a game move taken back outside a search ("undo", "remove"), where
// it stands at 0, leaves it there.
void unmake_move() {
    if (history_count <= 0)
        return;
    // 1. Side and counters. The mover is the colour of the piece on the destination: "white"
    // and "black" can hand the move to the other side between two game moves, and the side to
    // move then no longer tells who made the last one.
    if (search_ply > 0)
        search_ply--;
    history_count--;
    const UndoRecord &r = history_stack[history_count];
    const int mover = board_color[r.to];
    const int enemy = opponent(mover);
    side_to_move = mover;

    // 2.-4. The piece goes back; the captured piece, if any, returns to the destination.
    board_color[r.from] = mover;
    castle_rights = r.rights;
    ep_square = r.ep;
    fifty_count = r.fifty;
    position_key = record_key(r);
    const int moved = board_kind[r.to]; // the promoted piece after a promotion
    board_kind[r.from] = moved;
    board_kind[r.to] = r.captured;
    board_color[r.to] = r.captured == EMPTY ? EMPTY : enemy;
    occupied[mover] ^= square_bit(r.from) | square_bit(r.to);
    kind_squares[moved] ^= square_bit(r.from) | square_bit(r.to);
    if (r.captured != EMPTY) {
        occupied[enemy] |= square_bit(r.to);
        kind_squares[r.captured] ^= square_bit(r.to);
    }

    // 5.-6. King square and the opponent's counts and material sums.
    if (moved == KING)
        king_square[mover] = r.from;
    if (r.captured != EMPTY) {
        if (r.captured <= QUEEN)
            piece_count[enemy][r.captured]++;
        piece_material[enemy] += PIECE_VALUE[r.captured];
        pawn_material[enemy] += PAWN_VALUE[r.captured];
    }

    // 7. What the type did besides moving one piece.
    if (r.type >= MOVE_PROMO_Q) {
        const int kind = promoted_kind(r.type);
        board_kind[r.from] = PAWN;
        kind_squares[PAWN] ^= square_bit(r.from);
        kind_squares[kind] ^= square_bit(r.from);
        piece_count[mover][PAWN]++;
        piece_count[mover][kind]--;
        pawn_material[mover] += VALUE_PAWN;
        piece_material[mover] -= PIECE_VALUE[kind];
    } else if (r.type == MOVE_CASTLE) {
        const CastleRule *rule = castle_rule(r.to);
        if (rule != nullptr) {
            board_kind[rule->rook_from] = ROOK;
            board_color[rule->rook_from] = mover;
            set_empty(rule->rook_to);
            occupied[mover] ^= square_bit(rule->rook_from) | square_bit(rule->rook_to);
            kind_squares[ROOK] ^= square_bit(rule->rook_from) | square_bit(rule->rook_to);
        }
    } else if (r.type == MOVE_EP) {
        int square = mover == WHITE ? r.to + 8 : r.to - 8;
        board_kind[square] = PAWN;
        board_color[square] = enemy;
        occupied[enemy] |= square_bit(square);
        kind_squares[PAWN] ^= square_bit(square);
        piece_count[enemy][PAWN]++;
        pawn_material[enemy] += VALUE_PAWN;
    }
    BOARD_CHECK();
}

// The tests of make_move's steps 2 and 11 on the occupancy the move would leave, where that is
// all the move changes for them: a king step moves the king and may take a man on its
// destination, which no ray from there passes; any other move while not in check can only open
// the ray from the king through its square, and a man of the mover's that stops the ray on the
// destination shuts it again.
int is_legal_move(const Move &m) {
    const int mover = side_to_move;
    const int moved = board_kind[m.from];
    if (history_count >= MAX_HISTORY)
        return 0;
    if (m.type == MOVE_CASTLE || m.type == MOVE_EP || (moved != KING && known_in_check())) {
        if (!make_move(m))
            return 0;
        unmake_move();
        return 1;
    }
    const uint64_t men =
        ((occupied[WHITE] | occupied[BLACK]) & ~square_bit(m.from)) | square_bit(m.to);
    if (moved == KING)
        return !is_attacked_over(m.to, mover, men);
    const int king = king_square[mover];
    const int direction = rays.direction[king][m.from];
    if (direction < 0 || (rays.ray_mask[king][direction] & occupied[opponent(mover)]) == 0)
        return 1;
    const int t = first_on_ray(king, direction, men);
    if (t < 0 || t == m.to)
        return 1;
    const int kind = board_kind[t];
    const int slider = direction >= DIR_W ? ROOK : BISHOP;
    return board_color[t] == mover || (kind != QUEEN && kind != slider);
}
