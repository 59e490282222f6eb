// The small network functions of Wrenlib::Net that the web forms and the
// installer use: whether the internet is reachable, and opening a web
// address in the default browser.
//
// Threads: any thread may call.
#ifndef WRENLIB_NET_INTERNET_H_
#define WRENLIB_NET_INTERNET_H_

#include <cstdint>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {

// Whether the internet is reachable: a TCP connection within a short time
// to the host and port of the URL in "URLTest.txt" (the company folder of
// the common application data, its whole content), else of the maker's
// public site, else of a widely used public site (both settings, see
// NetworkSettings.h). The result is kept for 10000 ms: a call within that
// time of the last test returns it without testing. Never logs or throws: a
// test that cannot be made (memory runs out) gives false and is not kept.
WRENLIB_API bool isAvalailable();

// Opens `url` in the default browser. Only a text that URL::isValid accepts
// (beginning "http://" or "https://") is opened; any other gives false. The
// desktop's opener (the setting "BrowserOpener", else xdg-open) is started
// with the URL as its one argument; when it cannot be started, the command
// registered for ".htm" (HKEY_CLASSES_ROOT ".htm", then its
// "\shell\open\command") is cut before its "%1", split by the Windows
// rules, and started with the URL added as one more argument. Never through
// a shell. True when a program was started; false for any failure, memory
// running out included (never throws).
WRENLIB_API bool callExternalBrowser(const std::string& url);

}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNET_H_
