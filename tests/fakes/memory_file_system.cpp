// The in-memory file system of the tests.
#include "fakes/memory_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "host/path.h"

namespace quorvane::testing {

// Keeps a whole disk in memory as a tree of shared nodes, where a directory maps names to nodes
// and an open file holds its node directly. Paths are resolved by Walk, whose Place says where a
// name is or would be, and the operations that create, rename or remove then edit the directory's
// map. Open files send their writes, syncs and closes back to the file system, which counts them,
// keeps track of the room left and brings about the faults a test has ordered. An open file must
// therefore not outlive its file system. Time moves only through SetNow.
struct MemoryFileSystem::Node {
  host::FileKind kind = host::FileKind::kOrdinary;
  std::string bytes;                                     // of an ordinary file
  std::map<std::string, std::shared_ptr<Node>> entries;  // of a directory, sorted bytewise
  std::uint32_t permissions = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::int64_t modified = 0;
  std::uint64_t number = 0;
  std::optional<host::FileError> read_fault;
  const void* lock_holder = nullptr;  // the open file that holds the advisory lock
};

namespace {

using Node = MemoryFileSystem::Node;

// Nodes share one device number, so two identities differ just by node number.
constexpr std::uint64_t kDevice = 1;
constexpr std::uint32_t kDirectoryPermissions = 0755;
constexpr std::int64_t kSecondsPerDay = std::int64_t{24} * 60 * 60;

// Days since 1 January 1970 of a Gregorian date.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March, which puts the leap day at the end of a year. January and
  // February belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // An era is 400 years or 146097 days. Division in C++ rounds toward zero, so negative years are
  // shifted first to round down.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  // Days since 1 March: 153 days in each five months give the month starts, so 1 April is (153 +
  // 2) / 5 + 1 - 1 = 31.
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 719468 is the day count of 1 January 1970 from 1 March of year 0. For that date the era is 4
  // and the day of the era 135080, and 584388 + 135080 - 719468 is 0.
  return era * 146097 + day_of_era - 719468;
}

// The reverse of MemorySeconds, with the same years that begin in March.
DosDateTime CivilFromSeconds(std::int64_t seconds) {
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t rest = seconds % kSecondsPerDay;
  // Before 1970 the remainder is negative and a day is borrowed: -1 becomes day -1 and 86399
  // seconds, which is 31 December 1969 at 23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const std::int64_t day_of_era = shifted - era * 146097;
  // Takes the leap days out before dividing by 365. Day 1460 is the leap day that ends year 3:
  // (1460 - 1) / 365 is 3, while 1460 / 365 would be 4.
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  DosDateTime when;
  when.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  // Index 0 is March and 9 is December; 10 and 11 are January and February, which the next line
  // puts into the following calendar year.
  when.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  when.year = static_cast<int>(year_of_era + era * 400 + (when.month <= 2 ? 1 : 0));
  when.weekday = WeekdayOf(when.year, when.month, when.day);
  when.hour = static_cast<int>(rest / 3600);
  when.minute = static_cast<int>(rest / 60 % 60);
  when.second = static_cast<int>(rest % 60);
  when.hundredths = 0;
  return when;
}

std::vector<std::string> ComponentsOf(std::string_view path) {
  std::vector<std::string> components;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !host::IsPathSeparator(path[end])) ++end;
    // Empty parts are skipped, so "/a//b/" gives "a" and "b", and a separator at the end makes no
    // difference.
    if (end > at) components.emplace_back(path.substr(at, end - at));
    at = end + 1;
  }
  return components;
}

// Reads the node's present bytes, while info() keeps what held at opening. As it shares ownership
// of the node, the file stays readable after its name is removed or replaced.
class MemoryInputFile : public host::InputFile {
 public:
  MemoryInputFile(MemoryFileSystem& file_system, std::shared_ptr<Node> node)
      : file_system_(file_system), node_(std::move(node)), info_(file_system.InfoOf(*node_)) {}
  ~MemoryInputFile() override { file_system_.CountClose(); }

  host::FileResult<std::size_t> Read(char* buffer, std::size_t size) override {
    // The fault is looked up at each read, so it also strikes files that were opened before it was
    // set.
    if (node_->read_fault) return *node_->read_fault;
    // Another open file may have shortened the node below this position; that reads as the end of
    // the file.
    const std::size_t available = position_ < node_->bytes.size() ? node_->bytes.size() - position_ : 0;
    const std::size_t n = std::min(size, available);
    std::copy_n(node_->bytes.data() + position_, n, buffer);
    position_ += n;
    return n;
  }
  const host::FileInfo& info() const override { return info_; }

