// What /proc tells of a process the tests started: its state, the system
// call it waits in, and whether it catches a signal.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

// The state letter of /proc/PID/stat (R, S, T, ...); '?' when it is gone.
inline char state_of(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() ? line[name_end + 2] : '?';
}

// The number of the system call that the process waits in.
inline std::string system_call_of(pid_t process) {
    std::string call;
    std::ifstream("/proc/" + std::to_string(process) + "/syscall") >> call;
    return call;
}

inline bool catches_signal(pid_t process, int number) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:")) return (std::stoull(line.substr(7), nullptr, 16) >> (number - 1) & 1) != 0;
    return false;
}
