// HANDLERS case >file: drives the program's interrupt entries the way the
// processor and the system do, with this tool's own handlers in place of the
// run time's; each handler writes one line of what reached it and ends the
// run.
//
// disk, device: a made-up critical error from inside a system call, with
// the segment registers and the direction flag as the system may leave them:
//   error EE disk D attribute AAAA interrupts I depth NNNN link LLLL return RRRR nested XX
// depth: how far below the stack of the failing call the handler's frame
// lies; link and return: the frame that the entry made for the failing call;
// nested: what the entry answers to a second critical error.
//
// divide, overflow: a real divide fault or overflow trap:
//   fault interrupts I link LLLL return at the fault|RRRR
//
// break: vectors 00h, 04h and 24h and the break setting taken over through
// the platform, then the system's Ctrl-C call, with this tool's handler in
// the system's place:
//   vectors back B break back B registers kept B stack kept B
//
// copbreak: the same, with the floating-point set-up's vectors
// taken over as well (02h, 23h, 34h to 3Dh), so that the Ctrl-C call goes
// through the coprocessor's Ctrl-C entry first; 02h, 23h and 34h to 3Eh
// count among the vectors that must be back.
//
// nmi: vector 34h set to the arithmetic entry and 02h to the coprocessor's
// NMI entry over this tool's own NMI handler, then INT 34h and INT 02h:
//   arithmetic returned nmi passed on
//
// breakon: sets the system's break checking on (DOSBox has no BREAK
// command), so that a program that switches it off must put it back.
//
// environment FILE: writes the environment block as the platform hands it
// to the run time, up to and including the empty entry that ends it.
//
// equipment 0|1: clears or sets the coprocessor bit of the BIOS equipment
// word (0040:0010), which DOSBox's interrupt 11h reports; DOSBox always
// emulates a coprocessor.
#include <cstddef>
#include <cstdint>

#include "platform/dos_services.h"
#include "runtime/frame/handlers.h"
#include "runtime/frame/run_time_error.h"
#include "tests/dos/tool.h"

extern "C" void* memset(void* destination, int byte, size_t count);

// Where the failing call stood: ESP before the system's frame was pushed.
extern "C" uint32_t stack_at_call;
uint32_t stack_at_call;
// Where the fault arises, as the processor reports it.
extern "C" const char divide_point[];
extern "C" const char overflow_point[];

// What the system's Ctrl-C handler, played by this tool, sees.
extern "C" void tool_break_handler();
extern "C" uint32_t registers_at_break[6];  // EAX EBX ECX EDX ESI EDI
extern "C" uint32_t stack_at_break;
uint32_t registers_at_break[6];
uint32_t stack_at_break;
asm(R"(
        .section .text.tool_break_handler, "ax", @progbits
        .globl  tool_break_handler
tool_break_handler:
        movl    %eax, %cs:registers_at_break
        movl    %ebx, %cs:registers_at_break + 4
        movl    %ecx, %cs:registers_at_break + 8
        movl    %edx, %cs:registers_at_break + 12
        movl    %esi, %cs:registers_at_break + 16
        movl    %edi, %cs:registers_at_break + 20
        movl    %esp, %cs:stack_at_break
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movzwl  %sp, %esp
        calll   report_break

        .section .text.tool_nmi_handler, "ax", @progbits
        .globl  tool_nmi_handler
tool_nmi_handler:
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movzwl  %sp, %esp
        calll   report_nmi
)");
extern "C" void tool_nmi_handler();

