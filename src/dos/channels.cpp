// Numbered file channels with the three DOS open modes.
#include "dos/channels.h"

#include <cassert>
#include <optional>

namespace quorvane {

Channels::~Channels() { AbandonAll(); }

void Channels::AbandonAll() {
  // Buffered output is written out, but errors can no longer be reported.
  // A replacement is never put in place here: the run did not finish it.
  for (auto& slot : slots_) {
    if (slot && slot->writer && slot->mode != OpenMode::kReplace) {
      try {
        slot->writer->Close();
      } catch (const RunError&) {
      }
    }
    slot.reset();
  }
}

void Channels::Open(int channel, std::string_view name, OpenMode mode) {
  assert(channel >= 1 && channel <= kMaxChannel && "channel number out of range");
  std::string subject(name);
  if (slots_[channel]) throw RunError(DosError::kFileAlreadyOpen, subject);
  auto slot = std::make_unique<Slot>();
  slot->mode = mode;
  slot->name = subject;
  if (mode == OpenMode::kInput) {
    slot->reader = std::make_unique<TextReader>(files_.OpenInput(name, &slot->host_path), subject);
    // A file still being written is not read back at the same time: its
    // reader would see only what has been written out so far, and a phase
    // that writes what it reads (the junkyard listed as a report file)
    // would feed itself until the disk is full.
    for (const auto& other : slots_) {
      if (other && other->writer && files_.file_system().SameFile(other->host_path, slot->host_path)) {
        throw RunError(DosError::kFileAlreadyOpen, subject);
      }
    }
  } else {
    HostName target = files_.ResolveForCreate(name);
    if (target.ok) {
      for (const auto& other : slots_) {
        if (other && files_.file_system().SameFile(other->host_path, target.path)) {
          throw RunError(DosError::kFileAlreadyOpen, subject);
        }
      }
    }
    slot->writer = std::make_unique<TextWriter>(
        mode == OpenMode::kReplace ? files_.OpenReplacement(name, &slot->host_path)
                                   : files_.OpenOutput(name, mode == OpenMode::kAppend, &slot->host_path));
  }
  slots_[channel] = std::move(slot);
}

void Channels::Close(int channel) {
  assert(channel >= 1 && channel <= kMaxChannel && "channel number out of range");
  if (!slots_[channel]) return;
  // The channel is free again even when the file cannot be closed cleanly.
  std::unique_ptr<Slot> slot = std::move(slots_[channel]);
  if (slot->writer) slot->writer->Close();
}

void Channels::CloseAll() {
  // Every channel is closed; the first failure is reported afterwards.
  std::optional<RunError> first_error;
  for (int channel = 1; channel <= kMaxChannel; ++channel) {
    try {
      Close(channel);
    } catch (const RunError& error) {
      if (!first_error) first_error = error;
    }
  }
  if (first_error) throw *first_error;
}

bool Channels::IsOpen(int channel) const {
  return channel >= 1 && channel <= kMaxChannel && slots_[channel] != nullptr;
}

const std::string& Channels::HostPath(int channel) const {
  assert(IsOpen(channel) && "channel is not open");
  return slots_[channel]->host_path;
}

Channels::Slot& Channels::Used(int channel) {
  assert(IsOpen(channel) && "channel is not open");
  return *slots_[channel];
}

TextReader& Channels::Reader(int channel) {
  Slot& slot = Used(channel);
  assert(slot.reader && "channel is not open for input");
  return *slot.reader;
}

TextWriter& Channels::Writer(int channel) {
  Slot& slot = Used(channel);
  assert(slot.writer && "channel is not open for output");
  return *slot.writer;
}

bool Channels::AtEnd(int channel) { return Reader(channel).AtEnd(); }
std::string Channels::ReadLine(int channel) { return Reader(channel).ReadLine(); }
std::string Channels::ReadField(int channel) { return Reader(channel).ReadField(); }
std::string Channels::ReadRecord(int channel) { return Reader(channel).ReadRecord(); }
void Channels::Print(int channel, std::string_view text) { Writer(channel).Print(text); }
void Channels::PrintLine(int channel, std::string_view text) { Writer(channel).PrintLine(text); }
void Channels::WriteRecord(int channel, std::string_view text) { Writer(channel).WriteRecord(text); }

}  // namespace quorvane
