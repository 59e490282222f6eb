#include "Types/Platform/internal/Dns.h"

#include <ares.h>
#include <netdb.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>

#include "Types/Base/internal/CarriedException.h"
#include "Types/Base/internal/FillOnFirstUse.h"
#include "Types/Platform/internal/OutOfMemoryStatus.h"

namespace platform {
namespace {

constexpr int kClassInternet = 1;

// c-ares's statuses as the Windows DNS functions report them. A query
// that ran out of memory is no answer of the server's: it is the caller's
// failure, as anywhere else.
int32_t FromAres(int status) {
  RaiseIfAresOutOfMemory(status);
  switch (status) {
    case ARES_SUCCESS:
      return kDnsSuccess;
    case ARES_ENODATA:
      return kDnsNoRecords;
    case ARES_EFORMERR:
      return kDnsFormatError;
    case ARES_ESERVFAIL:
      return kDnsServerFailure;
    case ARES_ENOTFOUND:
      return kDnsNameError;
    case ARES_ENOTIMP:
      return kDnsNotImplemented;
    case ARES_EREFUSED:
      return kDnsRefused;
    case ARES_EBADRESP:
      return kDnsBadPacket;
    case ARES_EBADNAME:
      return kDnsInvalidName;
    // No server answered: a closed port (refused) or silence.
    case ARES_ECONNREFUSED:
    case ARES_ETIMEOUT:
    case ARES_ECANCELLED:
    case ARES_EDESTRUCTION:
      return kDnsTimeout;
    default:
      return kDnsServerFailure;
  }
}

// c-ares's global state is set up once per process; on Linux it holds
// nothing that needs tearing down. A set-up that failed is made again by
// the next query.
bool LibraryReady() {
  static TypesDll::internal::SetUpOnFirstUse<bool> ready;
  return ready.Get([] {
    const int status = ares_library_init(ARES_LIB_INIT_ALL);
    RaiseIfAresOutOfMemory(status);
    return status == ARES_SUCCESS;
  });
}

struct ChannelDeleter {
  void operator()(ares_channel channel) const { ares_destroy(channel); }
};
using Channel = std::unique_ptr<std::remove_pointer_t<ares_channel>, ChannelDeleter>;

// Owners of what the reply parsers hand out, from the instant they do: a
// copy that runs out of memory on the way frees them too.
struct HostentDeleter {
  void operator()(hostent* entry) const { ares_free_hostent(entry); }
};
struct AresDataDeleter {
  void operator()(void* data) const { ares_free_data(data); }
};
using HostentOwner = std::unique_ptr<hostent, HostentDeleter>;
template <typename Data>
using AresDataOwner = std::unique_ptr<Data, AresDataDeleter>;

struct Pending {
  bool done = false;
  int status = ARES_ETIMEOUT;
  std::string reply;
  // What the copy of the reply raised, for the query's caller.
  TypesDll::internal::CarriedException carried;
};

void OnReply(void* arg, int status, int /*timeouts*/, unsigned char* abuf, int alen) {
  auto* pending = static_cast<Pending*>(arg);
  pending->done = true;
  pending->status = status;
  // The reply of an error status (a name error, a server failure) is kept
  // too; only its status matters to the callers. Nothing may leave this
  // callback, which c-ares calls: what the copy raises is carried past it.
  if (abuf != nullptr && alen > 0) {
    pending->carried.Catch([&] {
      pending->reply.assign(reinterpret_cast<const char*>(abuf), static_cast<std::size_t>(alen));
    });
  }
}

// Runs the channel until `pending` is answered or `deadline` passes. The
// deadline only guards against a resolver that stops asking for events
// while a query is still open; c-ares's own time-outs end a query first.
void RunUntilDone(ares_channel channel, Pending* pending,
                  std::chrono::steady_clock::time_point deadline) {
  while (!pending->done) {
    ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
    const int bits = ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
    pollfd fds[ARES_GETSOCK_MAXNUM];
    nfds_t count = 0;
    for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
      const bool read = ARES_GETSOCK_READABLE(bits, i);
      const bool write = ARES_GETSOCK_WRITABLE(bits, i);
      if (!read && !write) continue;
      fds[count].fd = sockets[i];
      fds[count].events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
      fds[count].revents = 0;
      ++count;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      ares_cancel(channel);
      return;
    }
    timeval limit{};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    limit.tv_sec = static_cast<time_t>(left / 1000);
    limit.tv_usec = static_cast<suseconds_t>((left % 1000) * 1000);
    timeval next{};
    const timeval* wait = ares_timeout(channel, &limit, &next);
    int wait_ms = static_cast<int>(wait->tv_sec * 1000 + (wait->tv_usec + 999) / 1000);
    const int ready = ::poll(count > 0 ? fds : nullptr, count, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      // Nothing arrived in time: let c-ares handle its time-outs.
      ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
      continue;
    }
    for (nfds_t i = 0; i < count; ++i) {
      const short got = fds[i].revents;
      if (got == 0) continue;
      const bool readable = (got & (POLLIN | POLLERR | POLLHUP)) != 0;
      const bool writable = (got & (POLLOUT | POLLERR | POLLHUP)) != 0;
      ares_process_fd(channel, readable ? fds[i].fd : ARES_SOCKET_BAD,
                      writable ? fds[i].fd : ARES_SOCKET_BAD);
    }
  }
}

bool FitsParser(std::size_t size) { return size > 0 && size <= static_cast<std::size_t>(INT_MAX); }

// A parser's status: a name that does not decode is a fault of the reply.
int32_t FromParser(int status) {
  return status == ARES_EBADNAME ? kDnsBadPacket : FromAres(status);
}

}  // namespace

