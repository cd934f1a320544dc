// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Transposition table: one entry per slot, chosen by the position key modulo the entry count,
// with the full key stored to tell the slot's position from any other that maps there. All
// search threads share it.
#include "search/search.h"

#include <cstdlib>
#include <cstring>

#include "resources/resources.h"

static_assert(sizeof(HashEntry) == HASH_ENTRY_BYTES, "the table sizing counts 40-byte entries");

// hash_entries records, allocated at start-up and emptied by every new game and set-up; an
// all-zero entry (bound 0) has never been written. Null with a count of 0 when no table
// exists, in which case nothing is ever found or stored.
HashEntry *hash_table;
uint32_t hash_entries;
// Remaining depth given to the most recent null-move (or verification) search; an entry from
// a deeper search that failed low tells the node that a null move is not worth trying.
PER_THREAD int null_move_depth;
// The slot arithmetic for hash_entries, kept by each search thread: the divisor it caches
// changes with the table, and a thread must never see one without its own magic.
static PER_THREAD SlotIndex slot_index;

// With the bitbases loaded, a score from BITBASE_DISTANCE_LOW up to (not including) the mate
// threshold in size counts plies to a mate the library knows, from the root; the entry keeps it
// counted from its own position, exact scores and bounds alike. Without the library no such
// score is adjusted.
static int is_distance_score(int score) {
    if (!bitbase_available)
        return 0;
    return (score >= BITBASE_DISTANCE_LOW && score < MATE_THRESHOLD) ||
           (score <= -BITBASE_DISTANCE_LOW && score > -MATE_THRESHOLD);
}

// The slot of the current position, or null when there is no table.
static HashEntry *position_slot() {
    if (hash_table == nullptr || hash_entries == 0)
        return nullptr;
    return &hash_table[slot_index.of(position_key, hash_entries)];
}

// Asks the processor to bring the current position's slot into the cache; reads nothing.
void hash_prefetch() {
    if (hash_table != nullptr && hash_entries != 0)
        __builtin_prefetch(&hash_table[slot_index.of(position_key, hash_entries)]);
}

uint32_t hash_entry_check(const HashEntry &entry) {
    auto pair = [](int32_t high, int32_t low) {
        return static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 |
               static_cast<uint32_t>(low);
    };
    uint64_t mix = entry.key;
    mix ^= pair(entry.bound, entry.depth) * 0x9E3779B97F4A7C15u;
    mix ^= pair(entry.score, entry.move.from) * 0xC2B2AE3D27D4EB4Fu;
    mix ^= pair(entry.move.to, entry.move.type) * 0x165667B19E3779F9u;
    mix ^= static_cast<uint64_t>(static_cast<uint32_t>(entry.move.score)) * 0xD6E8FEB86659FD93u;
    return static_cast<uint32_t>(mix ^ (mix >> 32));
}

// The slot's entry as one reading of each field; false when its key is not the current
// position's, or when its fields do not belong together (written by two threads at once).
static bool read_entry(const HashEntry *slot, HashEntry &entry) {
    entry.key = relaxed_load(slot->key);
    if (entry.key != position_key)
        return false;
    entry.bound = relaxed_load(slot->bound);
    entry.depth = relaxed_load(slot->depth);
    entry.score = relaxed_load(slot->score);
    entry.move.from = relaxed_load(slot->move.from);
    entry.move.to = relaxed_load(slot->move.to);
    entry.move.type = relaxed_load(slot->move.type);
    entry.move.score = relaxed_load(slot->move.score);
    entry.check = relaxed_load(slot->check);
    return entry.check == hash_entry_check(entry);
}

ProbeResult hash_probe(int depth, int beta) {
    ProbeResult result = {PROBE_MISS, 0, no_move};
    const HashEntry *slot = position_slot();
    HashEntry entry;
    if (slot == nullptr || !read_entry(slot, entry))
        return result;
    // The move is worth trying first whatever depth it was found at.
    result.hash_move = entry.move;
    // Stored mate scores count from the stored position; the search counts from the root.
    int score = entry.score;
    if (score > MATE_THRESHOLD || (score > 0 && is_distance_score(score)))
        score -= search_ply;
    else if (score < -MATE_THRESHOLD || (score < 0 && is_distance_score(score)))
        score += search_ply;
    result.score = score;
    if (entry.depth > null_move_depth && score < beta && entry.bound == BOUND_UPPER)
        result.code = PROBE_AVOID_NULL;
    // An entry of sufficient depth answers with its own bound; the bound 0 of an entry never
    // written is no bound and gives no cutoff.
    if (entry.depth >= depth)
        result.code = entry.bound;
    return result;
}

void hash_store(int score, int alpha, int beta, int depth, Move move) {
    HashEntry *slot = position_slot();
    if (slot == nullptr || depth < relaxed_load(slot->depth))
        return;
    int bound;
    int stored;
    // Bounds are clamped rather than adjusted for the ply: only exact entries carry a mate
    // distance, and a clamped bound still cuts every window that stays inside the threshold.
    if (score <= alpha) {
        bound = BOUND_UPPER;
        stored = score < -MATE_THRESHOLD ? -MATE_THRESHOLD : score;
    } else if (score >= beta) {
        bound = BOUND_LOWER;
        stored = score > MATE_THRESHOLD ? MATE_THRESHOLD : score;
    } else {
        bound = BOUND_EXACT;
        stored = score;
        if (score > MATE_THRESHOLD)
            stored = score + search_ply;
        if (score < -MATE_THRESHOLD)
            stored = score - search_ply;
    }
    // Scores of the library's wins and losses are adjusted also as bounds: they never pass the
    // mate threshold, so no clamp has touched them.
    if (is_distance_score(score))
        stored = score > 0 ? score + search_ply : score - search_ply;
    HashEntry entry = {position_key, bound, depth, stored, move, 0};
    entry.check = hash_entry_check(entry);
    relaxed_store(slot->key, entry.key);
    relaxed_store(slot->bound, entry.bound);
    relaxed_store(slot->depth, entry.depth);
    relaxed_store(slot->score, entry.score);
    relaxed_store(slot->move.from, entry.move.from);
    relaxed_store(slot->move.to, entry.move.to);
    relaxed_store(slot->move.type, entry.move.type);
    relaxed_store(slot->move.score, entry.move.score);
    relaxed_store(slot->check, entry.check);
}

int hash_slot_depth() {
    const HashEntry *slot = position_slot();
    return slot == nullptr ? 0 : relaxed_load(slot->depth);
}

// A block of an earlier call is released first, so a second call does not leak.
int allocate_hash_table(uint32_t entries) {
    free_hash_table();
    hash_table = static_cast<HashEntry *>(table_allocator(sizeof(HashEntry) * entries));
    if (hash_table == nullptr)
        return 0;
    hash_entries = entries;
    clear_hash_table();
    return 1;
}

void clear_hash_table() {
    if (hash_table != nullptr && hash_entries > 0)
        std::memset(static_cast<void *>(hash_table), 0, sizeof(HashEntry) * hash_entries);
}

void free_hash_table() {
    std::free(hash_table);
    hash_table = nullptr;
    hash_entries = 0;
}
