// Starts a program, then stops it a given number of microseconds later, as
// Ctrl-Z does, in one of two ways:
//
//   at-once  The launcher shares the program's process group and stops the
//            group, itself included, at once, as "sh -c" or a script does:
//            the shell takes the terminal back without waiting for the
//            program.
//   job      The launcher runs the program as a job of its own, as a shell
//            with job control does: it stops the program's group, waits
//            until the program has stopped, takes the terminal back and
//            stops itself. Continued, it gives the terminal back to the
//            program's group and continues it.
//
// Before the stop it appends a line to a log: the program's process number,
// and the system call that the program was in just before the stop was sent
// ("running" when it was in none).
//
//   stop_launcher at-once|job MICROSECONDS LOG PROGRAM ARGUMENT...
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void log_state(const char* log_path, pid_t program) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/syscall", static_cast<int>(program));
    char state[64] = "gone";
    if (FILE* file = fopen(path, "r")) {
        if (fscanf(file, "%63s", state) != 1) strcpy(state, "gone");
        fclose(file);
    }
    if (FILE* log = fopen(log_path, "a")) {
        fprintf(log, "%d %s\n", static_cast<int>(program), state);
        fclose(log);
    }
}

int wait_for(pid_t program, int options) {
    int status = 0;
    while (waitpid(program, &status, options) < 0 && errno == EINTR) {
    }
    return status;
}

int exit_status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

int main(int count, char** arguments) {
    if (count < 5) return 2;
    bool job = strcmp(arguments[1], "job") == 0;
    long delay = strtol(arguments[2], nullptr, 10);
    const char* log_path = arguments[3];
    int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
    // A shell with job control hands the terminal over from the background.
    sigset_t held;
    sigset_t mask_found;
    sigemptyset(&held);
    if (job) {
        sigaddset(&held, SIGTTOU);
        sigaddset(&held, SIGTSTP);
    }
    sigprocmask(SIG_BLOCK, &held, &mask_found);
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += delay * 1000;
    deadline.tv_sec += deadline.tv_nsec / 1000000000;
    deadline.tv_nsec %= 1000000000;
    pid_t program = fork();
    if (program == 0) {
        if (job) {
            setpgid(0, 0);
            tcsetpgrp(terminal, getpgrp());
        }
        sigprocmask(SIG_SETMASK, &mask_found, nullptr);
        execvp(arguments[4], arguments + 4);
        _exit(127);
    }
    if (job) {
        setpgid(program, program);
        tcsetpgrp(terminal, program);
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    log_state(log_path, program);
    if (!job) {
        kill(0, SIGTSTP);
        return exit_status(wait_for(program, 0));
    }
    kill(-program, SIGTSTP);
    int status = wait_for(program, WUNTRACED);
    if (WIFSTOPPED(status)) {
        tcsetpgrp(terminal, getpgrp());
        raise(SIGSTOP);
        tcsetpgrp(terminal, program);
        kill(-program, SIGCONT);
        status = wait_for(program, 0);
    }
    tcsetpgrp(terminal, getpgrp());
    return exit_status(status);
}
