// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// What the engine tells the front end about its settings and resources: the options of the
// Engine Settings dialog and what "option" lines do, the bitbase report at "protover", and
// the book moves "bk" lists. Driven through the built executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "build_config.h"
#include "engine_process.h"
#include "startup_text.h"

namespace {

// What the engine printed after "feature done=1" (or after "feature done=0" when the session
// has no "protover"), for a session that starts with "xboard" and goes on with commands.
std::string reply(const std::string &commands, const std::string &dir) {
    // The session opens with "xboard", so commands hold only what follows it; run_session plays
    // them in dir, where the engine finds its quillet.ini and books.
    SessionResult result = run_session("xboard\n" + commands, dir);
    // rfind with position 0 is a prefix test, so "protover" counts only as the very first command.
    // Sent later, it would leave the done=0 marker in use, and the feature lines would become part
    // of the reply.
    const std::string done =
        commands.rfind("protover", 0) == 0 ? "feature done=1\n" : "feature done=0\n";
    size_t at = result.output.find(done);
    // Without this check npos + 15 would wrap round to 14 and quietly cut the start of the output.
    // Returning the whole output behind a tag makes the caller's comparison fail with everything
    // the engine said.
    if (at == std::string::npos)
        return "<no protocol>" + result.output;
    return result.output.substr(at + done.size());
}

// Makes a new temporary directory and fills it from pairs of file name and contents. The returned
// path has no trailing separator, so callers add their own "/".
std::string dir_with_files(const std::vector<std::pair<std::string, std::string>> &files) {
    std::string dir = make_temp_dir();
    for (const auto &file : files)
        write_file(dir + "/" + file.first, file.second);
    return dir;
}

} // namespace

// ---- The options ----

