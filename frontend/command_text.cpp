// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Reading the words and numbers of a protocol line, for both protocols.
#include "frontend/frontend.h"

// Small scanners that share one cursor into a null-terminated line: the readers take p by
// reference and move it on, so calls made in turn walk along the line. The integer readers are
// layered, read_integer on read_integer64 on read_digits. A failed read leaves the caller's value
// alone but may already have moved p.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_word_end(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_blanks(const char *&p) {
    while (is_blank(*p))
        p++;
}

bool read_digits(const char *&p, int64_t limit, int64_t *value) {
    if (!is_digit(*p))
        return false;
    int64_t v = 0;
    while (is_digit(*p)) {
        v = v * 10 + (*p - '0');
        // Tested before the next multiplication, so a limit up to INT64_MAX / 10 - 1 keeps v * 10
        // + 9 from overflowing.
        if (v > limit)
            return false;
        p++;
    }
    *value = v;
    return true;
}

bool read_integer64(const char *&p, int64_t low, int64_t high, int64_t *value) {
    skip_blanks(p);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    int64_t v = 0;
    // One past the widest limit any caller passes, so that every refusal below is by range.
    if (!read_digits(p, INT64_MAX / 10 - 1, &v) || !is_word_end(*p))
        return false;
    if (negative)
        v = -v;
    if (v < low || v > high)
        return false;
    *value = v;
    return true;
}

bool read_integer(const char *&p, int64_t low, int64_t high, int *value) {
    int64_t v = 0;
    if (!read_integer64(p, low, high, &v))
        return false;
    *value = static_cast<int>(v);
    return true;
}

int read_command_word(const char *&p, char *word, int size) {
    while (is_blank(*p) || *p == '\r')
        p++;
    int length = 0;
    while (!is_word_end(p[length]) && length < size - 1) {
        word[length] = p[length];
        length++;
    }
    word[length] = '\0';
    // A cut word leaves its rest for the next call: with size 4, "level" gives "lev", then "el".
    p += length;
    return length;
}

static char lower_case(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_text_any_case(const char *a, const char *b) {
    while (*a != '\0' && lower_case(*a) == lower_case(*b)) {
        a++;
        b++;
    }
    // True only when both texts end together: "go" against "gone" compares '\0' with 'n'.
    return lower_case(*a) == lower_case(*b);
}
