/*
 * Checks the IPC command record through Boost unit tests. Most cases start from Filled, where
 * every field holds a value distinct from its cleared one, so any field a method writes shows up
 * as a changed value and any field it skips keeps Filled's value. The kHousekeeping table drives
 * one loop over the five setters and their matching queries: each setter must write its own name
 * and codes, and only its own query may answer true afterwards. Other cases cover clear, the
 * close-client command, joining command and parameters, addCommandInfo (including texts taken from
 * the record itself), and assignment of a status, which stamps the process clock.
 */
#include "Types/Elements/IpcCommand.h"

#include <boost/test/unit_test.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "Types/Base/ProcessSettings.h"
#include "support/SelfReference.h"

namespace {

using TypesDll::Ipc::Command;

using Setter = void (Command::*)();
using Query = bool (Command::*)() const;

// The five housekeeping commands: setter, query, name and codes.
const struct Housekeeping {
  Setter set;
  Query is;
  const char* name;
  // The dCode and tCode each setter must leave behind; every setter also writes status 1 and
  // result type 1.
  int32_t d_code;
  int32_t t_code;
} kHousekeeping[] = {
    {&Command::setIsThereAnyCommand, &Command::isThereAnyCommand, "is_there_any_command", 2, 1},
    {&Command::setNoCommand, &Command::isNoCommand, "There_is_no_command", 1, 2},
    {&Command::setNotClosedCommand, &Command::isNotClosedCommand, "Not_Closed_command", 1, 2},
    {&Command::setNoOperation, &Command::isNoOperation, "no_operation", 0, 1},
    {&Command::setGetFinished, &Command::isGetFinished, "get_finished", 0, 1},
};

// A record with every field set to something other than its cleared value.
Command Filled() {
  Command c;
  // The distinct numbers 11, 12 and 13 and status 9 let each assertion tell a kept field from a
  // reset one.
  c.statusTime = 11;
  c.status = Command::Status(9);
  c.identifier = "id";
  c.dCode = 5;
  c.tCode = 6;
  c.command = "cmd";
  c.parameters = "pars";
  c.result.type = 7;
  c.result.parameters = "rp";
  c.sessionID = "sid";
  c.sequence = 12;
  c.cid = "cid";
  c.timeStamp = 13;
  c.protocolVersion = "apv";
  c.clv = "clv";
  c.versionText = "egv";
  c.pid = "pid";
  return c;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(IpcCommandTest)

BOOST_AUTO_TEST_CASE(ClearKeepsTheSenderInformation) {
  Command c = Filled();
  c.clear();
  BOOST_TEST(c.identifier.empty());
  BOOST_TEST(c.command.empty());
  BOOST_TEST(c.parameters.empty());
  BOOST_TEST(c.result.parameters.empty());
  // clear zeroes the status and codes and empties the command texts and result parameters, while
  // statusTime and every sender field keep Filled's values.
  BOOST_TEST(c.status == 0);
  BOOST_TEST(c.dCode == 0);
  BOOST_TEST(c.tCode == 0);
  BOOST_TEST(c.result.type == 0);
  BOOST_TEST(c.statusTime == 11);
  BOOST_TEST(c.sessionID == "sid");
  BOOST_TEST(c.sequence == 12);
  BOOST_TEST(c.cid == "cid");
  BOOST_TEST(c.timeStamp == 13);
  BOOST_TEST(c.protocolVersion == "apv");
  BOOST_TEST(c.clv == "clv");
  BOOST_TEST(c.versionText == "egv");
  BOOST_TEST(c.pid == "pid");
  // No housekeeping query matches a cleared record, because each query needs status 1 and its
  // exact name.
  for (const auto& h : kHousekeeping) BOOST_TEST(!(c.*h.is)());
}

BOOST_AUTO_TEST_CASE(HousekeepingCommands) {
  for (const auto& h : kHousekeeping) {
    BOOST_TEST_CONTEXT(h.name) {
      // A fresh Filled record for each setter, so that fields the setter leaves alone still read
      // as Filled set them.
      Command c = Filled();
      (c.*h.set)();
      BOOST_TEST(c.command == h.name);
      BOOST_TEST(c.status == 1);
      BOOST_TEST(c.dCode == h.d_code);
      BOOST_TEST(c.tCode == h.t_code);
      BOOST_TEST(c.result.type == 1);
      BOOST_TEST(c.statusTime == 11);  // not an operator=
      BOOST_TEST(c.result.parameters == "rp");
      // Only setIsThereAnyCommand empties identifier and parameters; the other four keep "id" and
      // "pars".
      const bool empties = h.set == &Command::setIsThereAnyCommand;
      BOOST_TEST(c.identifier.empty() == empties);
      BOOST_TEST(c.parameters.empty() == empties);
      // Exactly one query answers true, the one in the same row as the setter, so no name is taken
      // for another.
      for (const auto& other : kHousekeeping) {
        BOOST_TEST((c.*other.is)() == (&other == &h));
      }
    }
  }
}

BOOST_AUTO_TEST_CASE(QueriesNeedStatusOneAndTheExactName) {
  Command c;
  c.setNoOperation();
  // Status 2 alone makes the query false, even though setNoOperation wrote the right name.
  c.status = Command::Status(2);
  BOOST_TEST(!c.isNoOperation());
  c.status = Command::eStatusCommand;
  c.command = "No_Operation";
  BOOST_TEST(!c.isNoOperation());
  // Thirteen characters with a trailing NUL do not match: the comparison covers the full
  // std::string length.
  c.command = std::string("no_operation\0", 13);
  BOOST_TEST(!c.isNoOperation());
  c.command = "no_operation";
  BOOST_TEST(c.isNoOperation());
}

BOOST_AUTO_TEST_CASE(CloseClientCommand) {
  for (bool force : {false, true}) {
    BOOST_TEST_CONTEXT("force " << force) {
      Command c = Filled();
      // Only identifier, the codes and status change: force gives tCode 1 and status 256, no force
      // gives tCode 2 and status 4.
      c.setCloseClientCommand("client", force);
      BOOST_TEST(c.identifier == "client");
      BOOST_TEST(c.dCode == 1);
      BOOST_TEST(c.result.type == 1);
      BOOST_TEST(c.tCode == (force ? 1 : 2));
      BOOST_TEST(c.status == (force ? 256 : 4));
      BOOST_TEST(c.command == "cmd");
      BOOST_TEST(c.parameters == "pars");
      // statusTime keeps 11, so this setter writes status directly and does not stamp the clock as
      // status assignment does.
      BOOST_TEST(c.statusTime == 11);
    }
  }
}

BOOST_AUTO_TEST_CASE(CommandWithParameters) {
  Command c;
  c.command = "get_finished";
  // With empty parameters the command comes back alone; otherwise a blank joins the two, so an
  // empty command still yields the leading blank " x".
  BOOST_TEST(c.getCommandWithParameters() == "get_finished");
  c.parameters = "x";
  BOOST_TEST(c.getCommandWithParameters() == "get_finished x");
  c.command.clear();
  BOOST_TEST(c.getCommandWithParameters() == " x");
}

BOOST_AUTO_TEST_CASE(AddCommandInfo) {
  // In the expected texts, a dot follows each of the first two values only. Count 3 gives
  // 26.0.237, count 2 leaves a trailing dot, and count 4 runs the 4 onto 237. A count of zero or
  // below, or null values, leaves the middle empty.
  const int32_t values[] = {26, 0, 237, 4};
  const struct {
    int count;
    const int32_t* values;
    const char* text;
  } rows[] = {
      {3, values, "N - 26.0.237 - 5"},  {2, values, "N - 26.0. - 5"},
      {4, values, "N - 26.0.2374 - 5"}, {0, values, "N -  - 5"},
      {-3, values, "N -  - 5"},         {3, nullptr, "N -  - 5"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("count " << row.count) {
      Command c = Filled();
      // Seconds since the epoch, read before the call; timeStamp must fall within two seconds
      // after it, which allows for a tick between the two readings.
      const int64_t before = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
      c.addCommandInfo("P", "C", "N", row.values, row.count, 5);
      BOOST_TEST(c.versionText == row.text);
      BOOST_TEST(c.pid == "P");
      BOOST_TEST(c.cid == "C");
      // The protocol version is fixed at "1.1" and does not depend on any argument.
      BOOST_TEST(c.protocolVersion == "1.1");
      BOOST_TEST(c.sessionID == TypesDll::getSessionID());
      // The session identifier is the process-wide one from getSessionID and is 22 characters
      // long.
      BOOST_TEST(c.sessionID.size() == 22u);
      BOOST_TEST(c.timeStamp >= before);
      BOOST_TEST(c.timeStamp <= before + 2);
      // Nothing else changes.
      BOOST_TEST(c.command == "cmd");
      BOOST_TEST(c.clv == "clv");
      BOOST_TEST(c.sequence == 12);
      BOOST_TEST(c.status == 9);
    }
  }
}

// Texts of the record itself given as the sender information: each field
// is built from the texts as they were passed, not as the fields set before
// it left them.
BOOST_AUTO_TEST_CASE(AddCommandInfoFromTheRecordsOwnTexts) {
  const int32_t values[] = {26, 0, 237};
  using Part = std::function<const std::string&(const Command&)>;
  using Call = std::function<void(Command&, const std::string&)>;
  const Part pid = [](const Command& c) -> const std::string& { return c.pid; };
  const Part cid = [](const Command& c) -> const std::string& { return c.cid; };
  const Part session = [](const Command& c) -> const std::string& { return c.sessionID; };
  // as_name passes the record's own text as the name, which ends up in versionText; as_cid passes
  // it as the client identifier.
  const Call as_name = [&values](Command& c, const std::string& text) {
    c.addCommandInfo("new pid", "new cid", text, values, 3, 5);
  };
  const Call as_cid = [&values](Command& c, const std::string& text) {
    c.addCommandInfo("new pid", text, "N", values, 3, 5);
  };
  const struct {
    const char* what;
    Part part;
    Call call;
  } rows[] = {
      {"name: the old process id", pid, as_name},
      {"name: the old client id", cid, as_name},
      {"name: the old session id", session, as_name},
      {"client id: the old process id", pid, as_cid},
  };
  Command start = Filled();
  // The old texts differ from "new pid" and "new cid" in both length and content, so a field
  // overwritten before it is read would show in the result.
  start.pid = "an old process id longer than a short text";
  start.cid = "an old client id longer than a short text";
  start.sessionID = "an old session id longer than a short text";
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      const auto [aliased, copied] = tessaron_test::WithPartAndWithCopy(start, row.part, row.call);
      BOOST_TEST(aliased.versionText == copied.versionText);
      BOOST_TEST(aliased.pid == copied.pid);
      BOOST_TEST(aliased.cid == copied.cid);
      BOOST_TEST(aliased.sessionID == copied.sessionID);
    }
  }
}

BOOST_AUTO_TEST_CASE(StatusAssignmentTakesTheProcessClock) {
  Command c;
  // Assigning a Status sets status (eStatusClose reads as 4) and stamps statusTime from the
  // process clock.
  c = Command::eStatusClose;
  const int32_t first = c.statusTime;
  BOOST_TEST(c.status == 4);
  // Elapsed time, not CPU time: a sleeping process's clock moves on.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  // The assignment returns the record itself, so it can be chained or bound to a reference.
  Command& same = (c = Command::eStatusCommand);
  BOOST_TEST(&same == &c);
  BOOST_TEST(c.status == 1);
  // The bounds of 100 and 10000 around a 120 ms sleep fit a clock counted in milliseconds.
  BOOST_TEST(c.statusTime - first >= 100);
  BOOST_TEST(c.statusTime - first < 10000);
}

BOOST_AUTO_TEST_SUITE_END()
