// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The evaluation cache: one slot per key residue, always overwritten, no replacement policy.
#include "eval/eval.h"

#include <cstdlib>
#include <cstring>

#include "resources/resources.h"

static_assert(sizeof(EvalCacheEntry) == EVAL_CACHE_ENTRY_BYTES,
              "the table sizing counts 16-byte entries");

// The cache block, allocated at start-up and emptied by every new game and set-up; nullptr
// while no block exists. An emptied slot holds key 0 and score 0; only the key tells a hit.
PER_THREAD EvalCacheEntry *eval_cache = nullptr;
// Number of slots in eval_cache; 0 means there is no cache: every probe misses and stores do
// nothing.
PER_THREAD uint32_t eval_cache_entries = 0;
// The slot arithmetic for eval_cache_entries.
static PER_THREAD SlotIndex slot_index;

uint32_t eval_cache_index_by_division(uint64_t key, uint32_t entries) {
    return slot_index.of(key, entries);
}

// The slot of the current position_key, or nullptr when there is no cache.
static EvalCacheEntry *cache_slot() {
    if (eval_cache == nullptr || eval_cache_entries == 0)
        return nullptr;
    return &eval_cache[eval_cache_index(position_key, eval_cache_entries)];
}

// The score stored for the current position_key, or NO_EVAL when the slot holds another key.
// The key alone decides: the board is not looked at.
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

// A block of an earlier call is released first, so a second call does not leak.
int allocate_eval_cache(uint32_t entries) {
    free_eval_cache();
    eval_cache = static_cast<EvalCacheEntry *>(table_allocator(sizeof(EvalCacheEntry) * entries));
    if (eval_cache == nullptr)
        return 0;
    eval_cache_entries = entries;
    clear_eval_cache();
    return 1;
}

void clear_eval_cache() {
    if (eval_cache != nullptr && eval_cache_entries > 0)
        std::memset(static_cast<void *>(eval_cache), 0,
                    sizeof(EvalCacheEntry) * eval_cache_entries);
}

void free_eval_cache() {
    std::free(eval_cache);
    eval_cache = nullptr;
    eval_cache_entries = 0;
}