 private:
  MemoryFileSystem& file_system_;
  std::shared_ptr<Node> node_;
  // Must stay declared after node_, because the constructor fills it from *node_.
  host::FileInfo info_;
  std::size_t position_ = 0;
};

class MemoryOutputFile : public host::OutputFile {
 public:
  MemoryOutputFile(MemoryFileSystem& file_system, std::shared_ptr<Node> node)
      : file_system_(file_system), node_(std::move(node)) {}
  ~MemoryOutputFile() override {
    if (!closed_) file_system_.CountClose();
  }

  host::FileStatus Write(std::string_view bytes) override {
    std::size_t written = 0;
    const host::FileStatus status = file_system_.WriteInto(*node_, position_, bytes, written);
    // A write that fails may still have stored some bytes, and the position moves past just those.
    position_ += written;
    return status;
  }
  host::FileStatus Flush() override { return {}; }
  host::FileStatus CopyModeAndOwner(const host::FileInfo& from) override {
    // Only the nine read, write and execute bits are taken over; set-ID and sticky bits are
    // dropped.
    node_->permissions = from.permissions & 0777;
    node_->owner = from.owner;
    node_->group = from.group;
    return {};
  }
  host::FileStatus Sync() override { return file_system_.CountSync(); }
  host::FileStatus Close() override {
    // closed_ makes Close and the destructor count one close between them, however often Close is
    // called.
    if (closed_) return {};
    closed_ = true;
    file_system_.CountClose();
    return {};
  }

 private:
  MemoryFileSystem& file_system_;
  std::shared_ptr<Node> node_;
  std::uint64_t position_ = 0;
  bool closed_ = false;
};

class MemoryUpdateFile : public host::UpdateFile {
 public:
  MemoryUpdateFile(MemoryFileSystem& file_system, std::shared_ptr<Node> node)
      : file_system_(file_system), node_(std::move(node)), info_(file_system.InfoOf(*node_)) {}
  ~MemoryUpdateFile() override {
    if (!closed_) Release();
  }

  const host::FileInfo& info() const override { return info_; }
  host::FileResult<std::size_t> ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (node_->read_fault) return *node_->read_fault;
    if (offset >= node_->bytes.size()) return std::size_t{0};
    const std::size_t n = std::min<std::size_t>(size, node_->bytes.size() - offset);
    std::copy_n(node_->bytes.data() + offset, n, buffer);
    return n;
  }
  host::FileStatus WriteAt(std::uint64_t offset, std::string_view bytes) override {
    std::size_t written = 0;
    return file_system_.WriteInto(*node_, offset, bytes, written);
  }
  // Leaves the modification time alone, unlike a write that stores bytes.
  host::FileStatus Truncate(std::uint64_t size) override {
    file_system_.Resize(*node_, size);
    return {};
  }
  host::FileStatus Sync() override { return file_system_.CountSync(); }
  host::FileResult<host::LockOutcome> TryLock() override {
    // The lock belongs to this open file, not to the path. Asking again through the same object
    // succeeds, while a second open file on the node is told it is held elsewhere.
    if (node_->lock_holder != nullptr && node_->lock_holder != this) return host::LockOutcome::kHeldElsewhere;
    node_->lock_holder = this;
    return host::LockOutcome::kTaken;
  }
  host::FileStatus Close() override {
    closed_ = true;
    Release();
    return {};
  }

 private:
  void Release() {
    // Closing a file that never got the lock must not take it from the one that holds it.
    if (node_->lock_holder == this) node_->lock_holder = nullptr;
    file_system_.CountClose();
  }
  MemoryFileSystem& file_system_;
  std::shared_ptr<Node> node_;
  host::FileInfo info_;
  bool closed_ = false;
};

}  // namespace

// Counts the given time as it stands, with no time zone, and drops the hundredths. MemoryLocalTime
// turns the result back into the same date and time.
std::int64_t MemorySeconds(const DosDateTime& when) {
  return DaysFromCivil(when.year, when.month, when.day) * kSecondsPerDay + when.hour * 3600LL + when.minute * 60LL +
         when.second;
}

DosDateTime MemoryLocalTime(std::int64_t seconds) { return CivilFromSeconds(seconds); }

