// STUB: placeholder so the tree links; replaced by the real implementation.
#include "resources/resources.h"
int bitbase_available;
void load_bitbase(const char *) {}
int probe_bitbase() { return BITBASE_NO_ANSWER; }
