// Starts a program, then stops the process group that it shares with the
// program a given number of microseconds later, as Ctrl-Z does, and waits
// for the program: the launcher stops once the program has. Before it stops itself it appends a line to a log: the
// program's process number, and the system call that the program was in
// just before the stop was sent ("running" when it was in none).
//
//   stop_launcher MICROSECONDS LOG PROGRAM ARGUMENT...
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int count, char** arguments) {
    if (count < 4) return 2;
    long delay = strtol(arguments[1], nullptr, 10);
    sigset_t stop;
    sigset_t mask_found;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    // The stop is held here until the program's state is in the log.
    sigprocmask(SIG_BLOCK, &stop, &mask_found);
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += delay * 1000;
    deadline.tv_sec += deadline.tv_nsec / 1000000000;
    deadline.tv_nsec %= 1000000000;
    pid_t program = fork();
    if (program == 0) {
        sigprocmask(SIG_SETMASK, &mask_found, nullptr);
        execv(arguments[3], arguments + 3);
        _exit(127);
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/syscall", static_cast<int>(program));
    char state[64] = "gone";
    if (FILE* file = fopen(path, "r")) {
        if (fscanf(file, "%63s", state) != 1) strcpy(state, "gone");
        fclose(file);
    }
    kill(0, SIGTSTP);
    if (FILE* log = fopen(arguments[2], "a")) {
        fprintf(log, "%d %s\n", static_cast<int>(program), state);
        fclose(log);
    }
    // A shell takes the terminal back once every process of the job has
    // stopped: the launcher stops after the program.
    int status = 0;
    while (waitpid(program, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    sigprocmask(SIG_SETMASK, &mask_found, nullptr);
    if (WIFSTOPPED(status)) {
        while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
