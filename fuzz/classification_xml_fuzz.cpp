// Classification databases read from arbitrary XML text.
// Invariants: nothing crashes or recurses without bound; a database that
// loads, written and read again, writes the same text; and any document the
// XML reader takes, written and read again, writes the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Types/Elements/ClassificationDatabase.h"
#include "Types/Elements/internal/ClassificationDatabase.h"
#include "Types/Elements/internal/XmlDocument.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  namespace IC = TypesDll::ItemClassification;

  IC::Database::File database;
  if (IC::internal::LoadDatabaseText(text, database)) {
    const std::string saved = IC::internal::SaveDatabaseText(database);
    IC::Database::File again;
    Require(IC::internal::LoadDatabaseText(saved, again));
    Require(IC::internal::SaveDatabaseText(again) == saved);
  }

  TypesDll::Xml::Element root;
  if (TypesDll::Xml::Parse(text, root)) {
    const std::string written = TypesDll::Xml::Write(root, "\n");
    TypesDll::Xml::Element back;
    Require(TypesDll::Xml::Parse(written, back));
    Require(TypesDll::Xml::Write(back, "\n") == written);
  }
  return 0;
}
