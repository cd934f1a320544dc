// STUB: placeholder so the tree links; replaced by the real implementation.
#include "search/search.h"
HashEntry *hash_table; uint32_t hash_entries; int null_move_depth;
ProbeResult hash_probe(int, int) { return {PROBE_MISS, 0, no_move}; }
void hash_store(int, int, int, int, Move) {}
int hash_slot_depth() { return 0; }
