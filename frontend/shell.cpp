// Start-up and the console shell a person sees when starting the engine by hand: the banner,
// the configuration and tables, the keys, then a prompt that knows "xboard" and "quit".
#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "frontend/frontend.h"
#include "resources/resources.h"
#include "search/search.h"

// A console word holds at most this many characters; a longer one is taken in pieces of this
// length, each a word of its own.
constexpr int CONSOLE_WORD_SIZE = 260;

static void print_banner() {
    std::printf("%s, web: https://quillet-chess.org \n", ENGINE_ID);
    std::printf("%s, Quillet developers, Netherlands\n", ENGINE_DATE);
    std::printf("\n");
    std::printf("Quillet only supports the winboard interface.\n");
    std::printf("Type command quit to exit\n");
    std::printf("\n");
}

// Until the protocol's "new" or "setboard" the board holds the initial position, set up without
// touching the game settings, so that a move or search before "new" finds a consistent board
// with both kings instead of the all-zero arrays.
static void set_up_first_board() {
    set_up_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-");
}

static void free_tables() {
    free_hash_table();
    free_eval_cache();
}

int run_engine() {
    print_banner();
    TableSizes sizes = read_config();
    allocate_hash_table(sizes.hash_entries);
    allocate_eval_cache(sizes.eval_cache_entries);
    init_keys();
    set_up_first_board();
    engine_side = EMPTY;
    game_over = 0;
    char word[CONSOLE_WORD_SIZE];
    for (;;) {
        std::printf("quillet> ");
        std::fflush(stdout);
        if (!read_input_word(word, sizeof word))
            return 0;
        if (std::strcmp(word, "quit") == 0) {
            free_tables();
            close_book();
            return 0;
        }
        if (std::strcmp(word, "xboard") == 0) {
            command_loop();
            free_tables();
            close_book();
            return 0;
        }
    }
}
