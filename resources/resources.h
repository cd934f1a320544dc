// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Configuration file and table sizing, the opening book, the endgame bitbase library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int TEXT_SETTING_SIZE = 256;

// ---- Configuration (resources/config.cpp) ----
extern char book_white_name[TEXT_SETTING_SIZE];
extern char book_black_name[TEXT_SETTING_SIZE];
extern char bitbase_path[TEXT_SETTING_SIZE];
// Sizes in megabytes when the file is missing or has no line for the table.
constexpr int DEFAULT_HASH_MB = 16;
constexpr int DEFAULT_ECACHE_MB = 2;
// Bytes of one entry of the transposition table and of the evaluation cache; the tables assert
// that their records have these sizes.
constexpr uint32_t HASH_ENTRY_BYTES = 40;
constexpr uint32_t EVAL_CACHE_ENTRY_BYTES = 16;
// Entries of a table of mb megabytes (1..4095).
uint32_t hash_entries_for(int mb);
uint32_t eval_cache_entries_for(int mb);
// A text file opened for reading, or nullptr with errno holding the system's reason (a
// directory fails too).
FILE *open_text_file(const char *name);
// Reads quillet.ini from the working directory, printing a line for each setting; the table
// sizes it sets (the defaults where it sets none) are for the front end to allocate.
void read_config();
// The settings of an open configuration file, read from where it stands to its end, with the
// size lines read_config prints.
void read_config_lines(FILE *file);
// The sizes in megabytes of the two tables: as read or set by an option, or as the allocation
// could take them.
int hash_size_mb();
int eval_cache_size_mb();
// Records the sizes the allocation took when memory was short.
void set_table_sizes_mb(int hash_mb, int eval_cache_mb);
// The number of search threads the settings ask for ("threads", 1 to MAX_THREAD_SETTING): as
// read or set by an option, 1 by default. The front end starts them.
constexpr int MAX_THREAD_SETTING = 64;
int thread_setting();
// Applies the setting of one key ("hash", "path", ...) with its value, as that line of
// quillet.ini would; place names the source in messages ("option Hash"). 1 when a value was
// taken. Sizes take effect at the next allocation of the tables, book names at the next
// open_book.
int apply_setting(const char *key, const char *value, const char *place);
extern int notes_as_comments;
// 1 under the UCI protocol, where every line of the engine's own is an "info string" line.
extern int notes_as_info;
// One informational line, a comment line when notes_as_comments is 1, an info string when
// notes_as_info is 1.
void print_note(const char *format, ...) __attribute__((format(printf, 1, 2)));
// One line of the engine's own that the xboard protocol shows as it is ("Book: ..."): an info
// string when notes_as_info is 1.
void print_report(const char *format, ...) __attribute__((format(printf, 1, 2)));
extern void *(*table_allocator)(size_t bytes);

// A table's slot for a key: key % entries, computed without a division. With
// magic = floor((2^64 - 1) / entries) the high half of key * magic is the quotient or one less,
// so one correction gives the exact remainder. The magic follows the entry count it was made
// for, whoever set the count.
class SlotIndex {
  public:
    uint32_t of(uint64_t key, uint32_t entries) {
        if (entries != divisor_) {
            divisor_ = entries;
            magic_ = UINT64_MAX / entries;
        }
        __extension__ using Wide = unsigned __int128;
        const uint64_t quotient = static_cast<uint64_t>((static_cast<Wide>(key) * magic_) >> 64);
        const uint64_t rest = key - quotient * entries;
        return static_cast<uint32_t>(rest >= entries ? rest - entries : rest);
    }

  private:
    uint32_t divisor_ = 0;
    uint64_t magic_ = 0;
};

// ---- Opening book (resources/book.cpp) ----
// The game is spelled for at most this many half-moves; from then on the book is not used.
constexpr int BOOK_MAX_HISTORY = 32;
// A book line is read in pieces of at most this many characters plus the end mark; only the
// first piece of a line is matched against the game.
constexpr int BOOK_LINE_SIZE = 256;
// As White from the initial position the engine picks one of these first moves itself.
constexpr int BOOK_FIRST_MOVE_COUNT = 4;
constexpr const char *BOOK_FIRST_MOVES[BOOK_FIRST_MOVE_COUNT] = {"e2e4", "d2d4", "c2c4", "g1f3"};
// The text book_probe gives when the book has nothing.
constexpr const char *NO_BOOK_MOVE = "0";
extern FILE *book_file;
extern int from_start_position;
void open_book();
void close_book();
// A note for each book file named in the settings that cannot be read, with the reason; the
// protocol gives them when it starts, where a front end's log shows them.
void note_unreadable_books();
const char *book_probe();
// Answers the front end's "bk": the book moves of the current position with their shares, one
// line each beginning with a blank, then an empty line; " no book moves" when there are none.
void print_book_moves();
extern int (*book_draw)();
// The default book_draw.
int book_seeded_draw();

// ---- Bitbase library (resources/bitbase.cpp) ----
constexpr int BITBASE_NO_ANSWER = 99999;
// A decided answer of the library counts plies to the mate: a win is BITBASE_WIN less the plies
// to the mate, a loss the negative of that. Answers from BITBASE_DISTANCE_LOW up to BITBASE_WIN
// in size are read so; the evaluation turns them into scores counted from the search's root,
// and the transposition table keeps scores of that size counted from their own position.
constexpr int BITBASE_WIN = 9000;
constexpr int BITBASE_DISTANCE_LOW = 8000;
extern int bitbase_available;
void load_bitbase(const char *path);
// One line on what the latest load_bitbase did: the directory tried and the number of tables
// the library loaded there, or why nothing was loaded.
const char *bitbase_report();
// Asks the loaded library about the current position (at most two non-king pieces).
int probe_bitbase();

// ---- Dynamic libraries (resources/library.cpp) ----
void *open_library(const char *file_name);
void *find_library_function(void *library, const char *name);
// Releases a library opened by open_library (nullptr is ignored).
void close_library(void *library);
