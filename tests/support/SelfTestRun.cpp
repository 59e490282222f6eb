/*
 * Runs a self-test driver as a child and keeps the printed lines of the form @@key|value by key;
 * separately parses an XML report or log into flat maps keyed by unit path. Collect walks the tree
 * depth first, building paths such as Suite/Case, and One and Attr fail the current Boost test
 * when the value they need is missing.
 */
#include "support/SelfTestRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <boost/test/unit_test.hpp>
#include <memory>

#include "Types/Platform/Process.h"
#include "support/EnvVar.h"

namespace tessaron_test {

namespace pt = boost::property_tree;

namespace {

void Collect(const pt::ptree& node, const std::string& path, Units* units) {
  for (const auto& child : node) {
    if (child.first == "TestSuite" || child.first == "TestCase") {
      const std::string name = child.second.get<std::string>("<xmlattr>.name");
      const std::string unit = path.empty() ? name : path + "/" + name;
      // A unit's attributes and its element name (under kind) are appended, so the same path met
      // twice collects both sets of values.
      auto& entry = (*units)[unit];
      entry["kind"].push_back(child.first);
      if (auto attrs = child.second.get_child_optional("<xmlattr>")) {
        for (const auto& attr : *attrs) entry[attr.first].push_back(attr.second.data());
      }
      Collect(child.second, unit, units);
    } else if (child.first != "<xmlattr>") {
      (*units)[path][child.first].push_back(child.second.data());
    }
  }
}

}  // namespace

Printed RunSelfTestDriver(const std::string& driver, const std::vector<std::string>& env,
                          std::vector<std::string> args) {
  std::vector<std::unique_ptr<EnvVar>> vars;
  // The EnvVar objects are held in vars until the function returns, so the settings are in place
  // while the driver runs.
  for (const std::string& name : env) vars.push_back(std::make_unique<EnvVar>(name.c_str(), "1"));
  args.insert(args.begin(), driver);
  platform::ChildPipes pipes;
  uint32_t pid = 0;
  BOOST_REQUIRE(platform::SpawnPiped(args, false, true, &pipes, &pid));
  std::string out;
  // The output is read to its end before the wait, so a driver that fills the pipe is not left
  // blocked; the read's result is only checked after the wait, which reaps the child first.
  const bool read = platform::ReadPipe(pipes.output, &out, 300000);
  ::close(pipes.output);
  int status = 0;
  BOOST_REQUIRE(platform::WaitProcessFor(pid, 300000, &status));
  BOOST_REQUIRE(read);
  BOOST_REQUIRE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Printed printed;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    start = end + 1;
    // For @@name|v the key is name and the value v; a line with no bar gives npos, so the key is
    // the rest of the line and the value the whole line.
    if (line.rfind("@@", 0) != 0) continue;
    const std::size_t bar = line.find('|');
    printed[line.substr(2, bar - 2)].push_back(line.substr(bar + 1));
  }
  return printed;
}

std::string One(const Printed& printed, const std::string& key) {
  auto found = printed.find(key);
  BOOST_REQUIRE_MESSAGE(found != printed.end() && found->second.size() == 1u, key);
  return found->second.front();
}

Units ReadXml(const std::string& file, const char* root) {
  pt::ptree tree;
  BOOST_REQUIRE_NO_THROW(pt::read_xml(file, tree));
  BOOST_REQUIRE(tree.get_child_optional(root));
  Units units;
  Collect(tree.get_child(root), "", &units);
  return units;
}

std::string Attr(const Units& units, const std::string& unit, const std::string& name) {
  auto found = units.find(unit);
  BOOST_REQUIRE_MESSAGE(found != units.end(), unit);
  auto attr = found->second.find(name);
  BOOST_REQUIRE_MESSAGE(attr != found->second.end(), unit + " " + name);
  return attr->second.front();
}

std::vector<std::string> Entries(const Units& units, const std::string& unit,
                                 const std::string& kind) {
  auto found = units.find(unit);
  if (found == units.end()) return {};
  auto entries = found->second.find(kind);
  return entries == found->second.end() ? std::vector<std::string>() : entries->second;
}

std::vector<std::string> Children(const Units& units, const std::string& parent) {
  std::vector<std::string> names;
  for (const auto& unit : units) {
    const std::string& path = unit.first;
    if (path.rfind(parent + "/", 0) == 0 &&
        path.find('/', parent.size() + 1) == std::string::npos) {
      names.push_back(path.substr(parent.size() + 1));
    }
  }
  return names;
}

}  // namespace tessaron_test
