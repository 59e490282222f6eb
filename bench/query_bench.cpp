// The query engine beside a hand-written std::copy_if filter over the same
// element store, for stores of 10^5 and 10^6 elements. Items are elements
// of the store per query.
//
// The plain filters test the conditions in the order the query names them,
// as code written straight from the query would. "RangeThenKind" names an
// expensive property test before a cheap kind test: the engine runs the kind
// test first and looks up properties only for its survivors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "Wrenlib/API/Query/ElementStore.h"
#include "Wrenlib/API/Query/QueryBuilder.h"
#include "Wrenlib/API/Query/QueryEngine.h"

namespace {

using DBQuery::Element;
using DBQuery::ElementStore;
using DBQuery::PropertyValue;
using DBQuery::QueryBuilder;

constexpr int kKinds = 20;

// One store per size, built on first use: ascending ids, 20 kinds, 5
// buildings of 10 levels, and a double property "h" in [0, 100).
const ElementStore& Store(int64_t size) {
  static std::map<int64_t, std::unique_ptr<ElementStore>> stores;
  std::unique_ptr<ElementStore>& store = stores[size];
  if (!store) {
    uint64_t state = 12345;
    const auto next = [&state] {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<uint32_t>(state >> 33);
    };
    std::vector<Element> elements(static_cast<std::size_t>(size));
    for (int64_t i = 0; i < size; ++i) {
      Element& e = elements[static_cast<std::size_t>(i)];
      e.id = static_cast<int32_t>(i + 1);
      e.kind = static_cast<ElemTipusa>(1 + next() % kKinds);
      e.buildingId = static_cast<int32_t>(1 + next() % 5);
      e.levelId = static_cast<int32_t>(e.buildingId * 100 + next() % 10);
      e.properties.values.emplace(L"h", PropertyValue((next() % 10000) / 100.0));
    }
    store = std::make_unique<ElementStore>();
    store->setElements(std::move(elements));
  }
  return *store;
}

bool InRange(const Element& e) {
  const PropertyValue* h = e.properties.find(L"h");
  return h != nullptr && h->type == DBQuery::ValueType::Double && 10.0 <= h->doubleValue &&
         h->doubleValue <= 20.0;
}

void RunEngine(benchmark::State& state, const std::function<void(QueryBuilder&)>& make) {
  const ElementStore& store = Store(state.range(0));
  QueryBuilder builder;
  make(builder);
  const DBQuery::QueryExpression query = builder.Build();
  const DBQuery::QueryEngine engine;
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<int32_t> ids = engine.execute(query, store);
    found = ids.size();
    benchmark::DoNotOptimize(ids.data());
  }
  state.counters["found"] = static_cast<double>(found);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename Predicate>
void RunPlain(benchmark::State& state, Predicate predicate) {
  const ElementStore& store = Store(state.range(0));
  const std::vector<Element>& elements = store.elements();
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<int32_t> ids;
    ids.reserve(elements.size());
    // copy_if over the ids, testing the element at the same position.
    std::size_t position = 0;
    std::copy_if(store.ids().begin(), store.ids().end(), std::back_inserter(ids),
                 [&](int32_t) { return predicate(elements[position++]); });
    found = ids.size();
    benchmark::DoNotOptimize(ids.data());
  }
  state.counters["found"] = static_cast<double>(found);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Engine_Kind(benchmark::State& s) {
  RunEngine(s, [](QueryBuilder& b) { b.whereKindIn({7}); });
}
void BM_Plain_Kind(benchmark::State& s) {
  RunPlain(s, [](const Element& e) { return e.kind == 7; });
}

void BM_Engine_KindAndLevel(benchmark::State& s) {
  RunEngine(s, [](QueryBuilder& b) { b.whereKindIn({7}).whereLevel(303); });
}
void BM_Plain_KindAndLevel(benchmark::State& s) {
  RunPlain(s, [](const Element& e) { return e.kind == 7 && e.levelId == 303; });
}

void BM_Engine_Range(benchmark::State& s) {
  RunEngine(s, [](QueryBuilder& b) { b.WherePropertyInRange(L"h", 10.0, 20.0); });
}
void BM_Plain_Range(benchmark::State& s) { RunPlain(s, InRange); }

void BM_Engine_OrTwoKinds(benchmark::State& s) {
  RunEngine(s, [](QueryBuilder& b) {
    b.WhereGroupOr([](QueryBuilder& g) { g.whereKindIn({7}).whereKindIn({8}); });
  });
}
void BM_Plain_OrTwoKinds(benchmark::State& s) {
  RunPlain(s, [](const Element& e) { return e.kind == 7 || e.kind == 8; });
}

void BM_Engine_NotKind(benchmark::State& s) {
  RunEngine(s, [](QueryBuilder& b) { b.WhereNot([](QueryBuilder& g) { g.whereKindIn({7}); }); });
}
void BM_Plain_NotKind(benchmark::State& s) {
  RunPlain(s, [](const Element& e) { return e.kind != 7; });
}

void BM_Engine_RangeThenKind(benchmark::State& s) {
  RunEngine(s, [](QueryBuilder& b) { b.WherePropertyInRange(L"h", 10.0, 20.0).whereKindIn({7}); });
}
void BM_Plain_RangeThenKind(benchmark::State& s) {
  RunPlain(s, [](const Element& e) { return InRange(e) && e.kind == 7; });
}

#define QUERY_BENCH(name) \
  BENCHMARK(name)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(0.2)

QUERY_BENCH(BM_Engine_Kind);
QUERY_BENCH(BM_Plain_Kind);
QUERY_BENCH(BM_Engine_KindAndLevel);
QUERY_BENCH(BM_Plain_KindAndLevel);
QUERY_BENCH(BM_Engine_Range);
QUERY_BENCH(BM_Plain_Range);
QUERY_BENCH(BM_Engine_OrTwoKinds);
QUERY_BENCH(BM_Plain_OrTwoKinds);
QUERY_BENCH(BM_Engine_NotKind);
QUERY_BENCH(BM_Plain_NotKind);
QUERY_BENCH(BM_Engine_RangeThenKind);
QUERY_BENCH(BM_Plain_RangeThenKind);

}  // namespace
