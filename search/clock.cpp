// The clock, the engine's one reader of standard input, and the stop tests the searches run
// every 1024 nodes.
//
// All input goes through read(2) on file descriptor 0 into input_buffer below, never through
// stdio: a buffered stdio reader would pull waiting lines into a buffer the poll cannot see,
// and a search would then run on although the front end has spoken. input_available looks at
// input_buffer first and only then asks the operating system.
#include "search/search.h"

#include <cerrno>
#include <cstring>

#include "frontend/frontend.h"

#ifdef _WIN32
#include <io.h>
#include <sys/timeb.h>
#include <windows.h>
#else
#include <poll.h>
#include <time.h>
#include <unistd.h>
#endif

// clock_ms() of the moment the game search started; origin of the elapsed time that the stop
// test compares with move_time_ms and of the time in thinking lines. Written by the search
// drivers.
int search_start_ms;
// search_start_ms + move_time_ms (wrapping like the clock). Written by the search drivers.
int search_deadline_ms;
// 1 once the game search must unwind; cleared when a game search starts, set by
// search_stop_test.
int search_stopped;
// The ponder search's own stop flag; cleared when ponder starts, set by ponder_stop_test.
int ponder_stopped;
// Nodes of the current search, of every kind; cleared when a search starts.
int64_t node_count;
// 1 while the stop tests poll input and read the clock; the bench clears it so that a closed
// standard input (which reads as waiting) cannot cut its searches short.
int search_checks_enabled = 1;

// Bytes read from standard input and not yet handed out. The unread bytes are
// input_buffer[input_start .. input_end); the buffer is compacted before each read(2).
// Larger than any caller's line buffer, so a piece of a line always fits.
constexpr int INPUT_BUFFER_SIZE = 4096;
static char input_buffer[INPUT_BUFFER_SIZE];
static int input_start;
static int input_end;

// ---- Clock ----

#ifdef _WIN32
int clock_ms() {
    struct _timeb now;
    _ftime(&now);
    uint32_t ms = static_cast<uint32_t>(now.time) * 1000u + static_cast<uint32_t>(now.millitm);
    return static_cast<int>(ms);
}
#else
// Seconds times 1000 plus milliseconds, modulo 2^32: computed unsigned so that the wrap is
// defined, then handed out as a signed reading. Only differences of readings mean anything.
int clock_ms() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint32_t ms =
        static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_nsec / 1000000);
    return static_cast<int>(ms);
}
#endif

// Milliseconds since search_start_ms, correct across a wrap of the clock.
static int elapsed_ms() {
    uint32_t difference =
        static_cast<uint32_t>(clock_ms()) - static_cast<uint32_t>(search_start_ms);
    return static_cast<int>(difference);
}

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

void discard_input() {
    input_start = 0;
    input_end = 0;
}

// ---- Stop tests ----

int search_stop_test() {
    node_count += 1;
    if ((node_count & 1023) != 0 || !search_checks_enabled)
        return 0;
    if (input_available() || elapsed_ms() >= move_time_ms) {
        search_stopped = 1;
        return 1;
    }
    return 0;
}

int ponder_stop_test() {
    node_count += 1;
    if ((node_count & 1023) != 0 || !search_checks_enabled)
        return 0;
    if (input_available()) {
        ponder_stopped = 1;
        return 1;
    }
    return 0;
}