int64_t DnsQueryBound(const DnsOptions& options) {
  int64_t total = 0;
  int64_t wait = options.timeout_ms > 0 ? options.timeout_ms : 1;
  const int tries = options.tries > 0 ? options.tries : 1;
  for (int i = 0; i < tries; ++i, wait *= 2) total += wait;
  return total;
}

int32_t DnsQueryRaw(const std::string& name, int type, const DnsOptions& options,
                    std::string* reply) {
  reply->clear();
  if (name.empty() || name.find('\0') != std::string::npos) return kDnsInvalidName;
  if (options.server.find('\0') != std::string::npos) return kDnsInvalidParameter;
  if (!LibraryReady()) return kDnsOutOfMemory;

  ares_options settings{};
  settings.timeout = options.timeout_ms > 0 ? options.timeout_ms : 1;
  settings.tries = options.tries > 0 ? options.tries : 1;
  // No search list and no host file: the name is asked for as it stands.
  // A server's refusal or failure is its answer, reported as such rather
  // than waited out as silence.
  settings.flags = ARES_FLAG_NOSEARCH | ARES_FLAG_NOCHECKRESP;
  char lookups[] = "b";
  settings.lookups = lookups;
  ares_channel raw = nullptr;
  const int init = ares_init_options(
      &raw, &settings, ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_FLAGS | ARES_OPT_LOOKUPS);
  if (init != ARES_SUCCESS) {
    if (raw != nullptr) ares_destroy(raw);
    RaiseIfAresOutOfMemory(init);
    return kDnsServerFailure;
  }
  // The pending answer outlives the channel: destroying the channel calls
  // the callback of a query still open.
  Pending pending;
  {
    Channel channel(raw);
    if (!options.server.empty()) {
      const int set = ares_set_servers_ports_csv(channel.get(), options.server.c_str());
      RaiseIfAresOutOfMemory(set);
      if (set != ARES_SUCCESS) return kDnsInvalidParameter;
    }
    ares_query(channel.get(), name.c_str(), kClassInternet, type, &OnReply, &pending);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(DnsQueryBound(options) + 1000);
    RunUntilDone(channel.get(), &pending, deadline);
  }
  // The channel is gone, and with it every c-ares frame.
  pending.carried.RaiseIfAny();
  if (pending.status == ARES_SUCCESS) *reply = std::move(pending.reply);
  return FromAres(pending.status);
}

