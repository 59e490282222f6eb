// URL texts from servers and DNS records through the parameter lookups, the
// parameter replacement and the list splitting: no read past the text, and
// the operations agree with each other. The first byte gives the length of
// the parameter name taken from the following bytes; the rest is the URL.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "Wrenlib/Net/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Wrenlib::Net::URL;
  using Wrenlib::Net::URLs;
  if (size == 0) return 0;
  const std::size_t nameLength = std::min<std::size_t>(data[0] % 16, size - 1);
  const std::string name(reinterpret_cast<const char*>(data) + 1, nameLength);
  const std::string text(reinterpret_cast<const char*>(data) + 1 + nameLength,
                         size - 1 - nameLength);

  URL url(text, 0);
  std::string found = "\x01";
  const bool hasParam = url.findParam(name, found);
  Check(hasParam == (text.find(name + "=") != std::string::npos), "findParam finds name=");
  if (hasParam) {
    Check(found.find('&') == std::string::npos, "a value ends before '&'");
    Check(text.find(name + "=" + found) != std::string::npos, "the value is part of the text");
  } else {
    Check(found == "\x01", "a failed lookup leaves the value");
  }

  std::string variable;
  if (Wrenlib::Net::getVariableFromUrl(text, name, variable)) {
    Check(hasParam && variable == found, "a variable is the first parameter of its name");
  }

  const bool replaced = url.replaceParam(name, "R");
  if (replaced) {
    const std::size_t query = text.find('?');
    Check(query != std::string::npos, "replaced only with a query");
    Check(url.url.compare(0, query + 1, text, 0, query + 1) == 0, "text before '?' kept");
    std::string after;
    Check(URL(url.url.substr(query), 0).findParam(name, after) && after == "R",
          "the replaced value is found after '?'");
  } else {
    Check(url.url == text, "a failed replacement leaves the text");
  }
  Check(url.getServerName().size() <= 100, "server name at most 100 characters");

  URLs list;
  list.fromString(text);
  Check(list.toString() == text.substr(0, text.find('\0')), "split and join give the text");
  for (std::uint64_t i = 0; i < list.urls.size(); ++i) {
    const URL next = list.getUrl();
    Check(next.index == i && next.url == list[i], "getUrl hands out the list in order");
  }
  const URL end = list.getUrl();
  Check(end.url.empty() && end.index == 0, "an empty URL at the end");
  return 0;
}