MemoryFileSystem::MemoryFileSystem() : current_directory_(host::RootPath()) {
  // The time must be set before the root is made, since NewNode stamps each node with it.
  SetNow(DosDateTime{1990, 3, 7, WeekdayOf(1990, 3, 7), 14, 5, 0, 0});
  root_ = NewNode(host::FileKind::kDirectory, kDirectoryPermissions);
}

MemoryFileSystem::~MemoryFileSystem() = default;

std::shared_ptr<Node> MemoryFileSystem::NewNode(host::FileKind kind, std::uint32_t permissions) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  // The creation mask takes bits away as umask does: with a mask of 022, 0666 becomes 0644.
  node->permissions = permissions & ~creation_mask_ & 07777;
  node->modified = now_;
  // Numbers are handed out in rising order, so a file made under a removed file's name has another
  // identity.
  node->number = next_number_++;
  return node;
}

void MemoryFileSystem::SetNow(const DosDateTime& when) { now_ = MemorySeconds(when); }

// Resolves a path to its directory, its last name and the node of that name. A missing last name
// is no error but a null node, which is what lets callers create it; a missing name further up
// gives kNotFound. Names are followed one by one, so "x/../b" fails when x does not exist.
host::FileResult<MemoryFileSystem::Place> MemoryFileSystem::Walk(const std::string& path) const {
  // The directories walked so far, for "..".
  std::vector<std::shared_ptr<Node>> walked{root_};
  // One disk: whatever root an absolute path begins at, it is the root.
  const bool absolute = host::IsAbsolutePath(path);
  std::vector<std::string> components =
      ComponentsOf(host::PathBelowRoot(absolute ? path : host::JoinPath(current_directory_, path)));
  // The root has no parent, so it stands as its own directory under the name ".".
  if (components.empty()) return Place{root_, ".", root_};
  const std::string last = components.back();
  components.pop_back();
  auto step = [&](const std::string& component) -> std::optional<host::FileError> {
    // Checked before "." and "..", so that "file/./x" fails as well.
    if (walked.back()->kind != host::FileKind::kDirectory) return host::FileError::kNotDirectory;
    if (component == ".") return std::nullopt;
    if (component == "..") {
      // At the root ".." stays at the root.
      if (walked.size() > 1) walked.pop_back();
      return std::nullopt;
    }
    const auto found = walked.back()->entries.find(component);
    if (found == walked.back()->entries.end()) return host::FileError::kNotFound;
    walked.push_back(found->second);
    return std::nullopt;
  };
  for (const std::string& component : components) {
    if (const std::optional<host::FileError> error = step(component)) return *error;
  }
  if (walked.back()->kind != host::FileKind::kDirectory) return host::FileError::kNotDirectory;
  if (last == "." || last == "..") {
    if (const std::optional<host::FileError> error = step(last)) return *error;
    // After "." or ".." the place is the directory reached, and its name is not an entry in any
    // map.
    return Place{walked.back(), last, walked.back()};
  }
  const std::shared_ptr<Node>& directory = walked.back();
  const auto found = directory->entries.find(last);
  return Place{directory, last, found == directory->entries.end() ? nullptr : found->second};
}

host::FileResult<std::shared_ptr<Node>> MemoryFileSystem::Find(const std::string& path) const {
  host::FileResult<Place> place = Walk(path);
  if (!place.ok()) return place.error();
  if (place.value().node == nullptr) return host::FileError::kNotFound;
  return place.value().node;
}

// Makes missing parents first through MakeDirectory, which calls back here one level up. That ends
// at a directory that exists or at the root, which is its own parent. An existing node of the
// right kind is returned as it is.
MemoryFileSystem::Place MemoryFileSystem::SetUp(const std::string& path, host::FileKind kind) {
  const std::string parent = host::ParentPath(path);
  if (parent != path && !IsDirectory(parent)) MakeDirectory(parent);
  host::FileResult<Place> place = Walk(path);
  EXPECT_TRUE(place.ok()) << "cannot set up " << path << " on the memory file system";
  // The test has already failed here; the root is returned so that callers still get a node they
  // can follow.
  if (!place.ok()) return Place{root_, ".", root_};
  if (place.value().node == nullptr) {
    place.value().node =
        NewNode(kind, kind == host::FileKind::kDirectory ? kDirectoryPermissions : host::kReadWriteForAll);
    place.value().directory->entries[place.value().name] = place.value().node;
  }
  EXPECT_EQ(place.value().node->kind, kind) << path << " is already something else";
  return place.value();
}

void MemoryFileSystem::MakeDirectory(const std::string& path) { SetUp(path, host::FileKind::kDirectory); }

