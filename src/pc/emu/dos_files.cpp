// DOS file handles on host files: create, open, close, read, write, seek
// and device information.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/emu/dos_paths.h"
#include "pc/emu/dos_services.h"

namespace emu::dos {

namespace {

constexpr uint16_t ReadOnlyAttribute = 0x01;
constexpr uint16_t DeviceInfoConsole = 0x80D3;  // device, console input and output, binary off
constexpr uint16_t DeviceInfoNull = 0x8084;
constexpr uint16_t DeviceInfoAux = 0x80C0;

int free_handle(const Board& board) {
  for (int h = 0; h < HandleCount; ++h)
    if (board.dos.handles[h] == ClosedHandle) return h;
  return -1;
}

bool valid_handle(const Board& board, uint16_t h) {
  return h < HandleCount && board.dos.handles[h] != ClosedHandle;
}

// Opens a resolved name and hands out a handle -> AX.
void open_resolved(Call& call, const ResolvedPath& path, int flags, mode_t mode) {
  Board& board = call.board;
  const int h = free_handle(board);
  if (h < 0) return call.fail(TooManyOpenFiles);
  if (path.device) {
    board.dos.handles[h] = path.device_name == "CON" ? DeviceHandle : NullDeviceHandle;
  } else {
    const int fd = path.folder.open_file(path.entry, flags, mode);
    if (fd < 0) return call.fail(errno == ELOOP ? uint16_t(AccessDenied) : error_from_host(errno, FileNotFound));
    board.dos.handles[h] = fd;
  }
  call.set_carry(false);
  call.r.ax = uint16_t(h);
}

// Bytes to a device handle: standard output goes through the console
// device and is recorded; standard error and CON go to the screen.
void write_device(Board& board, uint16_t h, const uint8_t* bytes, size_t count) {
  if (board.dos.handles[h] == NullDeviceHandle) return;
  if (h == StdoutHandle) return board.dos_output(bytes, count);
  if (h == 3 || h == 4) return;  // AUX and PRN lead nowhere
  for (size_t i = 0; i < count; ++i) board.screen_console.write(board, bytes[i]);
}

}  // namespace

bool asciiz_name(const Call& call, std::string& name) {
  const GuestBuffer buffer = call.ds_buffer();
  name.clear();
  for (size_t i = 0; i < buffer.size(); ++i) {
    const uint8_t c = buffer.get(i);
    if (c == 0) return true;
    name += char(c);
  }
  return false;
}

// 3Ch: DS:DX = name, CX = attributes -> AX = handle. Creates the file or
// empties an existing one.
void create_file(Call& call) {
  std::string name;
  if (!asciiz_name(call, name)) return call.fail(PathNotFound);
  const ResolvedPath path = resolve_path(call.board.dos, name, Want::File);
  if (!path.device && !drive_ready(call, path.drive, true)) return;
  if (path.error) return call.fail(path.error);
  if (path.directory) return call.fail(AccessDenied);
  if (free_handle(call.board) < 0) return call.fail(TooManyOpenFiles);
  if (!path.device && call.board.dos.read_only) return call.fail(WriteProtected);
  const mode_t mode = (call.r.cx & ReadOnlyAttribute) ? 0444 : 0644;
  open_resolved(call, path, O_RDWR | O_CREAT | O_TRUNC, mode);
}

// 3Dh: DS:DX = name, AL = access (0 read, 1 write, 2 both) -> AX = handle.
void open_file(Call& call) {
  std::string name;
  if (!asciiz_name(call, name)) return call.fail(FileNotFound);
  const uint8_t access = call.r.al() & 0x07;
  if (access > 2) return call.fail(InvalidAccess);
  const ResolvedPath path = resolve_path(call.board.dos, name, Want::File);
  if (!path.device && !drive_ready(call, path.drive, false)) return;
  if (path.error) return call.fail(path.error);
  if (!path.exists) return call.fail(FileNotFound);
  if (path.directory) return call.fail(AccessDenied);
  const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  open_resolved(call, path, flags, 0);
}

// 3Eh: BX = handle.
void close_file(Call& call) {
  Board& board = call.board;
  const uint16_t h = call.r.bx;
  if (!valid_handle(board, h)) return call.fail(InvalidHandle);
  if (board.dos.handles[h] >= 0) ::close(board.dos.handles[h]);
  board.dos.handles[h] = ClosedHandle;
  call.set_carry(false);
}

// 3Fh: BX = handle, CX = count, DS:DX = buffer -> AX = bytes read. The
// console gives no input through handles (end of file at once).
void read_file(Call& call) {
  Board& board = call.board;
  const uint16_t h = call.r.bx;
  if (!valid_handle(board, h)) return call.fail(InvalidHandle);
  GuestBuffer buffer = call.ds_buffer();
  const size_t want = std::min<size_t>(call.r.cx, buffer.size());
  size_t done = 0;
  if (board.dos.handles[h] >= 0) {
    uint8_t chunk[512];
    while (done < want) {
      const ssize_t n = ::read(board.dos.handles[h], chunk, std::min(sizeof chunk, want - done));
      if (n < 0) return call.fail(AccessDenied);
      if (n == 0) break;
      for (ssize_t i = 0; i < n; ++i) buffer.put(done + size_t(i), chunk[i]);
      done += size_t(n);
    }
  }
  call.set_carry(false);
  call.r.ax = uint16_t(done);
}

// 40h: BX = handle, CX = count, DS:DX = bytes -> AX = bytes written. A full
// disk gives a short count, as DOS does; CX = 0 cuts the file at its
// position.
void write_file(Call& call) {
  Board& board = call.board;
  const uint16_t h = call.r.bx;
  if (!valid_handle(board, h)) return call.fail(InvalidHandle);
  const GuestBuffer buffer = call.ds_buffer();
  const size_t count = std::min<size_t>(call.r.cx, buffer.size());
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = buffer.get(i);
  const int fd = board.dos.handles[h];
  if (fd < 0) {
    write_device(board, h, bytes.data(), count);
    call.set_carry(false);
    call.r.ax = uint16_t(count);
    return;
  }
  if (board.dos.read_only) return call.fail(WriteProtected);
  if (call.r.cx == 0) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(fd, at) != 0) return call.fail(error_from_host(errno, AccessDenied));
    call.set_carry(false);
    call.r.ax = 0;
    return;
  }
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, bytes.data() + done, count - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != ENOSPC && errno != EFBIG && done == 0) {
      return call.fail(errno == EROFS ? WriteProtected : errno == EACCES ? AccessDenied : WriteFault);
    }
    break;  // the disk is full: what fitted is written
  }
  call.set_carry(false);
  call.r.ax = uint16_t(done);
}

