// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The engine's one reader of standard input: the test for a waiting line and the readers of a
// line and of a word.
//
// All input goes through read(2) on file descriptor 0 into input_buffer below, never through
// stdio: a buffered stdio reader would pull waiting lines into a buffer the poll cannot see,
// and a search would then run on although the front end has spoken. input_available looks at
// input_buffer first and only then asks the operating system.
#include "search/search.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

// Bytes read from standard input and not yet handed out. The unread bytes are
// input_buffer[input_start .. input_end); the buffer is compacted before each read(2).
// Larger than any caller's line buffer, so a piece of a line always fits.
constexpr int INPUT_BUFFER_SIZE = 4096;
static char input_buffer[INPUT_BUFFER_SIZE];
static int input_start;
static int input_end;

// ---- Waiting input ----

#ifdef _WIN32
// A pipe that PeekNamedPipe cannot query (wine answers "not supported" on a pipe made by a
// program of the host system; a file or the null device behind standard input fails too) is
// read by a thread of its own, which stores what it reads here; the input check then looks at
// this store. The thread reads through its own copy of the handle, so that descriptor 0 can be
// closed or replaced meanwhile. The record belongs to the main thread while it uses it; once
// the main thread abandons it (standard input has changed), the thread frees it when its read
// returns.
struct PipeReader {
    HANDLE handle;         // the reader's own duplicate of the input handle
    CRITICAL_SECTION lock; // guards every field below
    CONDITION_VARIABLE changed;
    char data[INPUT_BUFFER_SIZE];
    int count;     // bytes in data, not yet taken by the main thread
    int ended;     // 1 once the thread has seen end of input or a read error
    int abandoned; // 1 once the main thread no longer uses the record
};

static DWORD WINAPI pipe_reader_thread(void *argument) {
    PipeReader *reader = static_cast<PipeReader *>(argument);
    char chunk[INPUT_BUFFER_SIZE];
    for (;;) {
        EnterCriticalSection(&reader->lock);
        while (reader->count == INPUT_BUFFER_SIZE && !reader->abandoned)
            SleepConditionVariableCS(&reader->changed, &reader->lock, INFINITE);
        int room = INPUT_BUFFER_SIZE - reader->count;
        int abandoned = reader->abandoned;
        LeaveCriticalSection(&reader->lock);
        if (abandoned)
            break;
        DWORD got = 0;
        if (!ReadFile(reader->handle, chunk, static_cast<DWORD>(room), &got, nullptr) || got == 0)
            break;
        EnterCriticalSection(&reader->lock);
        std::memcpy(reader->data + reader->count, chunk, got);
        reader->count += static_cast<int>(got);
        WakeAllConditionVariable(&reader->changed);
        LeaveCriticalSection(&reader->lock);
    }
    EnterCriticalSection(&reader->lock);
    reader->ended = 1;
    int abandoned = reader->abandoned;
    WakeAllConditionVariable(&reader->changed);
    LeaveCriticalSection(&reader->lock);
    if (abandoned) {
        CloseHandle(reader->handle);
        DeleteCriticalSection(&reader->lock);
        delete reader;
    }
    return 0;
}

// The reader of the current standard input, or nullptr while input is read directly.
static PipeReader *pipe_reader;

// Starts a reader for input. A reader that cannot be started reports end of input at once,
// which the input check counts as waiting, as it did the failed query.
static void start_pipe_reader(HANDLE input) {
    PipeReader *reader = new PipeReader();
    InitializeCriticalSection(&reader->lock);
    InitializeConditionVariable(&reader->changed);
    pipe_reader = reader;
    HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, input, process, &reader->handle, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        reader->handle = nullptr;
        reader->ended = 1;
        return;
    }
    HANDLE thread = CreateThread(nullptr, 0, pipe_reader_thread, reader, 0, nullptr);
    if (thread == nullptr) {
        reader->ended = 1;
        return;
    }
    CloseHandle(thread);
}

// Hands the reader over to its thread (or frees it when the thread has ended).
static void abandon_pipe_reader() {
    PipeReader *reader = pipe_reader;
    pipe_reader = nullptr;
    EnterCriticalSection(&reader->lock);
    reader->abandoned = 1;
    int ended = reader->ended;
    WakeAllConditionVariable(&reader->changed);
    LeaveCriticalSection(&reader->lock);
    if (ended) {
        if (reader->handle != nullptr)
            CloseHandle(reader->handle);
        DeleteCriticalSection(&reader->lock);
        delete reader;
    }
}

