# Install rules, run-time search paths and the exported packages (CMake and
# pkg-config) of vekez4.  Included once from the top-level CMakeLists.txt after
# the targets vekez4, vekcore and vekcrc exist.
#
# Layout under the prefix (GNUInstallDirs):
#   include/vekez4.h, include/vekez4_combine.h
#   LIBDIR/libvekez4.so.*, LIBDIR/libvekcore.so.*     (Windows: bin/*.dll, lib/*.lib)
#   bin/vekcrc, share/man/man1/vekcrc.1
#   LIBDIR/cmake/vekez4/       find_package(vekez4 CONFIG), target vekez4::vekez4
#   LIBDIR/pkgconfig/vekez4.pc
#   VEK_INSTALL_PYTHONDIR/vekez4/   the Python module (by default where Debian's
#                                   Python finds it for /usr and /usr/local)
# Every installed reference is relative (to $ORIGIN, to the package file or to
# the Python package), so the tree may be installed under any prefix and moved.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VEK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vekez4
  CACHE STRING "Where the CMake package goes, relative to the prefix")
# Where the Python package goes.  Empty (the default) chooses at install time,
# from the prefix given then, the directory Debian's Python reads: for /usr
# lib/python3/dist-packages, for /usr/local lib/python3.X/dist-packages (X of
# VEK_PYTHON), for any other prefix lib/python3/dist-packages, which then goes
# on PYTHONPATH.  The two forms have the same depth, so the package's relative
# path to the library holds for either.
get_property(vek_help CACHE VEK_INSTALL_PYTHONDIR PROPERTY HELPSTRING)
if(vek_help STREQUAL "Where the Python package vekez4 goes, relative to the prefix")
  unset(VEK_INSTALL_PYTHONDIR CACHE)  # the fixed default of earlier versions, not a user's choice
endif()
set(VEK_INSTALL_PYTHONDIR "" CACHE STRING
  "Where the Python package vekez4 goes, relative to the prefix (empty: as Debian's Python reads it)")
set(VEK_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with pytest and NumPy (Debian: python3-pytest, python3-numpy)")
set(vek_python_minor "")
if(EXISTS "${VEK_PYTHON}")
  execute_process(COMMAND ${VEK_PYTHON} -c "import sys; print('%d.%d' % sys.version_info[:2])"
    OUTPUT_VARIABLE vek_python_minor OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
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
install(FILES ${PROJECT_SOURCE_DIR}/include/vekez4.h ${PROJECT_SOURCE_DIR}/include/vekez4_combine.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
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

# Python: the package's sources, its table of names, the batch helper and a
# generated _install.py that names the library's directory relative to the
# package.
if(VEK_INSTALL_PYTHONDIR STREQUAL "")
  set(vek_py_reference lib/python3/dist-packages)
else()
  set(vek_py_reference ${VEK_INSTALL_PYTHONDIR})
endif()
vek_relative_path(vek_py_to_lib ${vek_py_reference}/vekez4 ${vek_runtime_libdir})
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/python/_install.py CONTENT
"# Generated at build time: where the installed library lies, relative to this package.
LIBDIR = \"${vek_py_to_lib}\"
")
file(GLOB vek_py_files ${PROJECT_SOURCE_DIR}/python/vekez4/*.py)
list(APPEND vek_py_files ${PROJECT_SOURCE_DIR}/python/vekez4/catalogue.def ${PROJECT_BINARY_DIR}/python/_install.py)
if(TARGET vekez4batch)
  set(vek_py_batch "$<TARGET_FILE:vekez4batch>")
else()
  set(vek_py_batch "")
endif()
install(CODE "
  set(vek_pydir \"${VEK_INSTALL_PYTHONDIR}\")
  if(vek_pydir STREQUAL \"\")
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr/local\" AND NOT \"${vek_python_minor}\" STREQUAL \"\")
      set(vek_pydir lib/python${vek_python_minor}/dist-packages)
    else()
      set(vek_pydir lib/python3/dist-packages)
    endif()
  endif()
  if(IS_ABSOLUTE \"\${vek_pydir}\")
    set(vek_pydest \"\${vek_pydir}/vekez4\")
  else()
    set(vek_pydest \"\${CMAKE_INSTALL_PREFIX}/\${vek_pydir}/vekez4\")
  endif()
  file(INSTALL DESTINATION \"\${vek_pydest}\" TYPE FILE FILES ${vek_py_files} ${vek_py_batch})
")