namespace {

constexpr uint16_t CALLER_FRAME = 0x5A5A;
constexpr uint16_t CALLER_RETURN = 0x1357;

// A device header: next-device link, then the attribute word.
uint16_t device_header[3];

char line[128];
char* at = line;

void put_hex(uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *at++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
}

void put_text(const char* text) {
    while (*text != 0) *at++ = *text++;
}

void put_flag(bool flag) { *at++ = flag ? '1' : '0'; }

[[noreturn]] void write_line() {
    put_text("\r\n");
    dos::write_handle(1, reinterpret_cast<const uint8_t*>(line), static_cast<uint16_t>(at - line));
    dos::terminate(0);
}

bool interrupts_enabled() { return (dos::flags() & 0x0200) != 0; }

// The frame that the entry made, linked from the handler's own: its link,
// then its return point.
const uint32_t* entry_frame(void* handler_frame) { return static_cast<uint32_t* const*>(handler_frame)[0]; }

// The system's frame on the caller's stack at INT 24h: the caller's INT 21h
// frame, then its ES DS BP DI SI DX CX BX AX.
[[noreturn]] void raise_critical_error(uint16_t ax, uint16_t di, uint16_t attribute) {
    device_header[2] = attribute;
    asm volatile(
        "movl %%esp, stack_at_call\n\t"
        "pushfw\n\tpushw %%cs\n\tpushw %[caller_return]\n\t"
        "pushw %%es\n\tpushw %%ds\n\tpushw %[caller_frame]\n\tpushw %%di\n\tpushw %%si\n\t"
        "pushw %%dx\n\tpushw %%cx\n\tpushw %%bx\n\tpushw %%ax\n\t"
        "movw %%cs, %%bp\n\t"
        "movw $0x1234, %%dx\n\tmovw %%dx, %%ds\n\tmovw %%dx, %%es\n\t"
        "std\n\t"
        "int $0x24"
        :
        : "a"(ax), "D"(di), "S"(dos::near_offset(device_header)), [caller_return] "i"(CALLER_RETURN),
          [caller_frame] "i"(CALLER_FRAME)
        : "memory");
    __builtin_unreachable();
}

// A second critical error, made the same way, that the entry should answer
// at once; gives AL as it comes back.
uint8_t raise_again() {
    uint16_t ax = 0x1AFF;
    asm volatile("subw $24, %%sp\n\tint $0x24\n\taddw $24, %%sp" : "+a"(ax) : : "memory");
    return static_cast<uint8_t>(ax & 0xFF);
}

[[noreturn, gnu::noinline]] void divide_by_zero() {
    asm volatile(
        "movw %[frame], %%bp\n\t"
        "xorw %%cx, %%cx\n\t"
        "divide_point: divw %%cx"
        :
        : [frame] "i"(CALLER_FRAME)
        : "memory");
    __builtin_unreachable();
}

[[noreturn, gnu::noinline]] void overflow() {
    asm volatile(
        "movw %[frame], %%bp\n\t"
        "movb $0x7F, %%al\n\t"
        "addb $1, %%al\n\t"
        "into\n\t"
        "overflow_point:"
        :
        : [frame] "i"(CALLER_FRAME)
        : "memory");
    __builtin_unreachable();
}

[[noreturn]] void record_fault(const char* point, void* handler_frame) {
    bool enabled = interrupts_enabled();
    const uint32_t* frame = entry_frame(handler_frame);
    put_text("fault interrupts ");
    put_flag(enabled);
    put_text(" link ");
    put_hex(frame[0], 4);
    put_text(" return ");
    if (frame[1] == dos::near_offset(point))
        put_text("at the fault");
    else
        put_hex(frame[1], 4);
    write_line();
}

constexpr uint32_t REGISTERS[6] = {0x11112222, 0x33334444, 0x55556666, 0x77778888, 0x0000AAAA, 0x0000BBBB};
}  // namespace

extern "C" uint32_t stack_before_break;
uint32_t stack_before_break;

namespace {
constexpr uint8_t TAKEN[] = {0x00, 0x04, 0x24, 0x02, 0x23, 0x34, 0x35, 0x36, 0x37,
                             0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E};
constexpr uint8_t TAKEN_BY_FRAME = 3;
platform::InterruptVector vectors_found[sizeof TAKEN];
uint8_t taken_count;
uint8_t break_found;

void set_handler(uint8_t number, platform::RunTimeHandler::Kind handler) {
    platform::set_interrupt_vector(number, platform::handler_vector(handler));
}

// As the floating-point set-up does with a coprocessor.
void take_over_floating_point() {
    set_handler(0x02, platform::RunTimeHandler::coprocessor_fault);
    set_handler(0x23, platform::RunTimeHandler::coprocessor_break);
    for (uint8_t number = 0x34; number <= 0x3D; ++number) set_handler(number, platform::RunTimeHandler::arithmetic_entry);
}

[[noreturn]] void take_over_and_break(bool floating_point) {
    dos::set_vector(0x23, dos::program_segment(), dos::near_offset(reinterpret_cast<const void*>(tool_break_handler)));
    taken_count = floating_point ? sizeof TAKEN : TAKEN_BY_FRAME;
    for (uint8_t index = 0; index < taken_count; ++index) vectors_found[index] = platform::get_interrupt_vector(TAKEN[index]);
    break_found = dos::get_break_checking();
    set_handler(0x00, platform::RunTimeHandler::divide_fault);
    set_handler(0x04, platform::RunTimeHandler::overflow_trap);
    set_handler(0x24, platform::RunTimeHandler::critical_error);
    platform::set_interrupt_vector(0x00, {0x1111, 0x2222});
    if (floating_point) take_over_floating_point();
    platform::set_break_checking(break_found == 0 ? 1 : 0);
    asm volatile(
        "movl %%esp, stack_before_break\n\t"
        "int $0x23"
        :
        : "a"(REGISTERS[0]), "b"(REGISTERS[1]), "c"(REGISTERS[2]), "d"(REGISTERS[3]), "S"(REGISTERS[4]),
          "D"(REGISTERS[5])
        : "memory");
    __builtin_unreachable();
}

bool arithmetic_returned;

[[noreturn]] void pass_nmi_on() {
    dos::set_vector(0x02, dos::program_segment(), dos::near_offset(reinterpret_cast<const void*>(tool_nmi_handler)));
    set_handler(0x34, platform::RunTimeHandler::arithmetic_entry);
    set_handler(0x02, platform::RunTimeHandler::coprocessor_fault);
    asm volatile("int $0x34" : : : "memory");
    arithmetic_returned = true;
    asm volatile("int $0x02" : : : "memory");
    put_text("nmi not passed on");
    write_line();
}

}  // namespace

