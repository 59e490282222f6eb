// Daily statistics files are read back from the per-user folder before an
// upload, where anything may have changed them. Arbitrary bytes, cut into
// daily files at each 0x1E byte (a byte no daily file can hold but in a
// refused one), go through the merge: nothing escapes but the missing-path
// error of a file without "dailyStatistics"; each file is accepted, refused
// or stops the merge exactly as the property tree's reader decides, and the
// merged file holds the bytes a tree of the accepted files writes; and
// whatever the merge writes reads back to the same elements and the same
// bytes.
#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/json_parser/error.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "Wrenlib/Telemetry/internal/DailyStatisticsMerge.h"
#include "Wrenlib/Telemetry/internal/JsonTree.h"
#include "Wrenlib/Telemetry/internal/StatisticsFiles.h"
#include "Wrenlib/internal/JsonNesting.h"

namespace {

using Telemetrics::DailyStatisticsMerge;

// The tree the merge's reading rules give, built the slow way: the property
// tree's reader over the bytes as characters, the first "dailyStatistics" of
// the top.
enum class Outcome { kAppended, kRefused, kNoArray };

// Each byte as the character of its value.
std::wstring Widened(const std::string& bytes) {
  return std::wstring(reinterpret_cast<const unsigned char*>(bytes.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size());
}

Outcome ReferenceAppend(const std::string& bytes, boost::property_tree::wptree& merged) {
  boost::property_tree::wptree file;
  try {
    file = Wrenlib::internal::ParseWideJson(Widened(bytes), Telemetrics::kMaxDailyFileDepth);
  } catch (const boost::property_tree::json_parser::json_parser_error&) {
    return Outcome::kRefused;
  }
  const auto found = file.find(L"dailyStatistics");
  if (found == file.not_found()) return Outcome::kNoArray;
  for (const auto& element : found->second) merged.push_back(element);
  return Outcome::kAppended;
}

// The telemetry files' form of a tree, written the slow way: every value a
// string, "" for a node without children, an array when every name is
// empty, else an object; names and texts escaped alike.
void AppendQuoted(std::string& out, const std::wstring& text) {
  out += '"';
  Telemetrics::append_escaped(out, text.data(), text.data() + text.size());
  out += '"';
}

void WriteReference(std::string& out, const boost::property_tree::wptree& node, int level) {
  if (node.empty()) {
    AppendQuoted(out, node.data());
    return;
  }
  bool array = true;
  for (const auto& child : node) array = array && child.first.empty();
  out += array ? "[\r\n" : "{\r\n";
  std::size_t left = node.size();
  for (const auto& child : node) {
    out.append(static_cast<std::size_t>(level + 1) * 4, ' ');
    if (!array) {
      AppendQuoted(out, child.first);
      out += ": ";
    }
    WriteReference(out, child.second, level + 1);
    out += --left > 0 ? ",\r\n" : "\r\n";
  }
  out.append(static_cast<std::size_t>(level) * 4, ' ');
  out += array ? ']' : '}';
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
  boost::property_tree::wptree reference;
  for (const std::string& file : Files(data, size)) {
    const Outcome outcome = Append(file, merge);
    Check(outcome == ReferenceAppend(file, reference), "a file is taken as the tree reader says");
    // The upload stops at a file without the array.
    if (outcome == Outcome::kNoArray) return 0;
  }
  const std::string written = std::move(merge).Finish();
  std::string expected = "{\r\n    \"dailyStatistics\": ";
  WriteReference(expected, reference, 1);
  expected += "\r\n}\r\n";
  Check(written == expected, "the merged file holds the bytes of the tree");

  // Names and texts come back as they were read, whatever their characters.
  const boost::property_tree::wptree reread =
      Wrenlib::internal::ParseWideJson(Widened(written), Telemetrics::kMaxDailyFileDepth);
  Check(reread.get_child(L"dailyStatistics") == reference,
        "a merged file reads back to the elements it was written from");

  DailyStatisticsMerge again;
  Check(again.Append(written), "a merged file reads back");
  Check(std::move(again).Finish() == written, "a merged file keeps its bytes");
  return 0;
}
