// DOS file handles on the drive's files (drive_store.h): create, open,
// close, read, write, seek and device information.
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

DriveFile* file_of(Board& board, uint16_t h) {
  return board.dos.handles[h] == FileHandle ? board.dos.files[h].get() : nullptr;
}

// Opens a resolved name (`create`: made anew) and hands out a handle -> AX.
void open_resolved(Call& call, const ResolvedPath& path, bool create, FileUse use, bool read_only) {
  Board& board = call.board;
  const int h = free_handle(board);
  if (h < 0) return call.fail(TooManyOpenFiles);
  if (path.device) {
    board.dos.handles[h] = path.device_name == "CON" ? DeviceHandle : NullDeviceHandle;
  } else {
    StoreError error = StoreError::None;
    std::unique_ptr<DriveFile> file =
        create ? path.folder->create(path.entry, read_only, error) : path.folder->open(path.entry, use, error);
    if (!file) {
      // A link where the file would be is refused as a FIFO is (5), not as a path (3).
      return call.fail(error == StoreError::Link ? uint16_t(AccessDenied) : error_from_store(error, FileNotFound));
    }
    board.dos.files[h] = std::move(file);
    board.dos.handles[h] = FileHandle;
  }
  call.set_carry(false);
  call.r.ax = uint16_t(h);
}

// A file's bytes take its name; false when the store could not keep them.
bool close_handle(Board& board, int h) {
  bool kept = true;
  if (board.dos.handles[h] == FileHandle) kept = board.dos.files[h]->close() == StoreError::None;
  board.dos.files[h].reset();
  board.dos.handles[h] = ClosedHandle;
  return kept;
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
  open_resolved(call, path, true, FileUse::ReadWrite, call.r.cx & ReadOnlyAttribute);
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
  const FileUse use = access == 0 ? FileUse::Read : access == 1 ? FileUse::Write : FileUse::ReadWrite;
  open_resolved(call, path, false, use, false);
}

// 3Eh: BX = handle. The file's bytes take its name now; the handle is
// closed even when they cannot (the old file stays).
void close_file(Call& call) {
  Board& board = call.board;
  const uint16_t h = call.r.bx;
  if (!valid_handle(board, h)) return call.fail(InvalidHandle);
  if (!close_handle(board, h)) return call.fail(AccessDenied);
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
  if (DriveFile* file = file_of(board, h)) {
    uint8_t chunk[512];
    while (done < want) {
      const int64_t n = file->read(chunk, std::min(sizeof chunk, want - done));
      if (n < 0) return call.fail(AccessDenied);
      if (n == 0) break;
      for (int64_t i = 0; i < n; ++i) buffer.put(done + size_t(i), chunk[i]);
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
  DriveFile* file = file_of(board, h);
  if (!file) {
    write_device(board, h, bytes.data(), count);
    call.set_carry(false);
    call.r.ax = uint16_t(count);
    return;
  }
  if (board.dos.read_only) return call.fail(WriteProtected);
  if (call.r.cx == 0) {
    const StoreError error = file->truncate();
    if (error != StoreError::None) return call.fail(error_from_store(error, AccessDenied));
    call.set_carry(false);
    call.r.ax = 0;
    return;
  }
  StoreError error = StoreError::None;
  const int64_t done = file->write(bytes.data(), count, error);  // short when the disk is full
  if (done < 0)
    return call.fail(error == StoreError::ReadOnly ? WriteProtected
                     : error == StoreError::Denied ? AccessDenied
                                                   : WriteFault);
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
  DriveFile* file = file_of(board, h);
  if (!file) {
    call.set_carry(false);
    call.r.ax = call.r.dx = 0;
    return;
  }
  const int32_t offset = int32_t(uint32_t(call.r.cx) << 16 | call.r.dx);
  const SeekOrigin origin = call.r.al() == 0   ? SeekOrigin::Start
                            : call.r.al() == 1 ? SeekOrigin::Position
                                               : SeekOrigin::End;
  const int64_t at = file->seek(offset, origin);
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
  const int kind = board.dos.handles[h];
  if (kind == NullDeviceHandle) {
    call.r.dx = DeviceInfoNull;
  } else if (kind == FileHandle || (h == StdoutHandle && board.console.kind() == DosConsole::Kind::Redirected)) {
    call.r.dx = board.dos.drive;  // a file on the current drive
  } else {
    call.r.dx = h <= StderrHandle ? DeviceInfoConsole : DeviceInfoAux;
  }
}

// At the program's end, as DOS closes what it left open: the files keep
// what it wrote.
void close_all_files(Board& board) {
  for (int h = 0; h < HandleCount; ++h) close_handle(board, h);
  for (int h = 0; h <= 4; ++h) board.dos.handles[h] = DeviceHandle;
}

}  // namespace emu::dos
