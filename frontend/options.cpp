// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The engine's settings that a front end may change, described once and offered by both
// protocols: xboard's option features and "option NAME=VALUE" lines, UCI's option lines and
// "setoption". A setting acts as the same line of quillet.ini does; the table sizes, the
// search threads and the bitbase directory take effect at once, and three buttons clear the tables,
// reopen the books and reload the bitbase library.
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "resources/resources.h"

const EngineOption ENGINE_OPTIONS[] = {
    {"Hash", "Hash", OPTION_SIZE, "hash"},
    {"Eval cache", "Eval cache", OPTION_SIZE, "ecache"},
    {"Threads", "Threads", OPTION_THREADS, "threads"},
    {"White book", "White book", OPTION_BOOK, "bookwhite"},
    {"Black book", "Black book", OPTION_BOOK, "bookblack"},
    {"Bitbase directory", "Bitbase directory", OPTION_PATH, "path"},
    {"Clear tables", "Clear Hash", OPTION_BUTTON, "clear"},
    {"Reopen books", "Reopen books", OPTION_BUTTON, "books"},
    {"Reload bitbases", "Reload bitbases", OPTION_BUTTON, "bitbases"},
    // xboard has its own commands for these ("hard", "easy"; the book is always used).
    {nullptr, "Ponder", OPTION_CHECK, "ponder"},
    {nullptr, "OwnBook", OPTION_CHECK, "ownbook"},
};
const int ENGINE_OPTION_COUNT = static_cast<int>(sizeof ENGINE_OPTIONS / sizeof ENGINE_OPTIONS[0]);

namespace {

// Room for "option " and an option name.
constexpr int PLACE_SIZE = 64;

// The value of the check "Ponder": a UCI front end sets it to tell the engine that it will send
// "go ponder"; the engine ponders whenever it is asked to, so nothing else reads it.
int ponder_option;

// A text setting as the default of a feature: a value holding a double quote would end the
// feature's text early, so it is shown as empty.
const char *feature_text(const char *value) {
    return std::strchr(value, '"') != nullptr ? "" : value;
}

void reload_bitbases() {
    load_bitbase(bitbase_path);
    print_note("%s", bitbase_report());
}

void press_button(const char *action) {
    if (std::strcmp(action, "clear") == 0) {
        clear_tables();
        print_note("Tables cleared.");
    } else if (std::strcmp(action, "books") == 0) {
        reopen_book();
    } else {
        reload_bitbases();
    }
}

int *check_of(const EngineOption &option) {
    return std::strcmp(option.key, "ponder") == 0 ? &ponder_option : &book_enabled;
}

// A check's value: true or false, in any letter case, with nothing after it.
int set_check(const EngineOption &option, const char *value, const char *place) {
    char word[8];
    const char *p = value;
    read_command_word(p, word, sizeof word);
    skip_blanks(p);
    int on = same_text_any_case(word, "true");
    if ((!on && !same_text_any_case(word, "false")) || !is_word_end(*p)) {
        print_note("%s: bad value \"%s\" ignored (expected true or false); %s stays %s", place,
                   value, option.uci_name, *check_of(option) ? "on" : "off");
        return 0;
    }
    *check_of(option) = on;
    print_note("%s %s.", option.uci_name, on ? "on" : "off");
    return 1;
}

} // namespace

const char *option_value_text(const EngineOption &option) {
    static char number[16];
    switch (option.kind) {
    case OPTION_SIZE:
        std::snprintf(number, sizeof number, "%d",
                      std::strcmp(option.key, "hash") == 0 ? hash_size_mb() : eval_cache_size_mb());
        return number;
    case OPTION_THREADS:
        std::snprintf(number, sizeof number, "%d", thread_setting());
        return number;
    case OPTION_BOOK:
        return std::strcmp(option.key, "bookwhite") == 0 ? book_white_name : book_black_name;
    case OPTION_PATH:
        return bitbase_path;
    case OPTION_CHECK:
        return *check_of(option) ? "true" : "false";
    case OPTION_BUTTON:
        break;
    }
    return "";
}

int set_engine_option(const EngineOption &option, const char *value, const char *place) {
    if (option.kind == OPTION_BUTTON) {
        press_button(option.key);
        return 1;
    }
    if (option.kind == OPTION_CHECK)
        return set_check(option, value, place);
    int taken = apply_setting(option.key, value, place);
    if (taken && option.kind == OPTION_SIZE) {
        allocate_tables();
    } else if (taken && option.kind == OPTION_THREADS) {
        start_search_threads();
    } else if (taken && option.kind == OPTION_PATH) {
        reload_bitbases();
    }
    return taken;
}

void print_option_features() {
    for (const EngineOption &option : ENGINE_OPTIONS) {
        if (option.xboard_name == nullptr || option.kind == OPTION_BUTTON)
            continue;
        if (option.kind == OPTION_SIZE)
            std::printf("feature option=\"%s -spin %s 1 4095\"\n", option.xboard_name,
                        option_value_text(option));
        else if (option.kind == OPTION_THREADS)
            std::printf("feature option=\"%s -spin %s 1 %d\"\n", option.xboard_name,
                        option_value_text(option), MAX_THREAD_SETTING);
        else
            std::printf("feature option=\"%s -%s %s\"\n", option.xboard_name,
                        option.kind == OPTION_PATH ? "path" : "file",
                        feature_text(option_value_text(option)));
    }
    for (const EngineOption &option : ENGINE_OPTIONS)
        if (option.xboard_name != nullptr && option.kind == OPTION_BUTTON)
            std::printf("feature option=\"%s -button\"\n", option.xboard_name);
}

// "option NAME=VALUE", or "option NAME" for a button. The name ends at the first "=" (blanks
// around it do not count); the value is the rest of the line.
int cmd_option(const char *, const char *args) {
    char text[PROTOCOL_LINE_SIZE];
    std::snprintf(text, sizeof text, "%s", args);
    text[std::strcspn(text, "\r\n")] = '\0';
    char *name = text + std::strspn(text, " \t");
    char *value = std::strchr(name, '=');
    if (value != nullptr)
        *value++ = '\0';
    else
        value = name + std::strlen(name);
    size_t name_length = std::strlen(name);
    while (name_length > 0 && (name[name_length - 1] == ' ' || name[name_length - 1] == '\t'))
        name[--name_length] = '\0';
    for (const EngineOption &option : ENGINE_OPTIONS) {
        if (option.xboard_name == nullptr || std::strcmp(name, option.xboard_name) != 0)
            continue;
        char place[PLACE_SIZE];
        std::snprintf(place, sizeof place, "option %s", option.xboard_name);
        set_engine_option(option, value, place);
        return 1;
    }
    print_note("Unknown option: %s", name);
    return 1;
}

int cmd_cores(const char *, const char *args) {
    for (const EngineOption &option : ENGINE_OPTIONS)
        if (option.kind == OPTION_THREADS)
            set_engine_option(option, args, "cores");
    return 1;
}

int cmd_bk(const char *, const char *) {
    print_book_moves();
    return 1;
}
