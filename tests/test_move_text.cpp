// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Move text in both directions and the game-end check, on positions set up from FEN text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "capture_stdout.h"
#include "frontend/frontend.h"
#include "test_board_helpers.h"

namespace {

// The keys are drawn once per process; positions compared within a test share them.
void ensure_keys() {
    // The comma expression runs init_keys() for its effect and yields true. A function-local
    // static is initialised on the first call only, so later set-ups do not draw the keys again.
    static const bool drawn = (init_keys(), true);
    (void)drawn;
}

// An empty fen sets up the initial position.
void set_up(const std::string &fen) {
    ensure_keys();
    // When load_fen() refuses the text, ASSERT_EQ returns from set_up() only. The calling test is
    // marked as failed but carries on with its next statement.
    if (fen.empty())
        new_game();
    else
        ASSERT_EQ(load_fen(fen.c_str()), 1) << fen;
}

// Gives back whatever parse_user_move() printed. An empty result stands for a move that was
// played, since a refusal prints a line.
std::string user_move(const char *word) {
    return capture_stdout([word] { parse_user_move(word); });
}

// The generated list may still hold moves that leave the own king in check, so check_game_end()
// has to try them on the board before it can tell mate or stalemate from a game that goes on.
std::string game_end_check() {
    MoveList list;
    int count = generate_moves(side_to_move, list);
    return capture_stdout([&] { check_game_end(list, count); });
}

// The expected content of one square after a move. A vacated square is written as EMPTY in both
// kind and color.
struct Piece {
    const char *square;
    int kind;
    int color;
};

} // namespace

