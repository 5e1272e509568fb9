#include "frontend/input.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Room for the longest line a driver takes whole (a UCI position with the
// moves of a very long game), and more.
constexpr int INPUT_BUFFER_SIZE = 1 << 19;

static char buffer[INPUT_BUFFER_SIZE];
static int start, end;          // unread bytes are buffer[start .. end - 1]
static bool end_of_input;
static bool trimmed;            // the line now being gathered lost characters to the buffer's bound
static bool last_cut;           // the line last read or peeked was not given whole

static int line_end() {   // index of the next line feed, or -1
    const void *nl = memchr(buffer + start, '\n', size_t(end - start));
    return nl ? int(static_cast<const char *>(nl) - buffer) : -1;
}

// One read from the descriptor; false at end of input.
static bool fill() {
    if (start > 0) {
        memmove(buffer, buffer + start, size_t(end - start));
        end -= start;
        start = 0;
    }
    if (end == INPUT_BUFFER_SIZE) {
        // An absurdly long line: keep its start, drop what lies beyond.
        end = INPUT_LINE_SIZE;
        trimmed = true;
    }
    for (;;) {
        ssize_t got = read(0, buffer + end, size_t(INPUT_BUFFER_SIZE - end));
        if (got > 0) {
            end += int(got);
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        end_of_input = true;
        return false;
    }
}

static bool descriptor_ready() {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(0, &set);
    timeval zero = {0, 0};
    return select(1, &set, nullptr, nullptr, &zero) > 0;
}

static void copy_line(char *buf, int size, int from, int to) {
    int n = to - from;
    if (n > 0 && buffer[from + n - 1] == '\r') n--;
    last_cut = trimmed || n > size - 1;
    if (n > size - 1) n = size - 1;
    memcpy(buf, buffer + from, size_t(n));
    buf[n] = '\0';
}

// Makes a whole line (or the final unterminated piece) available without
// waiting when possible; returns its end index, end when the input ended
// without a line feed, or -1 when no complete line is there.
static int available_line(bool wait) {
    for (;;) {
        int nl = line_end();
        if (nl >= 0) return nl;
        if (end_of_input) return end > start ? end : -1;
        if (!wait && !descriptor_ready()) return -1;
        if (!fill()) return end > start ? end : -1;
    }
}

int read_line(char *buf, int size) {
    int stop = available_line(true);
    if (stop < 0) {
        buf[0] = '\0';
        return 0;
    }
    copy_line(buf, size, start, stop);
    start = stop < end ? stop + 1 : stop;
    trimmed = false;
    return 1;
}

int input_waiting() {
    if (line_end() >= 0 || end_of_input) return 1;
    return available_line(false) >= 0 || end_of_input ? 1 : 0;
}

int peek_line(char *buf, int size) {
    int stop = available_line(false);
    if (stop < 0) {
        buf[0] = '\0';
        return 0;
    }
    copy_line(buf, size, start, stop);
    return 1;
}

int input_at_end() { return end_of_input && line_end() < 0 && end == start ? 1 : 0; }

int input_line_cut() { return last_cut ? 1 : 0; }

void reset_input() {
    start = end = 0;
    end_of_input = false;
    last_cut = false;
}
