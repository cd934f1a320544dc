// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

#include "engine_process.h"

#include <chrono>
#include <fstream>
#include <iterator>

// Runs a program as a child process and gathers its standard output in one growing string that
// waits search. run_program and run_session are built on EngineProcess, whose reads go through
// read_available: it appends to collected_, lets carry_ remember a CR at the end of a piece, and
// sets output_ended_ once nothing more can come. After finish has collected the child, started_ is
// false and the destructor has nothing left to do.
size_t occurrences(const std::string &text, const std::string &needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        count++;
    return count;
}

void write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

EngineProcess::EngineProcess(const std::string &workdir, const std::string &program,
                             const std::vector<std::string> &args) {
    started_ = start_child(child_, program, args, workdir) != 0;
    // A child that could not be started counts as ended output, so wait_for and finish return
    // without polling.
    output_ended_ = !started_;
}

EngineProcess::~EngineProcess() {
    if (started_) {
        close_input();
        // The kill keeps wait_child from blocking on a child that goes on running after the end of
        // its input.
        kill_child(child_);
        wait_child(child_);
    }
}

void EngineProcess::send(const std::string &line) {
    std::string text = line + "\n";
    write_to_child(child_, text.data(), text.size());
}

void EngineProcess::read_available(int timeout_ms) {
    if (output_ended_)
        return;
    char buffer[4096];
    long n = read_from_child(child_, buffer, sizeof buffer, timeout_ms);
    if (n > 0)
        append_program_text(collected_, buffer, static_cast<size_t>(n), carry_);
    else if (n == 0)
        output_ended_ = true;
}

bool EngineProcess::wait_for(const std::string &needle, int timeout_ms) {
    auto start = std::chrono::steady_clock::now();
    // All of collected_ is searched again on each pass, so a needle split between two reads is
    // still found.
    while (collected_.find(needle) == std::string::npos) {
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
        if (elapsed >= timeout_ms || output_ended_)
            return collected_.find(needle) != std::string::npos;
        read_available(static_cast<int>(timeout_ms - elapsed));
    }
    return true;
}

void EngineProcess::close_input() { close_child_input(child_); }

int EngineProcess::finish(int timeout_ms) {
    close_input();
    auto start = std::chrono::steady_clock::now();
    while (!output_ended_) {
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
        if (elapsed >= timeout_ms) {
            kill_child(child_);
            break;
        }
        // Short slices bring the loop back to its deadline check, which can be overrun by about
        // 100 ms at most.
        read_available(100);
    }
    // Nothing follows any more, so a CR held back is a character of its own and not half of a line
    // end.
    if (carry_) {
        collected_ += '\r';
        carry_ = false;
    }
    if (!started_)
        return -1;
    started_ = false;
    return wait_child(child_);
}

SessionResult run_program(const std::string &program, const std::string &input,
                          const std::string &workdir, const std::vector<std::string> &args) {
    EngineProcess engine(workdir, program, args);
    // The whole input goes in one write; sessions are small enough for the pipe.
    if (!input.empty())
        engine.send(input.back() == '\n' ? input.substr(0, input.size() - 1) : input);
    SessionResult result;
    // finish closes the child's input first; a child whose output is still open after 60 seconds
    // is killed.
    result.exit_status = engine.finish(60000);
    result.output = engine.output();
    return result;
}

SessionResult run_session(const std::string &input, const std::string &workdir) {
    return run_program(QUILLET_EXE, input, workdir);
}
