// INT 21h: a table from AH to the DOS service, and the services of the
// console, drives and directories, time, version and the process.
#include "pc/emu/dos_paths.h"
#include "pc/emu/dos_services.h"

namespace emu {

namespace {

struct DosService {
  uint8_t ah;
  void (*run)(Call&);
};

constexpr DosService Services[] = {
    {0x02, dos::console_output_char},    // character output
    {0x09, dos::console_output_string},  // string output, "$"-terminated
    {0x0B, dos::input_status},           // check standard input status
    {0x0E, dos::select_drive},           // select default drive
    {0x19, dos::current_drive},          // get current default drive
    {0x25, dos::set_vector},             // set interrupt vector
    {0x2C, dos::time_of_day},            // get system time
    {0x30, dos::version},                // get DOS version
    {0x33, dos::break_check},            // extended break checking
    {0x3B, dos::change_directory},       // set current directory
    {0x3C, dos::create_file},            // create or truncate file
    {0x3D, dos::open_file},              // open existing file
    {0x3E, dos::close_file},             // close file
    {0x3F, dos::read_file},              // read from file or device
    {0x40, dos::write_file},             // write to file or device
    {0x42, dos::seek_file},              // set current file position
    {0x44, dos::device_control},         // IOCTL: device information
    {0x47, dos::current_directory},      // get current directory
    {0x48, dos::allocate_block},         // allocate memory
    {0x49, dos::free_block},             // free memory
    {0x4A, dos::resize_block},           // resize memory block
    {0x4C, dos::exit_program},           // terminate with return code
    {0x51, dos::program_prefix},         // get current PSP address
    {0x59, dos::extended_error},         // get extended error information
    {0x62, dos::program_prefix},         // get current PSP address
};

constexpr uint8_t StringEnd = '$';
constexpr uint8_t LogicalDrives = 26;
constexpr size_t MaxDirectoryLength = 63;
constexpr uint32_t HundredthsADay = 24u * 3600u * 100u;

}  // namespace

void dos_interrupt(Call& call) {
  const uint8_t function = call.r.ah();
  DosState& dos = call.board.dos;
  if (function == 0x3C || function == 0x3D) {
    if (!dos::asciiz_name(call, dos.last_file_name)) dos.last_file_name.clear();
  }
  dos::sense_break(call, function);
  for (const DosService& service : Services) {
    if (service.ah != function) continue;
    service.run(call);
    if (call.failed_with != 0) {
      dos.failed_function = function;
      dos.failed_error = call.extended != 0 ? call.extended : call.failed_with;
    }
    return;
  }
  // A function this DOS does not have: registers as they were, carry set.
  call.set_carry(true);
}

namespace dos {

// 02h: DL = character.
void console_output_char(Call& call) {
  const uint8_t ch = call.r.dl();
  call.board.dos_output(&ch, 1);
  call.r.set_al(ch);
}

// 09h: DS:DX = text ended by "$" (or by the end of the buffer).
void console_output_string(Call& call) {
  const GuestBuffer buffer = call.ds_buffer();
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < buffer.size() && buffer.get(i) != StringEnd; ++i) bytes.push_back(buffer.get(i));
  call.board.dos_output(bytes.data(), bytes.size());
  call.r.set_al(StringEnd);
}

// 0Bh: -> AL = FFh when a keystroke waits in the keyboard buffer, else 0.
// It looks at the buffer as it is (a headless script offers no event for
// it); DOS has looked for a break on the way in.
void input_status(Call& call) { call.r.set_al(call.board.keyboard.keys.empty() ? 0x00 : 0xFF); }

// 0Eh: DL = drive (0 = A) -> AL = number of drives.
void select_drive(Call& call) {
  if (call.r.dl() < LogicalDrives) call.board.dos.drive = call.r.dl();
  call.r.set_al(LogicalDrives);
}

// 19h: -> AL = drive (0 = A).
void current_drive(Call& call) { call.r.set_al(call.board.dos.drive); }

// 2Ch: -> CH hour, CL minute, DH second, DL hundredths: the time of day at
// start plus the virtual time since.
void time_of_day(Call& call) {
  const Board& board = call.board;
  const uint32_t t = uint32_t((board.config.time_hundredths + board.now / 10000) % HundredthsADay);
  call.r.set_ch(uint8_t(t / 360000));
  call.r.set_cl(uint8_t(t / 6000 % 60));
  call.r.set_dh(uint8_t(t / 100 % 60));
  call.r.set_dl(uint8_t(t % 100));
}

// 30h: -> AL major, AH minor version: 5.0; BH OEM (MS-DOS), BL:CX serial 0.
void version(Call& call) {
  call.r.ax = 0x0005;
  call.r.bx = 0xFF00;
  call.r.cx = 0;
}

// 33h: AL = 0 get (-> DL), 1 set (DL) the break check; 5 boot drive; 6 true version.
void break_check(Call& call) {
  Board& board = call.board;
  switch (call.r.al()) {
    case 0x00: call.r.set_dl(board.dos.break_check ? 1 : 0); return;
    case 0x01: board.dos.break_check = call.r.dl() != 0; return;
    case 0x05: call.r.set_dl(3); return;  // C:
    case 0x06:
      call.r.bx = 0x0005;
      call.r.dx = 0;
      return;
    default: call.r.set_al(0xFF); return;
  }
}

// 3Bh: DS:DX = directory name.
void change_directory(Call& call) {
  std::string name;
  if (!asciiz_name(call, name)) return call.fail(PathNotFound);
  const ResolvedPath path = resolve_path(call.board.dos, name, Want::Directory);
  if (path.error) return call.fail(path.error);
  // The current directory has 64 bytes, its zero included (47h): a longer
  // one, which names kept whole can make, is not taken.
  if (path.dos.size() > MaxDirectoryLength) return call.fail(PathNotFound);
  call.board.dos.directories[path.drive] = path.dos;
  call.set_carry(false);
}

// 47h: DL = drive (0 default, 1 = A), DS:SI = 64-byte buffer for the path
// without drive and leading backslash, ended by a zero byte.
void current_directory(Call& call) {
  Board& board = call.board;
  const uint8_t dl = call.r.dl();
  if (dl > LogicalDrives) return call.fail(InvalidDrive);
  const uint8_t drive = dl == 0 ? board.dos.drive : uint8_t(dl - 1);
  const std::string& dir = board.dos.directories[drive];
  GuestBuffer buffer = call.ds_buffer();
  const size_t room = std::min<size_t>(buffer.size(), 64);
  size_t i = 0;
  for (; i < dir.size() && i + 1 < room; ++i) buffer.put(i, uint8_t(dir[i]));
  if (i < room) buffer.put(i, 0);
  call.set_carry(false);
  call.r.ax = 0x0100;
}

// 4Ch: AL = exit status.
void exit_program(Call& call) { call.board.end_program(call.r.al()); }

// 51h, 62h: -> BX = segment of the program's PSP.
void program_prefix(Call& call) { call.r.bx = call.board.dos.psp; }

}  // namespace dos

}  // namespace emu
