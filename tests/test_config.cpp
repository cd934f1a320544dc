// The configuration file and the table allocation: what the engine prints for a given
// quillet.ini, the settings it takes from it, and the exit when a table cannot be allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "capture_stdout.h"
#include "engine_process.h"
#include "eval/eval.h"
#include "resources/resources.h"
#include "search/search.h"
#include "startup_text.h"

namespace {

const std::string FOUND = "Ini file quillet.ini found.\n";

// The entries of the default 16 and 2 megabytes.
constexpr uint32_t DEFAULT_HASH_ENTRIES = 419430;
constexpr uint32_t DEFAULT_CACHE_ENTRIES = 131072;

std::string dir_with_ini(const std::string &ini) {
    std::string dir = make_temp_dir();
    write_file(dir + "/quillet.ini", ini);
    return dir;
}

// Runs read_config in dir (holding the given ini, or none when ini is null) and returns what it
// printed. The settings it sets stay for the caller to inspect, and the table sizes it gives go
// to *sizes when asked for.
std::string read_config_in(const char *ini, TableSizes *sizes = nullptr) {
    std::string dir = ini != nullptr ? dir_with_ini(ini) : make_temp_dir();
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr || chdir(dir.c_str()) != 0)
        return "<no directory>";
    book_white_name[0] = book_black_name[0] = bitbase_path[0] = '\0';
    TableSizes read = {0, 0};
    std::string printed = capture_stdout([&] { read = read_config(); });
    if (sizes != nullptr)
        *sizes = read;
    EXPECT_EQ(chdir(cwd), 0);
    return printed;
}

} // namespace

