// Request texts reach the command API from outside the process. Whatever the
// bytes, the API must answer with a JSON object that holds a boolean "ok" and
// a string "cmd", without crashing; a request holding a raw zero byte never
// succeeds, and an unknown command's name comes back whole. The host here
// answers with fixed records that carry text taken from the request, so the
// reply writer also sees what the reader produced, and fails on demand with a
// standard exception whose text is not valid UTF-8. ExecuteQuery turns the
// request's filter into a query and runs it over a small store, as a host
// would, so arbitrary filter trees reach the wrapper and the query engine too.
// The reply written straight from the records must be byte for byte the reply
// that building and dumping their JSON values gives; numbers from the request
// reach the floating-point fields for that.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "API_Base/API_Base.h"
#include "API_Base/internal/API_Base.h"
#include "Wrenlib/API/Query/ElementStore.h"
#include "Wrenlib/API/Query/QueryEngine.h"
#include "Wrenlib/API/Query/Wrapper.h"

namespace {

// Elements with every kind of property value the engine compares.
const DBQuery::ElementStore& Store() {
  static const DBQuery::ElementStore* const store = [] {
    std::vector<DBQuery::Element> elements(8);
    for (int32_t i = 0; i < 8; ++i) {
      DBQuery::Element& e = elements[static_cast<std::size_t>(i)];
      e.id = i * 3;
      e.kind = i % 4;
      e.buildingId = i % 2;
      e.levelId = i % 3;
      e.properties.values.emplace(L"n", DBQuery::PropertyValue(i));
      e.properties.values.emplace(L"d", DBQuery::PropertyValue(i * 0.5));
      e.properties.values.emplace(L"t", DBQuery::PropertyValue(std::to_wstring(i) + L" m"));
    }
    auto* filled = new DBQuery::ElementStore();
    filled->setElements(std::move(elements));
    return filled;
  }();
  return *store;
}

class FuzzHost : public API::ITessaronAPI {
 public:
  API::GetViewGraphResponse GetViewGraph(API::GetViewGraphRequest request) override {
    if (request.viewId < 0) throw std::runtime_error("bad view \xff");
    API::GetViewGraphResponse response;
    response.view = {request.viewId, "view", 1};
    const double id = request.viewId;
    response.buildings = {{1, "b", {{2, "l", 0.5}, {3, "m", id / 7.0}, {4, "n", -0.0 * id}}}};
    response.layers = {{3, "n", "c", "t", std::ldexp(id, request.viewId % 1100), true, false},
                       {4, "o", "d", "u", id * 1e-300 / 3.0, false, true}};
    return response;
  }
  API::GetViewsResponse GetViews(const API::GetViewsRequest&) override {
    API::GetViewsResponse response;
    response.views = {{1, "v\xc3", 2}};
    return response;
  }
  API::ExecuteQueryResponse ExecuteQuery(const API::ExecuteQueryRequest& request) override {
    API::ExecuteQueryResponse response;
    response.ids = {{request.paging.skip, request.paging.take}};
    const DBQuery::QueryExpression query = DBQuery::Wrapper::buildQueryFromRequest(request);
    for (int32_t id : DBQuery::QueryEngine().execute(query, Store())) {
      response.ids.push_back({0, id});
    }
    if (!request.filter.type.empty()) {
      API::FailureDto failure;
      failure.message = request.filter.type;
      failure.details = request.filter.name;
      failure.code = request.filter.value;
      failure.severity = request.filter.min ? std::to_string(*request.filter.min) : "";
      if (request.filter.max) failure.details = nlohmann::json::array({*request.filter.max});
      failure.elementIds = {{1, static_cast<int32_t>(request.filter.kinds.size())}};
      response.failures.push_back(failure);
    }
    return response;
  }
  API::OpenProjectResponse OpenProject(const API::OpenProjectRequest& request) override {
    if (request.filePath.empty()) throw std::invalid_argument(std::string());
    API::OpenProjectResponse response;
    response.result = request.options.save.value_or(false);
    return response;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzHost host;
  API::SetAPI(&host);
  const std::string request(reinterpret_cast<const char*>(data), size);
  const std::string reply = API::HandleApiRequest(request);
  if (reply != API::HandleApiRequest(request, API::ReplyWriter::kDom)) std::abort();
  const nlohmann::json parsed = nlohmann::json::parse(reply, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("ok") ||
      !parsed["ok"].is_boolean() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    std::abort();
  }
  // A payload comes with success only; a successful reply has no error.
  const bool ok = parsed["ok"].get<bool>();
  if ((ok && parsed.contains("error")) || ok != parsed.contains("payload")) {
    std::abort();
  }
  // A raw zero byte is valid nowhere in JSON: such a request never succeeds.
  if (ok && request.find('\0') != std::string::npos) std::abort();
  // An unknown command's name comes back whole in the error text.
  if (!ok && parsed.contains("error") && parsed["error"].is_string()) {
    const std::string& error = parsed["error"].get_ref<const std::string&>();
    if (error.rfind("Unknown command: ", 0) == 0 &&
        error.substr(17) != parsed["cmd"].get_ref<const std::string&>()) {
      std::abort();
    }
  }
  return 0;
}
