# vekany, the companion library: every CRC of width 3 to 64 in either bit
# order, on the module's kernels.  Included once from the top-level
# CMakeLists.txt after the tier objects, the module and its install rules.
#
# It links the same tier objects as the module (one folding body) and its own
# plain x86-64 units: the API edge, its dispatch, the catalogue, and the
# module's table and bit-serial kernels, which the portable tier calls.
add_library(vekany_objects OBJECT
  src/any/api.cpp
  src/any/bitrows.cpp
  src/any/model.cpp
  src/any/catalogue.cpp
  src/any/dispatch.cpp
  src/kernels/table_kernels.cpp
  src/kernels/bitwise_kernel.cpp)
target_include_directories(vekany_objects PUBLIC include src platform/vekcore)
target_compile_definitions(vekany_objects PRIVATE VEKA_BUILDING_LIBRARY=1)
# Nothing in the library throws: without exception tables clang's objects do
# not reach for the C++ runtime's personality routine, so the library needs
# only the C library (with --as-needed, which clang does not pass by itself).
target_compile_options(vekany_objects PRIVATE -fno-exceptions)
set_target_properties(vekany_objects PROPERTIES POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
set(VEKANY_ALL_OBJECTS $<TARGET_OBJECTS:vekany_objects>)
foreach(tier IN LISTS VEK_TIERS)
  list(APPEND VEKANY_ALL_OBJECTS $<TARGET_OBJECTS:vek_tier_${tier}>)
endforeach()

add_library(vekany SHARED ${VEKANY_ALL_OBJECTS})
target_include_directories(vekany PUBLIC include)
if(WIN32)
  # vekany.dll and vekany.lib: the exports and ordinals from the
  # module-definition file.
  target_sources(vekany PRIVATE src/any/vekany.def)
  target_link_options(vekany PRIVATE -Wl,--no-undefined)
  set_target_properties(vekany PROPERTIES PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".lib" VERSION 2026.0)
else()
  target_link_options(vekany PRIVATE
    -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/src/any/vekany.map -Wl,--no-undefined -Wl,-z,defs
    -Wl,--as-needed)
  set_target_properties(vekany PROPERTIES VERSION 2026.0.0.1 SOVERSION 2026
    LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/any/vekany.map
    INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
endif()

# The same objects as an archive, for the tests (tier forcing) and benchmarks.
add_library(vekany_static STATIC ${VEKANY_ALL_OBJECTS})
target_include_directories(vekany_static PUBLIC include src platform/vekcore)
if(WIN32)
  target_compile_definitions(vekany_static INTERFACE VEKA_STATIC)
endif()

# Installed beside the module: header, library, pkg-config file, and the
# target vekez4::vekany in the module's CMake package.
set_target_properties(vekany PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>")
add_library(vekez4::vekany ALIAS vekany)
install(TARGETS vekany EXPORT vekez4Targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vekany.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/vekany.pc.in ${PROJECT_BINARY_DIR}/vekany.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vekany.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
