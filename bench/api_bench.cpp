// Round trip of one request text to its reply text through the command API,
// for each command, beside its floor: one nlohmann parse of the request and
// one dump of the reply's JSON value, built beforehand (the least JSON work
// any round trip needs). The ratio of the two shows what the API adds on top
// of it: reading the records, dispatch, the host's copy of its records and
// writing the reply.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "API_Base/API_Base.h"
#include "API_Base/internal/API_Base.h"

namespace {

// A host that answers at once with records of a typical size.
class BenchHost : public API::ITessaronAPI {
 public:
  BenchHost() {
    for (int i = 0; i < 20; ++i)
      views_.views.push_back({i, "Grundriss " + std::to_string(i), i % 4});
    graph_.view = {7, "Grundriss EG", 1};
    for (int b = 0; b < 3; ++b) {
      API::BuildingDto building{b, "Haus " + std::to_string(b), {}};
      for (int l = 0; l < 5; ++l)
        building.levels.push_back({l, "Ebene " + std::to_string(l), l * 3.25});
      graph_.buildings.push_back(building);
    }
    for (int i = 0; i < 20; ++i) {
      graph_.layers.push_back(
          {i, "Layer " + std::to_string(i), "#00FF00", "solid", 0.25, true, i % 2 == 0});
    }
    for (int i = 0; i < 1000; ++i) query_.ids.push_back({7, 1000 + i});
    open_.result = true;
  }

  API::GetViewGraphResponse GetViewGraph(API::GetViewGraphRequest) override { return graph_; }
  API::GetViewsResponse GetViews(const API::GetViewsRequest&) override { return views_; }
  API::ExecuteQueryResponse ExecuteQuery(const API::ExecuteQueryRequest&) override {
    return query_;
  }
  API::OpenProjectResponse OpenProject(const API::OpenProjectRequest&) override { return open_; }

 private:
  API::GetViewsResponse views_;
  API::GetViewGraphResponse graph_;
  API::ExecuteQueryResponse query_;
  API::OpenProjectResponse open_;
};

BenchHost& Host() {
  static BenchHost host;
  API::SetAPI(&host);
  return host;
}

const char* const kRequests[] = {
    R"({"cmd":"GetViews","payload":{}})",
    R"({"cmd":"GetViewGraph","payload":{"viewId":7}})",
    R"({"cmd":"ExecuteQuery","payload":{"scope":{"inProject":false,"inView":7,"viewKinds":[1,2]},)"
    R"("filter":{"type":"And","children":[{"type":"KindIn","kinds":[18,21,22]},)"
    R"({"type":"LevelEquals","levelId":2},{"type":"Not","child":{"type":"PropertyEquals",)"
    R"("name":"Material","value":"Beton"}},{"type":"PropertyInRange","name":"Höhe","min":2.4,)"
    R"("max":3.1}]},"paging":{"skip":0,"take":200}}})",
    R"({"cmd":"OpenProject","payload":{"filePath":"C:\\Projekte\\Haus.pln","options":{"save":true}}})",
};
const char* const kNames[] = {"GetViews", "GetViewGraph", "ExecuteQuery", "OpenProject"};

void BM_ApiRoundTrip(benchmark::State& state) {
  Host();
  const std::string request = kRequests[state.range(0)];
  const std::size_t reply_size = API::HandleApiRequest(request).size();
  for (auto _ : state) {
    std::string reply = API::HandleApiRequest(request);
    benchmark::DoNotOptimize(reply);
  }
  state.SetLabel(kNames[state.range(0)]);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(request.size() + reply_size));
}

// The floor: the request parsed once, the reply's value dumped once.
void BM_Floor_ParseRequestDumpReply(benchmark::State& state) {
  Host();
  const std::string request = kRequests[state.range(0)];
  const std::string reply_text = API::HandleApiRequest(request);
  const nlohmann::json reply = nlohmann::json::parse(reply_text);
  for (auto _ : state) {
    nlohmann::json in = nlohmann::json::parse(request);
    std::string out = reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    benchmark::DoNotOptimize(in);
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(kNames[state.range(0)]);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(request.size() + reply_text.size()));
}

BENCHMARK(BM_ApiRoundTrip)->DenseRange(0, 3);
BENCHMARK(BM_Floor_ParseRequestDumpReply)->DenseRange(0, 3);

}  // namespace
