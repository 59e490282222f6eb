// The inter-process command record and its result in the keyword stream: the
// exact bytes, the conditional keys, what a reader resets and what it keeps.
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <limits>
#include <string>

#include "Types/Elements/IpcCommand.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using TypesDll::Ipc::Command;
using Wrenlib::TML::Stream;

// Every field differs from a fresh command, so a round trip that dropped a field would fail. The
// status is written as its number, 256, and 0x123456789AB is written as 1250999896491, thirteen
// digits, hence {TSP:13}.
Command Full() {
  Command c;
  c.identifier = "client";
  c.dCode = 1;
  c.tCode = 2;
  c.status = Command::eStatusForceClose;
  c.command = "open";
  // The length prefix {CP:5} carries the braces and the space as they are, with no escaping.
  c.parameters = "a {b}";
  c.result.type = 3;
  c.result.parameters = "ok";
  c.sessionID = "s1";
  c.sequence = -4;
  c.cid = "cid";
  c.timeStamp = 0x123456789ABLL;
  c.protocolVersion = "1.1";
  c.clv = "clv";
  c.versionText = "N - 26.0.237 - 5";
  c.pid = "pid";
  return c;
}

void CheckSame(const Command& a, const Command& b) {
  BOOST_TEST(a.identifier == b.identifier);
  BOOST_TEST(a.dCode == b.dCode);
  BOOST_TEST(a.tCode == b.tCode);
  BOOST_TEST(static_cast<int>(a.status) == static_cast<int>(b.status));
  BOOST_TEST(a.command == b.command);
  BOOST_TEST(a.parameters == b.parameters);
  BOOST_TEST(a.result.type == b.result.type);
  BOOST_TEST(a.result.parameters == b.result.parameters);
  BOOST_TEST(a.sessionID == b.sessionID);
  BOOST_TEST(a.sequence == b.sequence);
  BOOST_TEST(a.cid == b.cid);
  BOOST_TEST(a.timeStamp == b.timeStamp);
  BOOST_TEST(a.protocolVersion == b.protocolVersion);
  BOOST_TEST(a.clv == b.clv);
  BOOST_TEST(a.versionText == b.versionText);
  BOOST_TEST(a.pid == b.pid);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(IpcCommandStreamTest)

BOOST_AUTO_TEST_CASE(CommandWritesItsFieldsInOrder) {
  BOOST_TEST(Full().toStream().GetText() ==
             "{I:6}client{D:1}1{T:1}2{S:3}256{C:4}open{CP:5}a {b}{RT:1}3{RP:2}ok{SID:2}s1"
             "{SEQ:2}-4{CID:3}cid{TSP:13}1250999896491{APV:3}1.1{CLV:3}clv"
             "{EGV:16}N - 26.0.237 - 5{PID:3}pid");
  Command read;
  BOOST_TEST(read.fromStream(Full().toStream()));
  CheckSame(read, Full());
}

BOOST_AUTO_TEST_CASE(ConditionalKeys) {
  // A fresh command: only the numbers that are always written.
  BOOST_TEST(Command().toStream().GetText() == "{D:1}0{T:1}0{S:1}0{SEQ:1}0{TSP:1}0");

  // A cleared command keeps the sender's texts and numbers.
  Command cleared = Full();
  // clear resets the identifier, the codes, the status, the command, its parameters and the
  // result, but leaves the session and sender fields from SID to PID.
  cleared.clear();
  BOOST_TEST(cleared.toStream().GetText() ==
             "{D:1}0{T:1}0{S:1}0{SID:2}s1{SEQ:2}-4{CID:3}cid{TSP:13}1250999896491{APV:3}1.1"
             "{CLV:3}clv{EGV:16}N - 26.0.237 - 5{PID:3}pid");

  // Without a result type the result's parameters stay behind as well.
  Command noResult;
  noResult.result.parameters = "lost";
  BOOST_TEST(noResult.toStream().GetText() == "{D:1}0{T:1}0{S:1}0{SEQ:1}0{TSP:1}0");
  Command read = Full();
  // The reader empties the result before reading, so the Full command's result type and parameters
  // are gone even though the stream has no R keys.
  read.fromStream(noResult.toStream());
  BOOST_TEST(read.result.type == 0);
  BOOST_TEST(read.result.parameters.empty());

  Command typeOnly;
  typeOnly.result.type = -1;
  // Any nonzero type is written, -1 included, with a length of 2.
  BOOST_TEST(typeOnly.toStream().GetText() == "{D:1}0{T:1}0{S:1}0{RT:2}-1{SEQ:1}0{TSP:1}0");
}

BOOST_AUTO_TEST_CASE(ReaderResetsTheCommandAndKeepsTheSender) {
  Command read = Full();
  // The unknown keys R and zz are skipped and the read still succeeds; a key that is present with
  // a bad number, such as SEQ here, sets 0.
  BOOST_TEST(read.fromStream(Stream("{C:3}new{R:2}xx{S:1}4{zz:1}q{SEQ:3}abc")));
  BOOST_TEST(read.command == "new");
  BOOST_TEST(static_cast<int>(read.status) == 4);
  BOOST_TEST(read.sequence == 0);  // not a number
  // Reset by the reader.
  BOOST_TEST(read.identifier.empty());
  BOOST_TEST(read.parameters.empty());
  BOOST_TEST(read.dCode == 0);
  BOOST_TEST(read.tCode == 0);
  BOOST_TEST(read.result.type == 0);
  BOOST_TEST(read.result.parameters.empty());
  // Kept: absent from the stream.
  BOOST_TEST(read.sessionID == "s1");
  BOOST_TEST(read.cid == "cid");
  BOOST_TEST(read.timeStamp == 0x123456789ABLL);
  BOOST_TEST(read.protocolVersion == "1.1");
  BOOST_TEST(read.clv == "clv");
  BOOST_TEST(read.versionText == "N - 26.0.237 - 5");
  BOOST_TEST(read.pid == "pid");
}

BOOST_AUTO_TEST_CASE(TimeStampKeepsAll64Bits) {
  // Values above 32 bits and both 64-bit extremes must survive a write and read.
  const std::int64_t stamps[] = {(std::int64_t{1} << 32) + 5, -(std::int64_t{1} << 40),
                                 std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int64_t>::min()};
  for (const std::int64_t stamp : stamps) {
    BOOST_TEST_CONTEXT("time stamp " << stamp) {
      Command written;
      written.timeStamp = stamp;
      Command read;
      read.fromStream(written.toStream());
      BOOST_TEST(read.timeStamp == stamp);
    }
  }
  Command read;
  // Twenty digits exceed the largest int64 of nineteen digits, and the reader stores 0 rather than
  // a clamped value.
  read.fromStream(Stream("{TSP:20}99999999999999999999"));  // beyond 64 bits
  BOOST_TEST(read.timeStamp == 0);
}

BOOST_AUTO_TEST_CASE(ResultOnItsOwn) {
  Command::Result result;
  result.type = 3;
  // Unlike inside a command, a result on its own writes RT even when it is 0.
  BOOST_TEST(result.toStream().GetText() == "{RT:1}3");
  result.parameters = "p";
  BOOST_TEST(result.toStream().GetText() == "{RT:1}3{RP:1}p");
  BOOST_TEST(Command::Result().toStream().GetText() == "{RT:1}0");

  Command::Result read;
  read.type = 9;
  read.parameters = "old";
  // The result reader skips the command's keys C and S, resets type to 0 when RT is absent, and
  // takes RP.
  BOOST_TEST(read.fromStream(Stream("{C:1}x{RP:2}np{S:1}5")));
  BOOST_TEST(read.type == 0);
  BOOST_TEST(read.parameters == "np");
  // Both result fields are reset before each read, so the earlier "np" is gone.
  read.fromStream(Stream("{RT:2}12"));
  BOOST_TEST(read.type == 12);
  BOOST_TEST(read.parameters.empty());
}

BOOST_AUTO_TEST_SUITE_END()
