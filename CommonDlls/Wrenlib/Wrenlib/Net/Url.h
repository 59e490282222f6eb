// Wrenlib::Net::URL, URLs and getVariableFromUrl: the service addresses of
// the network client as plain narrow texts.
//
// Nothing here escapes, encodes or decodes: names, values and paths are
// used exactly as the caller passes them, and a parameter is looked up as
// the bytes of its name followed by "=".
//
// Failures: nothing throws (except std::bad_alloc) or logs; a lookup that
// finds nothing says so through its result.
//
// Threads: plain values without locks. A URLs value's cursor moves inside
// the const getUrl, so one URLs object is used by one thread at a time;
// copies are independent, each with its own cursor.
#ifndef WRENLIB_NET_URL_H_
#define WRENLIB_NET_URL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {

// One URL text and its position in the URLs list it was taken from (0 when
// it was not taken from a list).
class WRENLIB_API URL {
 public:
  URL() = default;
  URL(std::string text, std::uint64_t position);

  // True when `text` begins with "http://" or "https://" (exact,
  // case-sensitive).
  static bool isValid(const std::string& text);
  // Always true: every URL counts as reachable here.
  static bool isAvailable(const std::string& text);
  // Builds the sample service URLs and discards them; checks nothing and
  // has no effect.
  static void selfTest();

  // Finds the first `name` + "=" anywhere in the text (the character before
  // it is not examined) and gives back what follows, up to the next "&" or
  // the end. False, `value` untouched, when there is none.
  bool findParam(const std::string& name, std::string& value) const;
  // Replaces the value of the first `name` + "=" at or after the first "?"
  // (up to the next "&" or the end) by `newValue`, keeping the rest. False,
  // the text unchanged, for an empty text, a text without "?" or a name not
  // found there: a missing parameter is never added.
  bool replaceParam(const std::string& name, const std::string& newValue);
  // For a valid URL holding "https://": the text from its first "https://"
  // on, at most 100 characters. Otherwise empty.
  std::string getServerName() const;

  std::string url;
  std::uint64_t index = 0;
};

// Alternative service URLs in order of preference, handed out one after
// the other by a cursor. A text given to an operation may be one of the
// list's own URLs: it is used as it was before the call.
class WRENLIB_API URLs {
 public:
  // The URLs joined by ";" ("" for an empty list).
  std::string toString() const;
  // Empties the list and splits a non-empty `text` at every ";" into it,
  // empty texts included; the text ends at its first zero byte. The cursor
  // stays where it was.
  void fromString(const std::string& text);
  // The URL at the cursor, with `index` the cursor, and the cursor moves on;
  // at or past the end an empty URL of index 0, and the cursor stays.
  URL getUrl() const;
  // The i-th URL, or "" outside the list. The cursor does not move.
  std::string operator[](std::uint64_t i) const;
  // Appends `parameters` unchanged to every URL.
  void appendParameters(const std::string& parameters);
  // Appends `path` to `base` with one "/" between them, unless the base is
  // empty, already ends with "/" or the path begins with "/". An empty path
  // thus adds a lone "/", and "a/" with "/b" gives "a//b". `path` may be
  // `base` itself ("a" gives "a/a").
  static void appendPath(std::string& base, const std::string& path);
  // appendPath on every URL of the list.
  void appendPath(const std::string& path);

  mutable std::uint64_t cursor = 0;
  std::vector<std::string> urls;
};

// Reads variable `name` of `url`: the first `name` + "=" must stand at the
// start or right after "?" or "&" (later occurrences are not examined); the
// value is what follows up to the next "&" or the end, an empty value being
// a success. False, `value` untouched, otherwise.
WRENLIB_API bool getVariableFromUrl(const std::string& url, const std::string& name,
                                    std::string& value);

}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_URL_H_
