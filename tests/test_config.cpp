// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The configuration file and the table allocation: what the engine prints for a given
// quillet.ini, the settings it takes from it, and the exit when a table cannot be allocated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "capture_stdout.h"
#include "engine_process.h"
#include "eval/eval.h"
#include "frontend/frontend.h"
#include "resources/resources.h"
#include "search/search.h"
#include "startup_text.h"

namespace {

// Stands first in the expected output of the tests that write a quillet.ini, even an empty one. A
// missing file gives other text, checked in MissingFileLeavesTheTextSettingsEmpty.
const std::string FOUND = "Ini file quillet.ini found.\n";

// Start-up's reading of the file and allocation of the tables at the sizes it gives.
void read_config_and_allocate() {
    // Reading prints the size lines and leaves the sizes for the allocation, which adds text when
    // a block is refused. With two sizes in the file, both size lines therefore stand before a
    // "Cannot allocate" line.
    read_config();
    allocate_tables();
}

// 16 megabytes at 40 bytes an entry: 16 * 1048576 / 40 = 419430.4, cut to a whole number.
constexpr uint32_t DEFAULT_HASH_ENTRIES = 419430;
// 2 megabytes at 65536 entries each, which comes to 16 bytes an entry.
constexpr uint32_t DEFAULT_CACHE_ENTRIES = 131072;

// The engine looks for quillet.ini in its current directory, so a test chooses the settings by
// choosing the directory. A new directory per call keeps one case from finding the file of
// another.
std::string dir_with_ini(const std::string &ini) {
    std::string dir = make_temp_dir();
    write_file(dir + "/quillet.ini", ini);
    return dir;
}

// Runs read_config and allocates the tables in dir (holding the given ini, or none when ini is
// null) and returns what that printed. The settings stay for the caller to inspect; the tables
// are released.
std::string read_config_in(const char *ini) {
    std::string dir = ini != nullptr ? dir_with_ini(ini) : make_temp_dir();
    const std::string cwd = current_dir();
    // The returned text equals no expected output, so a caller that compares it fails with a
    // readable reason.
    if (cwd.empty() || !change_dir(dir))
        return "<no directory>";
    // The text settings are globals that outlive a call. Emptying them first makes sure that what
    // the caller finds afterwards comes from this file and not from an earlier case.
    book_white_name[0] = book_black_name[0] = bitbase_path[0] = '\0';
    std::string printed = capture_stdout(read_config_and_allocate);
    // EXPECT and not ASSERT: ASSERT returns without a value, which a function returning a string
    // does not allow. Going on also means that the working directory is restored below.
    EXPECT_NE(hash_table, nullptr);
    EXPECT_NE(eval_cache, nullptr);
    // This also sets hash_entries and eval_cache_entries to 0, so a test of the counts cannot use
    // this helper and has to do the steps itself.
    free_tables();
    EXPECT_TRUE(change_dir(cwd));
    return printed;
}

// The note on a size line that is refused, with the size that stays in effect.
std::string bad_size(int line, const std::string &value, const std::string &key, int in_effect) {
    return "quillet.ini line " + std::to_string(line) + ": bad size \"" + value + "\" for " + key +
           " ignored (expected whole megabytes, 1 to 4095); " + key + " " +
           std::to_string(in_effect) + " Mb stays in effect\n";
}

} // namespace

