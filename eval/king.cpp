// STUB: placeholder so the tree links; replaced by the real implementation.
#include "eval/eval.h"
int king_shelter(int) { return 0; }
void king_attack() {}
int is_attacked_except_king(int, int) { return 0; }
