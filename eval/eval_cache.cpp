// STUB: placeholder so the tree links; replaced by the real implementation.
#include "eval/eval.h"
EvalCacheEntry *eval_cache; uint32_t eval_cache_entries;
int eval_cache_probe() { return NO_EVAL; }
void eval_cache_store(int) {}
