# The processor and the dispatch under test: the tier the module picks by
# itself and the probe against the compiler's own CPU checks (both in the
# GoogleTest suite, so they run wherever it runs), a guard that turns the skip
# of a runnable tier into a failure, and on Linux the shipped module with the
# real feature layer, a first-call race, and the suite and the module on
# emulated processor models.

target_sources(vekez4_tests PRIVATE
  platform/host_tiers.cpp
  platform/tier_test.cpp
  platform/skip_guard.cpp)

if(WIN32)
  return()
endif()

# The shared objects as shipped, with the real libvekcore.so (no test double).
add_executable(vekez4_module_tests module/module_test.cpp)
target_include_directories(vekez4_module_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/vekcore)
target_link_libraries(vekez4_module_tests PRIVATE vekez4 vekcore GTest::gtest_main)
add_test(NAME module_real_features COMMAND vekez4_module_tests --gtest_brief=1)

# Threads released together make the first calls of a fresh process.  The
# ThreadSanitizer configuration (VEK_SANITIZE=thread) is where it proves the
# publication race-free; elsewhere it checks the results.
add_executable(vekez4_first_call_race module/first_call_race.cpp)
target_include_directories(vekez4_first_call_race PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vekez4_first_call_race PRIVATE vekez4 Threads::Threads)
add_test(NAME first_call_race COMMAND vekez4_first_call_race)
set_tests_properties(first_call_race PROPERTIES TIMEOUT 120)

# ---------------------------------------------------------------------------
# The processor-model matrix under Bochs (tools/emu/run-emu boots a Linux guest
# per run, about 13 s, and installs its Debian packages on first use).  Each
# model runs the whole suite and the shipped module; VEK_EXPECT_TIER is the
# tier the module must pick there.
option(VEK_EMULATED_TESTS "Run the suite on emulated processor models (Bochs)" OFF)
if(VEK_EMULATED_TESTS)
  set(VEK_EMU_RUNNER ${PROJECT_SOURCE_DIR}/tools/emu/run-emu)
  # name  model  kernel-cleared features  expected tier
  set(VEK_EMU_MATRIX
    "penryn|penryn||portable"
    "haswell|haswell||pclmul_sse41"
    "skylake_x|skylake_x||pclmul_avx512"
    "tigerlake|tigerlake||vpclmul_avx512"
    # CPUID lists AVX-512 and VPCLMULQDQ, the OS enables no opmask/ZMM state.
    "tigerlake_no_zmm|tigerlake|avx512f|vpclmul_avx2")
  foreach(row IN LISTS VEK_EMU_MATRIX)
    string(REPLACE "|" ";" f "${row}")
    list(GET f 0 name)
    list(GET f 1 model)
    list(GET f 2 clear)
    list(GET f 3 tier)
    set(env "RUN_EMU_MODEL=${model}" "RUN_EMU_CLEARCPUID=${clear}" "RUN_EMU_TIMEOUT=840"
            "RUN_EMU_ENV=GTEST_COLOR=no VEK_EXPECT_TIER=${tier}")
    add_test(NAME emu_${name}_suite COMMAND ${VEK_EMU_RUNNER} $<TARGET_FILE:vekez4_tests> --gtest_brief=1)
    add_test(NAME emu_${name}_module COMMAND ${VEK_EMU_RUNNER} $<TARGET_FILE:vekez4_module_tests> --gtest_brief=1)
    set_tests_properties(emu_${name}_suite emu_${name}_module PROPERTIES
      TIMEOUT 900 ENVIRONMENT "${env}" LABELS emulated)
  endforeach()
endif()
