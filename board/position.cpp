// STUB: placeholder so the tree links; replaced by the real implementation.
#include "board/board.h"
#include "eval/eval.h"
int board_kind[64]; int board_color[64]; int side_to_move; int engine_side = EMPTY; int castle_rights;
int ep_square = NO_SQUARE; int fifty_count; int history_count; int search_ply; uint64_t position_key;
int piece_count[2][6]; int king_square[2]; int piece_material[2]; int pawn_material[2];
UndoRecord history_stack[MAX_HISTORY]; uint64_t piece_keys[2][6][64]; uint64_t side_key; uint64_t ep_keys[64];
int square_distance[64][64]; const int castle_mask[64] = {};
void init_keys() {}
uint32_t rand32() { return 0; }
uint64_t rand64() { return 0; }
uint64_t key_of_position() { return 0; }
void compute_key() {}
void update_material() {}
MaterialScores load_material_scores() { return {0, 0}; }
