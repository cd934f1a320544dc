// STUB: placeholder so the tree links; replaced by the real implementation.
#include "search/search.h"
Move search_position(int) { return no_move; }
