// Configuration file and table sizing, the opening book, the endgame bitbase library.
#pragma once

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
struct TableSizes {
    uint32_t hash_entries;
    uint32_t eval_cache_entries;
};
// Reads quillet.ini from the working directory, printing a line for each setting, and gives the
// entries of the two tables (the default sizes where the file sets none).
TableSizes read_config();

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
const char *book_probe();
extern int (*book_draw)();
// The default book_draw.
int book_seeded_draw();

// ---- Bitbase library (resources/bitbase.cpp) ----
constexpr int BITBASE_NO_ANSWER = 99999;
extern int bitbase_available;
void load_bitbase(const char *path);
// Asks the loaded library about the current position (at most two non-king pieces).
int probe_bitbase();

// ---- Dynamic libraries (resources/library.cpp) ----
void *open_library(const char *file_name);
void *find_library_function(void *library, const char *name);
// Releases a library opened by open_library (nullptr is ignored).
void close_library(void *library);
