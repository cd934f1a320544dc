// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The fuzz targets' checks replayed on files: every input with which a target found a fault is
// kept as a fixture (tests/fixtures/fuzz/<target>/) and must pass its check, and so must the
// targets' seed inputs (fuzz/corpus/<target>/).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/checks.h"

namespace {

using Check = std::string (*)(const uint8_t *, size_t);

struct Target {
    const char *name;
    Check check;
};

const Target TARGETS[] = {
    {"protocol", check_protocol_input}, {"uci", check_uci_input},   {"fen", check_fen_input},
    {"config", check_config_input},     {"book", check_book_input}, {"pgn", check_pgn_input},
    {"bitbase", check_bitbase_input},
};

// Test names and failure messages name the target.
void PrintTo(const Target &target, std::ostream *out) { *out << target.name; }

std::vector<std::string> files_in(const std::string &dir) {
    std::vector<std::string> files;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return files;
    while (dirent *entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "README.md")
            files.push_back(dir + "/" + name);
    }
    closedir(d);
    return files;
}

std::string read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the target's check on every file of the directory; gives how many there were.
int replay(const Target &target, const std::string &dir) {
    std::vector<std::string> files = files_in(dir);
    for (const std::string &file : files) {
        std::string bytes = read_bytes(file);
        std::string fault =
            target.check(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        EXPECT_EQ(fault, "") << file;
    }
    return static_cast<int>(files.size());
}

class FuzzInputs : public ::testing::TestWithParam<Target> {
  protected:
    static void SetUpTestSuite() { set_bitbase_table_dir(EGBB_TEST_TABLE_DIR); }
};

TEST_P(FuzzInputs, FaultsFoundStayMended) {
    replay(GetParam(), std::string(QUILLET_SOURCE_DIR "/tests/fixtures/fuzz/") + GetParam().name);
}

TEST_P(FuzzInputs, SeedsPass) {
    int seeds =
        replay(GetParam(), std::string(QUILLET_SOURCE_DIR "/fuzz/corpus/") + GetParam().name);
    EXPECT_GT(seeds, 0) << "no seed inputs for " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(TARGETS),
                         [](const ::testing::TestParamInfo<Target> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
