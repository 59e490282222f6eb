# Project-wide warning flags, applied to every target through this interface.
# A result the compiler is told must not be ignored ([[nodiscard]], such as
# the statuses of the C libraries below the code) is an error in every
# build, not only where warnings are.
add_library(tessaron_warnings INTERFACE)
target_compile_options(tessaron_warnings INTERFACE -Wall -Wextra -Werror=unused-result)
if(TESSARON_WERROR)
  target_compile_options(tessaron_warnings INTERFACE -Werror)
endif()
