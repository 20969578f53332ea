#include "pc/emu/memory_drive.h"

#include <algorithm>

#include "pc/emu/dos_names.h"

namespace emu::dos {

namespace {


// An entry is one name in the folder: never the folder itself, its parent
// or a path.
bool is_entry_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Bytes the drive has room for in a file named `entry`, whose own old
// bytes it gives up when the new ones take the name.
size_t room_for(const MemoryDrive::State& state, const std::string& entry) {
  size_t others = 0;
  for (const auto& [name, file] : state.files)
    if (name != entry) others += file.bytes.size();
  return others >= state.capacity ? 0 : state.capacity - others;
}

// A file open on the drive: a copy of its bytes, which take the entry's
// name at close when it was opened to be written, and only when every
// write went in whole: a full drive leaves the old file as it was.
class MemoryFile final : public DriveFile {
 public:
  MemoryFile(std::shared_ptr<MemoryDrive::State> state, std::string entry, std::vector<uint8_t> bytes, FileUse use,
           bool read_only)
      : state_(std::move(state)), entry_(std::move(entry)), bytes_(std::move(bytes)), use_(use),
        read_only_(read_only) {}

  int64_t read(uint8_t* bytes, size_t count) override {
    if (use_ == FileUse::Write) return -1;  // a handle opened for writing only
    if (position_ >= bytes_.size()) return 0;
    const size_t n = std::min(count, bytes_.size() - position_);
    std::copy_n(bytes_.begin() + ptrdiff_t(position_), n, bytes);
    position_ += n;
    return int64_t(n);
  }

  int64_t write(const uint8_t* bytes, size_t count, StoreError& error) override {
    if (use_ == FileUse::Read) {
      error = StoreError::Denied;
      return -1;
    }
    const size_t room = room_for(*state_, entry_);
    const size_t n = position_ >= room ? 0 : std::min(count, room - position_);
    if (n < count) error = failed_ = StoreError::Full;
    if (n == 0) return 0;
    if (bytes_.size() < position_ + n) bytes_.resize(position_ + n);  // a gap after a seek reads as zeros
    std::copy_n(bytes, n, bytes_.begin() + ptrdiff_t(position_));
    position_ += n;
    return int64_t(n);
  }

  int64_t seek(int64_t offset, SeekOrigin origin) override {
    const int64_t base = origin == SeekOrigin::Start ? 0 : origin == SeekOrigin::Position ? int64_t(position_)
                                                                                          : int64_t(bytes_.size());
    if (offset < 0 && -offset > base) return -1;
    position_ = size_t(base + offset);
    return int64_t(position_);
  }

  StoreError truncate() override {
    if (use_ == FileUse::Read) return StoreError::Denied;
    if (position_ > room_for(*state_, entry_)) return failed_ = StoreError::Full;
    bytes_.resize(position_);
    return StoreError::None;
  }

  StoreError close() override {
    if (use_ == FileUse::Read) return StoreError::None;
    if (failed_ != StoreError::None) return failed_;
    // Another file that took its name meanwhile may have used the room.
    if (bytes_.size() > room_for(*state_, entry_)) return StoreError::Full;
    state_->files[entry_] = MemoryDrive::File{std::move(bytes_), read_only_};
    use_ = FileUse::Read;
    if (state_->changed) state_->changed();
    return StoreError::None;
  }

 private:
  std::shared_ptr<MemoryDrive::State> state_;
  std::string entry_;
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
  FileUse use_;
  bool read_only_;
  StoreError failed_ = StoreError::None;  // a write that did not go in whole, kept for the close
};

class MemoryFolder final : public DriveFolder {
 public:
  explicit MemoryFolder(std::shared_ptr<MemoryDrive::State> state) : state_(std::move(state)) {}

  bool find(const std::string& wanted, std::string& found) const override {
    if (!is_entry_name(wanted)) return false;
    const MemoryDrive::Files& files = state_->files;
    if (files.count(wanted) != 0) {
      found = wanted;
      return true;
    }
    for (const auto& [name, file] : files) {  // in byte order: the first that matches
      if (emu::dos::same_name(name, wanted)) {
        found = name;
        return true;
      }
    }
    return false;
  }

  EntryKind kind(const std::string& entry) const override {
    if (!is_entry_name(entry)) return EntryKind::Other;
    return state_->files.count(entry) != 0 ? EntryKind::File : EntryKind::Missing;
  }

  std::unique_ptr<DriveFolder> folder(const std::string& entry, StoreError& error) const override {
    error = is_entry_name(entry) && state_->files.count(entry) != 0 ? StoreError::NoPath : StoreError::NotFound;
    return nullptr;
  }

  std::unique_ptr<DriveFile> open(const std::string& entry, FileUse use, StoreError& error) const override {
    const auto it = is_entry_name(entry) ? state_->files.find(entry) : state_->files.end();
    if (it == state_->files.end()) {
      error = StoreError::NotFound;
      return nullptr;
    }
    if (use != FileUse::Read && it->second.read_only) {
      error = StoreError::Denied;
      return nullptr;
    }
    error = StoreError::None;
    return std::make_unique<MemoryFile>(state_, entry, it->second.bytes, use, it->second.read_only);
  }

  std::unique_ptr<DriveFile> create(const std::string& entry, bool read_only, StoreError& error) const override {
    if (!is_entry_name(entry)) {
      error = StoreError::NotFound;
      return nullptr;
    }
    const auto it = state_->files.find(entry);
    if (it != state_->files.end()) {
      // An existing file is emptied only where it may be written, and keeps
      // its attribute.
      if (it->second.read_only) {
        error = StoreError::Denied;
        return nullptr;
      }
      read_only = false;
    }
    error = StoreError::None;
    return std::make_unique<MemoryFile>(state_, entry, std::vector<uint8_t>{}, FileUse::ReadWrite, read_only);
  }

 private:
  std::shared_ptr<MemoryDrive::State> state_;
};

}  // namespace

MemoryDrive::MemoryDrive(size_t capacity) : state_(std::make_shared<State>(State{capacity, {}, {}})) {}

bool MemoryDrive::put(const std::string& name, std::vector<uint8_t> bytes, bool read_only) {
  if (!is_entry_name(name) || bytes.size() > room_for(*state_, name)) return false;
  state_->files[name] = File{std::move(bytes), read_only};
  if (state_->changed) state_->changed();
  return true;
}

bool MemoryDrive::remove(const std::string& name) {
  if (state_->files.erase(name) == 0) return false;
  if (state_->changed) state_->changed();
  return true;
}

void MemoryDrive::clear() {
  state_->files.clear();
  if (state_->changed) state_->changed();
}

std::unique_ptr<DriveFolder> MemoryDrive::root() const { return std::make_unique<MemoryFolder>(state_); }

}  // namespace emu::dos
