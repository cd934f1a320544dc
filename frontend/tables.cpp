// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The two tables as the engine runs them: allocated at the sizes the configuration gives,
// smaller when memory is short; emptied by every new game and set-up and by the "Clear tables"
// option; freed when the engine ends. Each table does its own allocating, emptying and
// freeing; here the two are sized and handled together.
#include <cstdio>
#include <cstdlib>

#include "eval/eval.h"
#include "frontend/frontend.h"
#include "resources/resources.h"
#include "search/search.h"

// Allocates a table of mb megabytes with allocate. When that fails, it says so and goes on with
// the largest of the halved sizes down to 1 megabyte that can be allocated, and gives that
// size; when even 1 megabyte fails it ends the process with status 1.
static int allocate_table(const char *name, int mb, uint32_t (*entries_for)(int),
                          int (*allocate)(uint32_t)) {
    if (allocate(entries_for(mb)))
        return mb;
    print_note("Cannot allocate the %s of %d Mb.", name, mb);
    for (int size = mb / 2; size >= 1; size /= 2) {
        if (allocate(entries_for(size))) {
            print_note("The %s has %d Mb instead, the largest size that could be allocated.", name,
                       size);
            return size;
        }
    }
    print_note("Cannot allocate the %s even with 1 Mb: Quillet stops.", name);
    std::fflush(stdout);
    std::exit(1);
}

// Both blocks of an earlier call are released first, so that the new ones have all the memory.
void allocate_tables() {
    free_tables();
    int hash_mb =
        allocate_table("hash table", hash_size_mb(), hash_entries_for, allocate_hash_table);
    set_table_sizes_mb(hash_mb, eval_cache_size_mb());
    int eval_cache_mb = allocate_table("eval cache", eval_cache_size_mb(), eval_cache_entries_for,
                                       allocate_eval_cache);
    set_table_sizes_mb(hash_mb, eval_cache_mb);
}

void start_search_threads() { set_search_threads(thread_setting()); }

// A missing table (before start-up has allocated it) is passed over.
void clear_tables() {
    clear_hash_table();
    clear_eval_cache();
    empty_helper_eval_caches();
}

void free_tables() {
    free_hash_table();
    free_eval_cache();
}
