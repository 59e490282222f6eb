# Address and undefined-behaviour sanitizers, without recovery, for every
# object and program of the tree. TESSARON_SANITIZE_FLAGS keeps them for
# builds made outside the tree (the installed-tree consumer test).
if(TESSARON_SANITIZE OR TESSARON_BUILD_FUZZ)
  set(TESSARON_SANITIZE_FLAGS
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${TESSARON_SANITIZE_FLAGS})
  add_link_options(${TESSARON_SANITIZE_FLAGS})
endif()

# The fuzzing build has the sanitizers too, and instruments every object for
# coverage, so one build serves the fuzz targets and the sanitized tests: the
# fuzz targets link libFuzzer (-fsanitize=fuzzer), and the other programs get
# the coverage hooks' empty defaults from the sanitizers' runtime.
# TESSARON_FUZZ_COVERAGE_FLAGS names the instrumentation, for the folders
# whose code nothing fuzzes to leave it out.
if(TESSARON_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TESSARON_BUILD_FUZZ needs clang")
  endif()
  set(TESSARON_FUZZ_COVERAGE_FLAGS -fsanitize=fuzzer-no-link)
  add_compile_options(${TESSARON_FUZZ_COVERAGE_FLAGS})
endif()
