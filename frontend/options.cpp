// The engine's settings in the front end's Engine Settings dialog: the option features
// announced after the feature line, and the "option NAME=VALUE" lines that change them. A
// setting acts as the same line of quillet.ini does; the table sizes and the bitbase directory
// take effect at once, and three buttons clear the tables, reopen the books and reload the
// bitbase library.
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "resources/resources.h"

namespace {

enum OptionKind { OPTION_SIZE, OPTION_BOOK, OPTION_PATH, OPTION_BUTTON };

struct EngineOption {
    const char *name; // as the dialog shows it and "option" names it
    OptionKind kind;
    const char *key; // the quillet.ini key it sets; null for a button
};

const EngineOption OPTIONS[] = {
    {"Hash", OPTION_SIZE, "hash"},
    {"Eval cache", OPTION_SIZE, "ecache"},
    {"White book", OPTION_BOOK, "bookwhite"},
    {"Black book", OPTION_BOOK, "bookblack"},
    {"Bitbase directory", OPTION_PATH, "path"},
    {"Clear tables", OPTION_BUTTON, nullptr},
    {"Reopen books", OPTION_BUTTON, nullptr},
    {"Reload bitbases", OPTION_BUTTON, nullptr},
};

// Room for "option " and an option name.
constexpr int PLACE_SIZE = 64;

// A text setting as the default of a feature: a value holding a double quote would end the
// feature's text early, so it is shown as empty.
const char *feature_text(const char *value) {
    return std::strchr(value, '"') != nullptr ? "" : value;
}

void reload_bitbases() {
    load_bitbase(bitbase_path);
    print_note("%s", bitbase_report());
}

void press_button(const char *name) {
    if (std::strcmp(name, "Clear tables") == 0) {
        clear_tables();
        print_note("Tables cleared.");
    } else if (std::strcmp(name, "Reopen books") == 0) {
        reopen_book();
    } else {
        reload_bitbases();
    }
}

} // namespace

void print_option_features() {
    std::printf("feature option=\"Hash -spin %d 1 4095\"\n", hash_size_mb());
    std::printf("feature option=\"Eval cache -spin %d 1 4095\"\n", eval_cache_size_mb());
    std::printf("feature option=\"White book -file %s\"\n", feature_text(book_white_name));
    std::printf("feature option=\"Black book -file %s\"\n", feature_text(book_black_name));
    std::printf("feature option=\"Bitbase directory -path %s\"\n", feature_text(bitbase_path));
    for (const EngineOption &option : OPTIONS)
        if (option.kind == OPTION_BUTTON)
            std::printf("feature option=\"%s -button\"\n", option.name);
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
    for (const EngineOption &option : OPTIONS) {
        if (std::strcmp(name, option.name) != 0)
            continue;
        if (option.kind == OPTION_BUTTON) {
            press_button(option.name);
            return 1;
        }
        char place[PLACE_SIZE];
        std::snprintf(place, sizeof place, "option %s", option.name);
        int taken = apply_setting(option.key, value, place);
        if (taken && option.kind == OPTION_SIZE) {
            allocate_tables();
        } else if (taken && option.kind == OPTION_PATH) {
            reload_bitbases();
        }
        return 1;
    }
    print_note("Unknown option: %s", name);
    return 1;
}

int cmd_bk(const char *, const char *) {
    print_book_moves();
    return 1;
}
