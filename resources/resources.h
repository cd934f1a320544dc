// Configuration file and table sizing, the opening book, the endgame bitbase library.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr int TEXT_SETTING_SIZE = 256;

// ---- Configuration (resources/config.cpp) ----
// Book file names and the bitbase directory (with its trailing separator); empty by default.
extern char book_white_name[TEXT_SETTING_SIZE];
extern char book_black_name[TEXT_SETTING_SIZE];
extern char bitbase_path[TEXT_SETTING_SIZE];
void read_config();
// Allocates both tables with the current entry counts. A table that cannot be allocated at its
// size gets the largest halved size down to 1 megabyte that can, with notes saying so; only
// when even 1 megabyte fails does the process end, with a note and status 1.
// The settings of an open configuration file, read from where it stands to its end, with the
// size lines read_config prints; allocates nothing.
void read_config_lines(FILE *file);
void allocate_tables();
void free_tables();
// The sizes in megabytes of the two tables: as read, or as allocate_tables could take them.
int hash_size_mb();
int eval_cache_size_mb();
// Applies the setting of one key ("hash", "path", ...) with its value, as that line of
// quillet.ini would; place names the source in messages ("option Hash"). 1 when a value was
// taken. Sizes take effect at the next allocate_tables, book names at the next open_book.
int apply_setting(const char *key, const char *value, const char *place);
// 1 once the protocol runs: notes then go out as comment lines starting with "# ", which the
// front end keeps in its log.
extern int notes_as_comments;
// One informational line, a comment line when notes_as_comments is 1.
void print_note(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Where the tables come from (std::malloc); tests put a failing allocator here.
extern void *(*table_allocator)(size_t bytes);

// ---- Opening book (resources/book.cpp) ----
// The text book_probe gives when the book has nothing.
constexpr const char *NO_BOOK_MOVE = "0";
extern FILE *book_file;
// 1 only in a game begun from the initial position by new_game.
extern int from_start_position;
void open_book();
void close_book();
const char *book_probe();
// Answers the front end's "bk": the book moves of the current position with their shares, one
// line each beginning with a blank, then an empty line; " no book moves" when there are none.
void print_book_moves();
// Gives the number r that picks choice r mod n among the book's n choices. By default it seeds
// the standard generator with the time in seconds and draws once; tests put their own here.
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
