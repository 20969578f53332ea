/* Start-up code of a DOS .COM program built by g++ -m16.

   DOS loads the image at CS:0100h with CS = DS = ES = SS = the program
   segment prefix, gives the program all free memory and leaves the command
   tail at PSP:80h (the program reads it there itself: nothing here touches
   it). The compiled code expects DS = ES = SS, a 32-bit ESP with its top
   half zero, the direction flag clear, .bss zeroed and the global
   constructors run. Its functions are entered with CALLL and return with
   RETL (32-bit return addresses). An older processor or too little memory
   ends the program with a message. */

        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        cld
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es

        /* A 386 or later, before the first 32-bit instruction. FLAGS bits
           12-15 cannot be cleared on an 8086 or 80186 and cannot be set on
           an 80286 in real mode. Only 8086 instructions up to here. */
        pushfw
        popw    %dx                 /* FLAGS as they were */
        movw    %dx, %ax
        andw    $0x0fff, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xf000, %ax
        cmpw    $0xf000, %ax
        je      .Lno_386
        movw    %dx, %ax
        orw     $0xf000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %dx
        popfw
        testw   $0xf000, %ax
        jz      .Lno_386
        movw    %cs, %ax

        /* PSP:0002 holds the first segment beyond the memory DOS gave us. */
        movw    0x0002, %bx
        subw    %ax, %bx
        cmpw    $__program_paragraphs, %bx
        jb      .Lno_memory

        /* The stack at the top of the image (inside .bss). */
        cli
        movw    %ax, %ss
        movl    $__stack_top, %esp
        sti

        /* DOS does not clear memory: zero .bss, the stack with it. */
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        /* Keep only the program's own paragraphs of its memory block, so
           that memory blocks can be taken (INT 21h AH=48h) behind it. */
        movw    $__program_paragraphs, %bx
        movb    $0x4a, %ah
        int     $0x21

        /* Global constructors. */
        movw    $__init_array_start, %si
.Lnext_constructor:
        cmpw    $__init_array_end, %si
        jae     .Lconstructors_done
        movl    (%si), %eax
        calll   *%eax               /* ESI is preserved across calls */
        addw    $4, %si
        jmp     .Lnext_constructor
.Lconstructors_done:

        calll   dos_main
        movb    $0x4c, %ah          /* AL: the exit status dos_main returned */
        int     $0x21

.Lno_memory:
        movw    $.Lno_memory_text, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4c08, %ax        /* status 8: insufficient memory */
        int     $0x21

.Lno_386:
        pushw   %dx                 /* the FLAGS found at start */
        popfw
        movw    $.Lno_386_text, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4c01, %ax
        int     $0x21

.Lno_memory_text:
        .ascii  "Not enough memory\r\n$"
.Lno_386_text:
        .ascii  "This program needs a 386 or later\r\n$"

        .section .note.GNU-stack, "", @progbits
