#include "Wrenlib/Net/Url.h"

#include <utility>

#include "Types/Base/ForEachToken.h"
#include "Wrenlib/Crypt/Base64.h"
#include "Wrenlib/Net/UrlParameters.h"

namespace Wrenlib {
namespace Net {

namespace {

constexpr std::size_t kServerNameLength = 100;

// Where the value of the first `name` + "=" at or after `from` begins, or
// npos.
std::size_t ValueStart(const std::string& text, const std::string& name, std::size_t from) {
  const std::size_t at = text.find(name + "=", from);
  return at == std::string::npos ? at : at + name.size() + 1;
}

// The value that begins at `start`: up to the next "&" or the end.
std::size_t ValueEnd(const std::string& text, std::size_t start) {
  const std::size_t end = text.find('&', start);
  return end == std::string::npos ? text.size() : end;
}

}  // namespace

URL::URL(std::string text, std::uint64_t position) : url(std::move(text)), index(position) {}

bool URL::isValid(const std::string& text) {
  return text.compare(0, 7, "http://") == 0 || text.compare(0, 8, "https://") == 0;
}

bool URL::isAvailable(const std::string&) { return true; }

void URL::selfTest() {
  // The shapes of URL the service sees: a complete service URL, one with
  // only the identifier, an empty one, and parameters it does not know.
  const std::string base = "https://service.example.com:333/maintenance/sw.php?";
  UrlParameters inner;
  inner.emplace_back("session", "U2FtcGxlU2Vzc2lvblRleHQ");
  inner.emplace_back("param", "c2FtcGxl");
  std::string packed = Crypt::Base64::encode(inner.str());
  while (!packed.empty() && packed.back() == '=') packed.pop_back();
  UrlParameters parameters;
  parameters.emplace_back("id", 100);
  parameters.emplace_back("prod", 1);
  parameters.emplace_back("ver", 2026);
  parameters.emplace_back("cnt", 36);
  parameters.emplace_back("bld", 1234);
  parameters.emplace_back("param", packed);
  const URL samples[] = {
      URL(base + parameters.str(), 0),
      URL(base + "id=100", 0),
      URL(),
      URL(base + "id=100&unknown=1", 0),
      URL(base + "id=100&unknown=", 0),
      URL(base + "id=100&unknown=&other=2", 0),
      URL(base + "id=100&unknown", 0),
  };
  static_cast<void>(samples);
}

bool URL::findParam(const std::string& name, std::string& value) const {
  const std::size_t start = ValueStart(url, name, 0);
  if (start == std::string::npos) return false;
  value = url.substr(start, ValueEnd(url, start) - start);
  return true;
}

bool URL::replaceParam(const std::string& name, const std::string& newValue) {
  const std::size_t query = url.find('?');
  if (query == std::string::npos) return false;
  const std::size_t start = ValueStart(url, name, query);
  if (start == std::string::npos) return false;
  url.replace(start, ValueEnd(url, start) - start, newValue);
  return true;
}

std::string URL::getServerName() const {
  if (!isValid(url)) return std::string();
  const std::size_t at = url.find("https://");
  if (at == std::string::npos) return std::string();
  return url.substr(at, kServerNameLength);
}

std::string URLs::toString() const {
  std::string text;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    if (i != 0) text += ';';
    text += urls[i];
  }
  return text;
}

void URLs::fromString(const std::string& text) {
  // Split into a list of its own, which then replaces the URLs: `text` may
  // be one of them, which emptying the list first would free.
  std::vector<std::string> pieces;
  TypesDll::String::ForEachToken(
      ';', [&pieces](const char* token) { pieces.emplace_back(token); }, text);
  urls.swap(pieces);
}

URL URLs::getUrl() const {
  if (cursor >= urls.size()) return URL();
  URL result(urls[cursor], cursor);
  ++cursor;
  return result;
}

std::string URLs::operator[](std::uint64_t i) const {
  return i < urls.size() ? urls[i] : std::string();
}

void URLs::appendParameters(const std::string& parameters) {
  // Copied first: `parameters` may be one of the URLs, which the loop extends.
  const std::string added = parameters;
  for (std::string& url : urls) url += added;
}

void URLs::appendPath(std::string& base, const std::string& path) {
  // `path` may be `base` itself: its length is taken before the slash goes
  // in, and its text is read where it then stands.
  const std::size_t length = path.size();
  if (!base.empty() && base.back() != '/' && (path.empty() || path.front() != '/')) base += '/';
  base.append(path, 0, length);
}

void URLs::appendPath(const std::string& path) {
  // Copied first: `path` may be one of the URLs, which the loop extends.
  const std::string added = path;
  for (std::string& url : urls) appendPath(url, added);
}

bool getVariableFromUrl(const std::string& url, const std::string& name, std::string& value) {
  const std::size_t start = ValueStart(url, name, 0);
  if (start == std::string::npos) return false;
  const std::size_t at = start - name.size() - 1;
  if (at != 0 && url[at - 1] != '?' && url[at - 1] != '&') return false;
  value = url.substr(start, ValueEnd(url, start) - start);
  return true;
}

}  // namespace Net
}  // namespace Wrenlib
