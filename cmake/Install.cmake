# Install rules: the shared libraries Types and Wrenlib with a SOVERSION, their
# public headers, the console program Vorezuz, and an exported CMake package,
# so that another project can write
#   find_package(Tessaron REQUIRED)
#   target_link_libraries(app PRIVATE Tessaron::Wrenlib)
#
# Layout below the prefix: bin/Vorezuz, lib/libTypes.so.<version> and
# lib/libWrenlib.so.<version> (with their links), the compression module
# lib/tessaron/libTessaronCompress.so, include/Tessaron/ holding the public
# headers under their include paths ("Types/Base/Registry.h",
# "Wrenlib/API/Failures.h", "API_Base/API_Base.h"), lib/cmake/Tessaron/.
#
# Nothing installed carries a build folder in its RUNPATH: the libraries find
# each other beside themselves and Vorezuz finds them in the library folder
# next to its own, so an installed tree works wherever the prefix lies.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESSARON_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/Tessaron")
set(TESSARON_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Tessaron")

set_target_properties(Types Wrenlib PROPERTIES
  VERSION "${PROJECT_VERSION}"
  SOVERSION "${PROJECT_VERSION_MAJOR}"
  INSTALL_RPATH "$ORIGIN")
file(RELATIVE_PATH _bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
set_target_properties(Vorezuz PROPERTIES INSTALL_RPATH "$ORIGIN/${_bin_to_lib}")

install(TARGETS Types Wrenlib EXPORT TessaronTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  INCLUDES DESTINATION "${TESSARON_INSTALL_INCLUDEDIR}")
# The compression module lies in a folder of its own beside the libraries:
# Wrenlib loads it from there by its full path.
install(TARGETS compress_module LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/tessaron")
install(TARGETS Vorezuz RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The header set is worked out when installing (InstallHeaders.cmake reads the
# folders then), so a header added to any subsystem folder is installed
# without a rule of its own and without configuring again.
install(CODE "
  set(TESSARON_HEADER_ROOTS \"${PROJECT_SOURCE_DIR}/CommonDlls;${PROJECT_SOURCE_DIR}/CommonDlls/Wrenlib\")
  set(TESSARON_HEADER_DIRS \"${PROJECT_SOURCE_DIR}/CommonDlls/Types;${PROJECT_SOURCE_DIR}/CommonDlls/Wrenlib\")
  set(TESSARON_HEADER_DESTINATION \"${TESSARON_INSTALL_INCLUDEDIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/InstallHeaders.cmake\")
")

install(EXPORT TessaronTargets
  NAMESPACE Tessaron::
  DESTINATION "${TESSARON_INSTALL_CMAKEDIR}")
configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/TessaronConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/TessaronConfig.cmake"
  INSTALL_DESTINATION "${TESSARON_INSTALL_CMAKEDIR}")
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/TessaronConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/TessaronConfig.cmake"
  "${PROJECT_BINARY_DIR}/TessaronConfigVersion.cmake"
  DESTINATION "${TESSARON_INSTALL_CMAKEDIR}")
