/*
 * Boots a copy of a DOS floppy image on bochs to run a table of cases, and gathers what each left
 * behind. boot_dos puts the configuration, the shell, the program and the table packed by
 * case_record on the copy, starts the emulator, then has read_reports split the serial text by
 * case. The other functions read, build or check FAT images with outside tools, all started by
 * run_tool. Of the functions given an image, dos_kind and put_file take its path, the others its
 * bytes.
 */
#include "tests/realdos/dos_machine.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "tests/bochs/bochs_machine.h"
#include "tests/host/program_runner.h"

namespace {

constexpr size_t RECORD_SIZE = 512;
// The keys, two bytes each from offset 8, end where the file's name begins.
constexpr size_t MOST_KEYS = 12;

// Runs a tool with the arguments given, its standard output and error
// gathered; its exit status, or -1 when it did not end by itself.
int run_tool(const std::vector<std::string>& command, std::string* said = nullptr) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("no pipe");
    pid_t child = start_process(command, std::nullopt, [&] {
        dup2(open("/dev/null", O_RDONLY), 0);
        dup2(pipe_ends[1], 1);
        dup2(pipe_ends[1], 2);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        // mtools would refuse an image whose boot sector another system
        // wrote in its own way.
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
    });
    // While the parent holds this end open, read_all would never see the end of the output.
    close(pipe_ends[1]);
    // Reading comes before waitpid: a tool that says more than the pipe holds would block, and
    // both sides would wait for each other.
    std::string output = read_all(pipe_ends[0]);
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (said != nullptr) *said = output;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Changes the image file in place; -o replaces a file of the same name without asking.
void put_file(const std::string& image, const std::string& name, const std::string& bytes) {
    TemporaryFolder folder;
    std::string path = folder.path() + "/file";
    write_file(path, bytes);
    std::string said;
    if (run_tool({LAPDOZER_MCOPY, "-o", "-i", image, path, "::/" + name}, &said) != 0)
        throw std::runtime_error("mcopy could not write " + name + ": " + said);
}

// CR LF line ends, as DOS's configuration and batch files have them.
std::string dos_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Low byte first, as the 8086 reads a word: the key 0x2E03 is stored as 03 2E.
void put_word(std::string& record, size_t at, uint16_t word) {
    record[at] = static_cast<char>(word & 0xFF);
    record[at + 1] = static_cast<char>(word >> 8);
}

// The text must be shorter than its field, so that a zero byte of the blank record still follows
// it. Replacing just as many bytes as it has keeps every later offset in place.
void put_text(std::string& record, size_t at, size_t room, const std::string& text) {
    if (text.size() >= room) throw std::invalid_argument("too long for its field: " + text);
    record.replace(at, text.size(), text);
}

// The shell's record of one case, as tests/realdos/shell.asm reads it.
std::string case_record(const DosCase& run) {
    std::string record(RECORD_SIZE, '\0');
    record[0] = 1;
    uint8_t flags = 0;
    // Append counts only with an output file, and then sets 2 instead of 1. A printer that comes
    // back on line sets both 16 and 32, so appending with the screen reported and such a printer
    // gives 2 + 8 + 16 + 32 = 58.
    if (!run.output_file.empty()) flags |= run.append ? 2 : 1;
    if (run.break_on) flags |= 4;
    if (run.screen) flags |= 8;
    if (run.printer != Printer::on_line) flags |= 16;
    if (run.printer == Printer::back_on_line) flags |= 32;
    record[1] = static_cast<char>(flags);
    put_word(record, 2, run.block_paragraphs);
    record[4] = static_cast<char>(run.hours);
    record[5] = static_cast<char>(run.minutes);
    if (run.keys_before.size() + run.keys_later.size() > MOST_KEYS) throw std::invalid_argument("too many keys");
    record[6] = static_cast<char>(run.keys_before.size());
    record[7] = static_cast<char>(run.keys_later.size());
    size_t at = 8;
    // The later keys follow the earlier ones without a gap, so only the counts at 6 and 7 part
    // them: one key before and two later lie at 8, 10 and 12.
    for (const auto* keys : {&run.keys_before, &run.keys_later})
        for (uint16_t key : *keys) {
            put_word(record, at, key);
            at += 2;
        }
    put_text(record, 0x20, 0x20, run.output_file);
    put_text(record, 0x40, 0x40, run.program);
    std::string tail = run.tail.empty() ? "" : " " + run.tail;
    if (tail.size() > 126) throw std::invalid_argument("command tail too long");
    // The form a command tail has in the PSP: a length that leaves out the carriage return, the
    // text, the return. "1,30" becomes 05, " 1,30", 0D.
    put_text(record, 0x80, 0x80, static_cast<char>(tail.size()) + tail + "\r");
    std::string block;
    for (const std::string& entry : run.environment) block += entry + '\0';
    // An empty entry ends a DOS environment. The room of 0xFF allows at most 254 bytes, so two
    // zero bytes are left at the record's end even then.
    put_text(record, 0x100, 0xFF, block);
    return record;
}

// "keyword value" lines, one case after another, each opened by "case NN".
std::vector<CaseReport> read_reports(const std::string& serial) {
    std::vector<CaseReport> reports;
    std::istringstream lines(serial);
    bool in_screen = false;
    for (std::string line; std::getline(lines, line);) {
        auto field = [&line](const std::string& keyword, std::string& value) {
            // A keyword alone on its line stands for an empty value. Otherwise the blank after it
            // is compared too, so a longer word that begins alike does not match.
            if (line == keyword) value.clear();
            else if (line.compare(0, keyword.size() + 1, keyword + " ") == 0) value = line.substr(keyword.size() + 1);
            else return false;
            return true;
        };
        if (line.compare(0, 5, "case ") == 0) {
            reports.emplace_back();
            in_screen = false;
            continue;
        }
        if (reports.empty()) continue;
        CaseReport& report = reports.back();
        // The 25 lines after "screen" are rows whatever they say, so one that reads like "exit 00
        // 00" overwrites no field.
        if (in_screen && report.screen.size() < 25) {
            report.screen.push_back(line);
            continue;
        }
        in_screen = false;
        std::string ignored;
        if (field("exit", report.exit) || field("break", report.break_checking) || field("bios", report.bios) ||
            field("keys", report.keys) || field("vectors", report.vectors) || field("cursor", report.cursor))
            continue;
        // Kept with its keyword, so that a failed EXEC cannot pass for a termination type and
        // return code.
        if (line.compare(0, 5, "exec ") == 0) report.exit = line;
        if (line == "screen") in_screen = true;
    }
    return reports;
}

}  // namespace

