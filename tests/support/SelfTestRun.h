// Runs a self-test driver (a host process that loads the shared libraries
// and runs the harness's tests; tests/helpers/SelfTestDriver.cpp) and reads
// what it printed and the XML report and log it wrote.
#ifndef TESTS_SUPPORT_SELFTESTRUN_H_
#define TESTS_SUPPORT_SELFTESTRUN_H_

#include <map>
#include <string>
#include <vector>

namespace tessaron_test {

// What one driver run printed: every value printed under each key, in order.
using Printed = std::map<std::string, std::vector<std::string>>;

// Runs the driver program `driver` with `args` after the program and the
// driver's settings `env` ("DRIVER_FIXTURES" and the like) set to "1".
// Requires (Boost.Test) that it starts, ends and exits with 0.
Printed RunSelfTestDriver(const std::string& driver, const std::vector<std::string>& env,
                          std::vector<std::string> args = {});

// The one value printed under `key` (required to be exactly one).
std::string One(const Printed& printed, const std::string& key);

// The attributes of every test unit of a report or log, by its path of
// names ("TessaronTestMain/Harness/RequireEnds"), with the texts of its
// log entries by kind ("Message", "Error", ...) under "<kind>".
using Units = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

// Reads the XML file `file` (native path) below its root element `root`
// ("TestResult" for the report, "TestLog" for the log).
Units ReadXml(const std::string& file, const char* root);
// The first value of attribute `name` of `unit` (required to exist).
std::string Attr(const Units& units, const std::string& unit, const std::string& name);
// The texts of `unit`'s log entries of `kind`, in order; none when absent.
std::vector<std::string> Entries(const Units& units, const std::string& unit,
                                 const std::string& kind);
// The names of the units directly below `parent`, in name order.
std::vector<std::string> Children(const Units& units, const std::string& parent);

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_SELFTESTRUN_H_
