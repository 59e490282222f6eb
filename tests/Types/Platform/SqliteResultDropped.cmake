# Checks that a result code of SQLite dropped by code that sees the settings
# store's header does not compile: SqliteResultDropped.cpp compiles as it
# stands, and with DROP_RESULT defined it fails at the dropped result.
#
# Run with cmake -P. Input: COMPILER (the C++ compiler), INCLUDE (the
# libraries' include folder), SOURCE (SqliteResultDropped.cpp).

set(args -std=c++17 -fsyntax-only -Wall -Wextra -Werror "-I${INCLUDE}" "${SOURCE}")
execute_process(COMMAND "${COMPILER}" ${args}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} does not compile as it stands (${result}):\n${output}${errors}")
endif()

execute_process(COMMAND "${COMPILER}" -DDROP_RESULT ${args}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(result EQUAL 0)
  message(FATAL_ERROR "a dropped result of sqlite3_step compiles:\n${output}${errors}")
endif()
if(NOT errors MATCHES "SqliteResultDropped\\.cpp:[0-9]+:[0-9]+: error: ignoring return value")
  message(FATAL_ERROR "the compile failed for another reason than the dropped result:\n${errors}")
endif()
