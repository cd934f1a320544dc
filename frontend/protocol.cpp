// STUB: placeholder so the tree links; replaced by the real implementation.
#include "frontend/frontend.h"
int ponder_enabled; int engine_just_moved;
void command_loop() {}
