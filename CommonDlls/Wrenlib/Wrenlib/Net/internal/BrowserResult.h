// Internal to Wrenlib: the reading of a result file's text, for the result
// objects and the tests.
#ifndef WRENLIB_NET_INTERNAL_BROWSERRESULT_H_
#define WRENLIB_NET_INTERNAL_BROWSERRESULT_H_

#include <boost/property_tree/ptree.hpp>
#include <string>

#include "Wrenlib/Net/BrowserResult.h"

namespace Wrenlib {
namespace Browser {

namespace internal {
// The reader's way to a result's protected key reading.
struct ResultAccess {
  static void ProcessTree(BrowserResultBase& result, const boost::property_tree::ptree& tree) {
    result.processResult(tree);
  }
};

// Parses `text` as a result file and lets `result` read its keys; false on
// a parse error, a missing key or a value that does not convert, and when
// memory runs out. Elements may nest at most kMaxResultDepth deep (checked
// before parsing).
bool ReadResultText(const std::string& text, BrowserResultBase& result);
constexpr int kMaxResultDepth = 64;
}  // namespace internal

}  // namespace Browser
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_BROWSERRESULT_H_
