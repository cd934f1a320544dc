// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

#include "capture_stdout.h"

#include <cstdio>

#include "platform.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

// The temporary file lies in a directory of this process: tmpfile() on Windows makes its
// names in one shared directory, and parallel test processes would collide there.
std::string capture_stdout(const std::function<void()> &body) {
    // Text buffered earlier would otherwise end up in the captured output.
    std::fflush(stdout);
    static const std::string dir = make_temp_dir();
    const std::string name = dir + "/stdout";
    FILE *sink = std::fopen(name.c_str(), "w+b");
    if (sink == nullptr)
        return "<no temporary file>";
    int saved = dup(1);
    dup2(fileno(sink), 1);
    body();
    // Must come before descriptor 1 is restored, or the body's buffered text would go to the real
    // output.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);

    std::string raw;
    std::rewind(sink);
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, sink)) > 0)
        raw.append(chunk, got);
    std::fclose(sink);
    std::remove(name.c_str());
    return program_text(raw);
}

StdinPipe::StdinPipe() {
    // Saved first: with descriptor 0 closed, the pipe would be handed descriptor 0 itself.
    saved_stdin_ = dup(0);
    int ends[2];
    // On failure writer_ stays -1, which turns write and close_writer into no-ops.
    if (!make_pipe(ends))
        return;
    // A read end that already is descriptor 0 must stay open.
    if (ends[0] != 0) {
        dup2(ends[0], 0);
        close(ends[0]);
    }
    writer_ = ends[1];
}

StdinPipe::~StdinPipe() {
    close_writer();
    // With no saved descriptor, the state to return to is a closed descriptor 0.
    if (saved_stdin_ >= 0) {
        dup2(saved_stdin_, 0);
        close(saved_stdin_);
    } else {
        close(0);
    }
}

void StdinPipe::write(const std::string &text) {
    size_t done = 0;
    while (writer_ >= 0 && done < text.size()) {
        long n = ::write(writer_, text.data() + done, static_cast<unsigned>(text.size() - done));
        if (n <= 0)
            break;
        // A write may take only part of the text; the next round goes on from there.
        done += static_cast<size_t>(n);
    }
}

void StdinPipe::close_writer() {
    if (writer_ >= 0) {
        close(writer_);
        writer_ = -1;
    }
}

StdinFile::StdinFile(const std::string &path) {
    saved_stdin_ = dup(0);
#ifdef _WIN32
    int file = open(path.c_str(), O_RDONLY | O_BINARY);
#else
    int file = open(path.c_str(), O_RDONLY);
#endif
    if (file < 0)
        return;
    if (file != 0) {
        dup2(file, 0);
        close(file);
    }
}

StdinFile::~StdinFile() {
    if (saved_stdin_ >= 0) {
        dup2(saved_stdin_, 0);
        close(saved_stdin_);
    } else {
        close(0);
    }
}
