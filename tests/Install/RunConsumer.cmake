# Installs the build tree into a fresh prefix, moves the prefix, and checks
# the result as a user would meet it: the shared libraries carry a versioned
# SONAME, every function an installed header declares out of line is
# exported (CheckExports.py), the compression module lies in the libraries'
# private folder, nothing installed has a RUNPATH outside the installed tree,
# the installed Vorezuz runs, and a small project configured against the moved
# prefix builds and runs.
#
# Run with cmake -P. Inputs: BUILD_DIR, CONSUMER_DIR, WORK_DIR, GENERATOR,
# CXX_COMPILER, CXX_LAUNCHER and CXX_FLAGS (both may be empty), CLANG (the
# clang++ that reads the installed headers) and PYTHON.

# Runs a command; fails with its output unless it succeeds. Sets `output`.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${result}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

if(NOT CLANG)
  message(FATAL_ERROR "clang++ is needed to read the installed headers (scripts/setup.sh installs it)")
endif()

# Installed in one place and used from another: nothing may remember where
# it was installed.
set(installed "${WORK_DIR}/installed")
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${installed}")
file(RENAME "${installed}" "${prefix}")

# Read with readelf: CMake's own ELF reader gives no SONAME here.
function(dynamic_entry binary tag out)
  run(readelf --dynamic "${binary}")
  if(output MATCHES "Library ${tag}: \\[([^]\n]*)\\]")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(libraries "")
foreach(library Types Wrenlib)
  file(GLOB found "${prefix}/lib*/lib${library}.so")
  if(NOT found)
    message(FATAL_ERROR "lib${library}.so not installed")
  endif()
  dynamic_entry("${found}" soname soname)
  if(NOT soname MATCHES "^lib${library}\\.so\\.[0-9]+$")
    message(FATAL_ERROR "lib${library}.so has the SONAME '${soname}', not a versioned one")
  endif()
  list(APPEND libraries "${found}")
endforeach()

# What the installed headers declare, the installed libraries define; the
# platform layer exports nothing else than what they declare or what the
# tools library and Vorezuz call.
file(GLOB include_dir "${prefix}/include/Tessaron")
run("${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/CheckExports.py" "${CLANG}" "${include_dir}"
    "${WORK_DIR}/exports" ${libraries} --users "${prefix}/bin/Vorezuz")
message(STATUS "exports: ${output}")

# The compression module is the libraries' own, in a folder of their own;
# nothing else lies beside the libraries.
file(GLOB module "${prefix}/lib*/tessaron/libTessaronCompress.so")
if(NOT module)
  message(FATAL_ERROR "the compression module is not installed in lib/tessaron/")
endif()
file(GLOB strays LIST_DIRECTORIES false "${prefix}/lib*/*")
list(FILTER strays EXCLUDE REGEX "/lib(Types|Wrenlib)\\.so(\\.[0-9.]+)?$")
if(strays)
  message(FATAL_ERROR "unexpected files beside the libraries: ${strays}")
endif()

# The installed tree must work wherever the prefix lies: every search path
# is relative to the file itself.
file(GLOB_RECURSE binaries "${prefix}/lib*/*.so.*" "${prefix}/lib*/tessaron/*.so" "${prefix}/bin/*")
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
