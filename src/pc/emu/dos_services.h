// DOS (INT 21h): the services, grouped one file a group.
#pragma once

#include <cstdint>
#include <string>

#include "pc/emu/board.h"

namespace emu::dos {

// DOS error numbers.
enum Error : uint16_t {
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  ArenaTrashed = 7,
  NotEnoughMemory = 8,
  InvalidBlock = 9,
  InvalidAccess = 12,
  InvalidDrive = 15,
  WriteProtected = 19,
  DriveNotReady = 21,
  WriteFault = 29,
  FailOnInt24 = 83,  // the critical-error handler failed the call
};

// The critical-error handler's entry (AH) and its answer (AL).
inline constexpr uint8_t CriticalAreaData = 0x06;       // bits 1-2: the files' area of the disk
inline constexpr uint8_t CriticalFailAllowed = 0x08;
inline constexpr uint8_t CriticalRetryAllowed = 0x10;
inline constexpr uint8_t CriticalIgnore = 0, CriticalRetry = 1, CriticalAbort = 2, CriticalFail = 3;
enum class CriticalAction { Retry, Fail };

inline constexpr int HandleCount = 20;  // the program's job file table
inline constexpr int ClosedHandle = -1;
inline constexpr int DeviceHandle = -2;       // the standard devices 0-4 and CON
inline constexpr int NullDeviceHandle = -3;   // NUL and the other named devices
inline constexpr int FileHandle = 0;          // a file on the drive, in DosState::files
inline constexpr int StdinHandle = 0, StdoutHandle = 1, StderrHandle = 2;

// int21.cpp: console, drive and directory, time, version, process.
void console_output_char(Call& call);  // 02h
void console_output_string(Call& call);  // 09h
void input_status(Call& call);         // 0Bh
void select_drive(Call& call);         // 0Eh
void current_drive(Call& call);        // 19h
void time_of_day(Call& call);          // 2Ch
void version(Call& call);              // 30h
void break_check(Call& call);          // 33h
void change_directory(Call& call);     // 3Bh
void current_directory(Call& call);    // 47h
void exit_program(Call& call);         // 4Ch
void program_prefix(Call& call);       // 51h, 62h
// dos_handlers.cpp: the calls out to the program's handlers.
// Before a function runs: a break that DOS senses there goes to the Ctrl-C
// handler, which ends the program or lets the call go on.
void sense_break(Call& call, uint8_t function);
// A drive failed: the critical-error handler decides (an abort ends the
// program).
CriticalAction critical_error(Call& call, uint8_t drive, bool writing);
// False, with the call failed (83, extended error 21), when a drive with
// no disk stays so for as long as the handler asks to retry.
bool drive_ready(Call& call, uint8_t drive, bool writing);
void set_vector(Call& call);           // 25h
void extended_error(Call& call);       // 59h
// dos_files.cpp: handles.
void create_file(Call& call);          // 3Ch
void open_file(Call& call);            // 3Dh
void close_file(Call& call);           // 3Eh
void read_file(Call& call);            // 3Fh
void write_file(Call& call);           // 40h
void seek_file(Call& call);            // 42h
void device_control(Call& call);       // 44h
void close_all_files(Board& board);
// dos_memory.cpp: the memory arena.
void allocate_block(Call& call);       // 48h
void free_block(Call& call);           // 49h
void resize_block(Call& call);         // 4Ah
// Lays out the arena: the program's block (its PSP) and `free_bytes` of
// free memory after it.
void build_arena(Board& board, uint16_t psp, uint32_t free_bytes);

// The ASCIIZ name at DS:DX, within the buffer; false when it has no end.
bool asciiz_name(const Call& call, std::string& name);

}  // namespace emu::dos
