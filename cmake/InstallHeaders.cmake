# Runs at install time (from the install rules of Install.cmake): copies the
# public headers of Types and Wrenlib to <prefix>/<TESSARON_HEADER_DESTINATION>,
# each under the path it is included by.
#
# A header's place says whether it is public: every header below
# TESSARON_HEADER_DIRS is, except those in a folder named "internal", which
# are for the libraries' own sources and tests. A public header that includes
# an internal one would not compile in a consumer, so that stops the install.
#
# Inputs: TESSARON_HEADER_ROOTS (the include folders, as the build searches
# them), TESSARON_HEADER_DIRS, TESSARON_HEADER_DESTINATION (relative to the
# prefix).

# The install script runs under old policies; this file's own scope uses the
# project's.
cmake_policy(VERSION 3.25)

# The path `file` is included by: relative to the deepest include folder that
# holds it ("CommonDlls/Wrenlib/Wrenlib/API/Failures.h" is "Wrenlib/API/Failures.h").
function(_tessaron_include_path file out)
  set(best "")
  foreach(root IN LISTS TESSARON_HEADER_ROOTS)
    cmake_path(IS_PREFIX root "${file}" NORMALIZE inside)
    string(LENGTH "${root}" length)
    string(LENGTH "${best}" best_length)
    if(inside AND length GREATER best_length)
      set(best "${root}")
    endif()
  endforeach()
  if(best STREQUAL "")
    message(FATAL_ERROR "${file} lies in no include folder")
  endif()
  file(RELATIVE_PATH rel "${best}" "${file}")
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

foreach(dir IN LISTS TESSARON_HEADER_DIRS)
  file(GLOB_RECURSE _found "${dir}/*.h")
  foreach(_file IN LISTS _found)
    _tessaron_include_path("${_file}" _rel)
    if(_rel MATCHES "(^|/)internal/")
      continue()
    endif()
    file(STRINGS "${_file}" _internal REGEX
         "^[ \t]*#[ \t]*include[ \t]*(\"([^\"]*/)?|<(Types|Wrenlib|API_Base)/([^>]*/)?)internal/")
    if(_internal)
      message(FATAL_ERROR "The public header ${_rel} includes an internal one: ${_internal}")
    endif()
    get_filename_component(_rel_dir "${_rel}" DIRECTORY)
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TESSARON_HEADER_DESTINATION}/${_rel_dir}"
         TYPE FILE FILES "${_file}")
  endforeach()
endforeach()