TEST(EngineOptions, AnnouncedBetweenTheFeatureLineAndDoneWithTheSettingsOfQuilletIni) {
    struct Case {
        std::string ini;
        std::string options;
        std::string book_notes; // after the bitbase report: the books named but unreadable
    };
    // The text starts with the quote that closes the book's name, so a case writes the note up to
    // the name and appends this.
    const std::string missing = "\" cannot be read: No such file or directory\n";
#ifdef _WIN32
    // Windows does not allow a double quote in a file name, so opening such a book fails for the
    // name itself and not because the file is absent.
    const std::string quote_reason = "\" cannot be read: Invalid argument\n"; // no " in names
#else
    // Elsewhere the quote is an ordinary character in a name, and the book is simply not there.
    const std::string quote_reason = missing;
#endif
    // Settings the ini text leaves out appear with their defaults: 16, 2 and 1, and empty names.
    // In the first case "/opt/egbb" comes back as "/opt/egbb/", because the engine adds the
    // missing separator before announcing it.
    const Case cases[] = {
        {"hash 32\necache 4\nbookwhite w.bk\nbookblack b.bk\npath /opt/egbb\n",
         "feature option=\"Hash -spin 32 1 4095\"\n"
         "feature option=\"Eval cache -spin 4 1 4095\"\n"
         "feature option=\"Threads -spin 1 1 64\"\n"
         "feature option=\"White book -file w.bk\"\n"
         "feature option=\"Black book -file b.bk\"\n"
         "feature option=\"Bitbase directory -path /opt/egbb/\"\n",
         "# Book for White \"w.bk" + missing + "# Book for Black \"b.bk" + missing},
        // A name holding a double quote would end the feature's text: it is shown empty.
        {"bookwhite a\"b.bk\n",
         "feature option=\"Hash -spin 16 1 4095\"\n"
         "feature option=\"Eval cache -spin 2 1 4095\"\n"
         "feature option=\"Threads -spin 1 1 64\"\n"
         "feature option=\"White book -file \"\n"
         "feature option=\"Black book -file \"\n"
         "feature option=\"Bitbase directory -path \"\n",
         "# Book for White \"a\"b.bk" + quote_reason},
        // A name with blanks, of a book that is there.
        {"bookwhite  white book.bk \nbookblack absent.bk\n",
         "feature option=\"Hash -spin 16 1 4095\"\n"
         "feature option=\"Eval cache -spin 2 1 4095\"\n"
         "feature option=\"Threads -spin 1 1 64\"\n"
         "feature option=\"White book -file white book.bk\"\n"
         "feature option=\"Black book -file absent.bk\"\n"
         "feature option=\"Bitbase directory -path \"\n",
         "# Book for Black \"absent.bk" + missing},
    };
    // Buttons carry no value, so these three lines are the same whatever the ini text says, and
    // they follow the six settings.
    const std::string buttons = "feature option=\"Clear tables -button\"\n"
                                "feature option=\"Reopen books -button\"\n"
                                "feature option=\"Reload bitbases -button\"\n";
    for (const Case &c : cases) {
        // The directory holds "white book.bk" in each case, but only the third case names it. That
        // is why its notes complain about Black's book alone.
        SessionResult result =
            run_session("xboard\nprotover 2\n",
                        dir_with_files({{"quillet.ini", c.ini}, {"white book.bk", "e2e4e7e5\n"}}));
        size_t at = result.output.find("feature done=0\n");
        ASSERT_NE(at, std::string::npos) << result.output;
        // 15 is the length of "feature done=0\n", so protocol begins with the first line that
        // answers "protover".
        const std::string protocol = result.output.substr(at + 15);
        // The head stops inside the bitbase line, since the rest of that report is not what this
        // test pins down.
        const std::string head = FEATURE_LINES + c.options + buttons + "# Bitbases: ";
        EXPECT_EQ(protocol.substr(0, head.size()), head) << c.ini;
        const std::string tail = c.book_notes + "feature done=1\n";
        // The sizes are unsigned: with a protocol shorter than the tail, the subtraction below
        // would wrap and substr would throw instead of failing the test readably.
        ASSERT_GE(protocol.size(), tail.size()) << protocol;
        EXPECT_EQ(protocol.substr(protocol.size() - tail.size()), tail) << protocol;
        // Head and tail leave a gap between them, and the line count closes it: 3 feature lines, 9
        // options (6 settings and 3 buttons), the bitbase report, the book notes and "feature
        // done=1". The first case has two notes, so 3 + 9 + 1 + 2 + 1 = 16 lines.
        EXPECT_EQ(occurrences(protocol, "\n"), 3 + 9 + 1 + occurrences(c.book_notes, "\n") + 1)
            << protocol;
    }
}

