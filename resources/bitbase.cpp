// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The endgame bitbase library: loading "egbbdll.dll" from the bitbase directory, and asking it
// about positions with at most two pieces besides the kings.
#include "resources/resources.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"

// 1 while a library is loaded and set up, so the evaluation may call probe_bitbase; 0 at start
// and whenever the latest load_bitbase failed.
int bitbase_available;

// The library's entry points. load_egbb gets the bitbase directory (its result is not used);
// probe_egbb gets side, white king, black king and two (piece, square) slots in the library's
// own numbering and answers a score or BITBASE_NO_ANSWER.
using LoadEgbbFunction = int (*)(char *path);
using ProbeEgbbFunction = int (*)(int side, int white_king, int black_king, int piece1, int square1,
                                  int piece2, int square2);

// Handle of the library currently loaded, or nullptr. Kept so that a later load can release
// it instead of stacking up references.
static void *bitbase_library;
// probe_egbb of bitbase_library; nullptr exactly when bitbase_available is 0.
static ProbeEgbbFunction probe_function;

static constexpr const char *BITBASE_FILE_NAME = "egbbdll.dll";
static constexpr int BITBASE_NAME_SIZE = 256;
// At most this many pieces besides the two kings are passed to the library.
static constexpr int BITBASE_SLOTS = 2;

// What the latest load_bitbase did, for the line the protocol prints after it.
static char report_text[2 * BITBASE_NAME_SIZE + 96];

// Library piece codes by kind (PAWN .. QUEEN) for White; Black's code is 6 more.
static constexpr int WHITE_PIECE_CODE[5] = {6, 5, 4, 3, 2};
static constexpr int BLACK_CODE_OFFSET = 6;

// The library counts squares from a1 = 0 up to h8 = 63: the engine's square with its rows
// turned over.
static int library_square(int square) { return mirror(square); }

template <typename Function> static Function as_function(void *address) {
    Function function;
    static_assert(sizeof function == sizeof address, "function and object pointers differ");
    std::memcpy(&function, &address, sizeof function);
    return function;
}

const char *bitbase_report() { return report_text; }

// The directory as the report names it.
static const char *shown_directory(const char *path) {
    return path[0] == '\0' ? "the working directory" : path;
}

// Whether a file of that name can be read; tells a missing library from one that does not load.
static int file_exists(const char *file_name) {
    FILE *file = std::fopen(file_name, "rb");
    if (file == nullptr)
        return 0;
    std::fclose(file);
    return 1;
}

void load_bitbase(const char *path) {
    // The previous library is released only after the new one is in place: loading the same
    // file again then keeps it mapped, and the old functions stay valid until replaced.
    void *previous = bitbase_library;
    bitbase_library = nullptr;
    probe_function = nullptr;
    bitbase_available = 0;

    // A name that does not fit would name some other file, so it is not tried at all.
    char file_name[BITBASE_NAME_SIZE];
    int length = std::snprintf(file_name, sizeof file_name, "%s%s", path, BITBASE_FILE_NAME);
    void *library = nullptr;
    if (length >= 0 && length < BITBASE_NAME_SIZE)
        library = open_library(file_name);
    LoadEgbbFunction load = nullptr;
    ProbeEgbbFunction probe = nullptr;
    if (library != nullptr) {
        load = as_function<LoadEgbbFunction>(find_library_function(library, "load_egbb"));
        probe = as_function<ProbeEgbbFunction>(find_library_function(library, "probe_egbb"));
    }
    if (load == nullptr || probe == nullptr) {
        if (length < 0 || length >= BITBASE_NAME_SIZE)
            std::snprintf(report_text, sizeof report_text,
                          "Bitbases: the directory name is too long; nothing loaded");
        else if (!file_exists(file_name))
            std::snprintf(report_text, sizeof report_text, "Bitbases: no %s in %s; nothing loaded",
                          BITBASE_FILE_NAME, shown_directory(path));
        else if (library == nullptr)
            std::snprintf(report_text, sizeof report_text,
                          "Bitbases: %s cannot be loaded; nothing loaded", file_name);
        else
            std::snprintf(report_text, sizeof report_text,
                          "Bitbases: %s lacks load_egbb or probe_egbb; nothing loaded", file_name);
        close_library(library);
        close_library(previous);
        return;
    }

    // load_egbb takes a writable text; it gets its own copy of the directory.
    char directory[BITBASE_NAME_SIZE];
    std::snprintf(directory, sizeof directory, "%s", path);
    // The engine's own library answers the number of tables it found; a library that answers
    // nothing of the kind is reported as having none.
    int tables = load(directory);
    if (tables > 0)
        std::snprintf(report_text, sizeof report_text, "Bitbases: %d %s loaded from %s", tables,
                      tables == 1 ? "table" : "tables", shown_directory(path));
    else
        std::snprintf(report_text, sizeof report_text, "Bitbases: %s loaded, but no tables in %s",
                      BITBASE_FILE_NAME, shown_directory(path));
    close_library(previous);
    bitbase_library = library;
    probe_function = probe;
    bitbase_available = 1;
}

int probe_bitbase() {
    if (!bitbase_available || probe_function == nullptr)
        return BITBASE_NO_ANSWER;
    int king[2] = {0, 0};
    int slot_piece[BITBASE_SLOTS] = {0, 0};
    int slot_square[BITBASE_SLOTS] = {0, 0};
    int filled = 0;
    for (int square = 0; square < 64; square++) {
        int color = board_color[square];
        if (color == EMPTY)
            continue;
        int kind = board_kind[square];
        if (kind == KING) {
            king[color] = library_square(square);
            continue;
        }
        // More pieces than the slots hold: the library cannot be asked about this position.
        if (filled == BITBASE_SLOTS)
            return BITBASE_NO_ANSWER;
        int code = WHITE_PIECE_CODE[kind];
        slot_piece[filled] = color == WHITE ? code : code + BLACK_CODE_OFFSET;
        slot_square[filled] = library_square(square);
        filled++;
    }
    int side = side_to_move == WHITE ? 0 : 1;
    return probe_function(side, king[WHITE], king[BLACK], slot_piece[0], slot_square[0],
                          slot_piece[1], slot_square[1]);
}
