// The DOS and BIOS calls of the DOS build, one small code sequence each,
// expanded where it is called. Nothing else in the program executes an INT,
// IN or OUT instruction or reaches outside its own segment.
//
// Each sequence names the registers it takes its arguments in (parm), gives
// its result in (value) and changes (modify); the compiler keeps everything
// else. The compiled code keeps DS on the program's segment and loads ES
// itself before every use, so a sequence may change ES but gives DS back.
#pragma once

#include <stdint.h>

// Interrupt 10h, the BIOS video services. BIOSes differ in what else they
// change (some lose BP, SI or DI, function 11h/30h returns ES:BP), so BP and
// DS are kept and the rest is given up. ES:DI and ES:DX address a buffer of
// the program's. The registers go in as they are and come back in a block.
struct DosVideoRegisters {
    uint16_t ax, bx, cx, dx;
};
void dos_video_interrupt(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t di,
                         DosVideoRegisters* results);
#pragma aux dos_video_interrupt = \
    "push bp" "push ds" "push si" \
    "push ds" "pop es" "int 10h" \
    "pop si" "pop ds" "pop bp" \
    "mov [si],ax" "mov [si+2],bx" "mov [si+4],cx" "mov [si+6],dx" \
    parm [ax] [bx] [cx] [dx] [di] [si] modify [ax bx cx dx di es];

// Interrupt 11h: the BIOS equipment word.
uint16_t dos_equipment_word();
#pragma aux dos_equipment_word = "int 11h" value [ax];

// Function 30h: AL the major version, AH the minor; BX and CX the OEM and
// serial numbers.
uint16_t dos_get_version();
#pragma aux dos_get_version = "mov ax,3000h" "int 21h" value [ax] modify [bx cx];

// Function 44h subfunction 00h: the device-information word, or 0 when the
// carry flag tells of a handle that is not open.
uint16_t dos_get_device_information(uint16_t handle);
#pragma aux dos_get_device_information = \
    "mov ax,4400h" "int 21h" "sbb ax,ax" "not ax" "and dx,ax" \
    parm [bx] value [dx] modify [ax];

// Function 40h: AX the count written, or with the carry flag set the error
// code; DX becomes 0FFFFh for the carry, else 0. The system keeps the other
// registers.
uint32_t dos_write_handle(uint16_t handle, const uint8_t* bytes, uint16_t count);
#pragma aux dos_write_handle = "mov ah,40h" "int 21h" "sbb dx,dx" \
    parm [bx] [dx] [cx] value [dx ax] modify exact [ax dx];

// Function 06h with a byte in DL; DL = 0FFh would ask for input instead.
void dos_direct_console_output(uint8_t byte);
#pragma aux dos_direct_console_output = "mov ah,6" "int 21h" parm [dl] modify [ax];

// Function 0Ch with 07h as the read: AL the key.
uint8_t dos_flush_and_read_key();
#pragma aux dos_flush_and_read_key = "mov ax,0C07h" "int 21h" value [al];

// Function 35h: ES:BX the handler, given back as segment (high) and offset.
uint32_t dos_get_vector(uint8_t vector);
#pragma aux dos_get_vector = "mov ah,35h" "int 21h" "mov dx,es" \
    parm [al] value [dx bx] modify [ax es];

// Function 25h: DS:DX the handler.
void dos_set_vector(uint8_t vector, uint16_t segment, uint16_t offset);
#pragma aux dos_set_vector = "push ds" "mov ds,cx" "mov ah,25h" "int 21h" "pop ds" \
    parm [al] [cx] [dx] modify [ah];

// Function 33h: subfunction 00h gives the setting in DL, 01h sets it from DL.
uint8_t dos_get_break_checking();
#pragma aux dos_get_break_checking = "mov ax,3300h" "int 21h" value [dl] modify [ax];

void dos_set_break_checking(uint8_t state);
#pragma aux dos_set_break_checking = "mov ax,3301h" "int 21h" parm [dl] modify [ax];

// Function 4Ah: ES the block, BX its new size in paragraphs. On failure AX
// and BX change.
void dos_resize_memory_block(uint16_t segment, uint16_t paragraphs);
#pragma aux dos_resize_memory_block = "mov es,ax" "mov ah,4Ah" "int 21h" \
    parm [ax] [bx] modify [ax bx es];

// Function 0Dh.
void dos_disk_reset();
#pragma aux dos_disk_reset = "mov ah,0Dh" "int 21h" modify [ax];

// Function 59h with BX = 0: AX the extended error. The call changes BX, CX,
// DX, SI, DI, BP, DS and ES.
uint16_t dos_get_extended_error();
#pragma aux dos_get_extended_error = \
    "push ds" "push bp" "mov ax,5900h" "xor bx,bx" "int 21h" "pop bp" "pop ds" \
    value [ax] modify [bx cx dx si di es];

// Function 4Ch.
void dos_terminate(uint8_t return_code);
#pragma aux dos_terminate = "mov ah,4Ch" "int 21h" parm [al] aborts;

// Interrupt 20h, which needs CS to hold the program segment prefix; in a
// .COM program it always does.
void dos_terminate_old();
#pragma aux dos_terminate_old = "int 20h" aborts;

// The program's segment: that of its program segment prefix, since a .COM
// program lies in one segment with it.
uint16_t dos_program_segment();
#pragma aux dos_program_segment = "mov ax,cs" value [ax];

uint8_t dos_read_port(uint16_t port);
#pragma aux dos_read_port = "in al,dx" parm [dx] value [al];

void dos_write_port(uint16_t port, uint8_t value);
#pragma aux dos_write_port = "out dx,al" parm [dx] [al];

// The flags word; bit 9 is the interrupt flag.
uint16_t dos_flags();
#pragma aux dos_flags = "pushf" "pop ax" value [ax];

void dos_disable_interrupts();
#pragma aux dos_disable_interrupts = "cli";

void dos_enable_interrupts();
#pragma aux dos_enable_interrupts = "sti";

// A word written to a CGA's video memory: the write waits for the start of a
// horizontal retrace (port 3DAh bit 0), with interrupts off so that it lands
// inside it.
void dos_write_word_in_retrace(uint16_t segment, uint16_t offset, uint16_t value);
#pragma aux dos_write_word_in_retrace = \
    "mov es,ax" "mov dx,3DAh" "pushf" "cli" \
    "in_retrace: in al,dx" "test al,1" "jnz in_retrace" \
    "before_retrace: in al,dx" "test al,1" "jz before_retrace" \
    "mov es:[bx],cx" "popf" \
    parm [ax] [bx] [cx] modify [ax dx es];

namespace dos {

// Whether function 40h's answer (dos_write_handle) is an error code, not a
// count.
inline bool write_failed(uint32_t answer) { return (answer >> 16) != 0; }

// The low 16 bits of a pointer into the program's own segment.
inline uint16_t near_offset(const void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

template <typename Value>
inline Value __far* far_pointer(uint16_t segment, uint16_t offset) {
    return reinterpret_cast<Value __far*>(static_cast<uint32_t>(segment) << 16 | offset);
}

inline uint8_t far_read_byte(uint16_t segment, uint16_t offset) {
    return *far_pointer<const uint8_t>(segment, offset);
}

inline uint16_t far_read_word(uint16_t segment, uint16_t offset) {
    return *far_pointer<const uint16_t>(segment, offset);
}

inline void far_write_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    *far_pointer<uint8_t>(segment, offset) = value;
}

inline void far_write_word(uint16_t segment, uint16_t offset, uint16_t value) {
    *far_pointer<uint16_t>(segment, offset) = value;
}

}  // namespace dos
