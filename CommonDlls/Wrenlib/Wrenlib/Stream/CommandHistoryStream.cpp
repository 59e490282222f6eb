// The stream form of the command recorder: one command record (with a
// selection's or a check item's own records), the whole history, and its
// file.
//
// The record classes are polymorphic without a virtual destructor (the
// layout the host builds against); every record is owned through a shared
// pointer made for its exact class, which clang flags all the same: the
// build exempts this source from that warning
// (tessaron_records_without_virtual_destructor).

#include <memory>
#include <string>

#include "Types/Base/internal/OrOnException.h"
#include "Types/Elements/CommandHistory.h"
#include "Wrenlib/Stream/RecorderKeywords.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/Stream/internal/RecordValues.h"

namespace TypesDll {
namespace Recorder {

namespace {

using Wrenlib::TML::Stream;
using Key = RecorderKeywords::Index;
namespace values = Wrenlib::TML::values;

const std::string& K(Key index) {
  // The keyword texts once, so writing a record makes no key string.
  static const std::string* const keys = [] {
    static std::string texts[RecorderKeywords::kRecord + 1];
    for (int i = 0; i <= RecorderKeywords::kRecord; ++i) {
      texts[i] = RecorderKeywords::Key(static_cast<Key>(i));
    }
    return texts;
  }();
  return keys[index];
}

// The kind of the object's real class. The stored kind follows the class,
// so a record always reads back as an object of the class it was written
// from, whatever its type field says.
CommandHistory::Command::Type KindOf(const CommandHistory::Command& record) {
  if (dynamic_cast<const CommandHistory::Selection*>(&record) != nullptr) {
    return CommandHistory::Command::eSelection;
  }
  if (dynamic_cast<const CommandHistory::CheckItem*>(&record) != nullptr) {
    return CommandHistory::Command::eCheckItem;
  }
  return CommandHistory::Command::eCommand;
}

// A new, empty record of the class `kind` names, owned through a pointer
// made for that exact class; null for any other number.
std::shared_ptr<CommandHistory::Command> MakeRecord(std::int32_t kind) {
  switch (kind) {
    case CommandHistory::Command::eCommand:
      return std::make_shared<CommandHistory::Command>();
    case CommandHistory::Command::eSelection:
      return std::make_shared<CommandHistory::Selection>();
    case CommandHistory::Command::eCheckItem:
      return std::make_shared<CommandHistory::CheckItem>();
    default:
      return nullptr;
  }
}

}  // namespace

// ---- one record

void CommandHistory::Command::toStream(Stream& stream) const {
  values::WriteInt(stream, K(RecorderKeywords::kType), KindOf(*this));
  for (const std::string& line : m_arguments) stream.Write(K(RecorderKeywords::kArgument), line);
  values::WriteBool(stream, K(RecorderKeywords::kBreak), m_break);
  values::WriteBool(stream, K(RecorderKeywords::kActive), m_active);
  const Location& at = m_location;
  values::WriteInt(stream, K(RecorderKeywords::kFileID), at.metFileID);
  stream.Write(K(RecorderKeywords::kBuildingID), at.buildingID);
  stream.Write(K(RecorderKeywords::kFloorID), at.floorID);
  values::WriteDouble(stream, K(RecorderKeywords::kBx), at.Crt[0]);
  values::WriteDouble(stream, K(RecorderKeywords::kBy), at.Crt[1]);
  values::WriteDouble(stream, K(RecorderKeywords::kTx), at.Crt[2]);
  values::WriteDouble(stream, K(RecorderKeywords::kTy), at.Crt[3]);
  values::WriteDouble(stream, K(RecorderKeywords::kCursorX), at.Cursor[0]);
  values::WriteDouble(stream, K(RecorderKeywords::kCursorY), at.Cursor[1]);
  values::WriteDouble(stream, K(RecorderKeywords::kCursorZ), at.Cursor[2]);
  values::WriteBool(stream, K(RecorderKeywords::kShiftDown), at.ShiftDown);
  values::WriteDouble(stream, K(RecorderKeywords::kFixDirection), at.FixDirection);
  values::WriteInt(stream, K(RecorderKeywords::kTime), m_time);
}

void CommandHistory::Selection::toStream(Stream& stream) const {
  for (std::int32_t id : m_ids) values::WriteInt(stream, K(RecorderKeywords::kSelected), id);
}

void CommandHistory::CheckItem::toStream(Stream& stream) const {
  values::WriteInt(stream, K(RecorderKeywords::kElementID), m_elementID);
  stream.Write(K(RecorderKeywords::kCheckData), m_data);
}

Stream CommandHistory::Command::toStream() const {
  Stream out;
  toStream(out);
  if (const auto* selection = dynamic_cast<const Selection*>(this)) {
    selection->toStream(out);
  } else if (const auto* item = dynamic_cast<const CheckItem*>(this)) {
    item->toStream(out);
  }
  return out;
}

bool CommandHistory::Command::fromStream(const Stream& stream) {
  clear();
  // The class's own parts; null where the object is not of that class, and
  // then their records are ignored.
  auto* const selection = dynamic_cast<Selection*>(this);
  auto* const item = dynamic_cast<CheckItem*>(this);
  const Type kind = KindOf(*this);
  return values::ReadRecords(
      stream, Wrenlib::TML::CommandHistoryKeywords(), [&](const Stream::block& found) {
        switch (found.index) {
          case RecorderKeywords::kType:
            // Another class's kind would leave the type and the class apart.
            if (stream.ReadInt(found.end) == kind) m_type = kind;
            break;
          case RecorderKeywords::kArgument:
            m_arguments.push_back(found.ReadString());
            break;
          case RecorderKeywords::kBreak:
            m_break = found.ReadBool();
            break;
          case RecorderKeywords::kActive:
            m_active = found.ReadBool();
            break;
          case RecorderKeywords::kFileID:
            m_location.metFileID = stream.ReadInt(found.end);
            break;
          case RecorderKeywords::kBuildingID:
            m_location.buildingID = found.ReadString();
            break;
          case RecorderKeywords::kFloorID:
            m_location.floorID = found.ReadString();
            break;
          case RecorderKeywords::kBx:
          case RecorderKeywords::kBy:
          case RecorderKeywords::kTx:
          case RecorderKeywords::kTy:
            m_location.Crt[found.index - RecorderKeywords::kBx] = values::ReadDouble(found);
            break;
          case RecorderKeywords::kCursorX:
          case RecorderKeywords::kCursorY:
          case RecorderKeywords::kCursorZ:
            m_location.Cursor[found.index - RecorderKeywords::kCursorX] = values::ReadDouble(found);
            break;
          case RecorderKeywords::kShiftDown:
            m_location.ShiftDown = found.ReadBool();
            break;
          case RecorderKeywords::kFixDirection:
            m_location.FixDirection = values::ReadDouble(found);
            break;
          case RecorderKeywords::kTime:
            // Written as a 64-bit number, so read as one.
            m_time = stream.ReadInt64(found.end);
            break;
          case RecorderKeywords::kSelected:
            if (selection != nullptr) selection->m_ids.insert(stream.ReadInt(found.end));
            break;
          case RecorderKeywords::kElementID:
            if (item != nullptr) item->m_elementID = stream.ReadInt(found.end);
            break;
          case RecorderKeywords::kCheckData:
            if (item != nullptr) item->m_data = found.ReadString();
            break;
          default:
            break;  // skipped by the block
        }
      });
}

// ---- the history

Stream CommandHistory::toStream() const {
  Stream out;
  out.Write(K(RecorderKeywords::kText), m_text);
  for (const std::shared_ptr<Command>& record : m_records) {
    if (!record) continue;
    values::WriteInt(out, K(RecorderKeywords::kRecordType), KindOf(*record));
    out.WriteRecord(K(RecorderKeywords::kRecord), record->toStream().GetText());
  }
  return out;
}

bool CommandHistory::fromStream(const Stream& stream) {
  clear(false);
  // Made by the last type record and waiting for its command record.
  std::shared_ptr<Command> pending;
  const auto read = [&](const Stream::block& found) {
    switch (found.index) {
      case RecorderKeywords::kRecordType:
        // A number that names no class leaves the pending record as it was.
        if (auto made = MakeRecord(stream.ReadInt(found.end))) pending = std::move(made);
        break;
      case RecorderKeywords::kText:
        m_text = found.ReadString();
        break;
      case RecorderKeywords::kRecord:
        if (pending) {
          if (const auto sub = found.ReadStream<Stream>()) pending->fromStream(*sub);
          m_records.push_back(std::move(pending));
          pending.reset();
        }
        break;
      default:
        break;  // skipped by the block
    }
  };
  return values::ReadRecords(stream, Wrenlib::TML::CommandHistoryKeywords(), read);
}

// Running out of memory while the file is read or written reaches the
// caller: a file that could not be read for want of memory is no missing
// one, and one that could not be written is no failed save.
bool CommandHistory::load(const std::wstring& path) {
  const TypesDll::internal::PassesOutOfMemory passes;
  clear(false);
  Stream stream;
  if (!stream.fromFile(path)) return false;
  return fromStream(stream);
}

bool CommandHistory::save(const std::wstring& path) const {
  const TypesDll::internal::PassesOutOfMemory passes;
  return toStream().toFile(path);
}

}  // namespace Recorder
}  // namespace TypesDll
