// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The clock and the stop tests the searches run every 1024 nodes. The main thread's test reads
// the clock and the input; a helper thread's only asks whether the main thread has stopped.
#include "search/search.h"

#ifdef _WIN32
#include <sys/timeb.h>
#else
#include <time.h>
#endif

// clock_ms() of the moment the running (or last) search started; origin of the elapsed time
// that the game search's stop test compares with move_time_ms and of the time in thinking
// lines. Written by both search drivers.
int search_start_ms;
// search_start_ms + move_time_ms (wrapping like the clock). Written by the search drivers.
int search_deadline_ms;
// 1 once the game search must unwind; cleared when a game search starts, set by
// search_stop_test.
PER_THREAD int search_stopped;
// The ponder search's own stop flag; cleared when ponder starts, set by ponder_stop_test.
PER_THREAD int ponder_stopped;
// Nodes of the current search, of every kind; cleared when a search starts.
PER_THREAD int64_t node_count;
// Budget of the next game search in milliseconds, compared by the stop test with the time since
// search_start_ms. Written by the front end's time commands; UNLIMITED_TIME_MS for "analyze"
// and for "sd" without a fixed time per move.
int move_time_ms;
// 1 while the stop tests poll input and read the clock; the bench clears it so that a closed
// standard input (which reads as waiting) cannot cut its searches short.
int search_checks_enabled = 1;
// While set, the game search's input check hands waiting input to it instead of stopping at
// once: it answers what it can and gives 1 when the search must stop. The front end's analysis
// sets it to take_status_requests, which answers status requests without a stop; null
// otherwise.
int (*waiting_input_handler)();
// Nodes after which the game search stops (tested with the clock, every 1024 nodes); 0 for no
// limit. Written by the UCI protocol's "go nodes" and cleared after its search.
int64_t search_node_limit;

// ---- Clock ----

#ifdef _WIN32
int clock_ms() {
    struct _timeb now;
    _ftime(&now);
    uint32_t ms = static_cast<uint32_t>(now.time) * 1000u + static_cast<uint32_t>(now.millitm);
    return static_cast<int>(ms);
}
#else
// Seconds times 1000 plus milliseconds, modulo 2^32: computed unsigned so that the wrap is
// defined, then handed out as a signed reading. Only differences of readings mean anything.
int clock_ms() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint32_t ms =
        static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_nsec / 1000000);
    return static_cast<int>(ms);
}
#endif

// The difference is taken modulo 2^32, so a wrap between the two readings does not matter.
int elapsed_ms_since(int start_ms) {
    uint32_t difference = static_cast<uint32_t>(clock_ms()) - static_cast<uint32_t>(start_ms);
    return static_cast<int>(difference);
}

// ---- Stop tests ----

int search_stop_test() {
    node_count += 1;
    if ((node_count & 1023) != 0)
        return 0;
    if (helper_index >= 0)
        return helper_stop_test();
    if (!search_checks_enabled)
        return 0;
    int input_stops =
        input_available() && (waiting_input_handler == nullptr || waiting_input_handler());
    if (input_stops || elapsed_ms_since(search_start_ms) >= move_time_ms ||
        (search_node_limit > 0 && searched_nodes() >= search_node_limit)) {
        search_stopped = 1;
        return 1;
    }
    return 0;
}

int ponder_stop_test() {
    node_count += 1;
    if ((node_count & 1023) != 0)
        return 0;
    if (helper_index >= 0)
        return helper_stop_test();
    if (!search_checks_enabled)
        return 0;
    if (input_available()) {
        ponder_stopped = 1;
        return 1;
    }
    return 0;
}

int family_stop_test(int family) {
    return family == PONDER_SEARCH ? ponder_stop_test() : search_stop_test();
}

int family_stopped(int family) { return family == PONDER_SEARCH ? ponder_stopped : search_stopped; }
