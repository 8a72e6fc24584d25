#include "tests/host/program_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

constexpr uid_t NOBODY = 65534;

// The build folder may lie where only its owner can enter, such as root's
// home, so nobody runs a copy of the program.
const std::string& program_for_nobody() {
    static const TemporaryFolder folder;
    static const std::string copy = [] {
        std::string path = folder.path() + "/lapdozer";
        std::filesystem::copy_file(LAPDOZER_BINARY, path);
        return path;
    }();
    return copy;
}

}  // namespace

Outcome run_program(const Invocation& invocation) {
    char output_name[] = "/tmp/lapdozer-output-XXXXXX";
    int output_file = mkstemp(output_name);
    int output_pipe[2];
    int error_pipe[2];
    if (output_file < 0 || pipe(output_pipe) != 0 || pipe(error_pipe) != 0)
        throw std::runtime_error("no pipes");
    if (invocation.output_to == OutputTo::closed_pipe) close(output_pipe[0]);

    std::vector<std::string> environment_text;
    for (const auto& [name, value] : invocation.environment) environment_text.push_back(name + "=" + value);
    std::vector<char*> environment;
    for (std::string& entry : environment_text) environment.push_back(entry.data());
    environment.push_back(nullptr);
    std::vector<std::string> argument_text = invocation.wrapper;
    argument_text.emplace_back(invocation.unprivileged && geteuid() == 0 ? program_for_nobody() : LAPDOZER_BINARY);
    argument_text.insert(argument_text.end(), invocation.arguments.begin(), invocation.arguments.end());
    std::vector<char*> arguments;
    for (std::string& argument : argument_text) arguments.push_back(argument.data());
    arguments.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        switch (invocation.output_to) {
        case OutputTo::file: dup2(output_file, 1); break;
        case OutputTo::pipe:
        case OutputTo::closed_pipe: dup2(output_pipe[1], 1); break;
        case OutputTo::closed: close(1); break;
        case OutputTo::dev_full: dup2(open("/dev/full", O_WRONLY), 1); break;
        case OutputTo::dev_null: dup2(open("/dev/null", O_WRONLY), 1); break;
        }
        dup2(error_pipe[1], 2);
        int null_input = open("/dev/null", O_RDONLY);
        dup2(null_input, 0);
        for (int descriptor = 3; descriptor < 64; ++descriptor) close(descriptor);
        if (invocation.unprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(126);
        }
        execve(arguments[0], arguments.data(), environment.data());
        _exit(127);
    }
    close(output_pipe[1]);
    close(error_pipe[1]);
    Outcome outcome;
    if (invocation.output_to != OutputTo::closed_pipe) outcome.output = read_all(output_pipe[0]);
    outcome.errors = read_all(error_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (invocation.output_to == OutputTo::file) outcome.output = read_file(output_name);
    if (invocation.output_to != OutputTo::closed_pipe) close(output_pipe[0]);
    close(error_pipe[0]);
    close(output_file);
    unlink(output_name);
    return outcome;
}

TemporaryFolder::TemporaryFolder() {
    char name[] = "/tmp/lapdozer-test-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = name;
    chmod(name, 0777);
}

TemporaryFolder::~TemporaryFolder() {
    std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (system(command.c_str()) != 0) {
    }
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string masked_error_address(std::string output) {
    const std::string mark = " at address ";
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1))
        if (output.size() >= at + mark.size() + 9) output.replace(at + mark.size(), 9, "SSSS:OOOO");
    return output;
}
