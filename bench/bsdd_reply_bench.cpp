// Reading data-dictionary replies: a class list of 2000 classes in a
// three-level tree and the property list of a class with 300 properties and
// their allowed values. ParseReply (nesting check, property-tree JSON reader
// with UTF-16 escapes) runs beside the stock property-tree reader over the
// same wide text and beside nlohmann's parse of the same reply as UTF-8, so
// the ratio shows what the parser adds; the record benchmarks parse and read
// the records, from the property tree and from the compact document the
// downloads read, and the readers also run alone over a parsed tree.
//
// A cached property list of 300, 3,000 and 30,000 properties (about 0.13, 1.3
// and 13 MB) is read as a download reads its entry file: the file's bytes
// into the compact document, then the records; beside nlohmann parsing the
// same bytes (less work: no records), with the growth per decade.
#include <benchmark/benchmark.h>

#include <boost/property_tree/json_parser.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "Types/Base/Convert.h"
#include "Wrenlib/bSDD/ClassRecords.h"
#include "Wrenlib/bSDD/DictionaryRecords.h"
#include "Wrenlib/bSDD/ReplyTree.h"
#include "Wrenlib/bSDD/internal/ReplyDocument.h"
#include "Wrenlib/bSDD/internal/ReplyReading.h"

namespace {

std::string ClassListReply() {
  std::string out =
      R"({"code":"demo","uri":"https://identifier.example.org/uri/demo-org/demo/1.2",)"
      R"("name":"Demo","version":"1.2","organizationCodeOwner":"demo-org",)"
      R"("organizationNameOwner":"Demo Organisation","defaultLanguageCode":"EN",)"
      R"("isLatestVersion":true,"isVerified":false,"status":"Active","classesCount":20,)"
      R"("classesTotalCount":20,"classesOffset":0,"classes":[)";
  int n = 0;
  auto item = [&](const std::string& parent) {
    const std::string code = "C" + std::to_string(n++);
    return R"({"uri":"https://identifier.example.org/uri/demo-org/demo/1.2/class/)" + code +
           R"(","code":")" + code + R"(","name":"Klasse f\u00fcr )" + code +
           R"(","classType":"Class","referenceCode":")" + code + R"(","parentClassCode":")" +
           parent + R"(","descriptionPart":"Bauteil für Gebäude")";
  };
  for (int a = 0; a < 20; ++a) {
    if (a > 0) out += ",";
    const std::string top = "C" + std::to_string(n);
    out += item("") + R"(,"children":[)";
    for (int b = 0; b < 9; ++b) {
      if (b > 0) out += ",";
      const std::string middle = "C" + std::to_string(n);
      out += item(top) + R"(,"children":[)";
      for (int c = 0; c < 10; ++c) out += (c > 0 ? "," : "") + item(middle) + "}";
      out += "]}";
    }
    out += "]}";
  }
  return out + "]}";
}

std::string ClassPropertiesReply(int count = 300) {
  const std::string counted = std::to_string(count);
  std::string out = R"({"classUri":"https://identifier.example.org/uri/demo-org/demo/1.2/)"
                    R"(class/Door","totalCount":)" +
                    counted + R"(,"offset":0,"count":)" + counted + R"(,"classProperties":[)";
  for (int i = 0; i < count; ++i) {
    const std::string code = "P" + std::to_string(i);
    if (i > 0) out += ",";
    out += R"({"name":")" + code + R"(","uri":"https://identifier.example.org/uri/demo-org/)" +
           R"(demo/1.2/prop/)" + code +
           R"(","description":"Eigenschaft","dataType":"IfcLengthMeasure",)"
           R"("dimension":"1 0 0 0 0 0 0","dimensionLength":1,"dimensionMass":0,)"
           R"("isDynamic":false,"isRequired":true,"minInclusive":0,"maxInclusive":1e4,)"
           R"("propertyCode":")" +
           code + R"(","propertySet":"Pset_DoorCommon","units":["mm","m"],"allowedValues":[)";
    for (int v = 0; v < 5; ++v) {
      out += (v > 0 ? "," : "") + std::string(R"({"code":"V)") + std::to_string(v) +
             R"(","value":"Wert )" + std::to_string(v) + R"(","sortNumber":)" + std::to_string(v) +
             "}";
    }
    out += "]}";
  }
  return out + "]}";
}

const std::string& Reply(int which) {
  static const std::string classes = ClassListReply();
  static const std::string properties = ClassPropertiesReply();
  return which == 0 ? classes : properties;
}

