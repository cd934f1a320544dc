// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

#include "platform.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Gives the tests one set of calls for files, directories, the environment, child processes, pipes
// and shared libraries, with a Windows or a POSIX body chosen at compile time. A ChildProcess
// carries the process and the test's two pipe ends from start_child through writing and reading to
// wait_child, which closes what is still open and collects the exit status. run_tool goes through
// that whole sequence, with standard error sent to a file. Program output passes through
// append_program_text, which on Windows turns CR LF into LF even when the pair is split between
// two reads.
std::string read_file_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string read_text(const std::string &path) { return program_text(read_file_bytes(path)); }

// ---- Text ----

#ifdef _WIN32
void append_program_text(std::string &text, const char *data, size_t size, bool &carry) {
    // A CR is held in carry until the next character decides about it. "a\r" followed by "\nb" in
    // a second call gives "a\nb", while "\r\r\n" gives "\r\n": the second CR releases the first,
    // and the LF swallows the second.
    for (size_t i = 0; i < size; i++) {
        if (carry && data[i] != '\n')
            text += '\r';
        carry = data[i] == '\r';
        if (!carry)
            text += data[i];
    }
}
#else
// Nothing is held back here, so the caller's carry keeps the value it had.
void append_program_text(std::string &text, const char *data, size_t size, bool &) {
    text.append(data, size);
}
#endif

std::string program_text(const std::string &raw) {
    std::string text;
    bool carry = false;
    append_program_text(text, raw.data(), raw.size(), carry);
    // The text is complete, so a CR still held back did not belong to a line end and is put back.
    if (carry)
        text += '\r';
    return text;
}

// ---- Temporary directories ----

static int process_id();
static std::string system_temp_dir();
static std::string new_dir_below(const std::string &root);

// The directories make_temp_dir made, each with the process that made it, removed with all
// they hold when that process ends. A child forked for a death test inherits the list but
// removes only what it made itself.
namespace {
struct MadeDirs {
    // Held by make_temp_dir while it adds an entry, since tests may ask for directories from
    // several threads.
    std::mutex lock;
    std::vector<std::pair<int, std::string>> dirs;
    ~MadeDirs() {
        // Windows removes no directory that is a process's working directory, and a test (or a
        // death test's child) may end inside one.
        change_dir(system_temp_dir());
        for (const auto &made : dirs) {
            if (made.first != process_id())
                continue;
            // With an error_code, a failed removal is reported here and not thrown; an exception
            // leaving this destructor would end the program.
            std::error_code ignored;
            std::filesystem::remove_all(made.second, ignored);
        }
    }
};
// Made at the first use, so that a test's own static set-up may already ask for a directory.
MadeDirs &made_dirs() {
    static MadeDirs dirs;
    return dirs;
}
} // namespace

std::string make_temp_dir() {
    const std::string root = system_temp_dir();
    std::string dir = new_dir_below(root);
    if (dir == root)
        return dir; // none could be made; the root itself is never removed
    MadeDirs &made = made_dirs();
    std::lock_guard<std::mutex> hold(made.lock);
    made.dirs.emplace_back(process_id(), dir);
    return dir;
}

int make_dir(const std::string &dir) {
    std::error_code error;
    // create_directory is true only when it made the directory, so one that already exists gives 0
    // as well.
    return std::filesystem::create_directory(dir, error) ? 1 : 0;
}

#ifdef _WIN32

// ---- Files and directories (Windows) ----

static int process_id() { return static_cast<int>(GetCurrentProcessId()); }

// GetTempPathA follows TMP and TEMP, the variables Windows programs honour.
static std::string system_temp_dir() {
    char base[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof base, base);
    // When the buffer is too small, GetTempPathA returns the size it needs, which the second test
    // rejects. The fallback "." keeps the result from being empty, as new_dir_below looks at its
    // last character.
    return length > 0 && length < sizeof base ? std::string(base, length) : ".";
}

static std::string new_dir_below(const std::string &root) {
    // The process id in the name separates test processes that run in parallel, and the atomic
    // counter separates threads and calls within one process.
    static std::atomic<int> counter{0};
    std::string base = root;
    if (base.back() != '\\' && base.back() != '/')
        base += '\\';
    // CreateDirectoryA fails on a name that exists, for instance one left by an earlier process
    // with the same id; the next number is then tried. Returning root tells make_temp_dir that no
    // directory was made.
    for (int attempt = 0; attempt < 1000; attempt++) {
        std::string dir =
            base + "quillet-test-" + std::to_string(process_id()) + "-" + std::to_string(counter++);
        if (CreateDirectoryA(dir.c_str(), nullptr))
            return dir;
    }
    return root;
}

