// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Start-up and the console shell a person sees when starting the engine by hand: the command
// line (--help, --version), the banner, the configuration and tables, the keys, then a prompt
// that knows "xboard", "quit" and "help".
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

// The shell's answer to "help". The shell knows no other word, so the rest is in --help.
static void print_shell_help() {
    std::printf("Quillet understands three words here:\n");
    std::printf("  xboard  start the xboard protocol (a front end such as xboard sends it)\n");
    std::printf("  uci     start the UCI protocol (a UCI front end sends it)\n");
    std::printf("  quit    leave\n");
    std::printf("Run quillet --help for how to use it under xboard or WinBoard.\n");
}

int run_engine() {
    print_banner();
    read_config();
    allocate_tables();
    start_search_threads();
    init_keys();
    // The state that "new" gives, so that front ends that never send "new" get a move after
    // their "go", or after White's first move, as after "new".
    start_first_game();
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
        if (std::strcmp(word, "help") == 0) {
            print_shell_help();
            continue;
        }
        if (std::strcmp(word, "uci") == 0) {
            // The prompt's line ends here: every protocol line starts a line of its own.
            std::printf("\n");
            uci_loop();
            free_tables();
            close_book();
            return 0;
        }
        if (std::strcmp(word, "xboard") == 0) {
            // The prompt's line ends here: every protocol line starts a line of its own.
            std::printf("\n");
            notes_as_comments = 1;
            command_loop();
            free_tables();
            close_book();
            return 0;
        }
    }
}

// How a front end starts the installed engine: from the places configured for the
// installation, or from the one folder of the Windows zip.
#ifdef _WIN32
#define HELP_START_COMMAND                                                                         \
    "winboard -fcp quillet.exe -fd \"C:\\Quillet\\quillet-" QUILLET_VERSION "-win64\""
#else
#define HELP_START_COMMAND                                                                         \
    "xboard -fcp " QUILLET_INSTALL_BIN_DIR "/quillet -fd " QUILLET_INSTALL_DATA_DIR
#endif

static void print_help() {
    std::printf(
        "%s: a chess engine for graphical front ends that speak the xboard (winboard)\n"
        "protocol, such as xboard and WinBoard. It has no board of its own; the front end\n"
        "starts it, for example\n"
        "\n"
        "  " HELP_START_COMMAND "\n"
        "\n"
        "(-fd: Quillet reads quillet.ini and its books from its working directory). UCI front\n"
        "ends (Cute Chess, Arena, Scid, ...) start it the same way, with no arguments, the\n"
        "protocol UCI and that working directory. Started by hand it shows the prompt\n"
        "\"quillet> \"; the word xboard starts the xboard protocol, uci the UCI protocol, quit\n"
        "ends it.\n"
        "\n"
        "quillet.ini, optional, one setting per line (# starts a comment):\n"
        "  bookwhite FILE  opening book used when the engine plays White\n"
        "  bookblack FILE  opening book used when the engine plays Black\n"
        "  hash MB         transposition table size, 1 to 4095 (default 16)\n"
        "  ecache MB       evaluation cache size, 1 to 4095 (default 2)\n"
        "  path DIR/       directory of the endgame bitbase library egbbdll.dll\n"
        "The same settings appear in the front end's Engine Settings dialog.\n"
        "\n"
        "Tools (each explains itself with --help):\n"
        "  quillet-perft    leaf counts of the legal move tree of a position\n"
        "  quillet-eval     the static evaluation of a position\n"
        "  quillet-bench    the fixed search whose node count is the engine's signature\n"
        "  quillet-book     opening books from PGN games\n"
        "  quillet-egbbgen  the endgame bitbase tables\n"
        "\n"
        "Options: --help (this text), --version. Exit status: 0, 1 when no table can be\n"
        "allocated, 2 for a bad argument. See quillet(6) and quillet-tools(6).\n"
        "\n"
        "Quillet is free software under the GNU General Public License version 3 or later\n"
        "(file COPYING); it comes with NO WARRANTY.\n",
        ENGINE_ID);
}

// Empty arguments are passed over: some front ends start the engine with one (a command
// line written as the program and an empty argument list).
static int drop_empty_arguments(int argc, char **argv) {
    int kept = 1;
    for (int i = 1; i < argc; i++)
        if (argv[i][0] != '\0')
            argv[kept++] = argv[i];
    return kept;
}

int run_command_line(int argc, char **argv) {
    argc = drop_empty_arguments(argc, argv);
    if (argc <= 1)
        return run_engine();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n%s", ENGINE_ID, QUILLET_LICENCE_LINES);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        print_help();
        return 0;
    }
    // The first argument not understood: a known one followed by more is itself fine.
    const char *unknown = argv[1];
    if (argc > 2 && (std::strcmp(argv[1], "--version") == 0 ||
                     std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        unknown = argv[2];
    std::fprintf(stderr, "quillet: unknown argument \"%s\" (quillet takes --help or --version)\n",
                 unknown);
    return 2;
}