// No position is set up here: the text depends on the two squares and the move type alone. That is
// why a8h1 can stand as a plain move and only the four promotion types add a fifth letter.
TEST(MoveText, WritesCoordinatesAndThePromotionLetter) {
    struct Case {
        const char *from;
        const char *to;
        int type;
        const char *text;
        const char *line;
    };
    const Case cases[] = {
        {"e2", "e4", MOVE_DOUBLE, "e2e4", "move e2e4\n"},
        {"a8", "h1", MOVE_NORMAL, "a8h1", "move a8h1\n"},
        {"e1", "g1", MOVE_CASTLE, "e1g1", "move e1g1\n"},
        {"d5", "e6", MOVE_EP, "d5e6", "move d5e6\n"},
        {"e7", "e8", MOVE_PROMO_Q, "e7e8q", "move e7e8q\n"},
        {"g2", "h1", MOVE_PROMO_R, "g2h1r", "move g2h1r\n"},
        {"c2", "c1", MOVE_PROMO_B, "c2c1b", "move c2c1b\n"},
        {"b7", "a8", MOVE_PROMO_N, "b7a8n", "move b7a8n\n"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(move_to_text(sq(c.from), sq(c.to), c.type), c.text);
        EXPECT_EQ(capture_stdout([&] { print_move(sq(c.from), sq(c.to), c.type); }), c.line);
    }
}

// The FEN fields follow the board without blanks, so "4K3w--" ends the first rank, gives White the
// move and leaves both castling and en passant empty. Each case lists only the squares worth
// checking after the move.
TEST(UserMove, PlaysTheNamedLegalMove) {
    const char *promotion = "k7/4P3/8/8/8/8/8/4K3w--";
    const char *castling = "r3k2r/8/8/8/8/8/8/R3K2RwKQkq-";
    struct Case {
        std::string fen;
        const char *word;
        std::vector<Piece> after;
    };
    // The promotion letter is accepted in either case, and the new piece takes the mover's colour:
    // g2h1r captures White's rook on h1 and leaves a black one there. In the en passant case the
    // pawn lands on e6 while the captured one disappears from e5.
    const Case cases[] = {
        {promotion, "e7e8q", {{"e8", QUEEN, WHITE}, {"e7", EMPTY, EMPTY}}},
        {promotion, "e7e8Q", {{"e8", QUEEN, WHITE}}},
        {promotion, "e7e8R", {{"e8", ROOK, WHITE}}},
        {promotion, "e7e8b", {{"e8", BISHOP, WHITE}}},
        {promotion, "e7e8N", {{"e8", KNIGHT, WHITE}}},
        {"4k3/8/8/8/8/8/6p1/4K2Rb--", "g2h1r", {{"h1", ROOK, BLACK}, {"g2", EMPTY, EMPTY}}},
        {castling, "e1g1", {{"g1", KING, WHITE}, {"f1", ROOK, WHITE}, {"h1", EMPTY, EMPTY}}},
        {castling, "e1c1", {{"c1", KING, WHITE}, {"d1", ROOK, WHITE}, {"a1", EMPTY, EMPTY}}},
        {"r3k2r/8/8/8/8/8/8/R3K2RbKQkq-", "e8c8", {{"c8", KING, BLACK}, {"d8", ROOK, BLACK}}},
        {"4k3/8/8/3Pp3/8/8/8/4K3we6", "d5e6", {{"e6", PAWN, WHITE}, {"e5", EMPTY, EMPTY}}},
        {"", "e2e4", {{"e4", PAWN, WHITE}, {"e2", EMPTY, EMPTY}}},
        {"", "g1f3", {{"f3", KNIGHT, WHITE}}},
        // Characters after the fifth are ignored, and the fifth is for promotions only.
        {"", "e2e4extra", {{"e4", PAWN, WHITE}}},
        {"", "g1f3q", {{"f3", KNIGHT, WHITE}}},
    };
    for (const Case &c : cases) {
        set_up(c.fen);
        // Saved before the move, because playing it hands side_to_move to the opponent.
        const int mover = side_to_move;
        EXPECT_EQ(user_move(c.word), "") << c.word;
        EXPECT_EQ(side_to_move, opponent(mover)) << c.word;
        // Every case starts from a fresh set-up, so a count of one means that exactly one
        // half-move was recorded.
        EXPECT_EQ(history_count, 1) << c.word;
        for (const Piece &p : c.after) {
            EXPECT_EQ(board_kind[sq(p.square)], p.kind) << c.word << " " << p.square;
            EXPECT_EQ(board_color[sq(p.square)], p.color) << c.word << " " << p.square;
        }
    }
    // The typed word carries no move type. An en passant square on e3, behind the pawn, shows that
    // e2e4 was matched to the generated double push and not played as a plain move.
    set_up("");
    user_move("e2e4");
    EXPECT_EQ(ep_square, sq("e3")) << "the double push is played as one";
}

// Two refusals are told apart: a word whose first four characters have the shape of a move is
// "Illegal move", anything else is an unknown command. Both echo the whole word, so e7e8x comes
// back with its fifth character.
TEST(UserMove, RefusesWithAMessageAndLeavesThePositionAlone) {
    const char *promotion = "k7/4P3/8/8/8/8/8/4K3w--";
    struct Case {
        std::string fen;
        const char *word;
        const char *printed;
    };
    // In the three castling cases with the right intact, Black's rook on e8 checks the king on e1,
    // the one on f8 covers f1, which the king crosses, and the one on g8 covers g1, where it would
    // land.
    const Case cases[] = {
        // A pawn reaching the last rank must say what it becomes.
        {promotion, "e7e8", "Illegal move: e7e8\n"},
        {promotion, "e7e8x", "Illegal move: e7e8x\n"},
        // Castling without the right, out of check, through an attacked square.
        {"r3k2r/8/8/8/8/8/8/R3K2Rwkq-", "e1g1", "Illegal move: e1g1\n"},
        {"k3r3/8/8/8/8/8/8/4K2RwK-", "e1g1", "Illegal move: e1g1\n"},
        {"k4r2/8/8/8/8/8/8/4K2RwK-", "e1g1", "Illegal move: e1g1\n"},
        {"k5r1/8/8/8/8/8/8/4K2RwK-", "e1g1", "Illegal move: e1g1\n"},
        // The own king left in check: a pinned piece, a king stepping into an attack.
        {"4k3/4r3/8/8/8/8/4B3/4K3w--", "e2d3", "Illegal move: e2d3\n"},
        {"4k3/8/8/8/8/8/3r4/4K3w--", "e1d1", "Illegal move: e1d1\n"},
        // Not the side to move, no such move, a blocked double push.
        {"", "e7e5", "Illegal move: e7e5\n"},
        {"", "e2e5", "Illegal move: e2e5\n"},
        {"", "e1e2", "Illegal move: e1e2\n"},
        {"4k3/8/8/8/4n3/8/4P3/4K3w--", "e2e4", "Illegal move: e2e4\n"},
        // Rank digits 0 and 9 pass the syntax test but name no square.
        {"", "a9a1", "Illegal move: a9a1\n"},
        {"", "a2a0", "Illegal move: a2a0\n"},
        {"", "h0h9", "Illegal move: h0h9\n"},
        // Not letter, digit, letter, digit.
        {"", "foo", "Error (unknown command): foo\n"},
        {"", ".", "Error (unknown command): .\n"},
        {"", "e2", "Error (unknown command): e2\n"},
        {"", "e2e", "Error (unknown command): e2e\n"},
        {"", "i2i4", "Error (unknown command): i2i4\n"},
        {"", "E2E4", "Error (unknown command): E2E4\n"},
        {"", "e2-e4", "Error (unknown command): e2-e4\n"},
    };
    for (const Case &c : cases) {
        set_up(c.fen);
        // Finding out that a move exposes the king can mean making it and taking it back, so the
        // whole state is compared. An empty diff means that nothing changed.
        const BoardSnapshot before = BoardSnapshot::take();
        EXPECT_EQ(user_move(c.word), c.printed) << c.fen;
        EXPECT_EQ(before.diff(BoardSnapshot::take()), "") << c.word;
    }
}

// The rook's move to e2 pins the knight on e7 against the king on e8. Trying e7c6 must neither
// change the board nor overwrite the record of a2e2, which is entry 0 of the history.
TEST(UserMove, ARefusedMoveKeepsThePreviousMove) {
    set_up("4k3/4n3/8/8/8/8/R7/4K3w--");
    ASSERT_EQ(user_move("a2e2"), "");
    search_ply = 0; // a search's ply count: every typed move starts it from 0
    const BoardSnapshot after_pin = BoardSnapshot::take();
    EXPECT_EQ(user_move("e7c6"), "Illegal move: e7c6\n");
    EXPECT_EQ(after_pin.diff(BoardSnapshot::take()), "");
    EXPECT_EQ(history_stack[0].from, sq("a2"));
    EXPECT_EQ(history_stack[0].to, sq("e2"));
}

TEST(GameEnd, PrintsTheFirstResultThatHoldsInTheFixedOrder) {
    const char *white_mated = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNRwKQkq-";
    const char *black_mated = "k7/1Q6/1K6/8/8/8/8/8b--";
    const char *stalemate = "k7/2Q5/1K6/8/8/8/8/8b--";
    const char *bare_kings = "4k3/8/8/8/8/8/8/4K3w--";
    struct Case {
        std::string fen;
        int fifty;
        const char *printed;
    };
    // The fifty-move counter runs in half-moves: 99 prints nothing, 100 is a draw. An empty text
    // means that the game goes on.
    const Case cases[] = {
        {white_mated, 0, "0-1 {Black mates}\n"},
        {black_mated, 0, "1-0 {White mates}\n"},
        {stalemate, 0, "1/2-1/2 {Stalemate}\n"},
        {"", 0, ""},
        {"4k3/8/8/8/8/8/8/R3K3w--", 99, ""},
        {"4k3/8/8/8/8/8/8/R3K3w--", 100, "1/2-1/2 {Draw by 50 move rule}\n"},
        {"4k3/8/8/8/8/8/8/R3K3b--", 150, "1/2-1/2 {Draw by 50 move rule}\n"},
        // Mate and stalemate come before the fifty-move rule, the rule before material.
        {black_mated, 100, "1-0 {White mates}\n"},
        {stalemate, 100, "1/2-1/2 {Stalemate}\n"},
        {bare_kings, 100, "1/2-1/2 {Draw by 50 move rule}\n"},
        {bare_kings, 0, "1/2-1/2 {Draw by insufficient material}\n"},
        {"4kb2/8/8/8/8/8/8/2B1K3w--", 0, "1/2-1/2 {Draw by insufficient material}\n"},
        {"2b1k3/8/8/8/8/8/8/2B1K3w--", 0, ""},
    };
    for (const Case &c : cases) {
        set_up(c.fen);
        // These FEN texts carry no counters, so the count is put in by hand after the set-up.
        // game_over is cleared as well, or a 1 from the case before could pass for this one's
        // result.
        fifty_count = c.fifty;
        game_over = 0;
        const BoardSnapshot before = BoardSnapshot::take();
        EXPECT_EQ(game_end_check(), c.printed) << c.fen << " fifty " << c.fifty;
        EXPECT_EQ(game_over, c.printed[0] != '\0' ? 1 : 0) << c.fen;
        EXPECT_EQ(before.diff(BoardSnapshot::take()), "") << "the legal-move test takes back";
    }
}

// The starting position counts as its own first occurrence. The knights bring it back after
// half-moves 4 and 8, so the eighth makes three, while the positions after half-moves 5 to 7 have
// occurred only twice.
TEST(GameEnd, RepetitionIsADrawAtTheThirdOccurrenceOnly) {
    set_up("");
    game_over = 0;
    const char *moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 7; i++) {
        ASSERT_EQ(user_move(moves[i]), "") << moves[i];
        EXPECT_EQ(game_end_check(), "") << "after " << moves[i] << ", half-move " << i + 1;
    }
    ASSERT_EQ(user_move(moves[7]), "");
    EXPECT_EQ(game_end_check(), "1/2-1/2 {Draw by repetition}\n");
    EXPECT_EQ(game_over, 1);
    // Repetition is reported before the fifty-move rule.
    game_over = 0;
    // Eight knight moves come nowhere near 100, so the counter is raised by hand to make both
    // rules hold at once.
    fifty_count = 100;
    EXPECT_EQ(game_end_check(), "1/2-1/2 {Draw by repetition}\n");
}

