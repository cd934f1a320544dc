#include "capture_stdout.h"

#include <cstdio>
#include <unistd.h>

std::string capture_stdout(const std::function<void()> &body) {
    std::fflush(stdout);
    FILE *sink = std::tmpfile();
    if (sink == nullptr)
        return "<no temporary file>";
    int saved = dup(1);
    dup2(fileno(sink), 1);
    body();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);

    std::string text;
    std::rewind(sink);
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, sink)) > 0)
        text.append(chunk, got);
    std::fclose(sink);
    return text;
}

StdinPipe::StdinPipe() {
    // Saved first: with descriptor 0 closed, pipe() would hand out 0 itself.
    saved_stdin_ = dup(0);
    int ends[2];
    if (pipe(ends) != 0)
        return;
    if (ends[0] != 0) {
        dup2(ends[0], 0);
        close(ends[0]);
    }
    writer_ = ends[1];
}

StdinPipe::~StdinPipe() {
    close_writer();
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
        ssize_t n = ::write(writer_, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
}

void StdinPipe::close_writer() {
    if (writer_ >= 0) {
        close(writer_);
        writer_ = -1;
    }
}