const std::wstring& WideReply(int which) {
  static const std::wstring classes = TypesDll::Convert::UTF8ToUTF16(Reply(0));
  static const std::wstring properties = TypesDll::Convert::UTF8ToUTF16(Reply(1));
  return which == 0 ? classes : properties;
}

void Label(benchmark::State& state) {
  state.SetLabel(state.range(0) == 0 ? "class list" : "class properties");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Reply(static_cast<int>(state.range(0))).size()));
}

void BM_ParseReply(benchmark::State& state) {
  const std::wstring& text = WideReply(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(bSDD::ParseReply(text));
  Label(state);
}
BENCHMARK(BM_ParseReply)->Arg(0)->Arg(1);

void BM_StockPropertyTreeReader(benchmark::State& state) {
  const std::wstring& text = WideReply(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::wistringstream stream(text);
    boost::property_tree::wptree tree;
    boost::property_tree::read_json(stream, tree);
    benchmark::DoNotOptimize(tree);
  }
  Label(state);
}
BENCHMARK(BM_StockPropertyTreeReader)->Arg(0)->Arg(1);

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = Reply(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  Label(state);
}
BENCHMARK(BM_NlohmannParse)->Arg(0)->Arg(1);

void BM_ParseAndReadRecords(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::wstring& text = WideReply(which);
  for (auto _ : state) {
    if (which == 0) {
      bSDD::DictionaryClassesResponseContract_v1_Classes reply;
      benchmark::DoNotOptimize(reply.read(bSDD::ParseReply(text)));
      benchmark::DoNotOptimize(reply);
    } else {
      bSDD::ClassPropertiesContract_v1 reply;
      benchmark::DoNotOptimize(reply.read(bSDD::ParseReply(text)));
      benchmark::DoNotOptimize(reply);
    }
  }
  Label(state);
}
BENCHMARK(BM_ParseAndReadRecords)->Arg(0)->Arg(1);

void BM_DocumentAndReadRecords(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::wstring& text = WideReply(which);
  for (auto _ : state) {
    const bSDD::ReplyDocument document(text);
    if (which == 0) {
      bSDD::DictionaryClassesResponseContract_v1_Classes reply;
      benchmark::DoNotOptimize(bSDD::readReply(reply, document.root()));
      benchmark::DoNotOptimize(reply);
    } else {
      bSDD::ClassPropertiesContract_v1 reply;
      benchmark::DoNotOptimize(bSDD::readReply(reply, document.root()));
      benchmark::DoNotOptimize(reply);
    }
  }
  Label(state);
}
BENCHMARK(BM_DocumentAndReadRecords)->Arg(0)->Arg(1);

// The readers alone, over a tree parsed once.
void BM_ReadRecords(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const bSDD::ReplyTree tree = bSDD::ParseReply(WideReply(which));
  for (auto _ : state) {
    if (which == 0) {
      bSDD::DictionaryClassesResponseContract_v1_Classes reply;
      benchmark::DoNotOptimize(reply.read(tree));
      benchmark::DoNotOptimize(reply);
    } else {
      bSDD::ClassPropertiesContract_v1 reply;
      benchmark::DoNotOptimize(reply.read(tree));
      benchmark::DoNotOptimize(reply);
    }
  }
  Label(state);
}
BENCHMARK(BM_ReadRecords)->Arg(0)->Arg(1);

// Cached property lists of `count` properties, as the bytes of an entry
// file: UTF-8, each description with a letter beyond ASCII.
const std::string& CachedProperties(int count) {
  static std::map<int, std::string> files;
  std::string& file = files[count];
  if (file.empty()) {
    file = ClassPropertiesReply(count);
    const std::string plain = "\"Eigenschaft\"";
    const std::string accented = "\"Eigenschaft der T\xC3\xBCr\"";
    for (std::size_t at = file.find(plain); at != std::string::npos;
         at = file.find(plain, at + accented.size())) {
      file.replace(at, plain.size(), accented);
    }
  }
  return file;
}

void BM_CachedPropertyListRead(benchmark::State& state) {
  const std::string& bytes = CachedProperties(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const bSDD::ReplyDocument document(bytes);
    bSDD::ClassPropertiesContract_v1 reply;
    benchmark::DoNotOptimize(bSDD::readReply(reply, document.root()));
    benchmark::DoNotOptimize(reply);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CachedPropertyListRead)
    ->Arg(300)
    ->Arg(3000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);

void BM_CachedPropertyListNlohmann(benchmark::State& state) {
  const std::string& bytes = CachedProperties(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(bytes));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CachedPropertyListNlohmann)
    ->Arg(300)
    ->Arg(3000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
