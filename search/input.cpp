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
// Standard-input handle and its kind, found on the first call and kept for the whole run.
static HANDLE input_handle;
static int input_is_pipe;
static int input_initialised;

static int os_input_waiting() {
    if (!input_initialised) {
        input_initialised = 1;
        input_handle = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode;
        input_is_pipe = !GetConsoleMode(input_handle, &mode);
        if (!input_is_pipe) {
            SetConsoleMode(input_handle, mode & ~(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
            FlushConsoleInputBuffer(input_handle);
        }
    }
    if (input_is_pipe) {
        DWORD available;
        if (!PeekNamedPipe(input_handle, nullptr, 0, nullptr, &available, nullptr))
            return 1; // a broken pipe counts as waiting, so searches end
        return static_cast<int>(available);
    }
    DWORD events;
    GetNumberOfConsoleInputEvents(input_handle, &events);
    // A single event (one key press without its line end) is not a line yet.
    return events <= 1 ? 0 : static_cast<int>(events);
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
    for (;;) {
#ifdef _WIN32
        int got = _read(0, input_buffer + input_end, INPUT_BUFFER_SIZE - input_end);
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
