// STUB: placeholder so the tree links; replaced by the real implementation.
#include "search/search.h"
int quiescence(int, int) { return 0; }
