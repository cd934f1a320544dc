// STUB: placeholder so the tree links; replaced by the real implementation.
#include "resources/resources.h"
void *open_library(const char *) { return nullptr; }
void *find_library_function(void *, const char *) { return nullptr; }