std::string dos_image() {
    const char* image = getenv("LAPDOZER_DOS_IMAGE");
    return image != nullptr ? image : "";
}

DosKind dos_kind(const std::string& image) {
    // A DOS's system files are hidden, as its own SYS and FORMAT /S leave them.
    std::string listing;
    if (run_tool({LAPDOZER_MDIR, "-a", "-b", "-i", image, "::/"}, &listing) != 0) return DosKind::unknown;
    auto holds = [&listing](const char* name) { return listing.find(name) != std::string::npos; };
    if (holds("KERNEL.SYS")) return DosKind::freedos;
    if (holds("IO.SYS") || holds("IBMBIO.COM")) return DosKind::msdos;
    return DosKind::unknown;
}

std::string file_on_image(const std::string& image, const std::string& name) {
    TemporaryFolder folder;
    write_file(folder.path() + "/image", image);
    std::string path = folder.path() + "/file";
    // Any failure of mcopy gives this answer, not just an absent file.
    if (run_tool({LAPDOZER_MCOPY, "-n", "-i", folder.path() + "/image", "::/" + name, path}) != 0) return "(missing)";
    return read_file(path);
}

std::string empty_floppy() {
    TemporaryFolder folder;
    std::string path = folder.path() + "/image";
    std::string said;
    // -C creates the file, with 1440 blocks of 1024 bytes: 1474560 bytes.
    if (run_tool({LAPDOZER_MKFS_FAT, "-C", "-F", "12", path, "1440"}, &said) != 0)
        throw std::runtime_error("mkfs.fat failed: " + said);
    return read_file(path);
}