TEST(ConfigFile, PrintsTheLinesOfEachSettingAndWarnsOfWhatIsNoSetting) {
    const std::string long_text(245, 'x'); // with "bookwhite " it fills a 255-character piece
    struct Case {
        std::string ini;
        std::string printed; // after the "found" line
    };
    const Case cases[] = {
        {"hash 64\n", "Table hash size 64 Mb.\n"},
        {"ecache 8\n", "Eval cache size 8 Mb.\n"},
        {"hash 1\necache 1\n", "Table hash size 1 Mb.\nEval cache size 1 Mb.\n"},
        {"", ""},
        {"#hash 64\n", ""},
        {"hash64\n",
         "quillet.ini line 1: unknown key \"hash64\" ignored (did you mean \"hash 64\"?)\n"},
        {"Hash 64\n", "quillet.ini line 1: unknown key \"Hash\" ignored (keys are lower case: did "
                      "you mean \"hash\"?)\n"},
        {"\n   \n\t\n", ""},
        {"bookwhite white.txt\nbookblack black.txt\npath /opt/egbb/\n", ""},
        {"hash 8\nhash 32\necache 4\necache 1\n",
         "Table hash size 8 Mb.\nTable hash size 32 Mb.\nEval cache size 4 Mb.\n"
         "Eval cache size 1 Mb.\n"},
        {"  hash 64\n", "Table hash size 64 Mb.\n"},
        {"hash 64\r\n", "Table hash size 64 Mb.\n"},
        {"hash 64", "Table hash size 64 Mb.\n"},
        // Sizes outside 1..4095 megabytes, not whole numbers or without a number: the line,
        // the value, the range and the size that stays in effect.
        {"hash 0\n", bad_size(1, "0", "hash", 16)},
        {"hash 5000\n", bad_size(1, "5000", "hash", 16)},
        {"hash 4096\n", bad_size(1, "4096", "hash", 16)},
        {"hash abc\n", bad_size(1, "abc", "hash", 16)},
        {"hash -3\n", bad_size(1, "-3", "hash", 16)},
        {"hash 1.5\n", bad_size(1, "1.5", "hash", 16)},
        {"hash 64\nhash 1.5\n", "Table hash size 64 Mb.\n" + bad_size(2, "1.5", "hash", 64)},
        {"ecache 8MB\n", bad_size(1, "8MB", "ecache", 2)},
        {"ecache 8 MB\n", bad_size(1, "8 MB", "ecache", 2)},
        {"hash 64  \t\r\n", "Table hash size 64 Mb.\n"},
        {"hash\n", "quillet.ini line 1: hash has no value; hash 16 Mb stays in effect\n"},
        {"hash 99999999999999999999\n", bad_size(1, "99999999999999999999", "hash", 16)},
        {"ecache 0\r\n", bad_size(1, "0", "ecache", 2)},
        {"ecache x\nhash 2\n", bad_size(1, "x", "ecache", 2) + "Table hash size 2 Mb.\n"},
        // The search threads: 1 to 64, refused as a size is.
        {"threads 4\n", "Search threads 4.\n"},
        {"threads 64\nthreads 65\n",
         "Search threads 64.\nquillet.ini line 2: bad count \"65\" for threads ignored (expected "
         "a whole number, 1 to 64); threads 64 stays in effect\n"},
        {"threads 0\n", "quillet.ini line 1: bad count \"0\" for threads ignored (expected a "
                        "whole number, 1 to 64); threads 1 stays in effect\n"},
        {"threads\n", "quillet.ini line 1: threads has no value; threads 1 stays in effect\n"},
        // Text values are the rest of the line, blanks inside kept.
        {"path /opt/my egbb \n",
         "quillet.ini line 1: path \"/opt/my egbb\" has no trailing separator; using \"/opt/my "
         "egbb/\"\n"},
        {"bookwhite C:\\Program Files\\Quillet\\white.book\npath C:\\Program Files\\egbb\\\n", ""},
        // A byte-order mark before the first line is no part of it; later it is.
        {"\xEF\xBB\xBFhash 64\n", "Table hash size 64 Mb.\n"},
        {"\xEF\xBB\xBF# settings\nhash 8\n", "Table hash size 8 Mb.\n"},
        {"hash 8\n\xEF\xBB\xBFhash 4\n",
         "Table hash size 8 Mb.\nquillet.ini line 2: unknown key \"\xEF\xBB\xBFhash\" ignored (the "
         "keys are bookwhite, bookblack, hash, ecache, path and threads)\n"},
        // A text key without a value.
        {"bookwhite\n", "quillet.ini line 1: bookwhite has no value; it is empty now\n"},
        {"bookblack  \t\r\n", "quillet.ini line 1: bookblack has no value; it is empty now\n"},
        {"# bitbases\npath\n", "quillet.ini line 2: path has no value; it is empty now\n"},
        // Only the first 255 characters of a line are a setting; the rest never acts as a key.
        {"bookwhite " + long_text + "hash 8\n", ""},
        {"#" + std::string(254, 'c') + "ecache 8\nhash 32\n", "Table hash size 32 Mb.\n"},
        {std::string(255, ' ') + "hash 8\n", ""},
    };
    for (const Case &c : cases) {
        SessionResult result = run_session("", dir_with_ini(c.ini));
        EXPECT_EQ(result.output, BANNER + FOUND + c.printed + PROMPT) << c.ini.substr(0, 40);
        EXPECT_EQ(result.exit_status, 0) << c.ini.substr(0, 40);
    }
}