int32_t ParseDnsPtrReply(const unsigned char* data, std::size_t size, std::string* host) {
  if (!FitsParser(size)) return kDnsBadPacket;
  // c-ares fills the address part of its result from this; only the names
  // are read back.
  const unsigned char address[4] = {0, 0, 0, 0};
  hostent* parsed = nullptr;
  const int status =
      ares_parse_ptr_reply(data, static_cast<int>(size), address, sizeof address, AF_INET, &parsed);
  const HostentOwner entry(parsed);
  if (status != ARES_SUCCESS) return FromParser(status);
  // h_name is the last PTR record that c-ares read, and h_aliases lists
  // every one in reply order: the first is aliases[0].
  const char* first = nullptr;
  if (entry->h_aliases != nullptr && entry->h_aliases[0] != nullptr) {
    first = entry->h_aliases[0];
  } else {
    first = entry->h_name;
  }
  const int32_t result = first != nullptr ? kDnsSuccess : kDnsNoRecords;
  if (first != nullptr) *host = first;
  return result;
}

int32_t ParseDnsSrvReply(const unsigned char* data, std::size_t size, DnsSrvRecord* record) {
  if (!FitsParser(size)) return kDnsBadPacket;
  ares_srv_reply* parsed = nullptr;
  const int status = ares_parse_srv_reply(data, static_cast<int>(size), &parsed);
  const AresDataOwner<ares_srv_reply> list(parsed);
  if (status != ARES_SUCCESS) return FromParser(status);
  int32_t result = kDnsNoRecords;
  if (list != nullptr) {
    record->target = list->host != nullptr ? list->host : "";
    record->port = list->port;
    record->priority = list->priority;
    record->weight = list->weight;
    result = kDnsSuccess;
  }
  return result;
}

int32_t ParseDnsTxtReply(const unsigned char* data, std::size_t size,
                         std::vector<std::string>* strings) {
  if (!FitsParser(size)) return kDnsBadPacket;
  ares_txt_ext* parsed = nullptr;
  const int status = ares_parse_txt_reply_ext(data, static_cast<int>(size), &parsed);
  const AresDataOwner<ares_txt_ext> list(parsed);
  if (status != ARES_SUCCESS) return FromParser(status);
  int32_t result = kDnsNoRecords;
  if (list != nullptr) {
    std::vector<std::string> first;
    // The strings of one record follow each other; the next record's first
    // string is marked as a record start.
    for (const ares_txt_ext* node = list.get(); node != nullptr; node = node->next) {
      if (node != list.get() && node->record_start != 0) break;
      first.emplace_back(reinterpret_cast<const char*>(node->txt), node->length);
    }
    *strings = std::move(first);
    result = kDnsSuccess;
  }
  return result;
}

namespace {

template <typename Out, typename Parse>
int32_t QueryAndParse(const std::string& name, int type, const DnsOptions& options, Out* out,
                      Parse parse) {
  std::string reply;
  const int32_t status = DnsQueryRaw(name, type, options, &reply);
  if (status != kDnsSuccess) return status;
  return parse(reinterpret_cast<const unsigned char*>(reply.data()), reply.size(), out);
}

}  // namespace

int32_t DnsQueryPtr(const std::string& name, const DnsOptions& options, std::string* host) {
  return QueryAndParse(name, kDnsTypePtr, options, host, &ParseDnsPtrReply);
}

int32_t DnsQuerySrv(const std::string& name, const DnsOptions& options, DnsSrvRecord* record) {
  return QueryAndParse(name, kDnsTypeSrv, options, record, &ParseDnsSrvReply);
}

int32_t DnsQueryTxt(const std::string& name, const DnsOptions& options,
                    std::vector<std::string>* strings) {
  return QueryAndParse(name, kDnsTypeTxt, options, strings, &ParseDnsTxtReply);
}

}  // namespace platform