extern "C" [[noreturn]] void report_nmi() {
    put_text(arithmetic_returned ? "arithmetic returned" : "arithmetic did not return");
    put_text(" nmi passed on");
    write_line();
}

extern "C" [[noreturn]] void report_break() {
    bool vectors_back = true;
    for (uint8_t index = 0; index < taken_count; ++index)
        vectors_back = vectors_back && platform::get_interrupt_vector(TAKEN[index]) == vectors_found[index];
    bool registers_kept = true;
    for (int index = 0; index < 6; ++index) registers_kept = registers_kept && registers_at_break[index] == REGISTERS[index];
    put_text("vectors back ");
    put_flag(vectors_back);
    put_text(" break back ");
    put_flag(dos::get_break_checking() == break_found);
    put_text(" registers kept ");
    put_flag(registers_kept);
    put_text(" stack kept ");
    put_flag(stack_at_break == stack_before_break - 6);
    write_line();
}

void divide_fault_handler() { record_fault(divide_point, __builtin_frame_address(0)); }
void overflow_trap_handler() { record_fault(overflow_point, __builtin_frame_address(0)); }

void critical_error_handler(const platform::CriticalError& error) {
    bool enabled = interrupts_enabled();
    auto depth = static_cast<uint32_t>(stack_at_call - reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
    const uint32_t* frame = entry_frame(__builtin_frame_address(0));
    uint8_t nested = raise_again();
    // Filled through the compiler's block fill, which writes through ES with
    // the direction flag.
    memset(line, '.', sizeof line);
    put_text("error ");
    put_hex(error.error_code, 2);
    put_text(" disk ");
    put_flag(error.disk);
    put_text(" attribute ");
    put_hex(error.device_attribute, 4);
    put_text(" interrupts ");
    put_flag(enabled);
    put_text(" depth ");
    put_hex(depth, 4);
    put_text(" link ");
    put_hex(frame[0], 4);
    put_text(" return ");
    put_hex(frame[1], 4);
    put_text(" nested ");
    put_hex(nested, 2);
    write_line();
}

void start_program() {
    tool::Words words;
    const char* name = words.next();
    if (tool::same(name, "break")) take_over_and_break(false);
    if (tool::same(name, "copbreak")) take_over_and_break(true);
    if (tool::same(name, "nmi")) pass_nmi_on();
    if (tool::same(name, "environment")) {
        const uint8_t* block = platform::environment_block();
        uint16_t length = 0;
        while (block != nullptr && !(block[length] == 0 && (length == 0 || block[length - 1] == 0))) ++length;
        tool::write_file(words.next(), block, block == nullptr ? 0 : static_cast<uint16_t>(length + 1));
        dos::terminate(0);
    }
    if (tool::same(name, "equipment")) {
        uint8_t low = dos::far_read_byte(0x40, 0x10);
        low = static_cast<uint8_t>(tool::number(words.next()) != 0 ? low | 0x02 : low & ~0x02);
        dos::far_write_byte(0x40, 0x10, low);
        dos::terminate(0);
    }
    if (tool::same(name, "breakon")) {
        dos::set_break_checking(1);
        dos::terminate(0);
    }
    platform::set_interrupt_vector(0x24, platform::handler_vector(platform::RunTimeHandler::critical_error));
    if (tool::same(name, "disk")) raise_critical_error(0x1A00, 0x7F02, 0x8000);
    if (tool::same(name, "device")) raise_critical_error(0x8000, 0x000A, 0x8004);
    if (tool::same(name, "divide") || tool::same(name, "overflow")) {
        platform::set_interrupt_vector(0x00, platform::handler_vector(platform::RunTimeHandler::divide_fault));
        platform::set_interrupt_vector(0x04, platform::handler_vector(platform::RunTimeHandler::overflow_trap));
        if (tool::same(name, "divide")) divide_by_zero();
        overflow();
    }
    dos::terminate(1);
}
