// The base library's own self-test suites, registered while the library
// loads: "TypesDll_File", "TypesDll_Pointer", "TypesDll_String" and
// "TypesDll_Variables".
#include <string>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Base/Test.h"
#include "Types/Base/internal/FileSelfTest.h"
#include "Types/Base/internal/PointerSelfTest.h"
#include "Types/Base/internal/StringSelfTest.h"
#include "Types/Base/internal/VariablesSelfTest.h"
#include "Types/Platform/PathMapper.h"

namespace TypesDll {
namespace Test {
namespace {

using Checks = std::vector<String::SelfTest::Check>;

// Reports every check of a body, a failed one with its message.
template <Checks (*Body)()>
void Run() {
  // Body() builds all its checks before any is reported, and every report names this file and
  // line, so failures are told apart only by their message.
  for (const String::SelfTest::Check& check : Body()) {
    CheckMessage(check.passed, check.message, __FILE__, __LINE__);
  }
}

// Unlike the other file cases, this one needs a data file: the current test case locates it, and
// the path is decoded to wide text.
Checks CachedLoad() {
  const std::wstring data_file =
      platform::DecodePathName(CurrentTestCase::get_filepath("vector_hibas.txt"));
  // The loader under test is handed in as a callable, so FileSelfTest exercises File::cached_load
  // on that file.
  return FileSelfTest::CachedLoad(data_file,
                                  [](const std::wstring& path) { return File::cached_load(path); });
}

struct Registration {
  // Runs once while the library loads, through the static object below; each suite is pushed,
  // given its cases and popped before the next suite is pushed.
  Registration() {
    PushTestSuite("TypesDll_File", __FILE__, __LINE__);
    AddTestCase(&Run<FileSelfTest::HasExtension>, "has_extension", __FILE__, __LINE__);
    AddTestCase(&Run<FileSelfTest::IsFilePointsTo>, "is_file_points_to", __FILE__, __LINE__);
    AddTestCase(&Run<FileSelfTest::IsAbsolutePath>, "is_absolute_path", __FILE__, __LINE__);
    AddTestCase(&Run<CachedLoad>, "cached_load", __FILE__, __LINE__);
    AddTestCase(&Run<FileSelfTest::MakeRelativePath>, "make_relative_path", __FILE__, __LINE__);
    PopTestSuite();

    PushTestSuite("TypesDll_Pointer", __FILE__, __LINE__);
    AddTestCase(&Run<Pointer::Test::Int64Cast>, "Int64Cast", __FILE__, __LINE__);
    PopTestSuite();

    PushTestSuite("TypesDll_String", __FILE__, __LINE__);
    AddTestCase(&Run<String::SelfTest::HelloWorld>, "HelloWorld", __FILE__, __LINE__);
    AddTestCase(&Run<String::SelfTest::ResourceLoader>, "ResourceLoader", __FILE__, __LINE__);
    PopTestSuite();

    PushTestSuite("TypesDll_Variables", __FILE__, __LINE__);
    AddTestCase(&Run<Variables::SelfTest::MinMaxValue>, "MinMaxValue", __FILE__, __LINE__);
    PopTestSuite();
  }
} registration;

}  // namespace
}  // namespace Test
}  // namespace TypesDll
