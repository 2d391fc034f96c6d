# Tests of the Windows cross build.  Programs run under CMAKE_CROSSCOMPILING_EMULATOR
# (wine); each wine start costs time, so the GoogleTest suite is one CTest entry.

add_test(NAME vekez4_tests COMMAND vekez4_tests --gtest_brief=1)
set_tests_properties(vekez4_tests PROPERTIES TIMEOUT 600 ENVIRONMENT "GTEST_COLOR=no"
  FAIL_REGULAR_EXPRESSION "wine: Unhandled")

# The DLL as a program loads it: every export by name and by ordinal, a call of
# each, the loader entry on thread attach and detach, and the version resource.
add_executable(load_module windows/load_module.cpp)
target_include_directories(load_module PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(load_module PRIVATE version)
add_dependencies(load_module vekez4)
add_test(NAME windows_load_module COMMAND load_module)
set_tests_properties(windows_load_module PROPERTIES TIMEOUT 120
  FAIL_REGULAR_EXPRESSION "wine: Unhandled")

# The export table (names and ordinals), the imports and the loader entry,
# read on the host.
add_test(NAME windows_module_surface
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_module.sh ${CMAKE_OBJDUMP}
          $<TARGET_FILE:vekez4> $<TARGET_FILE:vekcore> ${PROJECT_SOURCE_DIR}/src/vekez4.def)

# The instruction sets stay apart in the Windows objects and DLL as on Linux.
vek_add_isa_test(isa_separation)

# wine here cannot run the AVX-512 tiers, so their one Windows-specific hazard
# is checked in the code: no aligned ymm/zmm access to the 16-byte-aligned stack,
# in every tier with 32- or 64-byte registers (those needing AVX2).
set(VEK_WIDE_TIER_OBJECTS)
foreach(tier IN LISTS VEK_TIERS)
  if(avx2 IN_LIST VEK_TIER_${tier}_NEEDS)
    list(APPEND VEK_WIDE_TIER_OBJECTS $<TARGET_OBJECTS:vek_tier_${tier}>)
  endif()
endforeach()
add_test(NAME windows_vector_stack
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_vector_stack.sh ${CMAKE_OBJDUMP} ${VEK_WIDE_TIER_OBJECTS})
