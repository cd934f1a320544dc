// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The shared part of the engine checks.
#include "fuzz/harness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "eval/eval.h"
#include "resources/resources.h"
#include "search/search.h"

// Entries of the two tables: enough for short searches, small enough that every setup's
// emptying of them costs next to nothing.
constexpr uint32_t CHECK_HASH_ENTRIES = 4096;
constexpr uint32_t CHECK_EVAL_CACHE_ENTRIES = 4096;

static std::string scratch;
// The process that made the scratch directory, the only one to remove it: a child forked by a
// death test leaves it to its parent.
static int scratch_owner;

static void remove_scratch() {
    if (getpid() != scratch_owner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

void prepare_engine() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    init_keys();
    if (!allocate_hash_table(CHECK_HASH_ENTRIES) || !allocate_eval_cache(CHECK_EVAL_CACHE_ENTRIES))
        std::abort();
    new_game();
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/quillet-check-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    scratch = pattern + "/";
    scratch_owner = getpid();
    std::atexit(remove_scratch);
}

const std::string &scratch_dir() { return scratch; }

PositionSnapshot take_snapshot() {
    PositionSnapshot s;
    // same_position compares raw bytes, padding included. The 133 ints before key take 532 bytes,
    // so where key is aligned to 8 bytes a gap of 4 follows them; left unset, it could make two
    // equal positions differ.
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.kind, board_kind, sizeof s.kind);
    std::memcpy(s.color, board_color, sizeof s.color);
    s.side = side_to_move;
    s.rights = castle_rights;
    s.ep = ep_square;
    s.fifty = fifty_count;
    s.history = history_count;
    s.key = position_key;
    std::memcpy(s.count, piece_count, sizeof s.count);
    std::memcpy(s.kings, king_square, sizeof s.kings);
    std::memcpy(s.pieces, piece_material, sizeof s.pieces);
    std::memcpy(s.pawns, pawn_material, sizeof s.pawns);
    return s;
}

bool same_position(const PositionSnapshot &a, const PositionSnapshot &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

static bool piece_on(int square, int kind, int color) {
    return board_kind[square] == kind && board_color[square] == color;
}

// King square, rook square and colour of each castling right.
struct CastlingRight {
    int bit;
    int king;
    int rook;
    int color;
};
// Squares count from a8 = 0 along the rows to h1 = 63, so White's king starts on 60 (e1) and
// Black's on 4 (e8).
static const CastlingRight CASTLING_RIGHTS[4] = {
    {CASTLE_WK, 60, 63, WHITE},
    {CASTLE_WQ, 60, 56, WHITE},
    {CASTLE_BK, 4, 7, BLACK},
    {CASTLE_BQ, 4, 0, BLACK},
};

std::string position_fault() {
    if (!board_is_consistent())
        return "the board's bookkeeping disagrees with the board";
    if (in_check(opponent(side_to_move)))
        return "the side not to move stands in check";
    for (const CastlingRight &right : CASTLING_RIGHTS) {
        if ((castle_rights & right.bit) == 0)
            continue;
        if (!piece_on(right.king, KING, right.color) || !piece_on(right.rook, ROOK, right.color))
            return "castling right " + std::to_string(right.bit) +
                   " without its king and rook in place";
    }
    if (ep_square != NO_SQUARE) {
        // The square a pawn of the side not to move has just passed over.
        int pusher = opponent(side_to_move);
        // With White to move and ep_square 20 (e6), the black pawn must stand on 28 (e5), and 12
        // (e7), which it left, must be empty. The row is tested first: on row 2 or 5 both
        // neighbours lie on the board, so the reads after it stay within the arrays.
        int ahead = side_to_move == WHITE ? ep_square + 8 : ep_square - 8;
        int behind = side_to_move == WHITE ? ep_square - 8 : ep_square + 8;
        int wanted_row = side_to_move == WHITE ? 2 : 5;
        if (row_of(ep_square) != wanted_row || board_color[ep_square] != EMPTY ||
            !piece_on(ahead, PAWN, pusher) || board_color[behind] != EMPTY)
            return "en-passant square " + std::to_string(ep_square) +
                   " that no double push can have left";
    }
    return "";
}

QuietOutput::QuietOutput() {
    // Text already buffered belongs to the real output, so it leaves before descriptor 1 is
    // redirected.
    std::fflush(stdout);
    saved_ = dup(1);
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    close(null_fd);
}

QuietOutput::~QuietOutput() {
    // What was printed meanwhile may still sit in the buffer; flushed after the dup2 it would
    // reach the real output.
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
}

std::string input_text(const uint8_t *data, size_t size, size_t limit) {
    size_t length = 0;
    while (length < size && length < limit && data[length] != 0)
        length++;
    return std::string(reinterpret_cast<const char *>(data), length);
}
