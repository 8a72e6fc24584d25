// UNPACKED program size file [tail]: runs the program as a child of this
// tool and writes to the file the first `size` bytes from offset 100h of its
// segment as they stand at its first call of function 30h, which is the
// program's first system call once it has unpacked itself.
#include "runtime/frame/run_time_error.h"
#include "tests/dos/tool.h"

extern "C" void first_version_call_hook();
extern "C" void exec_child(const char* name, const void* parameters);
extern "C" uint16_t previous_handler[2];
extern "C" uint16_t copy_size;
extern "C" uint8_t copied_image[];
uint8_t copied_image[24576];

namespace {

// The command tail of the child: its length, the text, CR.
uint8_t child_tail[128];

struct [[gnu::packed]] ExecParameters {
    uint16_t environment;  // 0: a copy of this tool's
    uint16_t tail_offset, tail_segment;
    uint16_t first_fcb_offset, first_fcb_segment;
    uint16_t second_fcb_offset, second_fcb_segment;
};

}  // namespace

void start_program() {
    tool::Words words;
    const char* program = words.next();
    copy_size = tool::number(words.next());
    const char* file = words.next();
    const char* tail = words.next();
    if (program == nullptr || file == nullptr || copy_size > sizeof copied_image) dos::terminate(1);
    uint8_t length = 0;
    child_tail[++length] = ' ';
    while (tail != nullptr && *tail != 0 && length < 125) child_tail[++length] = static_cast<uint8_t>(*tail++);
    child_tail[0] = length;
    child_tail[length + 1] = '\r';

    // The child goes above this tool's 64 KB, which hold its stack.
    uint16_t segment = dos::program_segment();
    dos::resize_memory_block(segment, 0x1000);
    static uint8_t empty_fcb[16];
    const ExecParameters parameters{0,
                                    dos::near_offset(child_tail), segment,
                                    dos::near_offset(empty_fcb), segment,
                                    dos::near_offset(empty_fcb), segment};
    dos::get_vector(0x21, previous_handler[1], previous_handler[0]);
    dos::set_vector(0x21, segment, dos::near_offset(reinterpret_cast<const void*>(first_version_call_hook)));
    exec_child(program, &parameters);
    dos::set_vector(0x21, previous_handler[1], previous_handler[0]);
    tool::write_file(file, copied_image, copy_size);
    dos::terminate(0);
}