TEST(ConfigFile, AnUnknownKeyIsNamedWithItsLineAndTheKeyItProbablyMeans) {
    const std::string ini = "# typing slips\n"
                            "hahs 64\n"
                            "bookwhtie x.book\n"
                            "\n"
                            "Hash 32\n"
                            "hash=64\n"
                            "ECACHE:4\n"
                            "colour white\n"
                            "hash 8\n"
                            "pth /opt/egbb/\n";
    const std::string expected =
        "quillet.ini line 2: unknown key \"hahs\" ignored (did you mean \"hash\"?)\n"
        "quillet.ini line 3: unknown key \"bookwhtie\" ignored (did you mean \"bookwhite\"?)\n"
        "quillet.ini line 5: unknown key \"Hash\" ignored (keys are lower case: did you mean "
        "\"hash\"?)\n"
        "quillet.ini line 6: unknown key \"hash=64\" ignored (did you mean \"hash 64\"?)\n"
        "quillet.ini line 7: unknown key \"ECACHE:4\" ignored (did you mean \"ecache 4\"?)\n"
        "quillet.ini line 8: unknown key \"colour\" ignored (the keys are bookwhite, bookblack, "
        "hash, ecache, path and threads)\n"
        "Table hash size 8 Mb.\n"
        "quillet.ini line 10: unknown key \"pth\" ignored (did you mean \"path\"?)\n";
    SessionResult result = run_session("", dir_with_ini(ini));
    EXPECT_EQ(result.output, BANNER + FOUND + expected + PROMPT);
    EXPECT_EQ(result.exit_status, 0);
    // Only the first piece of a long line counts as a line.
    result = run_session("", dir_with_ini("bookwhite " + std::string(300, 'x') + "\nhsah 2\n"));
    EXPECT_EQ(result.output,
              BANNER + FOUND +
                  "quillet.ini line 2: unknown key \"hsah\" ignored (did you mean \"hash\"?)\n" +
                  PROMPT);
}

