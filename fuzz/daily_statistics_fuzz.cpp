// Daily statistics files are read back from the per-user folder before an
// upload, where anything may have changed them. Arbitrary bytes, cut into
// daily files at each 0x1E byte (a byte no daily file can hold but in a
// refused one), go through the merge: nothing escapes but the missing-path
// error of a file without "dailyStatistics"; each file is accepted, refused
// or stops the merge exactly as the property tree's reader decides, and the
// merged file holds the bytes a tree of the accepted files writes; and
// whatever the merge writes reads back to the same bytes.
#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/json_parser/error.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "Types/Platform/CodePage.h"
#include "Wrenlib/Telemetry/internal/DailyStatisticsMerge.h"
#include "Wrenlib/Telemetry/internal/JsonTree.h"
#include "Wrenlib/Telemetry/internal/StatisticsFiles.h"
#include "Wrenlib/internal/JsonNesting.h"

namespace {

using Telemetrics::DailyStatisticsMerge;
using Telemetrics::JsonTree;

// The tree the merge's reading rules give, built the slow way: the property
// tree's reader over the bytes as characters, the first "dailyStatistics" of
// the top, names above U+00FF in UTF-8.
std::string MemberName(const std::wstring& name) {
  for (wchar_t c : name) {
    if (c > 0xFF) return platform::Utf16ToUtf8(name.data(), name.size());
  }
  return std::string(name.begin(), name.end());
}

JsonTree ToJsonTree(const boost::property_tree::wptree& tree) {
  JsonTree out(tree.data());
  for (const auto& child : tree) out.add_member(MemberName(child.first), ToJsonTree(child.second));
  return out;
}

enum class Outcome { kAppended, kRefused, kNoArray };

Outcome ReferenceAppend(const std::string& bytes, JsonTree& merged) {
  const std::wstring text(reinterpret_cast<const unsigned char*>(bytes.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size());
  boost::property_tree::wptree file;
  try {
    file = Wrenlib::internal::ParseWideJson(text, Telemetrics::kMaxDailyFileDepth);
  } catch (const boost::property_tree::json_parser::json_parser_error&) {
    return Outcome::kRefused;
  }
  const auto found = file.find(L"dailyStatistics");
  if (found == file.not_found()) return Outcome::kNoArray;
  for (const auto& element : found->second) {
    merged.add_member(MemberName(element.first), ToJsonTree(element.second));
  }
  return Outcome::kAppended;
}

Outcome Append(const std::string& bytes, DailyStatisticsMerge& merge) {
  try {
    return merge.Append(bytes) ? Outcome::kAppended : Outcome::kRefused;
  } catch (const boost::property_tree::ptree_bad_path&) {
    return Outcome::kNoArray;
  }
}

std::vector<std::string> Files(const uint8_t* data, size_t size) {
  std::vector<std::string> files(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0x1E) {
      files.emplace_back();
    } else {
      files.back().push_back(static_cast<char>(data[i]));
    }
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DailyStatisticsMerge merge;
  JsonTree reference;
  for (const std::string& file : Files(data, size)) {
    const Outcome outcome = Append(file, merge);
    Check(outcome == ReferenceAppend(file, reference), "a file is taken as the tree reader says");
    // The upload stops at a file without the array.
    if (outcome == Outcome::kNoArray) return 0;
  }
  const std::string written = std::move(merge).Finish();
  JsonTree root;
  root.add_child("dailyStatistics", std::move(reference));
  Check(written == root.write(), "the merged file holds the bytes of the tree");

  DailyStatisticsMerge again;
  Check(again.Append(written), "a merged file reads back");
  Check(std::move(again).Finish() == written, "a merged file keeps its bytes");
  return 0;
}
