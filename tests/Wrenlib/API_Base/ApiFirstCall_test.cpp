// The command table is built by the first request. This program's only case
// makes that first request from several threads at once: each must see the
// complete table. Kept apart so no earlier request has built the table.
#include <atomic>
#include <boost/test/unit_test.hpp>
#include <string>
#include <thread>
#include <vector>

#include "API_Base/API_Base.h"
#include "API_Base/internal/API_Base.h"

namespace {

class StaticHost : public API::ITessaronAPI {
 public:
  API::GetViewGraphResponse GetViewGraph(API::GetViewGraphRequest) override { return {}; }
  API::GetViewsResponse GetViews(const API::GetViewsRequest&) override {
    API::GetViewsResponse response;
    response.views = {{1, "v", 2}};
    return response;
  }
  API::ExecuteQueryResponse ExecuteQuery(const API::ExecuteQueryRequest&) override { return {}; }
  API::OpenProjectResponse OpenProject(const API::OpenProjectRequest&) override { return {}; }
};

BOOST_AUTO_TEST_CASE(first_requests_from_several_threads_see_every_command) {
  StaticHost host;
  API::SetAPI(&host);

  const char* const requests[] = {
      R"({"cmd":"GetViews","payload":null})",
      R"({"cmd":"ExecuteQuery","payload":null})",
      R"({"cmd":"GetViewGraph","payload":{"viewId":3}})",
      R"({"cmd":"Missing","payload":null})",
  };
  const char* const replies[] = {
      R"({"cmd":"GetViews","ok":true,"payload":{"views":[{"id":1,"kind":2,"name":"v"}]}})",
      R"({"cmd":"ExecuteQuery","ok":true,"payload":{"ids":[]}})",
      R"({"cmd":"GetViewGraph","ok":true,"payload":{"buildings":[],"layers":[],"view":{"id":0,"kind":0,"name":""}}})",
      R"({"cmd":"Missing","error":"Unknown command: Missing","ok":false})",
  };

  constexpr int kThreads = 16;
  std::atomic<int> waiting{kThreads};
  std::vector<std::string> got(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // Start together so the first calls overlap as far as possible.
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      got[i] = API::HandleApiRequest(requests[i % 4]);
    });
  }
  for (auto& thread : threads) thread.join();

  for (int i = 0; i < kThreads; ++i) {
    BOOST_TEST_CONTEXT("thread " << i) { BOOST_TEST(got[i] == replies[i % 4]); }
  }
  API::SetAPI(nullptr);
}

}  // namespace
