#include "tests/bochs/bochs_machine.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "tests/host/program_runner.h"

namespace {

// A run takes well under a second; the limit only ends a machine that hangs.
constexpr const char* TIME_LIMIT = "60";
// The exit statuses of timeout(1) when the limit ends the command, by TERM
// or by KILL, and when the command can't be run.
constexpr int TIMED_OUT = 124;
constexpr int KILLED = 128 + 9;
constexpr int NOT_RUN = 127;

constexpr size_t SECTOR = 512;
constexpr size_t LOADER_SIZE = 4 * SECTOR;
constexpr size_t FLOPPY_SIZE = 2880 * SECTOR;
constexpr size_t TAIL_AT = 0x80;
// An environment block of MS-DOS is 32 KB at most; the program's path
// follows it.
constexpr size_t ENVIRONMENT_MOST = 32768 + 256;

// The sectors that hold the bytes.
std::string in_sectors(std::string bytes) {
    bytes.resize((bytes.size() + SECTOR - 1) / SECTOR * SECTOR, '\0');
    return bytes;
}

// The environment block, which MS-DOS 3 follows with a count of 1 and the
// program's path.
std::string environment_block(const BochsRun& run) {
    std::string block;
    for (const std::string& entry : run.environment) block += entry + '\0';
    block += std::string("\0\1\0A:\\PROGRAM.COM\0", 17);
    if (block.size() > ENVIRONMENT_MOST) throw std::invalid_argument("environment too large");
    return block;
}

// What the loader reads from the sector after its own: the program's size,
// the options, the BIOS bytes, the memory block, the environment's sectors
// and the command tail as the program segment prefix holds it.
std::string run_sector(const BochsRun& run, size_t program_size, size_t environment_sectors) {
    std::string sector(SECTOR, '\0');
    sector[0] = static_cast<char>(program_size & 0xFF);
    sector[1] = static_cast<char>(program_size >> 8);
    sector[2] = static_cast<char>((run.foreign_nmis ? 1 : 0) | (run.coprocessor ? 0 : 2) | (run.console ? 4 : 0) |
                                  (run.output_full ? 8 : 0));
    sector[3] = static_cast<char>(run.hours);
    sector[4] = static_cast<char>(run.minutes);
    if (run.block_paragraphs >= 0x1000) throw std::invalid_argument("memory block too large");
    sector[5] = static_cast<char>(run.block_paragraphs & 0xFF);
    sector[6] = static_cast<char>(run.block_paragraphs >> 8);
    sector[7] = static_cast<char>(environment_sectors & 0xFF);
    sector[8] = static_cast<char>(environment_sectors >> 8);

    std::string tail = run.tail.empty() ? "" : " " + run.tail;
    std::string prefix_tail;
    if (run.tail_unended) {
        if (tail.size() != 127) throw std::invalid_argument("an unended tail fills 127 bytes");
        prefix_tail = static_cast<char>(tail.size()) + tail;
    } else {
        if (tail.size() > 126) throw std::invalid_argument("command tail too long");
        prefix_tail = static_cast<char>(tail.size()) + tail + "\r";
    }
    sector.replace(TAIL_AT, prefix_tail.size(), prefix_tail);
    return sector;
}

}  // namespace

int run_bochs(const std::string& folder, const std::string& configuration) {
    // Debian's bochs has its debugger built in, which waits for a command.
    write_file(folder + "/debugger.rc", "continue\n");
    pid_t child = start_process({"timeout", "--kill-after=5", TIME_LIMIT, LAPDOZER_BOCHS, "-q", "-f", configuration,
                                 "-rc", "debugger.rc"},
                                std::nullopt, [&] {
                                    if (chdir(folder.c_str()) != 0) _exit(126);
                                    setenv("SDL_VIDEODRIVER", "dummy", 1);
                                    setenv("SDL_AUDIODRIVER", "dummy", 1);
                                    dup2(open("/dev/null", O_RDONLY), 0);
                                    dup2(open("bochs.out", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
                                    dup2(1, 2);
                                });
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ended_by_itself(int code) { return code != TIMED_OUT && code != KILLED && code != NOT_RUN; }

BochsOutcome run_on_bochs(const BochsRun& run) {
    TemporaryFolder folder;
    std::string loader = read_file(LAPDOZER_BOCHS_LOADER);
    std::string program = read_file(run.program);
    if (loader.size() != LOADER_SIZE || program.empty()) throw std::runtime_error("no loader or no program");
    std::string environment = in_sectors(environment_block(run));
    std::string image =
        loader + run_sector(run, program.size(), environment.size() / SECTOR) + in_sectors(program) + environment;
    image.resize(FLOPPY_SIZE, '\0');
    write_file(folder.path() + "/floppy.img", image);
    int code = run_bochs(folder.path(), LAPDOZER_BOCHS_CONFIG);
    BochsOutcome outcome;
    // Bochs ends with a panic at the shutdown request, and now and then
    // crashes while it tears itself down after that; neither harms the files.
    outcome.stopped = ended_by_itself(code);
    outcome.output = read_file(folder.path() + "/com1.out");
    outcome.report = read_file(folder.path() + "/com2.out");
    outcome.error_output = read_file(folder.path() + "/com3.out");
    outcome.log = read_file(folder.path() + "/bochs.out") + read_file(folder.path() + "/bochs.log") +
                  "(status " + std::to_string(code) + ")\n";
    return outcome;
}

const char* const MISSING_FIELD = "(no such line in the report)";

std::string report_field(const std::string& report, const std::string& keyword) {
    std::string start = keyword + " ";
    for (size_t at = 0; at < report.size();) {
        size_t end = report.find('\n', at);
        if (end == std::string::npos) end = report.size();
        std::string line = report.substr(at, end - at);
        if (line == keyword) return "";
        if (line.compare(0, start.size(), start) == 0) return line.substr(start.size());
        at = end + 1;
    }
    return MISSING_FIELD;
}