std::string current_dir() {
    char buf[4096];
    return _getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

int change_dir(const std::string &dir) { return _chdir(dir.c_str()) == 0; }

// ---- Environment (Windows) ----

void set_environment(const std::string &name, const std::string &value) {
    _putenv_s(name.c_str(), value.c_str());
}

// _putenv_s removes a variable when it is given an empty value.
void clear_environment(const std::string &name) { _putenv_s(name.c_str(), ""); }

// ---- Child processes (Windows) ----

// One argument quoted for the command line the child's runtime splits again.
static std::string quote_argument(const std::string &arg) {
    // An empty argument must be quoted too, or it would vanish from the command line and shift
    // those after it.
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos)
        return arg;
    std::string quoted = "\"";
    // Backslashes are special only in front of a quote, so they are counted until the next
    // character is known. One backslash before a quote becomes three (1 * 2 + 1), which the child
    // reads as a backslash and a literal quote; before any other character the count stays as it
    // is.
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            backslashes++;
            continue;
        }
        if (c == '"')
            quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

static HANDLE handle_of(intptr_t value) { return reinterpret_cast<HANDLE>(value); }
static intptr_t value_of(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

int start_child(ChildProcess &child, const std::string &program,
                const std::vector<std::string> &args, const std::string &workdir,
                const std::string &error_file) {
    // Both pipes start out inheritable so that the child can take its ends. The two ends kept here
    // lose that again below: a child holding a copy of in_write would keep its own input from ever
    // ending.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE in_read, in_write, out_read, out_write;
    if (!CreatePipe(&in_read, &in_write, &inherit, 0))
        return 0;
    if (!CreatePipe(&out_read, &out_write, &inherit, 0)) {
        CloseHandle(in_read);
        CloseHandle(in_write);
        return 0;
    }
    // The test's own ends stay in the test.
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    HANDLE error_handle = nullptr;
    // Without an error file, or when it cannot be created, the child shares the test's own
    // standard error.
    if (!error_file.empty()) {
        error_handle = CreateFileA(error_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (error_handle != INVALID_HANDLE_VALUE)
            error = error_handle;
    }
    std::string file = program;
    // Only a dot in the last part of the path counts as an extension: "../build/quillet" becomes
    // "../build/quillet.exe", although its directory part has dots.
    size_t name_start = file.find_last_of("/\\");
    if (file.find('.', name_start == std::string::npos ? 0 : name_start) == std::string::npos)
        file += ".exe";
    std::string command = quote_argument(file);
    for (const std::string &arg : args)
        command += " " + quote_argument(arg);
    // CreateProcessA takes the command line through a non-const pointer, so it gets a writable
    // copy with its own terminator.
    std::vector<char> command_line(command.begin(), command.end());
    command_line.push_back('\0');
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = error;
    PROCESS_INFORMATION info;
    BOOL started =
        CreateProcessA(file.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       workdir.empty() ? nullptr : workdir.c_str(), &startup, &info);
    // The child has its own copies of these by now. If out_write stayed open here, the pipe would
    // not break when the child exits, and read_from_child would not see the end.
    CloseHandle(in_read);
    CloseHandle(out_write);
    if (error_handle != nullptr && error_handle != INVALID_HANDLE_VALUE)
        CloseHandle(error_handle);
    if (!started) {
        CloseHandle(in_write);
        CloseHandle(out_read);
        return 0;
    }
    // The process handle is kept, unlike the thread's: kill_child and wait_child need it, and
    // wait_child closes it.
    CloseHandle(info.hThread);
    child.process = value_of(info.hProcess);
    child.to_child = value_of(in_write);
    child.from_child = value_of(out_read);
    return 1;
}

// Returns 1 only when all of data was written. With the input already closed the loop is skipped
// and the result is 0, unless size is 0.
int write_to_child(ChildProcess &child, const char *data, size_t size) {
    size_t done = 0;
    while (child.to_child != -1 && done < size) {
        DWORD wrote = 0;
        if (!WriteFile(handle_of(child.to_child), data + done, static_cast<DWORD>(size - done),
                       &wrote, nullptr) ||
            wrote == 0)
            return 0;
        done += wrote;
    }
    return done == size;
}

void close_child_input(ChildProcess &child) {
    if (child.to_child != -1) {
        CloseHandle(handle_of(child.to_child));
        // The mark makes a second close do nothing, which wait_child relies on when the caller has
        // closed the input already.
        child.to_child = -1;
    }
}

static void close_child_output(ChildProcess &child) {
    if (child.from_child != -1) {
        CloseHandle(handle_of(child.from_child));
        child.from_child = -1;
    }
}

// Returns the number of bytes read, 0 at the end of the output, or -1 when timeout_ms pass without
// any.
long read_from_child(ChildProcess &child, char *buf, size_t size, int timeout_ms) {
    if (child.from_child == -1)
        return 0;
    HANDLE pipe = handle_of(child.from_child);
    auto start = std::chrono::steady_clock::now();
    // ReadFile on this pipe would block with no time limit, so the loop peeks every 2 ms and reads
    // only once bytes are there.
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
            close_child_output(child); // the child has closed its end
            return 0;
        }
        if (available > 0) {
            DWORD got = 0;
            DWORD want = available < size ? available : static_cast<DWORD>(size);
            if (!ReadFile(pipe, buf, want, &got, nullptr) || got == 0) {
                close_child_output(child);
                return 0;
            }
            return static_cast<long>(got);
        }
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
        // Checked after the peek, so that even a timeout of 0 picks up output that is already
        // waiting.
        if (elapsed >= timeout_ms)
            return -1;
        Sleep(2);
    }
}