TEST(ConfigFile, APathWithoutItsTrailingSeparatorGetsOneAndANote) {
    struct Case {
        std::string ini;
        std::string path;
        std::string printed; // after the "found" line
    };
    const Case cases[] = {
        {"path /opt/egbb\n", "/opt/egbb/",
         "quillet.ini line 1: path \"/opt/egbb\" has no trailing separator; using "
         "\"/opt/egbb/\"\n"},
        {"# bitbases\npath egbb\r\n", "egbb/",
         "quillet.ini line 2: path \"egbb\" has no trailing separator; using \"egbb/\"\n"},
        {"path /opt/egbb/\n", "/opt/egbb/", ""},
        {"path C:\\egbb\\\n", "C:\\egbb\\", ""},
        {"path C:\\Program Files\\Quillet\\egbb\\ \n", "C:\\Program Files\\Quillet\\egbb\\", ""},
        {"path /home/a user/egbb\n", "/home/a user/egbb/",
         "quillet.ini line 1: path \"/home/a user/egbb\" has no trailing separator; using "
         "\"/home/a user/egbb/\"\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(read_config_in(c.ini.c_str()), FOUND + c.printed) << c.ini;
        EXPECT_EQ(bitbase_path, c.path) << c.ini;
    }
}

TEST(ConfigFile, SetsEntryCountsFromTheLastValidSizeOfEachKey) {
    struct Case {
        const char *ini; // null: no file
        uint32_t hash;
        uint32_t cache;
    };
    // The order matters: "#hash 64" follows a case that set 64 megabytes and still expects the
    // default, so each reading has to start again from the defaults. A bad size leaves the last
    // good one: "hash 32" and then "hash 0" gives 32 * 1048576 / 40 = 838860 entries.
    const Case cases[] = {
        {nullptr, DEFAULT_HASH_ENTRIES, DEFAULT_CACHE_ENTRIES},
        {"", DEFAULT_HASH_ENTRIES, DEFAULT_CACHE_ENTRIES},
        {"hash 64\n", 64u * 1048576u / 40u, DEFAULT_CACHE_ENTRIES},
        {"#hash 64\n", DEFAULT_HASH_ENTRIES, DEFAULT_CACHE_ENTRIES},
        {"ecache 3\n", DEFAULT_HASH_ENTRIES, 3u * 65536u},
        {"hash 8\nhash 32\necache 4\necache 1\n", 32u * 1048576u / 40u, 65536u},
        {"hash 32\nhash 0\necache 3\necache abc\n", 32u * 1048576u / 40u, 3u * 65536u},
        {"hash 5000\necache -1\n", DEFAULT_HASH_ENTRIES, DEFAULT_CACHE_ENTRIES},
        {"hash 1\n", 26214u, DEFAULT_CACHE_ENTRIES},
    };
    for (const Case &c : cases) {
        // The steps of read_config_in are repeated here without its release, because the counts
        // have to be read while the tables still exist.
        std::string dir = c.ini != nullptr ? dir_with_ini(c.ini) : make_temp_dir();
        const std::string cwd = current_dir();
        ASSERT_NE(cwd, "");
        ASSERT_TRUE(change_dir(dir));
        capture_stdout(read_config_and_allocate);
        // Changed back before the checks below, since an ASSERT that fails leaves the test at once
        // and would keep later tests in this directory.
        ASSERT_TRUE(change_dir(cwd));
        const char *name = c.ini != nullptr ? c.ini : "(no file)";
        EXPECT_EQ(hash_entries, c.hash) << name;
        EXPECT_EQ(eval_cache_entries, c.cache) << name;
        ASSERT_NE(hash_table, nullptr);
        ASSERT_NE(eval_cache, nullptr);
        // Both blocks are usable over their whole length.
        hash_table[hash_entries - 1].key = 1;
        eval_cache[eval_cache_entries - 1].key = 1;
        // Released in each round, so that the next case begins without tables.
        free_tables();
    }
}

TEST(ConfigFile, ReadsTextSettingsAsTheRestOfTheLineWithoutOuterBlanks) {
    const std::string long_name(245, 'x');
    struct Case {
        std::string ini;
        std::string white;
        std::string black;
        std::string path;
    };
    const Case cases[] = {
        {"bookwhite w.bk\nbookblack b.bk extra\npath /data/egbb/\n", "w.bk", "b.bk extra",
         "/data/egbb/"},
        {"bookwhite \t my white book.bk \t\r\nbookblack C:\\Program Files\\b.bk\npath  /a b/  \n",
         "my white book.bk", "C:\\Program Files\\b.bk", "/a b/"},
        {"bookwhite first.bk\nbookwhite\n", "", "", ""},
        // A carriage return inside a line ends the value.
        {"bookwhite w.bk\rbookblack b.bk\npath p/\r\n", "w.bk", "", "p/"},
        {"bookwhite first.bk\nbookwhite second.bk\n", "second.bk", "", ""},
        {"bookwhite\nbookblack   \npath\n", "", "", ""},
        {"bookwhite w.bk\r\n", "w.bk", "", ""},
        {"#bookwhite w.bk\nbookwhitew.bk\n", "", "", ""},
        // The value is cut where the line's first 255 characters end.
        {"bookwhite " + long_name + "more\npath p/\n", long_name, "", "p/"},
    };
    for (const Case &c : cases) {
        read_config_in(c.ini.c_str());
        EXPECT_EQ(book_white_name, c.white) << c.ini.substr(0, 40);
        EXPECT_EQ(book_black_name, c.black) << c.ini.substr(0, 40);
        EXPECT_EQ(bitbase_path, c.path) << c.ini.substr(0, 40);
    }
}

TEST(ConfigFile, AFileThatCannotBeReadSaysWhyBesideTheLinesOfAMissingOne) {
    const std::string defaults = "Quillet play without own opening book.\n"
                                 "Table hash size 16 Mb.\n"
                                 "Eval cache size 2 Mb.\n";
    // A directory of that name.
    const std::string dir = make_temp_dir();
    ASSERT_TRUE(make_dir(dir + "/quillet.ini"));
    SessionResult result = run_session("", dir);
    const std::string head =
        BANNER + "Ini file quillet.ini no found.\nquillet.ini cannot be read: ";
    ASSERT_EQ(result.output.substr(0, head.size()), head) << result.output;
    EXPECT_NE(result.output.find("; the defaults are in effect\n" + defaults + PROMPT),
              std::string::npos)
        << result.output;
#ifndef _WIN32
    EXPECT_NE(result.output.find("cannot be read: Is a directory;"), std::string::npos);
    // A file without read permission (which does not hold for root).
    if (geteuid() != 0) {
        const std::string locked = dir_with_ini("hash 64\n");
        ASSERT_EQ(chmod((locked + "/quillet.ini").c_str(), 0), 0);
        result = run_session("", locked);
        EXPECT_EQ(result.output, BANNER +
                                     "Ini file quillet.ini no found.\nquillet.ini cannot be "
                                     "read: Permission denied; the defaults are in effect\n" +
                                     defaults + PROMPT);
    }
#endif
    EXPECT_EQ(result.exit_status, 0);
}

TEST(ConfigFile, MissingFileLeavesTheTextSettingsEmpty) {
    // Without a file the default sizes are announced, while an existing file that sets no size
    // announces none. 16 and 2 megabytes are the sizes behind DEFAULT_HASH_ENTRIES and
    // DEFAULT_CACHE_ENTRIES.
    EXPECT_EQ(read_config_in(nullptr), "Ini file quillet.ini no found.\n"
                                       "Quillet play without own opening book.\n"
                                       "Table hash size 16 Mb.\n"
                                       "Eval cache size 2 Mb.\n");
    EXPECT_STREQ(book_white_name, "");
    EXPECT_STREQ(book_black_name, "");
    EXPECT_STREQ(bitbase_path, "");
}

TEST(Tables, FreeTablesReleasesBothBlocksAndZeroesTheCounts) {
    read_config_in("hash 2\n"); // allocates, then releases with free_tables
    // The helper has checked that both pointers were set before the release, so null here is the
    // work of free_tables.
    EXPECT_EQ(hash_table, nullptr);
    EXPECT_EQ(eval_cache, nullptr);
    EXPECT_EQ(hash_entries, 0u);
    EXPECT_EQ(eval_cache_entries, 0u);
}

TEST(Tables, EachTableAllocatesEmptyReplacesAndFreesItsOwnBlock) {
    // The tables are globals shared with the other tests in this program, so pointer and count of
    // each are put aside and restored at the end.
    HashEntry *saved_hash = hash_table;
    uint32_t saved_hash_entries = hash_entries;
    EvalCacheEntry *saved_cache = eval_cache;
    uint32_t saved_cache_entries = eval_cache_entries;
    // Allocating replaces the block that the pointer holds. With the pointers still set, the first
    // allocation would release the block saved above.
    hash_table = nullptr;
    eval_cache = nullptr;
    ASSERT_EQ(allocate_hash_table(hash_entries_for(2)), 1);
    ASSERT_EQ(allocate_eval_cache(eval_cache_entries_for(1)), 1);
    // A new block has to start zeroed. The last entry is the one looked at, which also shows that
    // the block reaches as far as its count says.
    EXPECT_EQ(hash_table[hash_entries - 1].key, 0u);
    EXPECT_EQ(eval_cache[eval_cache_entries - 1].key, 0u);
    ASSERT_EQ(allocate_hash_table(hash_entries_for(1)), 1); // replaces the first block
    // The count has to follow the new, smaller block; the old count would let an index run past
    // its end.
    EXPECT_EQ(hash_entries, hash_entries_for(1));
    free_hash_table();
    free_eval_cache();
    EXPECT_EQ(hash_table, nullptr);
    EXPECT_EQ(eval_cache, nullptr);
    EXPECT_EQ(hash_entries, 0u);
    EXPECT_EQ(eval_cache_entries, 0u);
    free_hash_table(); // freeing a missing table does nothing
    free_eval_cache();
    // Pointer and count are restored as a pair, because the count is the length of that block.
    hash_table = saved_hash;
    hash_entries = saved_hash_entries;
    eval_cache = saved_cache;
    eval_cache_entries = saved_cache_entries;
}

TEST(Tables, ClearingEmptiesEachBlockAndToleratesAMissingOne) {
    HashEntry *saved_hash = hash_table;
    uint32_t saved_hash_entries = hash_entries;
    EvalCacheEntry *saved_cache = eval_cache;
    uint32_t saved_cache_entries = eval_cache_entries;

    // With null pointers and zero counts, clear_tables has nothing to write to and must simply
    // return.
    hash_table = nullptr;
    hash_entries = 0;
    eval_cache = nullptr;
    eval_cache_entries = 0;
    clear_tables();

    // Small local arrays take the place of allocated blocks. Their lengths differ, 3 and 5, so
    // that using one table's count for the other would leave bytes uncleared or write too far.
    HashEntry entries[3];
    EvalCacheEntry cache[5];
    // Every byte starts as 0xff, so a byte that clearing misses shows up as 255. The cast to void
    // * says that raw bytes are meant and not entry objects.
    std::memset(static_cast<void *>(entries), 0xff, sizeof entries);
    std::memset(static_cast<void *>(cache), 0xff, sizeof cache);
    hash_table = entries;
    hash_entries = 3;
    eval_cache = cache;
    eval_cache_entries = 5;
    clear_tables();
    // Read as bytes and not as fields, so the check also covers padding and needs no knowledge of
    // the entry's layout.
    const unsigned char *h = reinterpret_cast<const unsigned char *>(entries);
    const unsigned char *e = reinterpret_cast<const unsigned char *>(cache);
    for (size_t i = 0; i < sizeof entries; i++)
        ASSERT_EQ(h[i], 0) << i;
    for (size_t i = 0; i < sizeof cache; i++)
        ASSERT_EQ(e[i], 0) << i;

    // The globals must let go of the local arrays before the test returns; a later free_tables
    // would otherwise try to free stack memory.
    hash_table = saved_hash;
    hash_entries = saved_hash_entries;
    eval_cache = saved_cache;
    eval_cache_entries = saved_cache_entries;
}

namespace {

#ifndef _WIN32
// Runs the engine in dir with an address-space limit of limit_mb megabytes and an empty,
// closed standard input.
SessionResult run_with_memory_limit(const std::string &dir, long limit_mb) {
    SessionResult result{"", -1};
    int out[2];
    if (pipe(out) != 0)
        return result;
    pid_t pid = fork();
    if (pid == 0) {
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(limit_mb) * 1024 * 1024;
        int null_input = open("/dev/null", O_RDONLY);
        if (setrlimit(RLIMIT_AS, &limit) != 0 || chdir(dir.c_str()) != 0 || null_input < 0)
            _exit(127);
        dup2(null_input, 0);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(QUILLET_EXE, QUILLET_EXE, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char chunk[4096];
    ssize_t got;
    while ((got = read(out[0], chunk, sizeof chunk)) > 0)
        result.output.append(chunk, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    return result;
}
#endif

#ifndef _WIN32 // read only where the address-space limit can be set
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_SANITIZER = true;
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif
#endif

} // namespace

TEST(Tables, ATableThatCannotBeAllocatedGetsTheLargestHalvedSizeThatCan) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no address-space limit for one process (no setrlimit), so "
                    "the failing allocation cannot be provoked there";
#else
    if (ADDRESS_SANITIZER)
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit allows";
    // The limit holds the process's whole address space: the program, its libraries and its
    // stack take megabytes of it, so it lies well above the halving that fits (500 MB), which
    // must leave room for the other table whatever the size of the program.
    constexpr long LIMIT_MB = 640;
    struct Case {
        const char *ini;
        std::string size_line;
        std::string table;
    };
    const Case cases[] = {
        {"hash 4000\n", "Table hash size 4000 Mb.\n", "hash table"},
        {"ecache 4000\n", "Eval cache size 4000 Mb.\n", "eval cache"},
    };
    for (const Case &c : cases) {
        SessionResult result = run_with_memory_limit(dir_with_ini(c.ini), LIMIT_MB);
        const std::regex expected(
            std::regex_replace(BANNER + FOUND + c.size_line, std::regex(R"([.()])"), R"(\$&)") +
            "Cannot allocate the " + c.table + " of 4000 Mb\\.\n" + "The " + c.table +
            " has (\\d+) Mb instead, the largest size that could be allocated\\.\n" + PROMPT);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(result.output, match, expected)) << result.output;
        const int taken = std::stoi(match[1]);
        EXPECT_LT(taken, LIMIT_MB) << c.ini;
        EXPECT_EQ(4000 % taken, 0) << "a halving of 4000: " << taken;
        EXPECT_EQ((4000 / taken) & (4000 / taken - 1), 0) << "a halving of 4000: " << taken;
        EXPECT_EQ(result.exit_status, 0) << c.ini;
    }
    // The same limit leaves room for ordinary tables, without a word.
    SessionResult ordinary = run_with_memory_limit(dir_with_ini("hash 64\necache 8\n"), LIMIT_MB);
    EXPECT_EQ(ordinary.output,
              BANNER + FOUND + "Table hash size 64 Mb.\nEval cache size 8 Mb.\n" + PROMPT);
    EXPECT_EQ(ordinary.exit_status, 0);
#endif
}

namespace {

// Refuses every block above this many bytes, like a machine without more memory.
size_t allocation_limit;
// A plain function with its limit in a global, because table_allocator is a bare function pointer
// and has no room for a value. A block of exactly the limit is granted.
void *limited_allocator(size_t bytes) {
    return bytes > allocation_limit ? nullptr : std::malloc(bytes);
}

struct LimitedAllocation {
    // The initializer saves the current allocator before the body replaces it, so the old one is
    // there for the destructor.
    explicit LimitedAllocation(size_t limit) : engine_allocator(table_allocator) {
        allocation_limit = limit;
        table_allocator = limited_allocator;
    }
    // Runs however the test ends, also after a failed ASSERT, so later tests allocate normally
    // again.
    ~LimitedAllocation() { table_allocator = engine_allocator; }
    void *(*engine_allocator)(size_t bytes);
};

// Gives the first allowed_calls blocks and refuses every one after them.
int allowed_calls;
// The counter falls with each call, granted or not. Starting from 1, the first call sees 1 and
// gets its block; the second sees 0 and gets null.
void *counted_allocator(size_t bytes) { return allowed_calls-- > 0 ? std::malloc(bytes) : nullptr; }

} // namespace

TEST(Tables, HalvingTakesTheFirstSizeThatFitsAndSetsTheEntriesToIt) {
    // The cache of 3 megabytes is 3 * 65536 entries of 16 bytes, exactly this limit, and still
    // fits. The hash table is halved in whole megabytes, 20, 10, 5 and then 2, and 2 is the first
    // size below the limit.
    LimitedAllocation limit(3u * 1048576u);
    EXPECT_EQ(read_config_in("hash 20\necache 3\n"),
              FOUND +
                  "Table hash size 20 Mb.\nEval cache size 3 Mb.\n"
                  "Cannot allocate the hash table of 20 Mb.\n"
                  "The hash table has 2 Mb instead, the largest size that could be allocated.\n");
    // Still 2 although the helper has released the tables: the size is kept apart from the entry
    // counts, which are 0 by now.
    EXPECT_EQ(hash_size_mb(), 2);
    EXPECT_EQ(eval_cache_size_mb(), 3);

    // Allocated again, as the front end's options do, after a size is set.
    std::string printed = capture_stdout([] {
        // Only the hash size is given anew. The cache keeps the 3 megabytes from the file and is
        // allocated again with it, giving 3 * 65536 = 196608 entries.
        apply_setting("hash", "4", "option Hash");
        allocate_tables();
    });
    EXPECT_EQ(printed,
              "Table hash size 4 Mb.\n"
              "Cannot allocate the hash table of 4 Mb.\n"
              "The hash table has 2 Mb instead, the largest size that could be allocated.\n");
    EXPECT_EQ(hash_size_mb(), 2);
    EXPECT_EQ(hash_entries, 2u * 1048576u / 40u);
    EXPECT_EQ(eval_cache_entries, 3u * 65536u);
    ASSERT_NE(hash_table, nullptr);
    hash_table[hash_entries - 1].key = 1;
    free_tables();
}

// A file that the death test and its child both name. On Windows the child runs the test
// again from its start, and a fresh temporary directory would be a different one there, so
// the test's directory reaches the child through the environment.
static std::string file_shared_with_death_test_child(const char *name) {
    const char *variable = "QUILLET_DEATH_TEST_DIR";
    const char *dir = std::getenv(variable);
    // An empty variable counts as unset, since it would otherwise lead to a file in the root
    // directory.
    if (dir != nullptr && *dir != '\0')
        return std::string(dir) + "/" + name;
    const std::string fresh = make_temp_dir();
    // Set before the child is started, because a process receives its environment at its start.
    set_environment(variable, fresh);
    return fresh + "/" + name;
}

TEST(TablesDeathTest, WhenEvenOneMegabyteFailsTheEngineSaysSoAndEndsWithStatusOne) {
    const std::string out = file_shared_with_death_test_child("out");
    struct Case {
        const char *ini;
        std::string printed;
    };
    // With no call allowed, 4, 2 and 1 megabytes are all refused, but only the first and the last
    // refusal are reported. In the second case the default hash table takes the one allowed call,
    // and a cache of 1 megabyte cannot be halved further.
    const Case cases[] = {
        {"hash 4\n", "Table hash size 4 Mb.\nCannot allocate the hash table of 4 Mb.\n"
                     "Cannot allocate the hash table even with 1 Mb: Quillet stops.\n"},
        {"ecache 1\n", "Eval cache size 1 Mb.\nCannot allocate the eval cache of 1 Mb.\n"
                       "Cannot allocate the eval cache even with 1 Mb: Quillet stops.\n"},
    };
    for (const Case &c : cases) {
        const std::string dir = dir_with_ini(c.ini);
        // The block runs in a child process, so the replaced allocator, the redirected output and
        // the changed directory end with it and need no restoring. Status 99 tells a failed
        // preparation from the expected 1. The empty pattern accepts whatever stands on the error
        // output.
        EXPECT_EXIT(
            {
                // The hash table fits and the evaluation cache does not, or neither.
                allowed_calls = std::string(c.ini).rfind("ecache", 0) == 0 ? 1 : 0;
                table_allocator = counted_allocator;
                if (std::freopen(out.c_str(), "w", stdout) == nullptr || !change_dir(dir))
                    std::_Exit(99);
                read_config_and_allocate();
            },
            ::testing::ExitedWithCode(1), "");
        std::ifstream in(out);
        // The extra parentheses around the first argument keep this from being parsed as the
        // declaration of a function.
        std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(printed, FOUND + c.printed) << c.ini;
    }
}
