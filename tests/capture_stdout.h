// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Test helpers that swap the process's standard streams at the file-descriptor level, so that
// output written with printf and input read with read(2) go through the test.
#pragma once

#include <functional>
#include <string>

// Runs body with file descriptor 1 redirected to a temporary file and returns everything
// written to standard output meanwhile. Standard output is flushed before and after.
std::string capture_stdout(const std::function<void()> &body);

// A pipe whose read end stands in for file descriptor 0 for the lifetime of the object; the
// original standard input comes back in the destructor. The engine's input layer keeps its own
// buffer, so a test should read its input to the end (close_writer, then read until 0) before
// the next one starts.
class StdinPipe {
  public:
    StdinPipe();
    ~StdinPipe();
    StdinPipe(const StdinPipe &) = delete;
    StdinPipe &operator=(const StdinPipe &) = delete;

    // Writes all of text to the pipe (keep it below the pipe's capacity, 64 KiB on Linux).
    void write(const std::string &text);
    // Closes the write end: the reader then sees end of input after the data.
    void close_writer();

  private:
    int saved_stdin_ = -1;
    int writer_ = -1;
};

// A file opened for reading on file descriptor 0 for the lifetime of the object, like
// StdinPipe; a Windows pipe query fails on it.
class StdinFile {
  public:
    explicit StdinFile(const std::string &path);
    ~StdinFile();
    StdinFile(const StdinFile &) = delete;
    StdinFile &operator=(const StdinFile &) = delete;

  private:
    int saved_stdin_ = -1;
};