// The handle stays open, so wait_child must still follow.
void kill_child(ChildProcess &child) {
    if (child.process != -1)
        TerminateProcess(handle_of(child.process), 0xDEAD);
}

// The pipes are closed before the wait: a child blocked on reading its input or on writing to a
// full pipe would otherwise not end, and the wait has no time limit.
int wait_child(ChildProcess &child) {
    close_child_input(child);
    close_child_output(child);
    if (child.process == -1)
        return -1;
    HANDLE process = handle_of(child.process);
    // Cleared at once, so that a second call returns -1 and does not use the closed handle.
    child.process = -1;
    DWORD code = 0;
    WaitForSingleObject(process, INFINITE);
    BOOL known = GetExitCodeProcess(process, &code);
    CloseHandle(process);
    // A crash ends the process with an exception code (0xC0000005 and the like), a kill with
    // kill_child's code: neither is an exit.
    if (!known || code == 0xDEAD || (code & 0xC0000000u) == 0xC0000000u)
        return -1;
    return static_cast<int>(code);
}

// ---- Descriptor pipes (Windows) ----

int make_pipe(int ends[2]) { return _pipe(ends, 65536, _O_BINARY) == 0; }

// ---- Libraries (Windows) ----

void *load_library(const std::string &file) {
    return reinterpret_cast<void *>(LoadLibraryA(file.c_str()));
}

void *library_function(void *library, const char *name) {
    if (library == nullptr)
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void free_library(void *library) {
    if (library != nullptr)
        FreeLibrary(static_cast<HMODULE>(library));
}

bool library_is_loaded(const std::string &file) {
    // GetModuleHandleA expects backslashes in a path, while the tests may build theirs with
    // forward slashes.
    std::string name = file;
    for (char &c : name)
        if (c == '/')
            c = '\\';
    // This neither loads the library nor adds a reference to it, so there is nothing to release.
    return GetModuleHandleA(name.c_str()) != nullptr;
}

#else

// ---- Files and directories (POSIX) ----

static int process_id() { return static_cast<int>(getpid()); }

// TMPDIR when set, else /tmp.
static std::string system_temp_dir() {
    const char *tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, which also means that new_dir_below never gets an empty
    // root.
    return tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/tmp";
}

static std::string new_dir_below(const std::string &root) {
    std::string pattern = root + (root.back() == '/' ? "" : "/") + "quillet-test-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const char *dir = mkdtemp(name.data());
    return dir ? std::string(dir) : root;
}

std::string current_dir() {
    char buf[4096];
    return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

int change_dir(const std::string &dir) { return chdir(dir.c_str()) == 0; }

// ---- Environment (POSIX) ----

void set_environment(const std::string &name, const std::string &value) {
    setenv(name.c_str(), value.c_str(), 1);
}

void clear_environment(const std::string &name) { unsetenv(name.c_str()); }

// ---- Child processes (POSIX) ----

int start_child(ChildProcess &child, const std::string &program,
                const std::vector<std::string> &args, const std::string &workdir,
                const std::string &error_file) {
    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0)
        return 0;
    if (pipe(out_pipe) != 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return 0;
    }
    // Built before fork, because in the child of a process with several threads an allocation
    // could wait forever on a lock that another thread held. The pointers lead into program and
    // args, which stay alive until execv.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        // With the copies on 0 and 1 in place, the four originals go. A copy of in_pipe[1] left in
        // the child would keep its input from ending.
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        // Opened before the change of directory, so a relative error_file counts from the test's
        // directory, while a relative program path counts from workdir.
        if (!error_file.empty()) {
            int error = open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (error < 0)
                _exit(127);
            dup2(error, 2);
            close(error);
        }
        if (!workdir.empty() && chdir(workdir.c_str()) != 0)
            _exit(127);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. start_child returns 1 all the same, and the caller sees
        // exit status 127. _exit skips the destructors and the flushing of buffers that belong to
        // the parent's copy of the process.
        _exit(127);
    }
    // The parent gives up the child's ends whether or not fork worked; with out_pipe[1] still open
    // here, reading would not come to an end after the child's exit.
    close(in_pipe[0]);
    close(out_pipe[1]);
    if (pid < 0) {
        close(in_pipe[1]);
        close(out_pipe[0]);
        return 0;
    }
    child.process = pid;
    child.to_child = in_pipe[1];
    child.from_child = out_pipe[0];
    // Writing to a child that has gone would otherwise end the test with SIGPIPE; now write fails
    // and write_to_child returns 0. The setting holds for the whole process from here on.
    signal(SIGPIPE, SIG_IGN);
    return 1;
}

