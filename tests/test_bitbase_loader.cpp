// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Loading the endgame bitbase library and the arguments of its probe, against the stand-in
// library built from tests/fixtures/fake_egbb.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "board/board.h"
#include "engine_process.h"
#include "resources/resources.h"

namespace {

const std::string FAKE_LIBRARY = std::string(FAKE_EGBB_DIR) + "egbbdll.dll";

// What the stand-in saw, read through its extra exports; the test holds its own reference to
// the library while it reads, so the loader's handle and this one are the same object.
struct FakeView {
    void *handle = nullptr;
    FakeView() { handle = load_library(FAKE_LIBRARY); }
    ~FakeView() { free_library(handle); }
    template <typename F> F get(const char *name) {
        void *address = library_function(handle, name);
        F f = nullptr;
        std::memcpy(&f, &address, sizeof f);
        return f;
    }
    int load_calls() { return get<int (*)()>("fake_egbb_load_calls")(); }
    std::string last_path() { return get<const char *(*)()>("fake_egbb_last_path")(); }
    int probe_calls() { return get<int (*)()>("fake_egbb_probe_calls")(); }
    const int *last_probe() { return get<const int *(*)()>("fake_egbb_last_probe")(); }
};

bool library_mapped(const std::string &file) { return library_is_loaded(file); }

class BitbaseLoaderTest : public ::testing::Test {
  protected:
    void TearDown() override {
        load_bitbase("/nonexistent-quillet-dir/"); // releases whatever a test loaded
        clear_environment("FAKE_EGBB_LOG");
    }
};

TEST_F(BitbaseLoaderTest, LoadsTheLibraryAndHandsItThePath) {
    load_bitbase(FAKE_EGBB_DIR);
    ASSERT_EQ(bitbase_available, 1);
    FakeView fake;
    ASSERT_NE(fake.handle, nullptr);
    EXPECT_EQ(fake.last_path(), FAKE_EGBB_DIR);
    int calls = fake.load_calls();
    EXPECT_GE(calls, 1);

    // Every later "protover" loads again and calls load_egbb again.
    load_bitbase(FAKE_EGBB_DIR);
    EXPECT_EQ(bitbase_available, 1);
    EXPECT_EQ(fake.load_calls(), calls + 1);
}

TEST_F(BitbaseLoaderTest, RepeatedLoadsHoldOneReference) {
    for (int i = 0; i < 5; i++)
        load_bitbase(FAKE_EGBB_DIR);
    ASSERT_EQ(bitbase_available, 1);
    EXPECT_TRUE(library_mapped(FAKE_LIBRARY));
    // A failed load releases the previous library: no reference from the five loads is left.
    load_bitbase("/nonexistent-quillet-dir/");
    EXPECT_EQ(bitbase_available, 0);
    EXPECT_FALSE(library_mapped(FAKE_LIBRARY));
    EXPECT_EQ(probe_bitbase(), BITBASE_NO_ANSWER);
}

TEST_F(BitbaseLoaderTest, MissingLibraryOrFunctionLeavesBitbasesOff) {
    std::string dir = make_temp_dir();
    std::string log = dir + "/calls.log";
    set_environment("FAKE_EGBB_LOG", log);
    std::string long_path(250, 'd');
    const std::string paths[] = {
        "/nonexistent-quillet-dir/", // no library there
        dir + "/",                   // a directory without the library
        FAKE_EGBB_NOPROBE_DIR,       // probe_egbb missing
        "/" + long_path + "/",       // the file name would pass 256 characters
    };
    for (const std::string &path : paths) {
        load_bitbase(FAKE_EGBB_DIR); // a working library first, to see it dropped
        ASSERT_EQ(bitbase_available, 1);
        std::remove(log.c_str());
        load_bitbase(path.c_str());
        EXPECT_EQ(bitbase_available, 0) << path;
        EXPECT_EQ(probe_bitbase(), BITBASE_NO_ANSWER) << path;
        // The library without probe_egbb is not set up: load_egbb is never called.
        EXPECT_EQ(read_text(log), "") << path;
    }
}

// One position for the probe: the pieces by engine square, the side to move, and the seven
// arguments the library must receive.
struct ProbeCase {
    const char *name;
    struct {
        int square, color, kind;
    } pieces[5];
    int piece_total;
    int side;
    int expect[7]; // side, white king, black king, piece1, square1, piece2, square2
};

void set_position(const ProbeCase &c) {
    for (int sq = 0; sq < 64; sq++) {
        board_kind[sq] = EMPTY;
        board_color[sq] = EMPTY;
    }
    for (int i = 0; i < c.piece_total; i++) {
        board_kind[c.pieces[i].square] = c.pieces[i].kind;
        board_color[c.pieces[i].square] = c.pieces[i].color;
        if (c.pieces[i].kind == KING)
            king_square[c.pieces[i].color] = c.pieces[i].square;
    }
    side_to_move = c.side;
}

// Engine squares: a8 0, e8 4, a7 8, b5 25, a1 56, b1 57, d1 59, e1 60, h1 63, c8 2.
const ProbeCase PROBE_CASES[] = {
    {"bare kings", {{60, WHITE, KING}, {4, BLACK, KING}}, 2, WHITE, {0, 4, 60, 0, 0, 0, 0}},
    {"white queen, Black to move",
     {{60, WHITE, KING}, {4, BLACK, KING}, {59, WHITE, QUEEN}},
     3,
     BLACK,
     {1, 4, 60, 2, 3, 0, 0}},
    {"two pieces in scan order",
     {{63, WHITE, ROOK}, {8, BLACK, PAWN}, {60, WHITE, KING}, {0, BLACK, KING}},
     4,
     WHITE,
     {0, 4, 56, 12, 48, 3, 7}},
    {"minor pieces",
     {{57, WHITE, KNIGHT}, {2, BLACK, BISHOP}, {56, WHITE, KING}, {25, BLACK, KING}},
     4,
     BLACK,
     {1, 0, 33, 10, 58, 5, 1}},
    {"white pawn and black queen",
     {{48, WHITE, PAWN}, {7, BLACK, QUEEN}, {63, WHITE, KING}, {0, BLACK, KING}},
     4,
     WHITE,
     {0, 7, 56, 8, 63, 6, 8}},
};

TEST_F(BitbaseLoaderTest, ProbeArgumentsUseTheLibraryNumbering) {
    load_bitbase(FAKE_EGBB_DIR);
    ASSERT_EQ(bitbase_available, 1);
    FakeView fake;
    for (const ProbeCase &c : PROBE_CASES) {
        set_position(c);
        int calls = fake.probe_calls();
        int answer = probe_bitbase();
        ASSERT_EQ(fake.probe_calls(), calls + 1) << c.name;
        const int *got = fake.last_probe();
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(got[i], c.expect[i]) << c.name << " argument " << i;
        // The stand-in's rule: 0 for bare kings, else +-(1000 + piece1) by the side to move.
        int expect_answer =
            c.expect[3] == 0 ? 0 : (c.expect[0] == 0 ? 1 : -1) * (1000 + c.expect[3]);
        EXPECT_EQ(answer, expect_answer) << c.name;
    }
}

TEST_F(BitbaseLoaderTest, NoProbeWithoutLibraryOrWithTooManyPieces) {
    load_bitbase(FAKE_EGBB_DIR);
    ASSERT_EQ(bitbase_available, 1);
    FakeView fake;
    int calls = fake.probe_calls();
    // Only two slots exist: a position with three pieces besides the kings is not put to the
    // library.
    const ProbeCase three = {"three pieces",
                             {{60, WHITE, KING},
                              {4, BLACK, KING},
                              {59, WHITE, QUEEN},
                              {8, BLACK, PAWN},
                              {9, BLACK, ROOK}},
                             5,
                             WHITE,
                             {}};
    set_position(three);
    EXPECT_EQ(probe_bitbase(), BITBASE_NO_ANSWER);
    EXPECT_EQ(fake.probe_calls(), calls);

    load_bitbase("/nonexistent-quillet-dir/");
    set_position(PROBE_CASES[0]);
    EXPECT_EQ(probe_bitbase(), BITBASE_NO_ANSWER);
}

} // namespace
