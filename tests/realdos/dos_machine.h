// One boot of a real DOS on bochs, headless, from a copy of a DOS boot
// floppy image that the user gave: the copy gets the tests' own shell, its
// table of cases, LAPDOZER.COM and a configuration that names the shell, and
// the shell runs every case through EXEC, one after another, and reports
// each on COM1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The printer of LPT1 during a run: on line; off line throughout (each byte
// that reaches it fails); or off line until the DOS's printer driver has
// given up on a byte, then on line again, as when a user puts the printer
// on line at the error.
enum class Printer { on_line, off_line, back_on_line };

// The DOS of an image, told by its system files.
enum class DosKind { freedos, msdos, unknown };

// The image of this test run (LAPDOZER_DOS_IMAGE), and its DOS.
std::string dos_image();
DosKind dos_kind(const std::string& image);

inline constexpr const char* LAPDOZER = "A:\\LAPDOZER.COM";
inline constexpr const char* COMMAND_SHELL = "A:\\COMMAND.COM";

struct DosCase {
    std::string tail;
    std::vector<std::string> environment;  // NAME=value entries, in order
    std::string output_file;               // standard output's file; "" for the console
    bool append = false;                   // to the end of that file, which is there
    bool screen = false;                   // the screen cleared before, reported after
    bool break_on = false;                 // break checking on for the run
    Printer printer = Printer::on_line;
    uint16_t block_paragraphs = 0;         // the program's memory block; 0: what EXEC gives
    uint8_t hours = 2;                     // the BIOS bytes 0040:00C9 and 0040:00C8 before the run
    uint8_t minutes = 15;
    std::vector<uint16_t> keys_before;     // in the BIOS's keyboard buffer before the run
    std::vector<uint16_t> keys_later;      // put there one a timer tick when it is empty
    std::string program = LAPDOZER;
};

// What the shell reported of one case: each field as its line has it.
struct CaseReport {
    std::string exit;     // "TT CC": termination type and return code; or "exec EEEE"
    std::string break_checking;
    std::string bios;
    std::string keys;     // "NN NN": left in the buffer, still to come
    std::string vectors;  // the vectors left changed, "" for none
    std::vector<std::string> screen;  // the rows, without trailing blanks
    std::string cursor;
};

// The second floppy drive.
struct DriveB {
    bool inserted = false;
    bool write_protected = false;
    std::string image;  // the bytes of a 1.44 MB image
};

struct DosBoot {
    std::vector<std::string> configuration;  // lines besides SHELL=, for the DOS's CONFIG.SYS
    std::vector<DosCase> cases;
    std::vector<std::pair<std::string, std::string>> files;  // more files for A:, name and bytes
    DriveB drive_b;
};

struct DosOutcome {
    bool stopped = false;  // the shell stopped the machine after its last case
    double seconds = 0;    // the boot and every case, as the host's clock saw it
    std::vector<CaseReport> reports;
    std::string serial;    // the shell's whole report
    std::string log;       // what bochs said
    std::string printer;   // every byte that reached the printer of LPT1
    std::string image_a;   // both images after the boot
    std::string image_b;
};

DosOutcome boot_dos(const DosBoot& boot);

// A file of a FAT image, read with mtools; "(missing)" when it is not there.
std::string file_on_image(const std::string& image, const std::string& name);

// A new 1.44 MB FAT12 image, empty, made with mkfs.fat.
std::string empty_floppy();

// The bytes that an image's file system has free, as mtools counts them.
unsigned long free_bytes(const std::string& image);

// An image with a file of the given bytes added.
std::string with_file(const std::string& image, const std::string& name, const std::string& bytes);

// fsck.fat -n on an image: its exit status, 0 when it found the file system sound.
int check_file_system(const std::string& image, std::string* said);
