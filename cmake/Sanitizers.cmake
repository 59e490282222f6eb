if(TESSARON_SANITIZE)
  set(TESSARON_SANITIZE_FLAGS
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${TESSARON_SANITIZE_FLAGS})
  add_link_options(${TESSARON_SANITIZE_FLAGS})
endif()

# The fuzzing build instruments every object for coverage; the targets
# themselves add -fsanitize=fuzzer for libFuzzer's main.
if(TESSARON_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TESSARON_BUILD_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
