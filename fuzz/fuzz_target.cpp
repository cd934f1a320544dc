// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// One libFuzzer target: FUZZ_CHECK names the check it runs on every input, and
// FUZZ_SEARCH_THREADS, where set, the search threads the protocol checks start every input with.
// A fault the check reports ends the run like a crash, so that libFuzzer keeps the input that
// caused it.
#include <cstdio>
#include <cstdlib>

#include "fuzz/checks.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The tables of the bitbase target: QUILLET_FUZZ_TABLES names another directory.
    const char *dir = std::getenv("QUILLET_FUZZ_TABLES");
    set_bitbase_table_dir(dir != nullptr ? dir : FUZZ_TABLE_DIR);
#ifdef FUZZ_SEARCH_THREADS
    check_search_threads = FUZZ_SEARCH_THREADS;
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string fault = FUZZ_CHECK(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
