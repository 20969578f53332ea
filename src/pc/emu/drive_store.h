// Where the emulated DOS keeps its files: the folders of the drive and the
// files in them, as a host provides them. DOS's own rules (names, handles,
// error numbers, devices) stay in dos_paths and dos_files; a store only
// finds entries, opens folders and files, and moves bytes. The Linux hosts
// use the host's file system (host_directory.h); another host (a browser's
// storage, Windows) gives its own open_drive_root.
//
// A file opened for writing is written aside and takes its name only when
// it is closed: whatever ends the run before that, the old file stays as it
// was, whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace emu::dos {

// Why the store said no, in the terms DOS's error numbers need.
enum class StoreError {
  None,
  NotFound,     // no such entry
  NoPath,       // a part of the way is no folder, or the name is too long
  Link,         // the entry is a link, which is never followed
  TooManyOpen,  // the host has no more files to give
  ReadOnly,     // the store cannot be written at all
  Denied,       // not allowed, or not a regular file
  Full,         // no room left
  Fault,        // the store failed (I/O)
};

enum class EntryKind { Missing, File, Folder, Other };  // Other: a link, device, FIFO, socket
enum class FileUse { Read, Write, ReadWrite };
enum class SeekOrigin { Start, Position, End };

class DriveFile {
 public:
  // A file let go without close() (the run was stopped or killed): what was
  // written is dropped and the file under its name stays as it was.
  virtual ~DriveFile() = default;

  // Bytes read into `bytes`, 0 at the end; -1 when the file cannot be read.
  virtual int64_t read(uint8_t* bytes, size_t count) = 0;
  // Bytes written; fewer than `count` when the store is full; -1 with
  // `error` when none could be written for another reason.
  virtual int64_t write(const uint8_t* bytes, size_t count, StoreError& error) = 0;
  // The new position from the start; -1 when it cannot be taken.
  virtual int64_t seek(int64_t offset, SeekOrigin origin) = 0;
  // Cuts the file at its position.
  virtual StoreError truncate() = 0;
  // What was written takes the file's name, whole, or not at all.
  virtual StoreError close() = 0;
};

class DriveFolder {
 public:
  virtual ~DriveFolder() = default;

  // The entry named `wanted` without regard to case (dos_names' same_name):
  // the one spelled exactly so, else the first of the others in byte order.
  // Entries are single names: "", ".", ".." and anything with a "/" are
  // never found, entered or opened.
  virtual bool find(const std::string& wanted, std::string& found) const = 0;
  virtual EntryKind kind(const std::string& entry) const = 0;
  // The folder `entry`, never through a link; null with `error` otherwise.
  virtual std::unique_ptr<DriveFolder> folder(const std::string& entry, StoreError& error) const = 0;
  // The regular file `entry` as it is; null with `error` otherwise.
  virtual std::unique_ptr<DriveFile> open(const std::string& entry, FileUse use, StoreError& error) const = 0;
  // The file `entry` made anew, empty (an existing one keeps its permissions
  // and is replaced at close); a new one may not be written afterwards when
  // `read_only`. Null with `error` when it cannot be.
  virtual std::unique_ptr<DriveFile> create(const std::string& entry, bool read_only,
                                            StoreError& error) const = 0;
};

// Each host build links one implementation of these two (the Linux hosts:
// host_directory.cpp).
//
// The name a run keeps for the folder `disk` names, fixed at the start (the
// Linux hosts: the absolute path, so that a later change of the current
// directory moves no drive); `disk` itself when it names nothing.
std::string drive_root_name(const std::string& disk);
// The drive's root: the folder `disk` names in the host's terms.
std::unique_ptr<DriveFolder> open_drive_root(const std::string& disk, StoreError& error);

}  // namespace emu::dos
