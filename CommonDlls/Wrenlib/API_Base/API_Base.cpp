#include "API_Base/API_Base.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "API_Base/internal/API_Base.h"
#include "API_Base/internal/CommandHandler.h"
#include "Wrenlib/API/internal/ApiText.h"

namespace API {

using nlohmann::json;

namespace {

using CommandMap = std::unordered_map<std::string, std::unique_ptr<ICommandHandler>>;

// Process-wide state. The map starts empty and is filled once, by the first
// request; from then on it is only read.
CommandMap g_commands;
std::once_flag g_commands_filled;
std::atomic<ITessaronAPI*> g_api{nullptr};

// The host interface for one command. Without one the command fails with a
// reply instead of calling through a null pointer.
ITessaronAPI& Host() {
  ITessaronAPI* api = g_api.load(std::memory_order_acquire);
  if (api == nullptr) throw std::runtime_error("No API interface set");
  return *api;
}

// Builds the four handlers. Each closure fetches the host interface when it
// runs, so a later SetAPI takes effect for the next command.
void RegisterCommandHandlers() {
  g_commands["GetViewGraph"] =
      std::make_unique<CommandHandler<GetViewGraphRequest, GetViewGraphResponse>>(
          [](const GetViewGraphRequest& request) { return Host().GetViewGraph(request); });
  g_commands["GetViews"] = std::make_unique<CommandHandler<GetViewsRequest, GetViewsResponse>>(
      [](const GetViewsRequest& request) { return Host().GetViews(request); });
  g_commands["ExecuteQuery"] =
      std::make_unique<CommandHandler<ExecuteQueryRequest, ExecuteQueryResponse>>(
          [](const ExecuteQueryRequest& request) { return Host().ExecuteQuery(request); });
  g_commands["OpenProject"] =
      std::make_unique<CommandHandler<OpenProjectRequest, OpenProjectResponse>>(
          [](const OpenProjectRequest& request) { return Host().OpenProject(request); });
}

// Builds the parsed value through the library's own DOM builder, so every
// syntax error keeps the library's text, and refuses nesting deeper than
// kMaxRequestDepth before it is built: copying, writing and reading a value
// recurse once per level, and the filter tree of a query nests without end.
class DepthLimitedBuilder {
 public:
  explicit DepthLimitedBuilder(json& result) : dom_(result, true) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(json::number_float_t value, const json::string_t& text) {
    return dom_.number_float(value, text);
  }
  bool string(json::string_t& value) { return dom_.string(value); }
  bool binary(json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t elements) {
    Enter();
    return dom_.start_object(elements);
  }
  bool key(json::string_t& value) { return dom_.key(value); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t elements) {
    Enter();
    return dom_.start_array(elements);
  }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom_.parse_error(position, token, error);
  }

 private:
  void Enter() {
    if (++depth_ > kMaxRequestDepth) {
      throw std::out_of_range("JSON nesting deeper than " + std::to_string(kMaxRequestDepth) +
                              " levels");
    }
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::size_t depth_ = 0;
};

// Hands the request's bytes to the JSON reader. The reader takes a zero
// byte outside a string for the end of the text, which would accept
// "{...}\0junk"; here such a zero comes out as a character no rule accepts,
// so it is a syntax error like any other stray byte (shown as <U+0000> in
// the error text). Inside a string the zero is passed on as it is, and the
// reader refuses it as an unescaped control character.
class RequestBytes {
 public:
  using char_type = char;
  using int_type = std::char_traits<char>::int_type;

  explicit RequestBytes(const std::string& text)
      : next_(text.data()), end_(text.data() + text.size()) {}

  int_type get_character() noexcept {
    if (next_ == end_) return std::char_traits<char>::eof();
    const auto byte = static_cast<unsigned char>(*next_++);
    if (in_string_) {
      if (escaped_) {
        escaped_ = false;
      } else if (byte == '\\') {
        escaped_ = true;
      } else if (byte == '"') {
        in_string_ = false;
      }
    } else if (byte == '"') {
      in_string_ = true;
    } else if (byte == 0) {
      return kStrayZero;
    }
    return byte;
  }

 private:
  // Not a byte and not the end; turns back into a zero in error texts.
  static constexpr int_type kStrayZero = 0x100;

  const char* next_;
  const char* end_;
  bool in_string_ = false;
  bool escaped_ = false;
};

}  // namespace

json ParseRequest(const std::string& text) {
  json result;
  DepthLimitedBuilder builder(result);
  nlohmann::detail::parser<json, RequestBytes>(RequestBytes(text), nullptr,
                                               /*allow_exceptions_=*/true,
                                               /*skip_comments=*/false)
      .sax_parse(&builder, /*strict=*/true);
  return result;
}

std::string WriteApiResponse(ApiResponse reply) {
  json out = json::object();
  out["cmd"] = std::move(reply.cmd);
  if (!reply.error.empty()) out["error"] = std::move(reply.error);
  out["ok"] = reply.ok;
  if (!reply.payload.is_null()) out["payload"] = std::move(reply.payload);
  return out.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

std::string WriteApiResponseText(const ApiResponse& reply) {
  std::string out = "{\"cmd\":";
  json_text::String(out, reply.cmd);
  if (!reply.error.empty()) {
    out += ",\"error\":";
    json_text::String(out, reply.error);
  }
  out += ",\"ok\":";
  json_text::Bool(out, reply.ok);
  if (!reply.payload.is_null()) {
    out += ",\"payload\":";
    out += reply.payload.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
  }
  out += '}';
  return out;
}

std::string HandleApiRequest(const std::string& request) {
  return HandleApiRequest(request, ReplyWriter::kText);
}

std::string HandleApiRequest(const std::string& request, ReplyWriter writer) {
  std::call_once(g_commands_filled, RegisterCommandHandlers);

  ApiResponse reply;
  std::string text;  // the reply text of a success, written as it goes
  try {
    json parsed = ParseRequest(request);
    std::string cmd = parsed.at("cmd").get<std::string>();
    const json payload = std::move(parsed.at("payload"));
    reply.cmd = std::move(cmd);
    const auto handler = g_commands.find(reply.cmd);
    if (handler == g_commands.end()) {
      // Set here rather than through an exception, whose C-string text
      // would cut a name that holds a zero byte.
      reply.error = "Unknown command: " + reply.cmd;
    } else if (writer == ReplyWriter::kDom) {
      reply.payload = handler->second->handle(payload);
      reply.ok = true;
    } else {
      // The keys of a success, in order: "cmd", "ok", "payload".
      text = "{\"cmd\":";
      json_text::String(text, reply.cmd);
      text += ",\"ok\":true,\"payload\":";
      handler->second->handleText(payload, text);
      text += '}';
      reply.ok = true;
    }
  } catch (const std::exception& error) {
    // ok stays false and there is no payload: nothing after the handler's
    // return can raise.
    reply.error = error.what();
  }
  if (writer == ReplyWriter::kDom) return WriteApiResponse(std::move(reply));
  return reply.ok ? text : WriteApiResponseText(reply);
}

void SetAPI(ITessaronAPI* api) { g_api.store(api, std::memory_order_release); }

ITessaronAPI* GetAPI() { return g_api.load(std::memory_order_acquire); }

}  // namespace API