// Goes round WriteInto, so preparing a file uses up no room and adds nothing to the counts. An
// existing file keeps its number, permissions and owner.
void MemoryFileSystem::WriteFile(const std::string& path, std::string_view bytes) {
  const Place place = SetUp(path, host::FileKind::kOrdinary);
  place.node->bytes = std::string(bytes);
  place.node->modified = now_;
}

void MemoryFileSystem::MakeSpecial(const std::string& path) { SetUp(path, host::FileKind::kOther); }

void MemoryFileSystem::SetModified(const std::string& path, const DosDateTime& when) {
  host::FileResult<std::shared_ptr<Node>> node = Find(path);
  ASSERT_TRUE(node.ok()) << path;
  node.value()->modified = MemorySeconds(when);
}

void MemoryFileSystem::SetPermissions(const std::string& path, std::uint32_t permissions) {
  host::FileResult<std::shared_ptr<Node>> node = Find(path);
  ASSERT_TRUE(node.ok()) << path;
  // The bits are set as given, without the creation mask.
  node.value()->permissions = permissions & 07777;
}

void MemoryFileSystem::SetOwner(const std::string& path, std::uint32_t owner, std::uint32_t group) {
  host::FileResult<std::shared_ptr<Node>> node = Find(path);
  ASSERT_TRUE(node.ok()) << path;
  node.value()->owner = owner;
  node.value()->group = group;
}

void MemoryFileSystem::SetCurrentDirectory(const std::string& path) {
  ASSERT_TRUE(IsDirectory(path)) << path;
  // Kept as a path and walked anew for each relative name.
  current_directory_ = host::WithoutTrailingSeparators(path);
}

// Reads past any fault set by FailReadsOf. An empty file gives an empty string, while a missing
// one or another kind of node gives no value.
std::optional<std::string> MemoryFileSystem::Contents(const std::string& path) {
  host::FileResult<std::shared_ptr<Node>> node = Find(path);
  if (!node.ok() || node.value()->kind != host::FileKind::kOrdinary) return std::nullopt;
  return node.value()->bytes;
}

void MemoryFileSystem::FailReadsOf(const std::string& path, host::FileError error) {
  host::FileResult<std::shared_ptr<Node>> node = Find(path);
  ASSERT_TRUE(node.ok()) << path;
  // The fault sits on the node, so it follows the file through a rename and shows under its other
  // links.
  node.value()->read_fault = error;
}

// nth counts from this call on: 1 is the next sync. The fault strikes once and is then gone.
void MemoryFileSystem::FailSync(int nth, host::FileError error) { sync_fault_ = std::make_pair(nth, error); }

void MemoryFileSystem::FailRename(int nth, host::FileError error) { rename_fault_ = std::make_pair(nth, error); }

void MemoryFileSystem::ClearFaults() {
  space_left_.reset();
  write_fault_.reset();
  sync_fault_.reset();
  rename_fault_.reset();
  // Visits the tree with a list of directories still to do, since read faults are kept in the
  // nodes themselves.
  std::vector<std::shared_ptr<Node>> directories{root_};
  while (!directories.empty()) {
    const std::shared_ptr<Node> directory = directories.back();
    directories.pop_back();
    for (auto& [name, node] : directory->entries) {
      node->read_fault.reset();
      if (node->kind == host::FileKind::kDirectory) directories.push_back(node);
    }
  }
}

// Stores as much of the bytes as there is room for, sets written to that number and reports a full
// disk if some are left over. Callers must look at written on failure too.
host::FileStatus MemoryFileSystem::WriteInto(Node& node, std::uint64_t offset, std::string_view bytes,
                                             std::size_t& written) {
  ++counts_.writes;
  const std::uint64_t old_size = node.bytes.size();
  std::size_t fits = bytes.size();
  bool filled_here = false;
  if (write_fault_ && --*write_fault_ == 0) {
    write_fault_.reset();
    // The write on which the countdown ends stores half its bytes, rounded down: of 11 bytes, 5.
    fits = bytes.size() / 2;
    filled_here = true;
  }
  if (space_left_ && !filled_here) {
    // Only growth needs room. With 100 bytes in the file, 10 left and 20 written at offset 95,
    // room ends at 110, so 15 bytes fit and the 10 that lengthen the file are charged.
    const std::uint64_t room_ends = old_size + *space_left_;
    fits = offset >= room_ends ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(fits, room_ends - offset));
  }
  if (fits > 0) {
    // A write beyond the end fills the gap with zero bytes, which replace needs, as it can't begin
    // past the end of the string.
    if (old_size < offset + fits) node.bytes.resize(offset + fits);
    node.bytes.replace(offset, fits, bytes.substr(0, fits));
    node.modified = now_;
    counts_.bytes_written += fits;
    if (space_left_) *space_left_ -= node.bytes.size() - old_size;
  }
  written = fits;
  if (filled_here) {
    // The disk stays full after the fault: later writes can overwrite, but can't lengthen a file
    // until room is given back or the faults are cleared.
    space_left_ = 0;
    return host::FileError::kDiskFull;
  }
  if (fits < bytes.size()) return host::FileError::kDiskFull;
  return {};
}

