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
# model runs the suite and the shipped module; VEK_EXPECT_TIER is the tier the
# module must pick there.
#
# A tier's kernels are one object whose instructions Bochs executes alike on
# every model that has them, so each tier's own cases (names ending in
# /<tier> or /<tier>_...) run on the first model of the matrix that runs the
# tier and are left out on the later ones; every other case (the probe, the
# dispatch, routing, the tools' paths) runs on every model.  Which tiers a
# model runs follows from the needs in the tier list and the model's
# features, so the matrix names no tier but the one each model must pick.
# The last field is the suite's seconds under Bochs on one Zen 5 core: the
# COST that starts the longest runs first (a model's module run is its boot,
# about 15 s), so the two cores of a CI machine share the matrix evenly.
option(VEK_EMULATED_TESTS "Run the suite on emulated processor models (Bochs)" OFF)
if(VEK_EMULATED_TESTS)
  set(VEK_EMU_RUNNER ${PROJECT_SOURCE_DIR}/tools/emu/run-emu)
  # name  model  kernel-cleared features  expected tier  the features the guest has  seconds
  set(VEK_EMU_MATRIX
    "penryn|penryn||portable|sse41|164"
    "haswell|haswell||pclmul_sse41|sse41,pclmul,avx2,bmi2|129"
    "skylake_x|skylake_x||pclmul_avx512|sse41,pclmul,avx2,bmi2,avx512|117"
    "tigerlake|tigerlake||vpclmul_avx512|sse41,pclmul,avx2,bmi2,avx512,vpclmul,gfni,vbmi|254"
    # CPUID lists AVX-512 and VPCLMULQDQ, the OS enables no opmask/ZMM state.
    "tigerlake_no_zmm|tigerlake|avx512f|vpclmul_avx2|sse41,pclmul,avx2,bmi2,vpclmul,gfni|15")
  set(covered)
  foreach(row IN LISTS VEK_EMU_MATRIX)
    string(REPLACE "|" ";" f "${row}")
    list(GET f 0 name)
    list(GET f 1 model)
    list(GET f 2 clear)
    list(GET f 3 tier)
    list(GET f 4 have)
    list(GET f 5 cost)
    string(REPLACE "," ";" have "${have}")
    # The vendor only chooses between tiers that both run: not a need here.
    list(APPEND have amd)
    set(leave)
    foreach(t IN LISTS VEK_TIERS)
      set(runs ON)
      foreach(need IN LISTS VEK_TIER_${t}_NEEDS)
        if(NOT need IN_LIST have)
          set(runs OFF)
        endif()
      endforeach()
      if(runs AND t IN_LIST covered)
        list(APPEND leave "*/${t}" "*/${t}_*")
      elseif(runs)
        list(APPEND covered ${t})
      endif()
    endforeach()
    set(filter)
    if(leave)
      string(REPLACE ";" ":" leave "${leave}")
      set(filter "--gtest_filter=-${leave}")
    endif()
    set(env "RUN_EMU_MODEL=${model}" "RUN_EMU_CLEARCPUID=${clear}" "RUN_EMU_TIMEOUT=840"
            "RUN_EMU_ENV=GTEST_COLOR=no VEK_EXPECT_TIER=${tier}")
    add_test(NAME emu_${name}_suite COMMAND ${VEK_EMU_RUNNER} $<TARGET_FILE:vekez4_tests> --gtest_brief=1 ${filter})
    add_test(NAME emu_${name}_module COMMAND ${VEK_EMU_RUNNER} $<TARGET_FILE:vekez4_module_tests> --gtest_brief=1)
    set_tests_properties(emu_${name}_suite emu_${name}_module PROPERTIES
      TIMEOUT 900 ENVIRONMENT "${env}" LABELS emulated)
    set_tests_properties(emu_${name}_suite PROPERTIES COST ${cost})
    set_tests_properties(emu_${name}_module PROPERTIES COST 15)
  endforeach()
  foreach(t IN LISTS VEK_TIERS)
    if(NOT t IN_LIST covered)
      message(FATAL_ERROR "tier ${t} runs on no emulated processor model")
    endif()
  endforeach()
endif()