unsigned long free_bytes(const std::string& image) {
    TemporaryFolder folder;
    write_file(folder.path() + "/image", image);
    std::string listing;
    run_tool({LAPDOZER_MDIR, "-i", folder.path() + "/image", "::/"}, &listing);
    // "  1 457 664 bytes free", the thousands parted by blanks.
    size_t end = listing.find(" bytes free");
    if (end == std::string::npos) throw std::runtime_error("mdir gave no free bytes: " + listing);
    // If this is the first line, rfind gives npos, and npos + 1 wraps to 0, the start of the
    // listing.
    size_t start = listing.rfind('\n', end);
    std::string digits;
    for (char c : listing.substr(start + 1, end - start - 1))
        if (c >= '0' && c <= '9') digits += c;
    return std::stoul(digits);
}

std::string with_file(const std::string& image, const std::string& name, const std::string& bytes) {
    TemporaryFolder folder;
    write_file(folder.path() + "/image", image);
    // Only the temporary copy changes; the caller's image stays as it was.
    put_file(folder.path() + "/image", name, bytes);
    return read_file(folder.path() + "/image");
}

int check_file_system(const std::string& image, std::string* said) {
    TemporaryFolder folder;
    write_file(folder.path() + "/image", image);
    return run_tool({LAPDOZER_FSCK_FAT, "-n", folder.path() + "/image"}, said);
}

DosOutcome boot_dos(const DosBoot& boot) {
    TemporaryFolder folder;
    const std::string a = folder.path() + "/floppy.img";
    write_file(a, read_file(dos_image()));
    std::vector<std::string> configuration = boot.configuration;
    configuration.push_back("SHELL=A:\\SHELL.COM");
    // FreeDOS reads FDCONFIG.SYS where there is one, MS-DOS CONFIG.SYS.
    put_file(a, "FDCONFIG.SYS", dos_text(configuration));
    put_file(a, "CONFIG.SYS", dos_text(configuration));
    put_file(a, "SHELL.COM", read_file(LAPDOZER_DOS_SHELL));
    put_file(a, "LAPDOZER.COM", read_file(LAPDOZER_COM));
    std::string cases;
    for (const DosCase& run : boot.cases) cases += case_record(run);
    // The blank record closes the table: its first byte is 0, where case_record puts 1. Three
    // cases make 2048 bytes.
    cases += std::string(RECORD_SIZE, '\0');
    put_file(a, "CASES.BIN", cases);
    // Written last, so a test's own file replaces one of the same name from above.
    for (const auto& [name, bytes] : boot.files) put_file(a, name, bytes);

    std::string machine = read_file(LAPDOZER_BOCHS_CONFIG);
    if (boot.drive_b.inserted) {
        write_file(folder.path() + "/floppy-b.img", boot.drive_b.image);
        machine += std::string("floppyb: 1_44=floppy-b.img, status=inserted, write_protected=") +
                   (boot.drive_b.write_protected ? "1" : "0") + "\n";
    }
    machine += "parport1: enabled=1, file=printer.out\n";
    write_file(folder.path() + "/bochsrc", machine);

    auto started = std::chrono::steady_clock::now();
    int code = run_bochs(folder.path(), "bochsrc");
    DosOutcome outcome;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    outcome.serial = read_file(folder.path() + "/com1.out");
    // A normal end of bochs is not enough: the report must also close with "done". The size test
    // keeps size() - 5 from wrapping on a shorter report.
    outcome.stopped = ended_by_itself(code) &&
                      outcome.serial.size() >= 5 && outcome.serial.compare(outcome.serial.size() - 5, 5, "done\n") == 0;
    outcome.reports = read_reports(outcome.serial);
    outcome.log = read_file(folder.path() + "/bochs.out") + read_file(folder.path() + "/bochs.log") + "(status " +
                  std::to_string(code) + ")\n";
    outcome.printer = read_file(folder.path() + "/printer.out");
    outcome.image_a = read_file(a);
    if (boot.drive_b.inserted) outcome.image_b = read_file(folder.path() + "/floppy-b.img");
    return outcome;
}