// 42h: BX = handle, AL = origin (0 start, 1 position, 2 end), CX:DX =
// offset -> DX:AX = new position.
void seek_file(Call& call) {
  Board& board = call.board;
  const uint16_t h = call.r.bx;
  if (!valid_handle(board, h)) return call.fail(InvalidHandle);
  if (call.r.al() > 2) return call.fail(InvalidFunction);
  const int fd = board.dos.handles[h];
  if (fd < 0) {
    call.set_carry(false);
    call.r.ax = call.r.dx = 0;
    return;
  }
  const int32_t offset = int32_t(uint32_t(call.r.cx) << 16 | call.r.dx);
  const int whence = call.r.al() == 0 ? SEEK_SET : call.r.al() == 1 ? SEEK_CUR : SEEK_END;
  const off_t at = ::lseek(fd, offset, whence);
  if (at < 0) return call.fail(AccessDenied);
  call.set_carry(false);
  call.r.ax = uint16_t(at);
  call.r.dx = uint16_t(at >> 16);
}

// 44h: AL = 0 get device information (BX handle -> DX), AL = 1 set it.
void device_control(Call& call) {
  Board& board = call.board;
  const uint16_t h = call.r.bx;
  const uint8_t al = call.r.al();
  if (al > 1) return call.fail(InvalidFunction);
  if (!valid_handle(board, h)) return call.fail(InvalidHandle);
  call.set_carry(false);
  if (al == 1) return;
  const int fd = board.dos.handles[h];
  if (fd == NullDeviceHandle) {
    call.r.dx = DeviceInfoNull;
  } else if (fd >= 0 || (h == StdoutHandle && board.console.kind() == DosConsole::Kind::Redirected)) {
    call.r.dx = board.dos.drive;  // a file on the current drive
  } else {
    call.r.dx = h <= StderrHandle ? DeviceInfoConsole : DeviceInfoAux;
  }
}

void close_all_files(Board& board) {
  for (int h = 0; h < HandleCount; ++h) {
    if (board.dos.handles[h] >= 0) ::close(board.dos.handles[h]);
    if (h > 4) board.dos.handles[h] = ClosedHandle;
  }
  for (int h = 0; h <= 4; ++h) board.dos.handles[h] = DeviceHandle;
}

}  // namespace emu::dos
