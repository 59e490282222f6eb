# Checks that the built Vorezuz is bound to both shared libraries, as the
# loader sees it: ldd must list libTypes and libWrenlib, each resolved to the
# copy beside the program (its build RUNPATH is $ORIGIN), never "not found"
# and never a copy from elsewhere.
#
# Run with cmake -P. Input: PROGRAM, the built program's path.

execute_process(COMMAND ldd "${PROGRAM}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${result}):\n${output}${errors}")
endif()

get_filename_component(folder "${PROGRAM}" DIRECTORY)
file(REAL_PATH "${folder}" folder)
string(REPLACE "\n" ";" lines "${output}")
foreach(library Types Wrenlib)
  set(resolved "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*lib${library}\\.so[.0-9]* => (.*) \\(0x[0-9a-f]+\\)$")
      set(resolved "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ \t]*lib${library}\\.so[.0-9]* => not found")
      message(FATAL_ERROR "lib${library} is needed but not found:\n${output}")
    endif()
  endforeach()
  if(resolved STREQUAL "")
    message(FATAL_ERROR "ldd does not list lib${library}:\n${output}")
  endif()
  get_filename_component(resolved_folder "${resolved}" DIRECTORY)
  file(REAL_PATH "${resolved_folder}" resolved_folder)
  if(NOT resolved_folder STREQUAL folder)
    message(FATAL_ERROR "lib${library} resolves to ${resolved}, not beside ${PROGRAM}")
  endif()
endforeach()