// A lone minor piece on either side is a draw, and so is one bishop each on squares of the same
// colour. Any other pair of minor pieces here, even two knights on one side, plays on, as does a
// single pawn, rook or queen.
TEST(GameEnd, InsufficientMaterialFollowsTheMinorPieceRules) {
    struct Case {
        const char *fen;
        int draw;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3w--", 1},
        {"4k3/8/8/8/8/8/8/3NK3w--", 1},
        {"3nk3/8/8/8/8/8/8/4K3w--", 1},
        {"4k3/8/8/8/8/8/8/3BK3w--", 1},
        {"3bk3/8/8/8/8/8/8/4K3w--", 1},
        {"3nk3/8/8/8/8/8/8/3NK3w--", 0},
        {"3bk3/8/8/8/8/8/8/3NK3w--", 0},
        {"3nk3/8/8/8/8/8/8/3BK3w--", 0},
        // c1 and f8 are both dark, c1 and c8 differ.
        {"4kb2/8/8/8/8/8/8/2B1K3w--", 1},
        {"2b1k3/8/8/8/8/8/8/2B1K3w--", 0},
        {"4k3/8/8/8/8/8/4P3/4K3w--", 0},
        {"4k3/4p3/8/8/8/8/8/4K3w--", 0},
        {"4k3/8/8/8/8/8/8/3RK3w--", 0},
        {"3qk3/8/8/8/8/8/8/4K3w--", 0},
        {"4k3/8/8/8/8/8/8/2NNK3w--", 0},
        {"4k3/8/8/8/8/8/8/2BBK3w--", 0},
    };
    for (const Case &c : cases) {
        set_up(c.fen);
        // Both sides are reduced to true or false, so any nonzero return counts as a draw.
        EXPECT_EQ(insufficient_material() != 0, c.draw != 0) << c.fen;
    }
}