TEST(EngineOptions, EachOptionActsAsItsLineInQuilletIniWouldWithCommentLines) {
    struct Case {
        std::string commands;
        std::string printed;
    };
    const std::string missing = "\" cannot be read: No such file or directory\n";
    // Commands of one case share a session, so a refusal names the value then in effect: 16 Mb at
    // the start, but 8 Mb once Hash=8 was accepted. Blanks around "=" do not spoil the name, as
    // "Hash = 4096" is refused only for its size. In the book case "new" opens Black's book, and
    // after "black" the button opens White's.
    const Case cases[] = {
        {"option Hash=8\noption Eval cache=1\n",
         "# Table hash size 8 Mb.\n# Eval cache size 1 Mb.\n"},
        {"option Hash=0\noption Hash=abc\noption Hash = 4096\noption Eval cache=-1\n",
         "# option Hash: bad size \"0\" for hash ignored (expected whole megabytes, 1 to 4095); "
         "hash 16 Mb stays in effect\n"
         "# option Hash: bad size \"abc\" for hash ignored (expected whole megabytes, 1 to 4095); "
         "hash 16 Mb stays in effect\n"
         "# option Hash: bad size \"4096\" for hash ignored (expected whole megabytes, 1 to "
         "4095); hash 16 Mb stays in effect\n"
         "# option Eval cache: bad size \"-1\" for ecache ignored (expected whole megabytes, 1 to "
         "4095); ecache 2 Mb stays in effect\n"},
        {"option Hash=8\noption Hash=1.5\n",
         "# Table hash size 8 Mb.\n# option Hash: bad size \"1.5\" for hash ignored (expected "
         "whole megabytes, 1 to 4095); hash 8 Mb stays in effect\n"},
        // Names are exact.
        {"option hash=8\noption Nope\noption Hash8\noption =3\n",
         "# Unknown option: hash\n# Unknown option: Nope\n# Unknown option: Hash8\n"
         "# Unknown option: \n"},
        {"option Clear tables\n", "# Tables cleared.\n"},
        // The search threads, from the option or from xboard's "cores"; a count out of range
        // keeps the one in effect.
        {"option Threads=3\ncores 2\ncores 0\ncores 65\noption Threads=0\ncores\n",
         "# Search threads 3.\n# Search threads 2.\n"
         "# cores: bad count \"0\" for threads ignored (expected a whole number, 1 to 64); "
         "threads 2 stays in effect\n"
         "# cores: bad count \"65\" for threads ignored (expected a whole number, 1 to 64); "
         "threads 2 stays in effect\n"
         "# option Threads: bad count \"0\" for threads ignored (expected a whole number, 1 to "
         "64); threads 2 stays in effect\n"
         "# cores: threads has no value; threads 2 stays in effect\n"},
        // Book names take effect when the book is opened next, or at once with the button.
        {"option White book=w.book\noption Black book=b.book\nnew\n"
         "option Reopen books\nblack\noption Reopen books\n",
         "Book: b.book\nOpening book no found.\n# Book for Black \"b.book" + missing +
             "Book: b.book\nOpening book no found.\n# Book for Black \"b.book" + missing +
             "Book: w.book\nOpening book no found.\n# Book for White \"w.book" + missing},
        // Values with blanks inside are taken whole, the blanks around them are not.
        {"option Black book=  my book.bk \nnew\noption Bitbase directory= /no where/ \n",
         "Book: my book.bk\nOpening book no found.\n# Book for Black \"my book.bk" + missing +
             "# Bitbases: no egbbdll.dll in /no where/; nothing loaded\n"},
        {"option Bitbase directory=/nowhere\noption Reload bitbases\n",
         "# option Bitbase directory: path \"/nowhere\" has no trailing separator; using "
         "\"/nowhere/\"\n"
         "# Bitbases: no egbbdll.dll in /nowhere/; nothing loaded\n"
         "# Bitbases: no egbbdll.dll in /nowhere/; nothing loaded\n"},
    };
    for (const Case &c : cases) {
        // The closing ping marks the end of the output: as the whole reply is compared, an extra
        // line before "pong 1" fails the case. The new empty directory has no quillet.ini, so the
        // defaults apply.
        EXPECT_EQ(reply("protover 2\n" + c.commands + "ping 1\n", make_temp_dir()),
                  c.printed + "pong 1\n")
            << c.commands;
    }
    // Outside the protocol nothing of this exists: "option" is a word the shell ignores.
    SessionResult shell = run_session("option\nquit\n", make_temp_dir());
    // One prompt comes before each of the two lines read. run_session is called directly because
    // reply would switch to the protocol with "xboard".
    EXPECT_EQ(occurrences(shell.output, "quillet> "), 2u);
}

