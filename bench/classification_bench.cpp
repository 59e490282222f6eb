// Reading a classification database from its XML text, beside Boost's
// property-tree XML reader, which a user would reach for: both parse the
// same document into a tree in memory (the reference only parses; the path
// also builds the database's groups and entry tree from it). Bytes per
// second. Also the look-up of a code, a depth-first search over the tree.
#include <benchmark/benchmark.h>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <sstream>
#include <string>

#include "Types/Elements/ClassificationDatabase.h"
#include "Types/Elements/internal/ClassificationDatabase.h"

namespace {

namespace IC = TypesDll::ItemClassification;

// One group of 20 x 20 x 5 entries, codes "a.b.c".
const std::string& DatabaseText() {
  static const std::string text = [] {
    IC::Database::File database;
    database.name = "Bench";
    IC::Database::Rule rule;
    rule.name = "Group";
    rule.classNames = {"IfcWall", "IfcSlab"};
    for (int a = 0; a < 20; ++a) {
      const std::string top = std::to_string(a);
      rule.data.addEntry(top, "Entry " + top, '.');
      for (int b = 0; b < 20; ++b) {
        const std::string middle = top + "." + std::to_string(b);
        rule.data.addEntry(middle, "Entry " + middle, '.');
        for (int c = 0; c < 5; ++c) {
          const std::string code = middle + "." + std::to_string(c);
          rule.data.addEntry(code, "Entry " + code, '.');
        }
      }
    }
    database.groups.push_back(rule);
    return IC::internal::SaveDatabaseText(database);
  }();
  return text;
}

void BM_LoadDatabaseText(benchmark::State& state) {
  const std::string& text = DatabaseText();
  for (auto _ : state) {
    IC::Database::File database;
    benchmark::DoNotOptimize(IC::internal::LoadDatabaseText(text, database));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadDatabaseText);

void BM_PropertyTreeReadXml(benchmark::State& state) {
  const std::string& text = DatabaseText();
  for (auto _ : state) {
    std::istringstream in(text);
    boost::property_tree::ptree tree;
    boost::property_tree::read_xml(in, tree);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PropertyTreeReadXml);

void BM_FindEntry(benchmark::State& state) {
  IC::Database::File database;
  IC::internal::LoadDatabaseText(DatabaseText(), database);
  IC::Database::Rule* rule = nullptr;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&database.findEntry("19.19.4", rule));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FindEntry);

}  // namespace
