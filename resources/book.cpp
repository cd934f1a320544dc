// STUB: placeholder so the tree links; replaced by the real implementation.
#include "resources/resources.h"
FILE *book_file; int from_start_position;
void open_book() {}
void close_book() {}
const char *book_probe() { return NO_BOOK_MOVE; }
