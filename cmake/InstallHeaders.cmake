# Runs at install time (from the install rules of Install.cmake): copies the
# public headers of Types and Wrenlib to <prefix>/<TESSARON_HEADER_DESTINATION>,
# each under the path it is included by.
#
# Public are the headers below TESSARON_HEADER_DIRS, except those of the
# platform layer (TESSARON_PLATFORM_DIR) and the internal helpers named in
# TESSARON_INTERNAL_HEADERS, together with every header of the tree that a
# public header includes, directly or not. So a public header that needs a
# platform type (the registry functions take the registry's key type) still
# compiles in a consumer, while the rest of the platform layer stays out.
#
# Inputs: TESSARON_HEADER_ROOTS (the include folders, as the build searches
# them), TESSARON_HEADER_DIRS, TESSARON_PLATFORM_DIR, TESSARON_INTERNAL_HEADERS
# (include paths), TESSARON_HEADER_DESTINATION (relative to the prefix).

# The install script runs under old policies; this file's own scope uses the
# project's (IN_LIST needs them).
cmake_policy(VERSION 3.25)

# The path `file` is included by: relative to the deepest include folder that
# holds it ("CommonDlls/Wrenlib/Wrenlib/API/ApiJson.h" is "Wrenlib/API/ApiJson.h").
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

set(_queue "")
foreach(dir IN LISTS TESSARON_HEADER_DIRS)
  file(GLOB_RECURSE _found "${dir}/*.h")
  foreach(file IN LISTS _found)
    cmake_path(IS_PREFIX TESSARON_PLATFORM_DIR "${file}" NORMALIZE _platform)
    _tessaron_include_path("${file}" _rel)
    if(NOT _platform AND NOT _rel IN_LIST TESSARON_INTERNAL_HEADERS)
      list(APPEND _queue "${file}")
    endif()
  endforeach()
endforeach()

# Adds what the public headers include. A quoted include is looked up as the
# compiler does: beside the including header first, then in the include
# folders; an include that names no file of the tree (a system header) is
# left to the consumer's compiler.
set(_selected "")
while(_queue)
  list(POP_FRONT _queue _file)
  if(_file IN_LIST _selected)
    continue()
  endif()
  list(APPEND _selected "${_file}")
  file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  get_filename_component(_dir "${_file}" DIRECTORY)
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _name "${_line}")
    foreach(_base IN ITEMS "${_dir}" ${TESSARON_HEADER_ROOTS})
      if(EXISTS "${_base}/${_name}" AND NOT IS_DIRECTORY "${_base}/${_name}")
        cmake_path(SET _found NORMALIZE "${_base}/${_name}")
        list(APPEND _queue "${_found}")
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

foreach(_file IN LISTS _selected)
  _tessaron_include_path("${_file}" _rel)
  if(_rel IN_LIST TESSARON_INTERNAL_HEADERS)
    message(WARNING "Installing the internal header ${_rel}: a public header includes it")
  endif()
  get_filename_component(_rel_dir "${_rel}" DIRECTORY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TESSARON_HEADER_DESTINATION}/${_rel_dir}"
       TYPE FILE FILES "${_file}")
endforeach()
