// Engine code run in a child process whose standard input the test writes
// into later, as a GUI sends a line while the engine thinks.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "frontend/xboard.h"
#include "search/timecontrol.h"

// Runs body in a child process whose standard input is a pipe, writes input
// into the pipe write_after_ms later (in one write, as a GUI sends "time",
// "otim" and the move together), and returns the child's exit status (-1
// when it did not exit normally). With end_input the pipe is closed after
// the write, so that the child meets the end of its input.
template <typename F>
int in_child(F body, int write_after_ms, const char *input, bool end_input = false) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[0], 0);
        close(fds[0]);
        if (end_input) close(fds[1]);
        input_stops_search = xboard_input_stops_search;   // as the driver of a game does
        _exit(body());
    }
    close(fds[0]);
    usleep(useconds_t(write_after_ms) * 1000);
    if (write(fds[1], input, strlen(input)) != ssize_t(strlen(input))) return -1;
    if (end_input) close(fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!end_input) close(fds[1]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