TEST(EngineOptions, ResizedTablesServeTheNextSearch) {
    // One process stays alive over several sends, so the second batch of commands can wait until
    // the first search has answered.
    EngineProcess engine(make_temp_dir());
    // The tables are resized in the middle of a game, and the hash a second time just before the
    // search, so the search runs on tables that were replaced after use began.
    engine.send("xboard\nprotover 2\nnew\nforce\ne2e4\noption Hash=1\noption Eval cache=1\n"
                "e7e5\noption Hash=3\nsd 4\ngo");
    ASSERT_TRUE(engine.wait_for("\nmove ", 60000)) << engine.output();
    // b8c6 is legal whatever White played on its second move: after e2e4 e7e5 no single move gives
    // check, as the d7 and f7 pawns block Bb5 and Qh5.
    engine.send("option Clear tables\nforce\nb8c6\nsd 3\ngo");
    // The output still contains the first move, so waiting for "\nmove " again would prove
    // nothing; the loop counts move lines instead. The text given to wait_for does not come, which
    // turns the call into a pause of 100 between counts.
    for (int waited = 0; waited < 60000 && occurrences(engine.output(), "\nmove ") < 2;
         waited += 100)
        engine.wait_for("\x01 never printed", 100);
    ASSERT_EQ(occurrences(engine.output(), "\nmove "), 2u) << engine.output();
    // The tables were cleared between the two searches.
    const size_t first_move = engine.output().find("\nmove ");
    const size_t cleared = engine.output().find("Tables cleared.\n", first_move);
    EXPECT_NE(cleared, std::string::npos) << engine.output();
    // The search starts one past first_move so that it finds the second move and not the first
    // again. If the message is missing, cleared is npos, the largest value, and this check fails
    // too.
    EXPECT_LT(cleared, engine.output().find("\nmove ", first_move + 1)) << engine.output();
    EXPECT_NE(engine.output().find("# Table hash size 3 Mb.\n"), std::string::npos);
    EXPECT_EQ(engine.output().find("Illegal"), std::string::npos) << engine.output();
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(EngineOptions, ABitbaseDirectoryWithBlanksInQuilletIniLoadsItsLibrary) {
    const std::string dir = make_temp_dir();
    const std::string bitbases = dir + "/my bitbases/";
    ASSERT_TRUE(make_dir(bitbases));
    std::error_code error;
    // With the error_code argument a failed copy is reported through error instead of thrown, so
    // the assertion below can print the reason.
    std::filesystem::copy_file(std::string(FAKE_EGBB_DIR) + "egbbdll.dll", bitbases + "egbbdll.dll",
                               error);
    ASSERT_FALSE(error) << error.message();
    // Two blanks before the path and one after it must be dropped, while the blank inside "my
    // bitbases" must stay.
    write_file(dir + "/quillet.ini", "path  " + bitbases + " \n");
    SessionResult result = run_session("xboard\nprotover 2\nquit\n", dir);
    EXPECT_NE(result.output.find("# Bitbases: 1 table loaded from " + bitbases + "\n"),
              std::string::npos)
        << result.output;
}

TEST(EngineOptions, TheBitbaseDirectoryLoadsTheLibraryAtOnceAndTheButtonReloadsIt) {
    std::string directory = FAKE_EGBB_DIR;
    directory.pop_back(); // without its trailing separator
    const std::string dir = make_temp_dir();
    const std::string log = dir + "/calls.log";
    // The variable has to be set before the engine starts, because a process receives its
    // environment at its start.
    set_environment("FAKE_EGBB_LOG", log);
    EngineProcess engine(dir);
    engine.send("xboard\nprotover 2\noption Bitbase directory=" + directory +
                "\noption Reload bitbases\nsetboard 8/8/8/8/8/2k5/8/K6R w - - 0 1\nsd 2\ngo");
    // The result is kept and asserted only after the cleanup. ASSERT_TRUE returns from the test at
    // once, which here would leave the variable set for the tests that follow.
    const bool moved = engine.wait_for("\nmove ", 60000);
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    clear_environment("FAKE_EGBB_LOG");
    ASSERT_TRUE(moved) << engine.output();
    const std::string loaded = "# Bitbases: 1 table loaded from " + directory + "/\n";
    // The report is expected twice in a row: first from setting the directory, then from the
    // reload button.
    EXPECT_NE(engine.output().find("# option Bitbase directory: path \"" + directory +
                                   "\" has no trailing separator; using \"" + directory + "/\"\n" +
                                   loaded + loaded),
              std::string::npos)
        << engine.output();
    const std::string calls = read_text(log);
    // Only the start of the log is compared: two loads, then the first probe from the search.
    // Later probes may vary in number.
    EXPECT_EQ(calls.rfind("load " + directory + "/\nload " + directory + "/\nprobe ", 0), 0u)
        << calls;
}

// ---- The bitbase report with the engine's own library ----

#if defined(QUILLET_EGBB_LIBRARY) && defined(QUILLET_EGBBGEN_EXE)
TEST(BitbaseReport, TellsHowManyTablesTheLibraryFoundOrThatItFoundNone) {
    const std::string dir = make_temp_dir();
    const std::string tables = make_temp_dir() + "/";
    // The library is copied under the name egbbdll.dll, the one the engine looks for in the
    // directory.
    write_file(tables + "egbbdll.dll", read_file_bytes(QUILLET_EGBB_LIBRARY));
    write_file(dir + "/quillet.ini", "path " + tables + "\n");
    std::string output = run_session("xboard\nprotover 2\n", dir).output;
    // The newline in front and the done line behind pin the report as a whole line, the last one
    // before "feature done=1".
    EXPECT_NE(output.find("\n# Bitbases: egbbdll.dll loaded, but no tables in " + tables +
                          "\nfeature done=1\n"),
              std::string::npos)
        << output;

    ToolRun generated = run_tool(QUILLET_EGBBGEN_EXE, {"-j", "1", tables, "kqk", "krk"});
    ASSERT_EQ(generated.status, 0) << generated.err;
    // A second session in the same directory reads the same path, which now also holds the two
    // generated tables.
    output = run_session("xboard\nprotover 2\n", dir).output;
    EXPECT_NE(output.find("\n# Bitbases: 2 tables loaded from " + tables + "\nfeature done=1\n"),
              std::string::npos)
        << output;
}
#endif

// ---- "bk" ----

TEST(BookMoves, BkListsTheBookMovesOfThePositionWithTheirShares) {
    // After "new" the engine plays Black, so black.book is the one listed. Its last line breaks
    // off after "e7", half a move, and counts for nothing: of the lines starting with e2e4, two go
    // on with e7e5 and one with c7c5, giving 2 of 3 (67%) and 1 of 3 (33%).
    const std::string dir = dir_with_files({
        {"quillet.ini", "bookwhite white.book\nbookblack black.book\n"},
        {"white.book", "e2e4e7e5g1f3\n"},
        {"black.book", "e2e4e7e5\ne2e4c7c5\nd2d4d7d5\ne2e4e7e5g1f3b8c6\ne2e4e7\n"},
    });
    const std::string opened = "Book: black.book\n";
    struct Case {
        std::string commands;
        std::string printed;
    };
    // The first case lacks "new", so no book has been opened and no "Book:" line appears. At the
    // starting position the four first moves share equally, 25% each, whatever the book holds:
    // c2c4 is listed though no line begins with it.
    const Case cases[] = {
        {"bk\n", " no book moves\n\n"},
        {"new\nbk\n", opened +
                          " e2e4 25% (1 of 4 first moves)\n d2d4 25% (1 of 4 first moves)\n"
                          " c2c4 25% (1 of 4 first moves)\n g1f3 25% (1 of 4 first moves)\n\n"},
        // Each line counts once; the most frequent move comes first.
        {"new\nforce\ne2e4\nbk\n",
         opened + " e7e5 67% (2 of 3 lines)\n c7c5 33% (1 of 3 lines)\n\n"},
        {"new\nforce\ne2e4\ne7e5\nbk\n", opened + " g1f3 100% (1 of 1 lines)\n\n"},
        {"new\nforce\nc2c4\nbk\n", opened + " no book moves\n\n"},
        {"new\nsetboard 8/8/8/8/8/2k5/8/K6R w - - 0 1\nbk\n", opened + " no book moves\n\n"},
        // "bk" changes nothing: the book still answers for the same position afterwards.
        {"new\nforce\ne2e4\nbk\nbk\n",
         opened + " e7e5 67% (2 of 3 lines)\n c7c5 33% (1 of 3 lines)\n\n" +
             " e7e5 67% (2 of 3 lines)\n c7c5 33% (1 of 3 lines)\n\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reply(c.commands + "ping 1\n", dir), c.printed + "pong 1\n") << c.commands;

    // Without a book file every position has no book moves.
    EXPECT_EQ(reply("new\nforce\ne2e4\nbk\nping 1\n", make_temp_dir()),
              "Book: \nOpening book no found.\n no book moves\n\npong 1\n");
}
