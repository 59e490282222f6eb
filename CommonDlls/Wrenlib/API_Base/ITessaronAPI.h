// The host's side of the JSON command API: the four operations that carry out
// the commands. Only the host implements this interface; it registers its
// implementation with API::SetAPI and keeps it alive while requests run.
//
// The library never creates, copies or deletes the implementation (hence the
// protected, non-virtual destructor). Operations run on the thread that called
// API::HandleApiRequest; several requests may run at once after the first one
// has returned, as far as the implementation allows. An operation may raise a
// standard exception: its text becomes the reply's "error".
#ifndef API_BASE_ITESSARONAPI_H_
#define API_BASE_ITESSARONAPI_H_

#include "Wrenlib/API/ApiRecords.h"
#include "Wrenlib/WrenlibExport.h"

namespace API {

class WRENLIB_API ITessaronAPI {
 public:
  virtual GetViewGraphResponse GetViewGraph(GetViewGraphRequest request) = 0;
  virtual GetViewsResponse GetViews(const GetViewsRequest& request) = 0;
  virtual ExecuteQueryResponse ExecuteQuery(const ExecuteQueryRequest& request) = 0;
  virtual OpenProjectResponse OpenProject(const OpenProjectRequest& request) = 0;

 protected:
  ~ITessaronAPI() = default;
};

}  // namespace API

#endif  // API_BASE_ITESSARONAPI_H_
