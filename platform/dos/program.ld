/* A .COM program: one segment, loaded at offset 100h after the program
   segment prefix, with no header and no relocations. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

STACK_SIZE = 4096;

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.text.start)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    /* Constructors of static objects would never run here. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    ASSERT(SIZEOF(.init_array) == 0, "static objects with constructors are not supported")
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*) *(COMMON)
        __bss_end = .;
    }
    __stack_floor = __bss_end + STACK_SIZE;
    ASSERT(__stack_floor <= 0xFFFE, "the variables and the stack don't fit in one 64 KB segment")
    /DISCARD/ : { *(.eh_frame .eh_frame_hdr .note .note.* .comment) }
}
