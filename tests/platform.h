// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// What the tests need from the operating system, behind plain functions: temporary
// directories, the environment, the working directory, child processes with pipes, descriptor
// pipes, and loading a library. The POSIX and Windows forms stand side by side in platform.cpp,
// so that every test runs unchanged on both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- Files and directories ----

// A fresh empty directory under the system's temporary directory (TMPDIR when set, on Windows
// that of TMP and TEMP), unique to this process; it is removed with everything in it when the
// test program ends. When none can be made, the temporary directory itself, which stays.
std::string make_temp_dir();
// A directory; 1 when made.
int make_dir(const std::string &dir);
std::string current_dir();
// 1 when done.
int change_dir(const std::string &dir);
// A file's bytes as they are; empty when it cannot be read.
std::string read_file_bytes(const std::string &path);
// A text file with LF line ends, whatever line ends the program that wrote it used.
std::string read_text(const std::string &path);

// ---- Environment ----

void set_environment(const std::string &name, const std::string &value);
void clear_environment(const std::string &name);

// ---- Text ----

// Windows programs write their line ends as CR LF in text mode: the tests compare output with
// plain LF line ends, so everything a test reads from a program or from a captured stream goes
// through this. carry holds a CR seen at the end of the previous piece of the same stream.
// On POSIX the text is appended unchanged.
void append_program_text(std::string &text, const char *data, size_t size, bool &carry);
std::string program_text(const std::string &raw);

// ---- Child processes ----

// A running child with a pipe to its standard input and one from its standard output.
// Standard error goes to error_file, or stays the test's own when that is empty.
struct ChildProcess {
    intptr_t process = -1;    // pid, or the process handle
    intptr_t to_child = -1;   // write end of the child's standard input
    intptr_t from_child = -1; // read end of the child's standard output
};

// Starts program with the arguments (each passed as one word, no shell) in workdir (the
// current directory when empty). Returns 1 when started.
int start_child(ChildProcess &child, const std::string &program,
                const std::vector<std::string> &args, const std::string &workdir,
                const std::string &error_file = "");
// Writes all of data (until the child stops reading); returns 1 when all was written.
int write_to_child(ChildProcess &child, const char *data, size_t size);
void close_child_input(ChildProcess &child);
// Waits at most timeout_ms for output and reads what is there: the number of bytes read, 0 at
// the end of the child's output (the pipe is then closed), -1 when nothing came in time.
long read_from_child(ChildProcess &child, char *buf, size_t size, int timeout_ms);
void kill_child(ChildProcess &child);
// Waits for the exit: the exit status, or -1 when the child did not exit normally (killed,
// crashed). Closes what is left of the pipes.
int wait_child(ChildProcess &child);

// The result of a program run to its end, with input written to its standard input.
struct ToolRun {
    int status; // exit status, -1 when the program did not exit normally
    std::string out;
    std::string err;
};
ToolRun run_tool(const std::string &program, const std::vector<std::string> &args,
                 const std::string &workdir = "", const std::string &input = "");

// ---- Descriptor pipes ----

// A pipe between two file descriptors (binary mode on Windows); 1 when made.
int make_pipe(int ends[2]);

// ---- Libraries ----

void *load_library(const std::string &file);
void *library_function(void *library, const char *name);
void free_library(void *library);
// Whether the library file is loaded into the process, without loading it.
bool library_is_loaded(const std::string &file);
