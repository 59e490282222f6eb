# Third-party dependencies, found once for the whole tree.
add_compile_definitions(BOOST_BIND_GLOBAL_PLACEHOLDERS)
find_package(Boost 1.74 CONFIG REQUIRED
             COMPONENTS program_options filesystem regex thread system unit_test_framework)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(CARES REQUIRED IMPORTED_TARGET libcares)
find_package(Iconv REQUIRED)

# Compilations go through ccache where it is installed. The libraries'
# sources use a precompiled header, which ccache caches only with the
# sloppiness below (what the user's environment adds to it at configure
# time is kept); it is given here, with the launcher, so that every build of
# the tree gets it, not only one started by scripts/build.sh.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(_sloppiness "pch_defines,time_macros")
  if(DEFINED ENV{CCACHE_SLOPPINESS} AND NOT "$ENV{CCACHE_SLOPPINESS}" STREQUAL "")
    string(APPEND _sloppiness ",$ENV{CCACHE_SLOPPINESS}")
  endif()
  set(CMAKE_CXX_COMPILER_LAUNCHER env "CCACHE_SLOPPINESS=${_sloppiness}" "${CCACHE_PROGRAM}")
endif()

# Programs link with lld where the toolchain has it (scripts/setup.sh
# installs it): the tree links some three hundred programs over the static
# cores, each in about a third of the default linker's time.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" TESSARON_HAVE_LLD)
if(TESSARON_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# tessaron_add_sources(<target> <dir>): every .cpp below <dir>, picked up at
# configure time, so each subsystem folder needs no list of its own.
function(tessaron_glob_sources out dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# tessaron_library_headers(<target>): the standard headers that most of the
# libraries' sources include, precompiled once for the target's sources with
# its own settings. clang reads only what a source uses of it, which takes a
# third off the sanitized libraries' compile time; gcc loads all of it for
# each source and gains a few percent. Only standard headers: no source
# defines anything before its first include, and each still includes what
# it uses.
function(tessaron_library_headers target)
  target_precompile_headers(${target} PRIVATE
    <algorithm> <atomic> <chrono> <cstddef> <cstdint> <cstring> <functional> <map>
    <memory> <mutex> <optional> <set> <stdexcept> <string> <utility> <vector>)
endfunction()

# tessaron_records_without_virtual_destructor(<source>...): sources that
# destroy the command-history records. These are polymorphic without a
# virtual destructor, as the layout hosts build against has them, and always
# owned through shared pointers made for their exact class, which clang
# would still flag.
function(tessaron_records_without_virtual_destructor)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set_source_files_properties(${ARGN} PROPERTIES
      COMPILE_OPTIONS "-Wno-delete-non-abstract-non-virtual-dtor")
  endif()
endfunction()
