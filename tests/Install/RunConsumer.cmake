# Installs the build tree into a fresh prefix and checks the result as a user
# would meet it: the shared libraries carry a versioned SONAME, nothing
# installed has a RUNPATH outside the installed tree, the installed Vorezuz
# runs, and a small project configured against the prefix builds and runs.
#
# Run with cmake -P. Inputs: BUILD_DIR, CONSUMER_DIR, WORK_DIR, GENERATOR,
# CXX_COMPILER, CXX_LAUNCHER and CXX_FLAGS (both may be empty).

# Runs a command; fails with its output unless it succeeds. Sets `output`.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${result}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

# Read with readelf: CMake's own ELF reader gives no SONAME here.
function(dynamic_entry binary tag out)
  run(readelf --dynamic "${binary}")
  if(output MATCHES "Library ${tag}: \\[([^]\n]*)\\]")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

foreach(library Types Wrenlib)
  file(GLOB found "${prefix}/lib*/lib${library}.so")
  if(NOT found)
    message(FATAL_ERROR "lib${library}.so not installed")
  endif()
  dynamic_entry("${found}" soname soname)
  if(NOT soname MATCHES "^lib${library}\\.so\\.[0-9]+$")
    message(FATAL_ERROR "lib${library}.so has the SONAME '${soname}', not a versioned one")
  endif()
endforeach()

# The installed tree must work wherever the prefix lies: every search path
# is relative to the file itself.
file(GLOB_RECURSE binaries "${prefix}/lib*/*.so.*" "${prefix}/bin/*")
foreach(binary IN LISTS binaries)
  dynamic_entry("${binary}" runpath runpath)
  dynamic_entry("${binary}" rpath rpath)
  string(REPLACE ":" ";" entries "${runpath}:${rpath}")
  foreach(entry IN LISTS entries)
    if(NOT entry STREQUAL "" AND NOT entry MATCHES "^\\$ORIGIN(/|$)")
      message(FATAL_ERROR "${binary} searches '${entry}' for libraries")
    endif()
  endforeach()
endforeach()

run("${prefix}/bin/Vorezuz" --self_test)
if(NOT output MATCHES "###ok")
  message(FATAL_ERROR "the installed Vorezuz --self_test printed:\n${output}")
endif()

run("${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${WORK_DIR}/build" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_CXX_COMPILER_LAUNCHER=${CXX_LAUNCHER}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
run("${WORK_DIR}/build/app")
message(STATUS "consumer: ${output}")
