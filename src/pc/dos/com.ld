/* Memory image of a DOS .COM program: one 64 KiB segment, CS = DS = ES = SS,
   with DOS's program segment prefix in its first 256 bytes and the program
   loaded at 100h. Linked to an ELF first so that --gc-sections works, then
   made a flat binary by objcopy. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Bytes of stack at the top of the program's memory. */
PROVIDE(STACK_SIZE = 0x2000);    /* --defsym=STACK_SIZE=N overrides it */

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))        /* start-up code first: DOS jumps to 100h */
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata .rodata.*)
  }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
  }
  .data : {
    *(.data .data.*)
    *(.data.rel.ro .data.rel.ro.*)
  }
  __image_end = .;

  /* Not in the file: the start-up code zeroes it. The stack lives inside it
     (a section of its own would be placed over .bss). */
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __stack_bottom = .;
    . += STACK_SIZE;
    __stack_top = .;
    __bss_end = .;
  }

  /* The program's memory in paragraphs, PSP included: what it keeps of its
     DOS memory block. */
  __program_paragraphs = (__bss_end + 15) / 16;

  ASSERT(__bss_end <= 0xFFF0, "code, data, .bss and stack no longer fit one 64 KiB segment")

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.* .dtors)
    *(.interp) *(.dynamic) *(.got .got.plt .plt)
  }
}
