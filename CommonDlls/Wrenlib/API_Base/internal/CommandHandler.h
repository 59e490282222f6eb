// Command handlers of the JSON command API: one per command name, each turning
// the command's JSON payload into a request record, calling a function object
// with it and writing the response record back as the reply payload, either
// as reply text or as a JSON value (the same bytes once dumped).
//
// Handlers hold no state of their own beyond the function object and may be
// called from several threads at once.
#ifndef API_BASE_INTERNAL_COMMANDHANDLER_H_
#define API_BASE_INTERNAL_COMMANDHANDLER_H_

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "Wrenlib/API/internal/ApiJson.h"
#include "Wrenlib/API/internal/ApiText.h"

namespace API {

class ICommandHandler {
 public:
  virtual ~ICommandHandler() = default;
  // Carries out the command for `payload` and returns the reply payload.
  // Raises the reading errors of the request record and whatever the
  // function object raises.
  virtual nlohmann::json handle(const nlohmann::json& payload) const = 0;
  // The same, with the reply payload appended to `out` as JSON text.
  virtual void handleText(const nlohmann::json& payload, std::string& out) const = 0;
};

template <class Request, class Response>
class CommandHandler : public ICommandHandler {
 public:
  using Function = std::function<Response(const Request&)>;

  explicit CommandHandler(Function function) : function_(std::move(function)) {}

  // Reads the payload into a default request, calls the function object
  // (std::bad_function_call when it is empty) and writes its response.
  nlohmann::json handle(const nlohmann::json& payload) const override {
    const Response response = respond(payload);
    nlohmann::json out;
    to_json(out, response);
    return out;
  }

  void handleText(const nlohmann::json& payload, std::string& out) const override {
    write_json(out, respond(payload));
  }

 private:
  Response respond(const nlohmann::json& payload) const {
    Request request{};
    from_json(payload, request);
    return function_(request);
  }

  Function function_;
};

}  // namespace API

#endif  // API_BASE_INTERNAL_COMMANDHANDLER_H_
