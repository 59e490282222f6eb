# Project-wide warning flags, applied to every target through this interface.
add_library(tessaron_warnings INTERFACE)
target_compile_options(tessaron_warnings INTERFACE -Wall -Wextra)
if(TESSARON_WERROR)
  target_compile_options(tessaron_warnings INTERFACE -Werror)
endif()
