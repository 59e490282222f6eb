// Checks shared by the tests of the keyword tables.
#ifndef TESTS_SUPPORT_KEYWORDCHECKS_H_
#define TESTS_SUPPORT_KEYWORDCHECKS_H_

#include <boost/test/unit_test.hpp>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace tessaron_test {

// A table with its map in view, for counting what Init stored.
template <class Table>
class ExposedKeywords : public Table {
 public:
  using Table::map_;
};

// Every index from 0 to size-1 occurs once: no keyword was listed twice.
template <class Table>
void CheckDense(const ExposedKeywords<Table>& table, std::size_t size) {
  table.GetIndex(std::string());
  BOOST_TEST(table.map_.size() == size);
  std::set<int32_t> indices;
  for (const auto& entry : table.map_) indices.insert(entry.second);
  BOOST_TEST(indices.size() == size);
  BOOST_TEST(*indices.begin() == 0);
  BOOST_TEST(*indices.rbegin() == static_cast<int32_t>(size - 1));
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_KEYWORDCHECKS_H_
