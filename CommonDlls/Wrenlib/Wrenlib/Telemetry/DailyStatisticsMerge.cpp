#include "Wrenlib/Telemetry/internal/DailyStatisticsMerge.h"

#include <boost/property_tree/json_parser/error.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cstring>
#include <utility>

#include "Wrenlib/Telemetry/internal/JsonTree.h"
#include "Wrenlib/internal/JsonReader.h"

namespace Telemetrics {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr int kIndent = 4;
constexpr char kEmptyName[] = "\"\": ";
constexpr wchar_t kArrayName[] = L"dailyStatistics";

}  // namespace

// The handler of one daily file: finds the top object's first
// "dailyStatistics" and writes every value below it into the merged text;
// everything else is only read.
class DailyStatisticsMerge::FileReader {
 public:
  explicit FileReader(DailyStatisticsMerge& merge) : merge_(merge) {}

  bool found() const { return found_; }

  void BeginObject() { BeginList(true); }
  void BeginArray() { BeginList(false); }
  void EndObject() { EndList(); }
  void EndArray() { EndList(); }

  void BeginString(bool key) {
    if (key) {
      // Names are kept where they are looked at: at the top until the array
      // is found, and below the array, where they are written.
      keep_name_ = (depth_ == 1 && !found_) || Writing();
      name_.clear();
      return;
    }
    keep_name_ = false;
    writing_string_ = BeginValue() != nullptr;
    if (writing_string_) merge_.text_ += '"';
  }

  void StringUnits(const char* first, const char* last) {
    if (writing_string_) {
      append_escaped(merge_.text_, first, last);
    } else if (keep_name_) {
      for (; first != last; ++first) name_.push_back(static_cast<unsigned char>(*first));
    }
  }

  void EscapedUnit(unsigned unit) {
    const wchar_t c = static_cast<wchar_t>(unit);
    if (writing_string_) {
      append_escaped(merge_.text_, &c, &c + 1);
    } else if (keep_name_) {
      name_.push_back(c);
    }
  }

  void EndString() {
    if (writing_string_) {
      merge_.text_ += '"';
      writing_string_ = false;
    } else if (keep_name_ && depth_ == 1 && !found_ && name_ == kArrayName) {
      found_ = true;
      array_next_ = true;
    }
    keep_name_ = false;
  }

  void Number(const char* first, const char* last) {
    if (BeginValue() == nullptr) return;
    std::string& text = merge_.text_;
    text += '"';
    text.append(first, last);
    text += '"';
  }

  void Literal(const char* literal) {
    if (BeginValue() == nullptr) return;
    std::string& text = merge_.text_;
    text += '"';
    text += literal;
    text += '"';
  }

 private:
  // Values at depth_ are written: they lie below the array.
  bool Writing() const { return below_ != 0 && depth_ >= below_; }

  // Starts a value at depth_; gives the list it is written into, or null
  // when it is not written.
  Frame* BeginValue() {
    if (array_next_) {
      // The array itself: its values are the merged list's children.
      array_next_ = false;
      return nullptr;
    }
    if (!Writing()) return nullptr;
    const bool at_top = frames_.empty();
    Frame& parent = at_top ? merge_.merged_ : frames_.back();
    const bool named = at_top ? array_is_object_ : parent.named;
    static const std::wstring kNoName;
    merge_.BeginChild(parent, named ? name_ : kNoName);
    return &parent;
  }

  void BeginList(bool object) {
    const bool is_array = array_next_;
    if (const Frame* parent = BeginValue()) {
      Frame frame;
      frame.open = merge_.text_.size();
      frame.level = parent->level + 1;
      frame.named = object;
      frames_.push_back(frame);
      merge_.text_ += object ? '{' : '[';
    } else if (is_array) {
      below_ = depth_ + 1;
      array_is_object_ = object;
    }
    ++depth_;
  }

  void EndList() {
    --depth_;
    if (below_ == 0) return;
    if (depth_ + 1 == below_) {
      below_ = 0;  // the array ends
    } else {
      merge_.Close(frames_.back());
      frames_.pop_back();
    }
  }

  DailyStatisticsMerge& merge_;
  int depth_ = 0;  // lists open around the current value
  bool found_ = false;
  bool array_next_ = false;  // the next value is the array
  int below_ = 0;            // depth of the array's values while it is read; else 0
  bool array_is_object_ = false;
  std::vector<Frame> frames_;  // the written lists open below the array
  std::wstring name_;
  bool keep_name_ = false;
  bool writing_string_ = false;
};

DailyStatisticsMerge::DailyStatisticsMerge() {
  text_ = "{\r\n    \"dailyStatistics\": ";
  merged_.open = text_.size();
  merged_.level = 1;
  // The merged list takes the names of an object's members; an array's
  // elements come with empty names, which are written only once another
  // name has come.
  merged_.named = true;
  merged_.names_when_needed = true;
  text_ += '{';
}

