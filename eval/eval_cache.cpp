// The evaluation cache: one slot per key residue, always overwritten, no replacement policy.

#include "eval/eval.h"

// The cache block, allocated once at start-up and zero-filled by every setup; nullptr while no
// block exists. A slot holding NO_EVAL as its score holds nothing.
EvalCacheEntry *eval_cache = nullptr;
// Number of slots in eval_cache; 0 means there is no cache: every probe misses and stores do
// nothing.
uint32_t eval_cache_entries = 0;

// The slot of the current position_key, or nullptr when there is no cache.
static EvalCacheEntry *cache_slot() {
    if (eval_cache == nullptr || eval_cache_entries == 0)
        return nullptr;
    return &eval_cache[position_key % eval_cache_entries];
}

// The score stored for the current position_key, or NO_EVAL when the slot holds another key or
// no score. The key alone decides: the board is not looked at.
int eval_cache_probe() {
    const EvalCacheEntry *slot = cache_slot();
    if (slot == nullptr || slot->key != position_key)
        return NO_EVAL;
    return slot->score;
}

// Writes the score of the current position into its slot, whatever the slot held before.
void eval_cache_store(int score) {
    EvalCacheEntry *slot = cache_slot();
    if (slot == nullptr)
        return;
    slot->key = position_key;
    slot->score = score;
}
