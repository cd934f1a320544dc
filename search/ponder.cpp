// STUB: placeholder so the tree links; replaced by the real implementation.
#include "search/search.h"
Move ponder(int) { return no_move; }
int ponder_alpha_beta(int, int, int, int) { return 0; }
int ponder_verification_search(int, int, int) { return 0; }
int ponder_quiescence(int, int) { return 0; }
