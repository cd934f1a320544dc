#include "engine_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

std::string make_temp_dir() {
    char pattern[] = "/tmp/quillet-test-XXXXXX";
    const char *dir = mkdtemp(pattern);
    return dir ? std::string(dir) : std::string("/tmp");
}

void write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

static int wait_exit_status(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

EngineProcess::EngineProcess(const std::string &workdir, const std::string &program) {
    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        if (!workdir.empty() && chdir(workdir.c_str()) != 0)
            _exit(127);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    to_child_ = in_pipe[1];
    from_child_ = out_pipe[0];
    signal(SIGPIPE, SIG_IGN);
}

EngineProcess::~EngineProcess() {
    if (pid_ > 0) {
        close_input();
        kill(pid_, SIGKILL);
        wait_exit_status(pid_);
    }
    if (from_child_ >= 0)
        close(from_child_);
}

void EngineProcess::send(const std::string &line) {
    std::string text = line + "\n";
    size_t done = 0;
    while (to_child_ >= 0 && done < text.size()) {
        ssize_t n = write(to_child_, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
}

void EngineProcess::read_available(int timeout_ms) {
    pollfd fd = {from_child_, POLLIN, 0};
    if (from_child_ < 0 || poll(&fd, 1, timeout_ms) <= 0)
        return;
    char buffer[4096];
    ssize_t n = read(from_child_, buffer, sizeof buffer);
    if (n > 0)
        collected_.append(buffer, static_cast<size_t>(n));
    else {
        close(from_child_);
        from_child_ = -1;
    }
}

bool EngineProcess::wait_for(const std::string &needle, int timeout_ms) {
    auto start = std::chrono::steady_clock::now();
    while (collected_.find(needle) == std::string::npos) {
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
        if (elapsed >= timeout_ms || from_child_ < 0)
            return collected_.find(needle) != std::string::npos;
        read_available(static_cast<int>(timeout_ms - elapsed));
    }
    return true;
}

void EngineProcess::close_input() {
    if (to_child_ >= 0) {
        close(to_child_);
        to_child_ = -1;
    }
}

int EngineProcess::finish(int timeout_ms) {
    close_input();
    auto start = std::chrono::steady_clock::now();
    while (from_child_ >= 0) {
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
        if (elapsed >= timeout_ms) {
            kill(pid_, SIGKILL);
            break;
        }
        read_available(100);
    }
    int status = wait_exit_status(pid_);
    pid_ = -1;
    return status;
}

SessionResult run_program(const std::string &program, const std::string &input,
                          const std::string &workdir) {
    EngineProcess engine(workdir, program);
    // The whole input goes in one write; sessions are small enough for the pipe.
    if (!input.empty())
        engine.send(input.back() == '\n' ? input.substr(0, input.size() - 1) : input);
    SessionResult result;
    result.exit_status = engine.finish(60000);
    result.output = engine.output();
    return result;
}

SessionResult run_session(const std::string &input, const std::string &workdir) {
    return run_program(QUILLET_EXE, input, workdir);
}

static std::string read_whole_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

CommandResult run_command(const std::vector<std::string> &argv, const std::string &input,
                          const std::string &workdir) {
    CommandResult result{"", "", -1};
    // The outputs go to files of their own, so neither pipe can fill up while the other waits.
    const std::string capture = make_temp_dir();
    const std::string out_path = capture + "/out";
    const std::string err_path = capture + "/err";
    int in_pipe[2];
    if (argv.empty() || pipe(in_pipe) != 0)
        return result;
    pid_t pid = fork();
    if (pid < 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return result;
    }
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0)
            _exit(127);
        dup2(in_pipe[0], 0);
        dup2(out, 1);
        dup2(err, 2);
        close(in_pipe[0]);
        close(in_pipe[1]);
        if (!workdir.empty() && chdir(workdir.c_str()) != 0)
            _exit(127);
        std::vector<char *> args;
        for (const std::string &arg : argv)
            args.push_back(const_cast<char *>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(in_pipe[0]);
    signal(SIGPIPE, SIG_IGN);
    size_t done = 0;
    while (done < input.size()) {
        ssize_t n = write(in_pipe[1], input.data() + done, input.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    close(in_pipe[1]);
    result.exit_status = wait_exit_status(pid);
    result.out = read_whole_file(out_path);
    result.err = read_whole_file(err_path);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    rmdir(capture.c_str());
    return result;
}
