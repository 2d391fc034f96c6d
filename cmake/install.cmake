# Install rules, run-time search paths and the exported packages (CMake and
# pkg-config) of vekez4.  Included once from the top-level CMakeLists.txt after
# the targets vekez4, vekcore and vekcrc exist.
#
# Layout under the prefix (GNUInstallDirs):
#   include/vekez4.h
#   LIBDIR/libvekez4.so.*, LIBDIR/libvekcore.so.*     (Windows: bin/*.dll, lib/*.lib)
#   bin/vekcrc, share/man/man1/vekcrc.1
#   LIBDIR/cmake/vekez4/       find_package(vekez4 CONFIG), target vekez4::vekez4
#   LIBDIR/pkgconfig/vekez4.pc
#   VEK_INSTALL_PYTHONDIR/vekez4/   the Python module
# Every installed reference is relative (to $ORIGIN, to the package file or to
# the Python package), so the tree may be installed under any prefix and moved.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VEK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vekez4
  CACHE STRING "Where the CMake package goes, relative to the prefix")
# Debian's layout: with the prefix /usr the module lands on the system path.
set(VEK_INSTALL_PYTHONDIR lib/python3/dist-packages
  CACHE STRING "Where the Python package vekez4 goes, relative to the prefix")
if(WIN32)
  set(vek_runtime_libdir ${CMAKE_INSTALL_BINDIR})  # DLLs sit beside the programs
else()
  set(vek_runtime_libdir ${CMAKE_INSTALL_LIBDIR})
endif()

# vek_relative_path(OUT FROM TO): TO relative to FROM, both relative to the
# prefix ("" is the prefix itself; an absolute TO, as a user may give for a
# directory, stays absolute).
function(vek_relative_path out from to)
  if(IS_ABSOLUTE "${to}")
    set(${out} "${to}" PARENT_SCOPE)
    return()
  endif()
  file(RELATIVE_PATH rel "/prefix/${from}" "/prefix/${to}")
  string(REGEX REPLACE "/+$" "" rel "${rel}")
  if(rel STREQUAL "")
    set(rel ".")
  endif()
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

# ---------------------------------------------------------------------------
# Run-time search paths: relative to $ORIGIN, in the build tree and when
# installed alike, so neither needs LD_LIBRARY_PATH.  libvekez4 finds libvekcore
# beside itself (a library's RUNPATH serves its own dependencies); vekcrc finds
# them in LIBDIR when installed and beside itself in the build tree.  The
# install RPATH is used in the build tree too: a build RPATH shorter than the
# install one would be padded with ':', and ld.so reads each empty entry as the
# current directory.
if(NOT WIN32)
  vek_relative_path(vek_bin_to_lib ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR})
  set_target_properties(vekez4 PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
  if(IS_ABSOLUTE "${vek_bin_to_lib}")  # a LIBDIR given absolute cannot move
    set(vek_tool_rpath "${vek_bin_to_lib}" "$ORIGIN")
  elseif(vek_bin_to_lib STREQUAL ".")
    set(vek_tool_rpath "$ORIGIN")
  else()
    set(vek_tool_rpath "$ORIGIN/${vek_bin_to_lib}" "$ORIGIN")
  endif()
  set_target_properties(vekcrc PROPERTIES INSTALL_RPATH "${vek_tool_rpath}" BUILD_WITH_INSTALL_RPATH ON)
endif()

# The include directories given in the build are paths of the source tree; the
# exported targets carry the installed header directory instead.
set_target_properties(vekez4 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>")
set_target_properties(vekcore PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/platform/vekcore>")
# Lets a project that adds this one with add_subdirectory use the installed name.
add_library(vekez4::vekez4 ALIAS vekez4)

# ---------------------------------------------------------------------------
# Each library with its SONAME link (libvekez4.so.2026) and development link.
install(TARGETS vekez4 vekcore EXPORT vekez4Targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vekez4.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS vekcrc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(EXISTS ${PROJECT_SOURCE_DIR}/tools/vekcrc/vekcrc.1)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/vekcrc/vekcrc.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# CMake package: find_package(vekez4 CONFIG) gives vekez4::vekez4 (and
# vekez4::vekcore, which it needs at run time).
install(EXPORT vekez4Targets NAMESPACE vekez4:: DESTINATION ${VEK_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vekez4Config.cmake.in
  ${PROJECT_BINARY_DIR}/vekez4Config.cmake INSTALL_DESTINATION ${VEK_INSTALL_CMAKEDIR})
# One year's releases share an interface: 2026.x satisfies a request for 2026.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vekez4ConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vekez4Config.cmake ${PROJECT_BINARY_DIR}/vekez4ConfigVersion.cmake
  DESTINATION ${VEK_INSTALL_CMAKEDIR})

# pkg-config: the prefix is found from the file's own place (${pcfiledir}).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")  # a LIBDIR given absolute cannot move
  set(vek_pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  vek_relative_path(vek_pc_to_prefix ${CMAKE_INSTALL_LIBDIR}/pkgconfig "")
  set(vek_pc_prefix "\${pcfiledir}/${vek_pc_to_prefix}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(vek_pc_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(vek_pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/vekez4.pc.in ${PROJECT_BINARY_DIR}/vekez4.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vekez4.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Python: the package's sources and a generated _install.py that names the
# library's directory relative to the package.
vek_relative_path(vek_py_to_lib ${VEK_INSTALL_PYTHONDIR}/vekez4 ${vek_runtime_libdir})
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/python/_install.py CONTENT
"# Generated at build time: where the installed library lies, relative to this package.
LIBDIR = \"${vek_py_to_lib}\"
")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/vekez4/ DESTINATION ${VEK_INSTALL_PYTHONDIR}/vekez4
  FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
install(FILES ${PROJECT_BINARY_DIR}/python/_install.py DESTINATION ${VEK_INSTALL_PYTHONDIR}/vekez4)