// Standard-input handle and its kind. The handle is the one behind descriptor 0, looked up on
// every call: when it changes (a new pipe put on descriptor 0), its kind is found again.
static HANDLE input_handle = INVALID_HANDLE_VALUE;
static int input_is_pipe;
static int input_initialised;

static HANDLE current_input_handle() { return reinterpret_cast<HANDLE>(_get_osfhandle(0)); }

static void find_input_kind() {
    HANDLE handle = current_input_handle();
    if (input_initialised && handle == input_handle)
        return;
    if (pipe_reader != nullptr)
        abandon_pipe_reader();
    input_initialised = 1;
    input_handle = handle;
    DWORD mode;
    input_is_pipe = !GetConsoleMode(input_handle, &mode);
    if (!input_is_pipe) {
        SetConsoleMode(input_handle, mode & ~(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
        FlushConsoleInputBuffer(input_handle);
    }
}

static int os_input_waiting() {
    find_input_kind();
    if (pipe_reader != nullptr) {
        EnterCriticalSection(&pipe_reader->lock);
        int waiting = pipe_reader->count > 0 || pipe_reader->ended;
        LeaveCriticalSection(&pipe_reader->lock);
        return waiting;
    }
    if (input_is_pipe) {
        DWORD available;
        if (PeekNamedPipe(input_handle, nullptr, 0, nullptr, &available, nullptr))
            return static_cast<int>(available);
        if (GetLastError() == ERROR_BROKEN_PIPE)
            return 1; // a broken pipe counts as waiting, so searches end
        // The query cannot tell: from now on a thread reads the input, and the check asks it.
        start_pipe_reader(input_handle);
        return os_input_waiting();
    }
    DWORD events;
    GetNumberOfConsoleInputEvents(input_handle, &events);
    // A single event (one key press without its line end) is not a line yet.
    return events <= 1 ? 0 : static_cast<int>(events);
}

// Reads at most size bytes of standard input into buf, waiting for at least one; returns the
// count, 0 at end of input, or -1 on an error.
static int os_read_input(char *buf, int size) {
    find_input_kind();
    if (pipe_reader == nullptr)
        return _read(0, buf, static_cast<unsigned>(size));
    PipeReader *reader = pipe_reader;
    EnterCriticalSection(&reader->lock);
    while (reader->count == 0 && !reader->ended)
        SleepConditionVariableCS(&reader->changed, &reader->lock, INFINITE);
    int got = reader->count < size ? reader->count : size;
    std::memcpy(buf, reader->data, static_cast<size_t>(got));
    std::memmove(reader->data, reader->data + got, static_cast<size_t>(reader->count - got));
    reader->count -= got;
    WakeAllConditionVariable(&reader->changed);
    LeaveCriticalSection(&reader->lock);
    return got;
}
#else
// Readable data, hang-up and error all count: a closed or failed input has to end searches,
// or a search with no deadline would never return.
static int os_input_waiting() {
    pollfd request = {0, POLLIN, 0};
    int ready = poll(&request, 1, 0);
    if (ready < 0)
        return 1;
    return ready > 0 && (request.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}
#endif

int input_available() {
    if (input_end > input_start)
        return 1;
    return os_input_waiting();
}

// Appends to input_buffer what one read of standard input gives, waiting for at least one byte
// (the buffer must have room). Returns 0 at end of input or on a read error, which the engine
// treats the same way.
static int read_more_input() {
    for (;;) {
#ifdef _WIN32
        int got = os_read_input(input_buffer + input_end, INPUT_BUFFER_SIZE - input_end);
#else
        ssize_t got =
            read(0, input_buffer + input_end, static_cast<size_t>(INPUT_BUFFER_SIZE - input_end));
#endif
        if (got > 0) {
            input_end += static_cast<int>(got);
            return 1;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return 0;
    }
}

// ---- Waiting input, read without waiting ----

#ifdef _WIN32
// Reads what a pipe, or the reader thread of one, holds now. A console is not read: a line typed
// there has not always arrived whole, so its input counts as unreadable without waiting.
static int read_waiting_input() {
    if (!os_input_waiting())
        return 1;
    if (pipe_reader != nullptr) {
        // The reader thread's store holds bytes or has seen the end, so this read never waits.
        if (input_end == INPUT_BUFFER_SIZE)
            return 1;
        return read_more_input();
    }
    if (!input_is_pipe)
        return 0;
    DWORD available = 0;
    if (!PeekNamedPipe(input_handle, nullptr, 0, nullptr, &available, nullptr))
        return 0;
    int room = INPUT_BUFFER_SIZE - input_end;
    int wanted = static_cast<int>(available) < room ? static_cast<int>(available) : room;
    if (wanted <= 0)
        return 1;
    int got = _read(0, input_buffer + input_end, static_cast<unsigned>(wanted));
    if (got <= 0)
        return 0;
    input_end += got;
    return 1;
}
#else
// poll has just reported data, so one read(2) returns at once: with the bytes that are there,
// or 0 when input has ended.
static int read_waiting_input() {
    if (!os_input_waiting())
        return 1;
    if (input_end == INPUT_BUFFER_SIZE)
        return 1;
    return read_more_input();
}
#endif

int peek_waiting_input(const char **text, int *length) {
    // Room first, so that the bytes shown start at the front of the buffer.
    if (input_start > 0) {
        std::memmove(input_buffer, input_buffer + input_start,
                     static_cast<size_t>(input_end - input_start));
        input_end -= input_start;
        input_start = 0;
    }
    int readable = read_waiting_input();
    *text = input_buffer + input_start;
    *length = input_end - input_start;
    return readable;
}

void skip_input(int count) {
    int unread = input_end - input_start;
    input_start += count < unread ? count : unread;
}

// ---- Reading ----

// Waits for more input and appends it to input_buffer. Returns 0 at end of input (or on a
// read error, which the engine treats the same way) or when the buffer is full.
static int fill_input_buffer() {
    if (input_start > 0) {
        std::memmove(input_buffer, input_buffer + input_start,
                     static_cast<size_t>(input_end - input_start));
        input_end -= input_start;
        input_start = 0;
    }
    if (input_end == INPUT_BUFFER_SIZE)
        return 0;
    return read_more_input();
}

int read_input_line(char *buf, int size) {
    if (size < 2)
        return 0; // no room for even one character
    int limit = size - 1 < INPUT_BUFFER_SIZE ? size - 1 : INPUT_BUFFER_SIZE;
    // Wait until the buffer holds a line end, a full piece, or everything up to end of input.
    // length counts the characters known to belong to the line; they hold no line end.
    int length = 0;
    for (;;) {
        int available = input_end - input_start;
        const char *unread = input_buffer + input_start;
        const void *line_end =
            std::memchr(unread + length, '\n', static_cast<size_t>(available - length));
        if (line_end != nullptr) {
            length = static_cast<int>(static_cast<const char *>(line_end) - unread) + 1;
            break;
        }
        length = available;
        if (length >= limit)
            break;
        if (!fill_input_buffer()) {
            if (length == 0)
                return 0;
            break; // a last line without a line end
        }
    }
    if (length > limit)
        length = limit;
    std::memcpy(buf, input_buffer + input_start, static_cast<size_t>(length));
    buf[length] = '\0';
    input_start += length;
    return 1;
}

// Blank, tab, line end and the other characters isspace knows in the C locale.
static int is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The character at the front of the unread input, waiting for it; -1 at end of input.
static int peek_input_char() {
    if (input_end == input_start && !fill_input_buffer())
        return -1;
    return static_cast<unsigned char>(input_buffer[input_start]);
}

int read_input_word(char *buf, int size) {
    if (size < 2)
        return 0;
    int c = peek_input_char();
    while (c >= 0 && is_white_space(static_cast<char>(c))) {
        input_start++;
        c = peek_input_char();
    }
    if (c < 0)
        return 0;
    // A word longer than size - 1 characters is cut there; its remainder stays unread and is
    // the next word. The character after a full word is not waited for.
    int length = 0;
    while (length < size - 1) {
        c = peek_input_char();
        if (c < 0 || is_white_space(static_cast<char>(c)))
            break;
        buf[length++] = static_cast<char>(c);
        input_start++;
    }
    buf[length] = '\0';
    return 1;
}

void discard_input() {
    input_start = 0;
    input_end = 0;
}