void MemoryFileSystem::Resize(Node& node, std::uint64_t size) {
  // A longer file has a hole, which takes no room.
  if (space_left_ && size < node.bytes.size()) *space_left_ += node.bytes.size() - size;
  node.bytes.resize(size);
}

// File and directory syncs share this one counter and fault, so with FailSync(2, ...) a file sync
// followed by a directory sync fails at the directory.
host::FileStatus MemoryFileSystem::CountSync() {
  ++counts_.syncs;
  if (sync_fault_ && --sync_fault_->first == 0) {
    const host::FileError error = sync_fault_->second;
    sync_fault_.reset();
    return error;
  }
  return {};
}

host::FileInfo MemoryFileSystem::InfoOf(const Node& node) const {
  host::FileInfo info;
  info.kind = node.kind;
  info.size = node.bytes.size();
  info.permissions = node.permissions;
  info.owner = node.owner;
  info.group = node.group;
  info.modified = node.modified;
  // Two names linked to one node give the same identity.
  info.identity = host::FileIdentity{kDevice, node.number};
  return info;
}

std::optional<host::FileInfo> MemoryFileSystem::Stat(const std::string& path) {
  host::FileResult<std::shared_ptr<Node>> node = Find(path);
  // Whatever stopped the walk, the answer is just that there is nothing there.
  if (!node.ok()) return std::nullopt;
  return InfoOf(*node.value());
}

// There are no symbolic links here, so a name and what it leads to are the same.
std::optional<host::FileInfo> MemoryFileSystem::StatLink(const std::string& path) { return Stat(path); }

bool MemoryFileSystem::Writable(const std::string& path) {
  constexpr std::uint32_t kOwnerWrite = 0200;
  ++counts_.writable_checks;
  const std::optional<host::FileInfo> info = Stat(path);
  // Looks at the owner's write bit alone, whoever the owner is. A path that does not exist is not
  // writable.
  return info && (info->permissions & kOwnerWrite) != 0;
}

std::vector<std::string> MemoryFileSystem::ListDirectory(const std::string& path) {
  ++counts_.listings;
  std::vector<std::string> names;
  host::FileResult<std::shared_ptr<Node>> node = Find(path);
  if (!node.ok() || node.value()->kind != host::FileKind::kDirectory) return names;
  // The map keeps names in byte order, so the listing is sorted. It has no "." or "..".
  for (const auto& entry : node.value()->entries) names.push_back(entry.first);
  return names;
}

// Permissions are not consulted. A read fault does not show here but at the first read.
host::FileResult<std::unique_ptr<host::InputFile>> MemoryFileSystem::OpenForReading(const std::string& path) {
  host::FileResult<std::shared_ptr<Node>> node = Find(path);
  if (!node.ok()) return node.error();
  if (node.value()->kind != host::FileKind::kOrdinary) return host::FileError::kNotOrdinaryFile;
  return std::unique_ptr<host::InputFile>(std::make_unique<MemoryInputFile>(*this, node.value()));
}

host::FileResult<std::unique_ptr<host::OutputFile>> MemoryFileSystem::CreateOrTruncate(const std::string& path) {
  host::FileResult<Place> place = Walk(path);
  if (!place.ok()) return place.error();
  std::shared_ptr<Node> node = place.value().node;
  if (node == nullptr) {
    node = NewNode(host::FileKind::kOrdinary, host::kReadWriteForAll);
    place.value().directory->entries[place.value().name] = node;
  } else if (node->kind == host::FileKind::kDirectory) {
    return host::FileError::kAccessDenied;
  } else if (node->kind != host::FileKind::kOrdinary) {
    // As a FIFO that nobody reads.
    return host::FileError::kOther;
  } else {
    // An existing file is emptied in place, so its number, permissions and owner stay and other
    // open files see it shrink. Resize gives its room back but leaves the time, which is set next.
    Resize(*node, 0);
    node->modified = now_;
  }
  return std::unique_ptr<host::OutputFile>(std::make_unique<MemoryOutputFile>(*this, node));
}

