// STUB: placeholder so the tree links; replaced by the real implementation.
#include "frontend/frontend.h"
int run_engine() { return 0; }
