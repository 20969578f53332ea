// Guest data layouts: the records that BIOS, DOS and the program share in
// PC memory or in buffers, laid out byte for byte as a PC has them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace emu {

static_assert(std::endian::native == std::endian::little,
              "guest words are stored little-endian, as the host's own");

#pragma pack(push, 1)

// The BIOS data area at 0040:0000.
struct BiosDataArea {
  uint8_t serial_parallel[0x10];  // 00h port addresses
  uint16_t equipment;             // 10h equipment list (bits 4-5 initial video mode)
  uint8_t unused_12[0x05];        // 12h
  uint8_t shift_flags;            // 17h keyboard shift state
  uint8_t shift_flags2;           // 18h
  uint8_t alt_keypad;             // 19h
  uint16_t keyboard_head;         // 1Ah
  uint16_t keyboard_tail;         // 1Ch
  uint16_t keyboard_buffer[16];   // 1Eh
  uint8_t diskette[0x0B];         // 3Eh
  uint8_t video_mode;             // 49h
  uint16_t columns;               // 4Ah character columns
  uint16_t page_size;             // 4Ch bytes of a display page
  uint16_t page_start;            // 4Eh offset of the active page
  uint16_t cursor_position[8];    // 50h per page: low byte column, high byte row
  uint16_t cursor_shape;          // 60h low byte end line, high byte start line
  uint8_t active_page;            // 62h
  uint16_t crtc_port;             // 63h CRT controller index port
  uint8_t mode_control;           // 65h CGA mode register image (bit 5 blink)
  uint8_t colour_select;          // 66h CGA colour register image
  uint8_t unused_67[0x05];        // 67h
  uint32_t timer_ticks;           // 6Ch ticks since midnight, 18.2 a second
  uint8_t timer_overflow;         // 70h
  uint8_t break_flag;             // 71h bit 7: Ctrl-Break was pressed
  uint16_t reset_flag;            // 72h
  uint8_t unused_74[0x10];        // 74h
  uint8_t rows_minus_one;         // 84h
  uint16_t char_height;           // 85h scan lines a character
  uint8_t video_control;          // 87h bit 7: last mode set kept memory; bit 0: no cursor emulation
  uint8_t video_switches;         // 88h
  uint8_t vga_control;            // 89h bit 3: default palette loading disabled
  uint8_t dcc_index;              // 8Ah display combination code index
  uint8_t unused_8b[0x75];        // 8Bh
};
static_assert(sizeof(BiosDataArea) == 256);
static_assert(offsetof(BiosDataArea, video_mode) == 0x49);
static_assert(offsetof(BiosDataArea, cursor_position) == 0x50);
static_assert(offsetof(BiosDataArea, crtc_port) == 0x63);
static_assert(offsetof(BiosDataArea, timer_ticks) == 0x6C);
static_assert(offsetof(BiosDataArea, break_flag) == 0x71);
static_assert(offsetof(BiosDataArea, rows_minus_one) == 0x84);
static_assert(offsetof(BiosDataArea, vga_control) == 0x89);

inline constexpr uint8_t BdaKeptMemory = 0x80;         // 87h bit 7
inline constexpr uint8_t BdaNoCursorEmulation = 0x01;  // 87h bit 0
inline constexpr uint8_t BdaPaletteLoadingOff = 0x08;  // 89h bit 3
inline constexpr uint8_t BdaVgaActive = 0x01;          // 89h bit 0
inline constexpr uint8_t BdaFourHundredLines = 0x10;   // 89h bit 4
inline constexpr uint8_t BdaBreakPressed = 0x80;       // 71h bit 7
inline constexpr uint8_t CgaModeBlink = 0x20;          // 65h bit 5

// The buffer of INT 10h AH=1Bh (functionality and state information).
struct VideoStateBuffer {
  uint16_t static_table_offset;  // 00h far pointer to the static functionality table
  uint16_t static_table_segment; // 02h
  uint8_t video_mode;            // 04h
  uint16_t columns;              // 05h
  uint16_t page_size;            // 07h
  uint16_t page_start;           // 09h
  uint16_t cursor_position[8];   // 0Bh
  uint8_t cursor_end;            // 1Bh
  uint8_t cursor_start;          // 1Ch
  uint8_t active_page;           // 1Dh
  uint16_t crtc_port;            // 1Eh
  uint8_t mode_control;          // 20h CGA mode register image
  uint8_t colour_select;         // 21h
  uint8_t rows;                  // 22h character rows
  uint16_t char_height;          // 23h
  uint8_t active_dcc;            // 25h
  uint8_t alternate_dcc;         // 26h
  uint16_t colours;              // 27h colours in this mode (0 on a mono display)
  uint8_t pages;                 // 29h
  uint8_t scan_lines;            // 2Ah 0: 200, 1: 350, 2: 400, 3: 480
  uint8_t primary_font;          // 2Bh
  uint8_t secondary_font;        // 2Ch
  uint8_t misc_state;            // 2Dh
  uint8_t reserved_2e[3];        // 2Eh
  uint8_t video_memory;          // 31h 0: 64K ... 3: 256K
  uint8_t save_pointer_flags;    // 32h
  uint8_t reserved_33[13];       // 33h
};
static_assert(sizeof(VideoStateBuffer) == 64);
static_assert(offsetof(VideoStateBuffer, misc_state) == 0x2D);

inline constexpr uint8_t StatePaletteLoadingOff = 0x08;  // 2Dh bit 3
inline constexpr uint8_t StateCursorEmulation = 0x10;    // 2Dh bit 4
inline constexpr uint8_t StateBlink = 0x20;              // 2Dh bit 5

// A DOS memory control block: the paragraph in front of every block.
struct MemoryControlBlock {
  uint8_t kind;         // 00h 'M', or 'Z' for the last block
  uint16_t owner;       // 01h PSP segment of the owner, 0 when free
  uint16_t paragraphs;  // 03h size of the block that follows
  uint8_t reserved[3];  // 05h
  char name[8];         // 08h program name
};
static_assert(sizeof(MemoryControlBlock) == 16);

// The program segment prefix.
struct ProgramSegmentPrefix {
  uint8_t int20[2];           // 00h INT 20h
  uint16_t memory_top;        // 02h first segment beyond the program's memory
  uint8_t reserved_04[0x28];  // 04h
  uint16_t environment;       // 2Ch environment segment
  uint8_t reserved_2e[0x52];  // 2Eh
  uint8_t tail_length;        // 80h command tail length
  uint8_t tail[127];          // 81h command tail, ended by 0Dh
};
static_assert(sizeof(ProgramSegmentPrefix) == 256);
static_assert(offsetof(ProgramSegmentPrefix, tail_length) == 0x80);

#pragma pack(pop)

}  // namespace emu
