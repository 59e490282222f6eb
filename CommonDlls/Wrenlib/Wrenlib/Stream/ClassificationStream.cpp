// The stream form of the classification references and their lists, and
// their round-trip self tests.
#include <cstdlib>
#include <string>

#include "Types/Elements/ItemClassification.h"
#include "Wrenlib/Stream/Keywords.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/Stream/internal/RecordValues.h"

namespace TypesDll {
namespace ItemClassification {

namespace {

// Positions in the classification table.
enum Key : int {
  // fromStream compares found.index with these numbers, so they must follow the order of
  // ItemClassificationKeywords. kReference marks a nested reference in a list; the rest are the
  // members of one reference.
  kReference = 0,  // "cr"
  kLocation = 1,   // "L"
  kIdentification = 2,
  kName = 3,
  kSource = 4,
  kEdition = 5,
  kYear = 6,
  kMonth = 7,
  kDay = 8,
  kClassificationName = 9  // "CN"
};

}  // namespace

// Writes all nine members every time, empty strings and zero date parts included. The keys are
// texts here, while fromStream matches them by their table position.
Wrenlib::TML::Stream ClassificationReference::toStream() const {
  namespace values = Wrenlib::TML::values;
  Wrenlib::TML::Stream out;
  out.Write("L", location);
  out.Write("R", identification);
  out.Write("N", name);
  out.Write("S", classification.source);
  out.Write("E", classification.edition);
  // The three date parts go out through WriteInt, and fromStream reads them back with
  // stream.ReadInt at the block's end.
  values::WriteInt(out, "y", classification.date.year);
  values::WriteInt(out, "m", classification.date.month);
  values::WriteInt(out, "d", classification.date.day);
  out.Write("CN", classification.name);
  return out;
}

bool ClassificationReference::fromStream(const Wrenlib::TML::Stream& stream) {
  // Clearing first means a key absent from the stream leaves its member at the cleared value, not
  // at what the object held before.
  clear();
  return Wrenlib::TML::values::ReadRecords(
      stream, Wrenlib::TML::ItemClassificationKeywords(),
      [&](const Wrenlib::TML::Stream::block& found) {
        switch (found.index) {
          case kLocation:
            location = found.ReadString();
            break;
          case kIdentification:
            identification = found.ReadString();
            break;
          case kName:
            name = found.ReadString();
            break;
          case kSource:
            classification.source = found.ReadString();
            break;
          case kEdition:
            classification.edition = found.ReadString();
            break;
          case kYear:
            classification.date.year = stream.ReadInt(found.end);
            break;
          case kMonth:
            classification.date.month = stream.ReadInt(found.end);
            break;
          case kDay:
            classification.date.day = stream.ReadInt(found.end);
            break;
          case kClassificationName:
            classification.name = found.ReadString();
            break;
          // kReference also lands here, since only the list reads it.
          default:
            break;  // skipped by the block
        }
      });
}

// Round trip: fill, write, parse the text into a new stream, read it and compare. fromStream's own
// result is ignored, so equality alone decides.
bool ClassificationReference::test() {
  ClassificationReference written;
  written.test_fill_datas();
  const Wrenlib::TML::Stream copy(written.toStream().GetText());
  ClassificationReference read;
  read.fromStream(copy);
  return read == written;
}

Wrenlib::TML::Stream ClassificationReferenceList::toStream() const {
  Wrenlib::TML::Stream out;
  for (const ClassificationReference& reference : references) {
    // Each reference becomes one nested "cr" record holding its own stream text, in list order; an
    // empty list gives an empty stream.
    out.WriteRecord("cr", reference.toStream().GetText());
  }
  return out;
}

bool ClassificationReferenceList::fromStream(const Wrenlib::TML::Stream& stream) {
  clear();
  return Wrenlib::TML::values::ReadRecords(stream, Wrenlib::TML::ItemClassificationKeywords(),
                                           [&](const Wrenlib::TML::Stream::block& found) {
                                             // Blocks of any other key are passed over, so only
                                             // the nested references add entries.
                                             if (found.index != kReference) return;
                                             const auto sub =
                                                 found.ReadStream<Wrenlib::TML::Stream>();
                                             ClassificationReference reference;
                                             // A "cr" block whose body cannot be read as a stream
                                             // still adds a cleared reference, so the list keeps
                                             // one entry per record.
                                             if (sub) reference.fromStream(*sub);
                                             references.push_back(std::move(reference));
                                           });
}

bool ClassificationReferenceList::test() {
  ClassificationReferenceList written;
  // Between 0 and 199 references, so the empty list is among the cases tried.
  written.references.resize(static_cast<std::size_t>(std::rand() % 200));
  for (ClassificationReference& reference : written.references) reference.test_fill_datas();
  const Wrenlib::TML::Stream copy(written.toStream().GetText());
  ClassificationReferenceList read;
  read.fromStream(copy);
  return read == written;
}

}  // namespace ItemClassification
}  // namespace TypesDll
