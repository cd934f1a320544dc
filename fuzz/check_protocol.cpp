// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The command loops under arbitrary input. For the xboard loop the input is cut into lines;
// each line in turn is the whole of standard input (a memory file) for one run of
// command_loop, which acts on it, takes any turn it gives the engine and returns at the end of
// input. Between lines the position must be sound. The UCI loop gets the whole input at once,
// so that its searches meet the lines that follow "go" in their input check; afterwards the
// position must be sound.
//
// Every search ends at its first input poll, 1024 nodes in, since a memory file always reads
// as waiting input: so a line costs at most a few short searches, whatever depth or time it
// sets, and every input runs in bounded time.
#include "fuzz/checks.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include "frontend/frontend.h"
#include "fuzz/harness.h"
#include "resources/resources.h"
#include "search/search.h"

// Lines of a small book for each colour, so that "new" and "go" open real files.
static const char *const CHECK_BOOK = "e2e4e7e5g1f3b8c6f1b5a7a6\n"
                                      "e2e4c7c5g1f3d7d6d2d4c5d4\n"
                                      "d2d4d7d5c2c4e7e6b1c3g8f6\n"
                                      "d2d4g8f6c2c4g7g6b1c3f8g7\n";

int check_search_threads = 1;

// The memory file that stands in for standard input.
static int input_file = -1;
// The book file written from CHECK_BOOK, used for both colours.
static std::string book_name;

static void prepare_protocol() {
    prepare_engine();
    if (input_file >= 0)
        return;
    input_file = memfd_create("quillet-input", 0);
    if (input_file < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    book_name = scratch_dir() + "check.book";
    FILE *f = std::fopen(book_name.c_str(), "w");
    if (f == nullptr) {
        std::perror(book_name.c_str());
        std::abort();
    }
    std::fputs(CHECK_BOOK, f);
    std::fclose(f);
}

// The engine as start-up leaves it, whatever an earlier input did to it.
static void reset_engine() {
    start_first_game();
    ponder_enabled = 0;
    move_time_ms = 0;
    moves_per_period = 0;
    level_moves = 0;
    increment_ms = 0;
    moves_to_go = 0;
    fixed_time_per_move = 0;
    fixed_move_time_ms = 0;
    search_ply = 0;
    close_book();
    std::snprintf(book_white_name, sizeof book_white_name, "%s", book_name.c_str());
    std::snprintf(book_black_name, sizeof book_black_name, "%s", book_name.c_str());
    bitbase_path[0] = '\0';
    clear_pv_table();
    discard_input();
    set_search_threads(check_search_threads);
}

// Makes text the whole of standard input.
static void set_input(const char *text, size_t length) {
    if (ftruncate(input_file, 0) != 0 ||
        pwrite(input_file, text, length, 0) != static_cast<ssize_t>(length) ||
        lseek(input_file, 0, SEEK_SET) != 0) {
        std::perror("memory input");
        std::abort();
    }
    discard_input();
}

// Standard input is the memory file while one of these lives.
class InputFromMemory {
  public:
    InputFromMemory() : saved_(dup(0)) { dup2(input_file, 0); }
    ~InputFromMemory() {
        dup2(saved_, 0);
        close(saved_);
        discard_input();
    }
    InputFromMemory(const InputFromMemory &) = delete;
    InputFromMemory &operator=(const InputFromMemory &) = delete;

  private:
    int saved_;
};

static void run_line(const char *text, size_t length) {
    set_input(text, length);
    command_loop();
}

std::string check_protocol_input(const uint8_t *data, size_t size) {
    prepare_protocol();
    QuietOutput quiet;
    InputFromMemory input;
    reset_engine();
    // An analysis left running by an earlier input ends here.
    run_line("exit\n", 5);
    const char *text = reinterpret_cast<const char *>(data);
    size_t start = 0;
    int line_number = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n')
            end++;
        if (end < size)
            end++; // the line end belongs to the line
        line_number++;
        run_line(text + start, end - start);
        std::string fault = position_fault();
        if (!fault.empty()) {
            std::string line(text + start, end - start);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            return "after line " + std::to_string(line_number) + " \"" + line + "\": " + fault;
        }
        start = end;
    }
    return "";
}

// Table blocks of at most a few megabytes: a "setoption name Hash" with a large size gets the
// largest halved size below that instead of gigabytes.
static void *small_table_block(size_t bytes) {
    constexpr size_t MOST_BYTES = size_t{4} << 20;
    return bytes <= MOST_BYTES ? std::malloc(bytes) : nullptr;
}

std::string check_uci_input(const uint8_t *data, size_t size) {
    prepare_protocol();
    QuietOutput quiet;
    InputFromMemory input;
    reset_engine();
    book_enabled = 1;
    void *(*allocator)(size_t) = table_allocator;
    table_allocator = small_table_block;
    set_input(reinterpret_cast<const char *>(data), size);
    uci_loop();
    table_allocator = allocator;
    notes_as_info = 0;
    thinking_line_printer = nullptr;
    return position_fault();
}
