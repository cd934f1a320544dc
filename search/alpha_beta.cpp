// STUB: placeholder so the tree links; replaced by the real implementation.
#include "search/search.h"
int alpha_beta(int, int, int, int) { return 0; }
int verification_search(int, int, int) { return 0; }
