// The installer package list reader on any text: no crash, and what it read
// writes a text that reads back to the same packages and the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "Wrenlib/Net/Installer.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using Wrenlib::Net::Installer::Package;
using Wrenlib::Net::Installer::Packages;

bool Same(const Package& a, const Package& b) {
  return a.identifier == b.identifier && a.version == b.version && a.description == b.description &&
         a.file == b.file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text =
      size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
  using Wrenlib::TML::Stream;

  Packages first;
  Check(first.fromStream(Stream(text)), "list reader returns true");
  const std::string written = first.toStream().GetText();
  Packages second;
  Check(second.fromStream(Stream(written)), "list reader returns true");
  Check(second.size() == first.size(), "every package reads back");
  for (std::size_t i = 0; i < first.size(); ++i) {
    Check(Same(first[i], second[i]), "a package reads back the same");
  }
  Check(second.toStream().GetText() == written, "written text reads back the same");

  Package one;
  Check(one.fromStream(Stream(text)), "package reader returns true");
  Package again;
  Check(again.fromStream(one.toStream()), "package reader returns true");
  Check(Same(one, again), "a package record reads back the same");
  return 0;
}