int write_to_child(ChildProcess &child, const char *data, size_t size) {
    size_t done = 0;
    while (child.to_child >= 0 && done < size) {
        ssize_t n = write(static_cast<int>(child.to_child), data + done, size - done);
        // A signal came before any byte was written, so the same piece is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        done += static_cast<size_t>(n);
    }
    return done == size;
}

void close_child_input(ChildProcess &child) {
    if (child.to_child >= 0) {
        close(static_cast<int>(child.to_child));
        child.to_child = -1;
    }
}

static void close_child_output(ChildProcess &child) {
    if (child.from_child >= 0) {
        close(static_cast<int>(child.from_child));
        child.from_child = -1;
    }
}

long read_from_child(ChildProcess &child, char *buf, size_t size, int timeout_ms) {
    if (child.from_child < 0)
        return 0;
    pollfd fd = {static_cast<int>(child.from_child), POLLIN, 0};
    // poll also wakes when the child has closed its end, although only POLLIN is asked for; the
    // read below then returns 0.
    if (poll(&fd, 1, timeout_ms) <= 0)
        return -1;
    ssize_t n = read(static_cast<int>(child.from_child), buf, size);
    if (n > 0)
        return static_cast<long>(n);
    // A read error is treated like the end of the output. With the descriptor closed, later calls
    // return 0 at once.
    close_child_output(child);
    return 0;
}

void kill_child(ChildProcess &child) {
    // The test matters: kill with 0 would signal the test's own process group, and with -1 every
    // process it may signal.
    if (child.process > 0)
        kill(static_cast<pid_t>(child.process), SIGKILL);
}

int wait_child(ChildProcess &child) {
    close_child_input(child);
    close_child_output(child);
    if (child.process <= 0)
        return -1;
    pid_t pid = static_cast<pid_t>(child.process);
    // Forgotten before the wait, since the system may give the number to another process once this
    // one is collected.
    child.process = -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // A child ended by a signal, such as a crash or kill_child's SIGKILL, has no exit status and
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- Descriptor pipes (POSIX) ----

int make_pipe(int ends[2]) { return pipe(ends) == 0; }

// ---- Libraries (POSIX) ----

void *load_library(const std::string &file) { return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }

void *library_function(void *library, const char *name) {
    // On Linux a null handle is RTLD_DEFAULT, with which dlsym would search the libraries already
    // loaded in the process.
    if (library == nullptr)
        return nullptr;
    return dlsym(library, name);
}

void free_library(void *library) {
    if (library != nullptr)
        dlclose(library);
}

bool library_is_loaded(const std::string &file) {
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    // RTLD_NOLOAD loads nothing, but a handle it returns counts as one more reference, which has
    // to be given back.
    dlclose(handle);
    return true;
}

#endif

// ---- Programs run to their end ----

ToolRun run_tool(const std::string &program, const std::vector<std::string> &args,
                 const std::string &workdir, const std::string &input) {
    static const std::string error_dir = make_temp_dir();
    static std::atomic<int> runs{0};
    // The counter gives each run its own file, so runs on several threads do not mix their error
    // output.
    std::string error_file = error_dir + "/stderr-" + std::to_string(runs++);
    ToolRun run = {-1, "", ""};
    ChildProcess child;
    if (!start_child(child, program, args, workdir, error_file))
        return run;
    write_to_child(child, input.data(), input.size());
    // A program that reads to the end of its input would otherwise keep waiting, and so would the
    // loop below.
    close_child_input(child);
    char chunk[4096];
    bool carry = false;
    long got;
    // The limit starts afresh with each read, so a program that keeps printing may run longer than
    // ten minutes in all.
    while ((got = read_from_child(child, chunk, sizeof chunk, 600000)) != 0) {
        if (got < 0) {
            kill_child(child); // ten minutes without a byte: the program hangs
            break;
        }
        append_program_text(run.out, chunk, static_cast<size_t>(got), carry);
    }
    // After a kill this gives -1, and the output read up to then is kept.
    run.status = wait_child(child);
    // Read only after the wait, when the program has ended and its error output is complete.
    run.err = program_text(read_file_bytes(error_file));
    std::remove(error_file.c_str());
    return run;
}
