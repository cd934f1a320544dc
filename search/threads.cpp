// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The helper threads of a parallel search. With more than one search thread, every search of
// the engine (the game search, and the ponder search) runs on the thread that called it, the
// main thread, as it does alone, and the helpers search the same root alongside it with the
// same nodes, sharing only the transposition table: what one thread stores, the others find,
// and so they all go deeper sooner. The main thread keeps its duties: the clock, the input, the
// stop decision, the thinking lines and the move played. The helpers print nothing, read no
// clock and no input, and stop when the main thread stops; their moves are dropped.
//
// The helpers are started when the setting changes and wait between searches; each keeps its
// own position, tables and evaluation cache.
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "eval/eval.h"
#include "search/search.h"

PER_THREAD int helper_index = -1;

namespace {

// One helper: its thread and the node count it last published. Padded to a line of its own,
// so that a helper's writes do not slow the others' reads.
struct alignas(64) Helper {
    std::thread thread;
    int64_t nodes;
};

std::mutex helper_mutex;
// The helpers wait on it for a new search or for their end; the main thread, for them all to
// be idle.
std::condition_variable helper_wake;
std::condition_variable helpers_idle;
// Guarded by helper_mutex. search_generation counts the searches handed out; running, the
// helpers still at theirs; quitting, set when the helpers must end.
int search_generation;
int running;
int quitting;
// The search handed out, written by the main thread while every helper is idle.
PositionCopy root;
int root_family;
int root_depth_limit;
uint32_t root_eval_cache_entries;
int root_eval_cache_epoch;
// Set by the main thread to end the helpers' search; read by their stop test.
int helpers_stop;
// Bumped by every emptying of the main thread's evaluation cache; a helper empties its own
// before its next search when it has seen another value.
int eval_cache_epoch;

// The helpers: the search runs on helper_count + 1 threads.
Helper *helpers;
int helper_count;

// The depth a helper's deepening starts at: every second helper starts one iteration ahead of
// the main thread, so that the threads do not all search the same depth at the same moment.
int first_depth_of(int index) { return 1 + (index & 1); }

void run_helper(int index) {
    helper_index = index;
    thinking_output = 0;
    int seen_generation = 0;
    int seen_epoch = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(helper_mutex);
            helper_wake.wait(lock,
                             [&] { return quitting || search_generation != seen_generation; });
            if (quitting) {
                free_eval_cache();
                return;
            }
            seen_generation = search_generation;
        }
        restore_position(root);
        if (eval_cache_entries != root_eval_cache_entries) {
            if (root_eval_cache_entries == 0 || !allocate_eval_cache(root_eval_cache_entries))
                free_eval_cache();
        } else if (seen_epoch != root_eval_cache_epoch) {
            clear_eval_cache();
        }
        seen_epoch = root_eval_cache_epoch;
        node_count = 0;
        search_stopped = 0;
        ponder_stopped = 0;
        clear_pv_table();
        clear_ordering_tables();
        deepen_from(root_family, first_depth_of(index), root_depth_limit);
        relaxed_store(helpers[index].nodes, node_count);
        std::lock_guard<std::mutex> lock(helper_mutex);
        if (--running == 0)
            helpers_idle.notify_all();
    }
}

void end_helpers() {
    {
        std::lock_guard<std::mutex> lock(helper_mutex);
        quitting = 1;
    }
    helper_wake.notify_all();
    for (int i = 0; i < helper_count; i++)
        helpers[i].thread.join();
    delete[] helpers;
    helpers = nullptr;
    helper_count = 0;
    quitting = 0;
    // The next helpers count the searches from 0, as they start: a search handed out to the
    // ones that ended is none of theirs.
    search_generation = 0;
}

void end_helpers_at_exit() {
    stop_helper_search();
    end_helpers();
}

} // namespace

int set_search_threads(int count) {
    if (count < 1 || count > MAX_SEARCH_THREADS)
        return 0;
    if (count == helper_count + 1)
        return 1;
    static bool exit_handler_set = false;
    if (!exit_handler_set) {
        std::atexit(end_helpers_at_exit);
        exit_handler_set = true;
    }
    end_helpers();
    if (count > 1) {
        helpers = new Helper[count - 1];
        helper_count = count - 1;
        for (int i = 0; i < helper_count; i++) {
            helpers[i].nodes = 0;
            helpers[i].thread = std::thread(run_helper, i);
        }
    }
    return 1;
}

void start_helper_search(int family, int depth_limit) {
    if (helper_count == 0)
        return;
    std::lock_guard<std::mutex> lock(helper_mutex);
    save_position(root);
    root_family = family;
    root_depth_limit = depth_limit;
    root_eval_cache_entries = eval_cache_entries;
    root_eval_cache_epoch = eval_cache_epoch;
    relaxed_store(helpers_stop, 0);
    for (int i = 0; i < helper_count; i++)
        relaxed_store(helpers[i].nodes, int64_t{0});
    running = helper_count;
    search_generation += 1;
    helper_wake.notify_all();
}

void stop_helper_search() {
    if (helper_count == 0)
        return;
    relaxed_store(helpers_stop, 1);
    std::unique_lock<std::mutex> lock(helper_mutex);
    helpers_idle.wait(lock, [] { return running == 0; });
}

void empty_helper_eval_caches() { eval_cache_epoch += 1; }

int helper_stop_test() {
    relaxed_store(helpers[helper_index].nodes, node_count);
    if (!relaxed_load(helpers_stop))
        return 0;
    search_stopped = 1;
    ponder_stopped = 1;
    return 1;
}

int64_t searched_nodes() {
    int64_t total = node_count;
    for (int i = 0; i < helper_count; i++)
        total += relaxed_load(helpers[i].nodes);
    return total;
}
