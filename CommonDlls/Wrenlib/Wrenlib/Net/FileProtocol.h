// The answer of the file-protocol form: which file-transfer endpoint and
// credentials the installation uses for uploads, as the web service names
// them, and its records in the keyword-tagged stream.
//
// The answer record holds up to four text records: "PR" (the protocol) and
// "SV" (the server), written when not empty, "ACC" (the account) and "PW"
// (the password), written when present and not empty. Records of other keys
// are skipped when read; a later record of the same key wins.
//
// Threads: the records are plain data, used by one thread at a time. The
// keyword table is shared and safe from any thread.
#ifndef WRENLIB_NET_FILEPROTOCOL_H_
#define WRENLIB_NET_FILEPROTOCOL_H_

#include <cstdint>
#include <optional>
#include <string>

#include "Types/Elements/KeywordTable.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace CRM {

// The keyword table of the file-protocol answers: 34 keys, index = position.
// The answer uses positions 13 to 16; the others hold keys that no record
// reads.
class WRENLIB_API Keywords : public Wrenlib::TML::KeywordsA {
 public:
  enum Index : int {
    kProtocol = 13,  // "PR"
    kServer = 14,    // "SV"
    kAccount = 15,   // "ACC"
    kPassword = 16,  // "PW"
  };
  static constexpr int kCount = 34;

  void Init() const override;
  // The keyword at `index` (0 to 33).
  static const char* Key(int index);
};

namespace FileProtocol {

// The request of the form.
struct WRENLIB_API QueryData {
  std::string pwd;         // the installation's serial text
  std::int32_t build = 0;  // the host's build number
};

// The answer of the form.
class WRENLIB_API QueryResponse {
 public:
  // Empties both texts and makes both optionals absent.
  void clear();
  // Clears, then reads the answer record from the stream's cursor to its
  // end. Always true.
  bool fromStream(const Wrenlib::TML::Stream& stream);
  // A new stream holding the answer record.
  Wrenlib::TML::Stream toStream() const;

  std::string protocol;
  std::string server;
  std::optional<std::string> account;
  std::optional<std::string> password;
};

}  // namespace FileProtocol
}  // namespace CRM
}  // namespace Wrenlib

#endif  // WRENLIB_NET_FILEPROTOCOL_H_
