#include "Types/Platform/internal/Clipboard.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/EnvVar.h"
#include "support/ProcessGone.h"
#include "support/Scratch.h"

namespace {

using Clock = std::chrono::steady_clock;

// A stand-in clipboard program in a scratch folder. Every start appends its
// arguments (one a line, then "--") to "calls"; the first argument says what
// it does: "copy" keeps its input as the clipboard, "paste" prints it (and
// fails without one), "clear" drops it, "hold" copies and then stays
// running, "hang" never ends, "fail" reads its input and fails. The
// programs that stay write their process id to "pid" first.
class StandIn {
 public:
  StandIn() : program_(dir_.File("clip tool")) {
    tessaron_test::WriteFileBytes(program_,
                                  "#!/bin/sh\n"
                                  "dir=$(dirname \"$0\")\n"
                                  "printf '%s\\n' \"$@\" -- >> \"$dir/calls\"\n"
                                  "case \"$1\" in\n"
                                  "  copy) cat > \"$dir/clip\" ;;\n"
                                  "  paste) [ -f \"$dir/clip\" ] || exit 1; cat \"$dir/clip\" ;;\n"
                                  "  clear) rm -f \"$dir/clip\" ;;\n"
                                  "  hold) cat > \"$dir/clip\"; echo $$ > \"$dir/pid\"; "
                                  "exec sleep 30 ;;\n"
                                  "  hang) echo $$ > \"$dir/pid\"; exec sleep 30 ;;\n"
                                  "  fail) cat > /dev/null; exit 3 ;;\n"
                                  "esac\n");
    ::chmod(program_.c_str(), 0755);
  }