TEST(ConfigFile, PrintsTheLinesOfEachSettingAndIgnoresWhatIsNoSetting) {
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
        {"hash64\n", ""},
        {"Hash 64\n", ""},
        {"\n   \n\t\n", ""},
        {"bookwhite white.txt\nbookblack black.txt\npath /opt/egbb/\n", ""},
        {"hash 8\nhash 32\necache 4\necache 1\n",
         "Table hash size 8 Mb.\nTable hash size 32 Mb.\nEval cache size 4 Mb.\n"
         "Eval cache size 1 Mb.\n"},
        {"  hash 64\n", "Table hash size 64 Mb.\n"},
        {"hash 64\r\n", "Table hash size 64 Mb.\n"},
        {"hash 64", "Table hash size 64 Mb.\n"},
        // Sizes outside 1..4095 megabytes or without a number.
        {"hash 0\n", "Ignored bad size in quillet.ini: hash 0\n"},
        {"hash 5000\n", "Ignored bad size in quillet.ini: hash 5000\n"},
        {"hash 4096\n", "Ignored bad size in quillet.ini: hash 4096\n"},
        {"hash abc\n", "Ignored bad size in quillet.ini: hash abc\n"},
        {"hash -3\n", "Ignored bad size in quillet.ini: hash -3\n"},
        {"hash\n", "Ignored bad size in quillet.ini: hash\n"},
        {"hash 99999999999999999999\n",
         "Ignored bad size in quillet.ini: hash 99999999999999999999\n"},
        {"ecache 0\r\n", "Ignored bad size in quillet.ini: ecache 0\n"},
        {"ecache x\nhash 2\n",
         "Ignored bad size in quillet.ini: ecache x\nTable hash size 2 Mb.\n"},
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

TEST(ConfigFile, SetsEntryCountsFromTheLastValidSizeOfEachKey) {
    struct Case {
        const char *ini; // null: no file
        uint32_t hash;
        uint32_t cache;
    };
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
    HashEntry *saved_hash = hash_table;
    uint32_t saved_hash_entries = hash_entries;
    EvalCacheEntry *saved_cache = eval_cache;
    uint32_t saved_cache_entries = eval_cache_entries;
    hash_table = nullptr;
    eval_cache = nullptr;
    for (const Case &c : cases) {
        TableSizes sizes = {0, 0};
        read_config_in(c.ini, &sizes);
        const char *name = c.ini != nullptr ? c.ini : "(no file)";
        EXPECT_EQ(sizes.hash_entries, c.hash) << name;
        EXPECT_EQ(sizes.eval_cache_entries, c.cache) << name;
        // Tables of these sizes are allocated empty and usable over their whole length.
        allocate_hash_table(sizes.hash_entries);
        allocate_eval_cache(sizes.eval_cache_entries);
        ASSERT_EQ(hash_entries, c.hash) << name;
        ASSERT_EQ(eval_cache_entries, c.cache) << name;
        EXPECT_EQ(hash_table[hash_entries - 1].key, 0u) << name;
        EXPECT_EQ(eval_cache[eval_cache_entries - 1].key, 0u) << name;
        hash_table[hash_entries - 1].key = 1;
        eval_cache[eval_cache_entries - 1].key = 1;
        free_hash_table();
        free_eval_cache();
    }
    hash_table = saved_hash;
    hash_entries = saved_hash_entries;
    eval_cache = saved_cache;
    eval_cache_entries = saved_cache_entries;
}

TEST(ConfigFile, ReadsTextSettingsAsSingleBoundedWords) {
    const std::string long_name(245, 'x');
    struct Case {
        std::string ini;
        std::string white;
        std::string black;
        std::string path;
    };
    const Case cases[] = {
        {"bookwhite w.bk\nbookblack b.bk extra\npath /data/egbb/\n", "w.bk", "b.bk", "/data/egbb/"},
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

TEST(ConfigFile, MissingFileLeavesTheTextSettingsEmpty) {
    EXPECT_EQ(read_config_in(nullptr), "Ini file quillet.ini no found.\n"
                                       "Quillet play without own opening book.\n"
                                       "Table hash size 16 Mb.\n"
                                       "Eval cache size 2 Mb.\n");
    EXPECT_STREQ(book_white_name, "");
    EXPECT_STREQ(book_black_name, "");
    EXPECT_STREQ(bitbase_path, "");
}

TEST(Tables, FreeingReleasesEachBlockAndZeroesItsCount) {
    HashEntry *saved_hash = hash_table;
    uint32_t saved_hash_entries = hash_entries;
    EvalCacheEntry *saved_cache = eval_cache;
    uint32_t saved_cache_entries = eval_cache_entries;
    hash_table = nullptr;
    eval_cache = nullptr;
    allocate_hash_table(hash_entries_for(2));
    allocate_eval_cache(eval_cache_entries_for(1));
    allocate_hash_table(hash_entries_for(1)); // a second allocation replaces the first block
    EXPECT_EQ(hash_entries, hash_entries_for(1));
    free_hash_table();
    free_eval_cache();
    EXPECT_EQ(hash_table, nullptr);
    EXPECT_EQ(eval_cache, nullptr);
    EXPECT_EQ(hash_entries, 0u);
    EXPECT_EQ(eval_cache_entries, 0u);
    free_hash_table(); // freeing a missing table does nothing
    free_eval_cache();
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

    hash_table = nullptr;
    hash_entries = 0;
    eval_cache = nullptr;
    eval_cache_entries = 0;
    clear_hash_table();
    clear_eval_cache();

    HashEntry entries[3];
    EvalCacheEntry cache[5];
    std::memset(static_cast<void *>(entries), 0xff, sizeof entries);
    std::memset(static_cast<void *>(cache), 0xff, sizeof cache);
    hash_table = entries;
    hash_entries = 3;
    eval_cache = cache;
    eval_cache_entries = 5;
    clear_hash_table();
    clear_eval_cache();
    const unsigned char *h = reinterpret_cast<const unsigned char *>(entries);
    const unsigned char *e = reinterpret_cast<const unsigned char *>(cache);
    for (size_t i = 0; i < sizeof entries; i++)
        ASSERT_EQ(h[i], 0) << i;
    for (size_t i = 0; i < sizeof cache; i++)
        ASSERT_EQ(e[i], 0) << i;

    hash_table = saved_hash;
    hash_entries = saved_hash_entries;
    eval_cache = saved_cache;
    eval_cache_entries = saved_cache_entries;
}

namespace {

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

} // namespace

TEST(Tables, ATableThatCannotBeAllocatedEndsTheEngineWithStatusOneAndNoMessage) {
    if (ADDRESS_SANITIZER)
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit allows";
    constexpr long LIMIT_MB = 512;
    struct Case {
        const char *ini;
        std::string printed;
        int status;
    };
    const Case cases[] = {
        {"hash 4000\n", BANNER + FOUND + "Table hash size 4000 Mb.\n", 1},
        {"ecache 4000\n", BANNER + FOUND + "Eval cache size 4000 Mb.\n", 1},
        // The same limit leaves room for ordinary tables.
        {"hash 64\necache 8\n",
         BANNER + FOUND + "Table hash size 64 Mb.\nEval cache size 8 Mb.\n" + PROMPT, 0},
    };
    for (const Case &c : cases) {
        SessionResult result = run_with_memory_limit(dir_with_ini(c.ini), LIMIT_MB);
        EXPECT_EQ(result.output, c.printed) << c.ini;
        EXPECT_EQ(result.exit_status, c.status) << c.ini;
    }
}