host::FileResult<std::unique_ptr<host::OutputFile>> MemoryFileSystem::CreateExclusive(const std::string& path,
                                                                                      std::uint32_t permissions) {
  host::FileResult<Place> place = Walk(path);
  if (!place.ok()) return place.error();
  // Whatever has the name already, a directory included, makes this fail.
  if (place.value().node != nullptr) return host::FileError::kExists;
  std::shared_ptr<Node> node = NewNode(host::FileKind::kOrdinary, permissions);
  place.value().directory->entries[place.value().name] = node;
  return std::unique_ptr<host::OutputFile>(std::make_unique<MemoryOutputFile>(*this, node));
}

// An existing file is opened with its bytes as they are; permissions count only when a file is
// made.
host::FileResult<std::unique_ptr<host::UpdateFile>> MemoryFileSystem::OpenForUpdate(const std::string& path,
                                                                                    host::UpdateOpen how,
                                                                                    std::uint32_t permissions) {
  host::FileResult<Place> place = Walk(path);
  if (!place.ok()) return place.error();
  std::shared_ptr<Node> node = place.value().node;
  if (node == nullptr) {
    if (how == host::UpdateOpen::kExisting) return host::FileError::kNotFound;
    node = NewNode(host::FileKind::kOrdinary, permissions);
    place.value().directory->entries[place.value().name] = node;
  } else if (how == host::UpdateOpen::kNew) {
    return host::FileError::kExists;
  } else if (node->kind == host::FileKind::kDirectory) {
    return host::FileError::kAccessDenied;
  } else if (node->kind != host::FileKind::kOrdinary) {
    return host::FileError::kNotOrdinaryFile;
  }
  return std::unique_ptr<host::UpdateFile>(std::make_unique<MemoryUpdateFile>(*this, node));
}

host::FileStatus MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  ++counts_.renames;
  // An ordered failure comes before either path is looked at, so both names stay as they were.
  if (rename_fault_ && --rename_fault_->first == 0) {
    const host::FileError error = rename_fault_->second;
    rename_fault_.reset();
    return error;
  }
  host::FileResult<Place> source = Walk(from);
  if (!source.ok()) return source.error();
  if (source.value().node == nullptr) return host::FileError::kNotFound;
  host::FileResult<Place> target = Walk(to);
  if (!target.ok()) return target.error();
  // When both names lead to one node, nothing is done and both remain, as POSIX rename has it.
  if (target.value().node == source.value().node) return {};
  if (target.value().node != nullptr && target.value().node->kind == host::FileKind::kDirectory) {
    return host::FileError::kAccessDenied;
  }
  // Both paths have been resolved by now, so an error leaves the tree unchanged. A file that was
  // under the new name loses that name, but lives on while it is open or linked elsewhere.
  source.value().directory->entries.erase(source.value().name);
  target.value().directory->entries[target.value().name] = source.value().node;
  return {};
}

host::FileStatus MemoryFileSystem::Remove(const std::string& path) {
  host::FileResult<Place> place = Walk(path);
  if (!place.ok()) return place.error();
  if (place.value().node == nullptr) return host::FileError::kNotFound;
  if (place.value().node->kind == host::FileKind::kDirectory) return host::FileError::kAccessDenied;
  // Takes away the name only; the node goes when no other link and no open file holds it.
  place.value().directory->entries.erase(place.value().name);
  return {};
}

host::FileStatus MemoryFileSystem::Link(const std::string& existing, const std::string& new_name) {
  host::FileResult<std::shared_ptr<Node>> node = Find(existing);
  if (!node.ok()) return node.error();
  if (node.value()->kind == host::FileKind::kDirectory) return host::FileError::kAccessDenied;
  host::FileResult<Place> place = Walk(new_name);
  if (!place.ok()) return place.error();
  if (place.value().node != nullptr) return host::FileError::kExists;
  // Both names now share one node, so bytes, time and permissions changed through one show through
  // the other.
  place.value().directory->entries[place.value().name] = node.value();
  return {};
}

host::FileStatus MemoryFileSystem::SyncDirectory(const std::string&) { return CountSync(); }

// Without symbolic links a path is its own target, whether or not it exists.
host::FileResult<std::string> MemoryFileSystem::FinalTarget(const std::string& path) { return path; }

}  // namespace quorvane::testing