  // The argument list that runs the program with `args`.
  std::vector<std::string> Run(std::vector<std::string> args) const {
    args.insert(args.begin(), program_);
    return args;
  }
  platform::ClipboardCommands Commands() const {
    return {Run({"copy", "a b", "$(x);|"}), Run({"paste"}), Run({"clear"})};
  }
  std::string Calls() const { return tessaron_test::ReadFileBytes(dir_.File("calls")); }
  std::string Clip() const { return tessaron_test::ReadFileBytes(dir_.File("clip")); }
  void ForgetPid() const { ::unlink(dir_.File("pid").c_str()); }
  bool HasClip() const { return ::access(dir_.File("clip").c_str(), F_OK) == 0; }
  // The id a staying program wrote, waiting for it a little.
  pid_t StayingPid() const {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::string text;
    while ((text = tessaron_test::ReadFileBytes(dir_.File("pid"))).empty() &&
           Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return static_cast<pid_t>(std::atoi(text.c_str()));
  }

 private:
  tessaron_test::ScratchDir dir_;
  std::string program_;
};

using tessaron_test::ChildState;
using tessaron_test::EnvVar;
using tessaron_test::ProcessGone;
using tessaron_test::StateOfChild;

}  // namespace

BOOST_AUTO_TEST_CASE(ProgramsGetTheirArgumentsAndTheTextThroughPipes) {
  StandIn tool;
  platform::CommandClipboard clipboard({tool.Commands()}, 5000);
  // Line breaks stay as they are and none is added; zero bytes pass.
  const std::string text = std::string("line 1\r\nline \xC3\xA9\0x", 12);
  BOOST_TEST_REQUIRE(clipboard.SetText(text));
  BOOST_TEST((tool.Clip() == text));
  std::string got;
  BOOST_TEST_REQUIRE(clipboard.GetText(&got));
  BOOST_TEST((got == text));
  // Arguments reach the program as they stand: no shell sees them.
  BOOST_TEST(tool.Calls() == "copy\na b\n$(x);|\n--\npaste\n--\n");

  BOOST_TEST(clipboard.SetText(""));
  BOOST_TEST(clipboard.GetText(&got));
  BOOST_TEST(got == "");
  BOOST_TEST(clipboard.Clear());
  BOOST_TEST(!tool.HasClip());
  got = "unchanged";
  BOOST_TEST(!clipboard.GetText(&got));
  BOOST_TEST(got == "unchanged");
}

BOOST_AUTO_TEST_CASE(MissingProgramsAndFailuresFailClearly) {
  StandIn tool;
  const platform::ClipboardCommands missing = {
      {"tessaron-no-copy"}, {"tessaron-no-paste"}, {"tessaron-no-clear"}};
  // A set whose program cannot be started gives way to the next.
  platform::CommandClipboard fallback({missing, tool.Commands()}, 5000);
  BOOST_TEST(fallback.SetText("abc"));
  std::string got;
  BOOST_TEST(fallback.GetText(&got));
  BOOST_TEST(got == "abc");

  platform::CommandClipboard none({missing}, 5000);
  BOOST_TEST(!none.SetText("abc"));
  BOOST_TEST(!none.GetText(&got));
  BOOST_TEST(!none.Clear());
  platform::CommandClipboard empty({}, 5000);
  BOOST_TEST(!empty.SetText("abc"));
  BOOST_TEST(!empty.GetText(&got));
  BOOST_TEST(!empty.Clear());

  // A program that fails: the text was not taken.
  platform::CommandClipboard failing({{tool.Run({"fail"}), tool.Run({"fail"}), tool.Run({"fail"})}},
                                     5000);
  BOOST_TEST(!failing.SetText("abc"));
  BOOST_TEST(!failing.GetText(&got));
  BOOST_TEST(!failing.Clear());
}

BOOST_AUTO_TEST_CASE(NoCallOutlastsItsTimeOut) {
  // A paste program that never answers is killed.
  {
    StandIn tool;
    platform::CommandClipboard hanging({{tool.Run({"hang"}), tool.Run({"hang"}), {}}}, 200);
    const auto start = Clock::now();
    std::string got = "unchanged";
    BOOST_TEST(!hanging.GetText(&got));
    BOOST_TEST(got == "unchanged");
    BOOST_TEST((Clock::now() - start < std::chrono::seconds(5)));
    BOOST_TEST(ProcessGone(tool.StayingPid()));
  }
  // A copy program that took the text and stays to hold it is left running.
  {
    StandIn tool;
    platform::CommandClipboard holding({{tool.Run({"hold"}), {}, {}}}, 200);
    platform::CommandClipboard reader({tool.Commands()}, 5000);
    const auto start = Clock::now();
    BOOST_TEST(holding.SetText("held"));
    BOOST_TEST((Clock::now() - start < std::chrono::seconds(5)));
    const pid_t pid = tool.StayingPid();
    BOOST_TEST((StateOfChild(pid) == ChildState::kRuns));
    std::string got;
    BOOST_TEST(reader.GetText(&got));
    BOOST_TEST(got == "held");
    ::kill(pid, SIGKILL);
    BOOST_TEST(ProcessGone(pid));
    // Programs without a clear command hold the empty text instead.
    tool.ForgetPid();
    BOOST_TEST(holding.Clear());
    const pid_t second = tool.StayingPid();
    BOOST_TEST(reader.GetText(&got));
    BOOST_TEST(got == "");
    ::kill(second, SIGKILL);
    BOOST_TEST(ProcessGone(second));
  }
}

BOOST_AUTO_TEST_CASE(DesktopProgramsFollowTheEnvironment) {
  {
    EnvVar wayland("WAYLAND_DISPLAY", nullptr);
    EnvVar x11("DISPLAY", nullptr);
    BOOST_TEST(platform::DesktopClipboardCommands().empty());
    // No desktop and no provider: every operation fails.
    std::string got = "unchanged";
    BOOST_TEST(!platform::ClipboardSetText("abc"));
    BOOST_TEST(!platform::ClipboardGetText(&got));
    BOOST_TEST(got == "unchanged");
    BOOST_TEST(!platform::ClipboardClear());
  }
  EnvVar wayland("WAYLAND_DISPLAY", "wayland-0");
  EnvVar x11("DISPLAY", ":0");
  const std::vector<platform::ClipboardCommands> sets = platform::DesktopClipboardCommands();
  BOOST_TEST_REQUIRE(sets.size() == 3u);
  BOOST_TEST(sets[0].copy[0] == "wl-copy");
  // Text explicitly, and the text as it stands, without an added line break.
  const std::vector<std::string> paste = {"wl-paste", "--no-newline", "--type", "text"};
  BOOST_TEST(sets[0].paste == paste, boost::test_tools::per_element());
  BOOST_TEST(sets[1].copy[0] == "xclip");
  BOOST_TEST(sets[2].copy[0] == "xsel");
}

BOOST_AUTO_TEST_CASE(RegisteredProviderStandsInForTheDesktop) {
  StandIn tool;
  platform::CommandClipboard clipboard({tool.Commands()}, 5000);
  BOOST_TEST(platform::SetClipboardProvider(&clipboard) == nullptr);
  BOOST_TEST(platform::ClipboardSetText("through the provider"));
  std::string got;
  BOOST_TEST(platform::ClipboardGetText(&got));
  BOOST_TEST(got == "through the provider");
  BOOST_TEST(platform::ClipboardClear());
  BOOST_TEST(!tool.HasClip());
  BOOST_TEST(platform::SetClipboardProvider(nullptr) == &clipboard);
}