bool DailyStatisticsMerge::Append(const std::string& bytes) {
  const std::size_t size = text_.size();
  // A daily file written by the telemetry is written again as it is: room
  // for its bytes spares the copies of a growing text.
  text_.reserve(size + bytes.size());
  const Frame merged = merged_;
  FileReader reader(*this);
  try {
    Wrenlib::internal::ReadJson(bytes.data(), bytes.data() + bytes.size(), kMaxDailyFileDepth,
                                reader);
  } catch (const boost::property_tree::json_parser::json_parser_error&) {
    Restore(size, merged);
    return false;
  } catch (...) {
    Restore(size, merged);
    throw;
  }
  // Nothing was written without the array.
  if (!reader.found()) {
    throw boost::property_tree::ptree_bad_path("No such node",
                                               boost::property_tree::wpath(kArrayName));
  }
  return true;
}

std::string DailyStatisticsMerge::Finish() && {
  Close(merged_);
  text_ += "\r\n}\r\n";
  return std::move(text_);
}

void DailyStatisticsMerge::Restore(std::size_t size, const Frame& merged) {
  // The first name in the merged list named the children written before it;
  // those of earlier files lose their names again.
  if (merged.all_names_empty && !merged_.all_names_empty && merged.count > 0) {
    text_.resize(size + merged.count * (sizeof kEmptyName - 1));
    RemoveEmptyNames(merged.open, merged.level + 1);
  }
  text_.resize(size);
  merged_ = merged;
}

void DailyStatisticsMerge::BeginChild(Frame& parent, const std::wstring& name) {
  if (parent.named && !name.empty() && parent.all_names_empty) {
    if (parent.names_when_needed) InsertEmptyNames(parent.open, parent.level + 1);
    parent.all_names_empty = false;
  }
  text_ += parent.count == 0 ? kLineEnd : ",\r\n";
  text_.append(static_cast<std::size_t>(parent.level + 1) * kIndent, ' ');
  if (parent.named && !(parent.names_when_needed && parent.all_names_empty)) {
    AppendName(name);
    text_ += ": ";
  }
  ++parent.count;
}

void DailyStatisticsMerge::Close(const Frame& frame) {
  if (frame.count == 0) {
    text_.resize(frame.open);
    text_ += "\"\"";
    return;
  }
  const bool array = !frame.named || frame.all_names_empty;
  if (frame.named && frame.all_names_empty && !frame.names_when_needed) {
    RemoveEmptyNames(frame.open, frame.level + 1);
  }
  text_ += kLineEnd;
  text_.append(static_cast<std::size_t>(frame.level) * kIndent, ' ');
  text_[frame.open] = array ? '[' : '{';
  text_ += array ? ']' : '}';
}

void DailyStatisticsMerge::RemoveEmptyNames(std::size_t open, int level) {
  // A child starts on a line of exactly its indent followed by its name;
  // deeper lines are indented further, and no written text holds a line
  // break of its own.
  const std::string start = kLineEnd + std::string(static_cast<std::size_t>(level) * kIndent, ' ');
  const std::string named = start + kEmptyName;
  std::size_t read = text_.find(named, open);
  std::size_t write = read;
  while (read != std::string::npos) {
    const std::size_t next = text_.find(named, read + named.size());
    const std::size_t end = next == std::string::npos ? text_.size() : next;
    std::memmove(&text_[write], &text_[read], start.size());
    write += start.size();
    const std::size_t rest = end - read - named.size();
    std::memmove(&text_[write], &text_[read + named.size()], rest);
    write += rest;
    read = next;
  }
  if (write != std::string::npos) text_.resize(write);
}

void DailyStatisticsMerge::InsertEmptyNames(std::size_t open, int level) {
  // A child starts on a line of exactly its indent; a line there that closes
  // a list ends a child.
  const std::string start = kLineEnd + std::string(static_cast<std::size_t>(level) * kIndent, ' ');
  std::vector<std::size_t> children;
  for (std::size_t at = text_.find(start, open); at != std::string::npos;
       at = text_.find(start, at + start.size())) {
    const std::size_t name = at + start.size();
    if (name < text_.size() && text_[name] != ' ' && text_[name] != ']' && text_[name] != '}') {
      children.push_back(name);
    }
  }
  // From the end, each piece moves by the names inserted before it.
  const std::size_t width = sizeof kEmptyName - 1;
  std::size_t end = text_.size();
  text_.resize(end + children.size() * width);
  for (std::size_t i = children.size(); i-- > 0;) {
    std::memmove(&text_[children[i] + (i + 1) * width], &text_[children[i]], end - children[i]);
    std::memcpy(&text_[children[i] + i * width], kEmptyName, width);
    end = children[i];
  }
}

void DailyStatisticsMerge::AppendName(const std::wstring& name) {
  // A name is written as the strings are: a unit above U+00FF as its \u
  // escape, so the merged file reads back to the same name.
  text_ += '"';
  append_escaped(text_, name.data(), name.data() + name.size());
  text_ += '"';
}

}  // namespace Telemetrics
