// STUB: placeholder so the tree links; replaced by the real implementation.
#include "search/search.h"
int search_start_ms; int search_deadline_ms; int search_stopped; int ponder_stopped; int64_t node_count;
int search_checks_enabled = 1;
int clock_ms() { return 0; }
int input_available() { return 0; }
int read_input_line(char *, int) { return 0; }
int read_input_word(char *, int) { return 0; }
int search_stop_test() { return 0; }
int ponder_stop_test() { return 0; }
