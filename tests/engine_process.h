// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Drives a built executable through pipes, for the tests of what the programs print.
#pragma once

#include <string>
#include <vector>

#include "platform.h"

struct SessionResult {
    std::string output;
    int exit_status; // exit code, or -1 when the process did not exit normally
};

void write_file(const std::string &path, const std::string &text);
// How many times needle stands in text, overlapping ones included.
size_t occurrences(const std::string &text, const std::string &needle);

// Runs the program in workdir (the current directory when empty), writes all of input to its
// standard input, closes it, and collects standard output until the program exits.
SessionResult run_program(const std::string &program, const std::string &input,
                          const std::string &workdir = "",
                          const std::vector<std::string> &args = {});
// run_program on the built quillet executable.
SessionResult run_session(const std::string &input, const std::string &workdir = "");

// An engine that stays running, for sessions whose timing matters (input during a search).
class EngineProcess {
  public:
    explicit EngineProcess(const std::string &workdir = "",
                           const std::string &program = QUILLET_EXE,
                           const std::vector<std::string> &args = {});
    ~EngineProcess();
    EngineProcess(const EngineProcess &) = delete;
    EngineProcess &operator=(const EngineProcess &) = delete;

    // Writes text followed by a line end.
    void send(const std::string &line);
    // Reads until the output collected so far contains needle or timeout_ms pass; returns
    // everything read so far (also what came before earlier reads) and whether it was found.
    bool wait_for(const std::string &needle, int timeout_ms);
    const std::string &output() const { return collected_; }
    void close_input();
    // Closes input and waits for the exit (killing the engine after timeout_ms).
    int finish(int timeout_ms = 10000);

  private:
    void read_available(int timeout_ms);
    ChildProcess child_;
    bool started_ = false;
    bool output_ended_ = false;
    bool carry_ = false; // a CR at the end of the last piece read (see append_program_text)
    std::string collected_;
};
