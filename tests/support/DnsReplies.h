// DNS reply bytes built by hand for tests of what reads them: a header, the
// question and answer records, plus the corruptions a parser must survive.
#ifndef TESTS_SUPPORT_DNSREPLIES_H_
#define TESTS_SUPPORT_DNSREPLIES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tessaron_test {

class DnsReply {
 public:
  // A reply to one question (`name`, `type`, class IN) with response code
  // `rcode` and no answers yet.
  DnsReply(const std::string& name, uint16_t type, int rcode = 0) {
    bytes_ = {0x12,
              0x34,
              static_cast<char>(0x81),
              static_cast<char>(0x80 | (rcode & 0x0F)),
              0,
              1,
              0,
              0,
              0,
              0,
              0,
              0};
    bytes_ += Name(name);
    Append16(type);
    Append16(1);
  }

  // Appends one answer record; `data` is its record data.
  DnsReply& Answer(const std::string& name, uint16_t type, const std::string& data) {
    bytes_ += Name(name);
    Append16(type);
    Append16(1);
    bytes_.append({0, 0, 0, 60});
    Append16(static_cast<uint16_t>(data.size()));
    bytes_ += data;
    const uint16_t count = static_cast<uint16_t>(
        ((static_cast<uint8_t>(bytes_[6]) << 8) | static_cast<uint8_t>(bytes_[7])) + 1);
    bytes_[6] = static_cast<char>(count >> 8);
    bytes_[7] = static_cast<char>(count & 0xFF);
    return *this;
  }
  DnsReply& Ptr(const std::string& name, const std::string& target) {
    return Answer(name, 12, Name(target));
  }
  DnsReply& Srv(const std::string& name, const std::string& target, uint16_t port,
                uint16_t priority = 0, uint16_t weight = 0) {
    std::string data;
    for (uint16_t v : {priority, weight, port}) {
      data += static_cast<char>(v >> 8);
      data += static_cast<char>(v & 0xFF);
    }
    return Answer(name, 33, data + Name(target));
  }
  DnsReply& Txt(const std::string& name, const std::vector<std::string>& strings) {
    std::string data;
    for (const std::string& s : strings) {
      data += static_cast<char>(s.size());
      data += s;
    }
    return Answer(name, 16, data);
  }

  const std::string& bytes() const { return bytes_; }

  // A name in the wire form: each dot-separated label after its length.
  static std::string Name(const std::string& dotted) {
    std::string out;
    std::size_t start = 0;
    while (start < dotted.size()) {
      std::size_t dot = dotted.find('.', start);
      if (dot == std::string::npos) dot = dotted.size();
      out += static_cast<char>(dot - start);
      out += dotted.substr(start, dot - start);
      start = dot + 1;
    }
    return out + '\0';
  }

 private:
  void Append16(uint16_t value) {
    bytes_ += static_cast<char>(value >> 8);
    bytes_ += static_cast<char>(value & 0xFF);
  }

  std::string bytes_;
};

// The first `size` bytes.
inline std::string Cut(const std::string& bytes, std::size_t size) { return bytes.substr(0, size); }
// The bytes with byte `at` exclusive-or'ed with `mask`.
inline std::string Flip(std::string bytes, std::size_t at, uint8_t mask) {
  bytes[at] = static_cast<char>(bytes[at] ^ mask);
  return bytes;
}
// The bytes claiming `extra` more answers than they hold.
inline std::string Lengthen(std::string bytes, uint16_t extra) {
  const uint16_t count = static_cast<uint16_t>(
      ((static_cast<uint8_t>(bytes[6]) << 8) | static_cast<uint8_t>(bytes[7])) + extra);
  bytes[6] = static_cast<char>(count >> 8);
  bytes[7] = static_cast<char>(count & 0xFF);
  return bytes;
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_DNSREPLIES_H_
