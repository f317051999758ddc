# Run after a test program is built: lists its test suites and writes a CTest file with one
# test per suite, which runs the suite's tests in one process of the program.
#   -D PROGRAM=<test program>  -D NAME=<program name>  -D OUT=<CTest file to write>
#   -D ENV=<environment, ;-separated as for set_tests_properties>
#   -D FULL_UNWIND_SUITES=<suites, comma-separated, whose allocations the sanitizer traces
#      with the full unwinder; they get twice the time>
#   -D LONG_SUITES=<suites, comma-separated, that take long whatever their number of tests
#      (kill tests of the built program, roads through real servers); they start first>
#   -D STRESS_SUITES=<suites, comma-separated, that are stress runs: labelled "stress" too>
#   -D TIME_SCALE=<factor for every suite's time limit (the sanitizer build's are longer)>
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${rc}):\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "," ";" full_unwind_suites "${FULL_UNWIND_SUITES}")
string(REPLACE "," ";" long_suites "${LONG_SUITES}")
string(REPLACE "," ";" stress_suites "${STRESS_SUITES}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "# Written by DiscoverSuites.cmake from ${NAME} --gtest_list_tests.\n")
set(suite "")
set(count 0)
macro(flush_suite)
  if(NOT suite STREQUAL "")
    # A suite runs its tests one after another: it may take a minute or two under a loaded
    # machine, and a hung test still stops it. The largest suites start first.
    math(EXPR timeout "120 + 20 * ${count}")
    if(timeout GREATER 900)
      set(timeout 900)
    endif()
    set(suite_env "${ENV}")
    list(FIND full_unwind_suites "${suite}" full_unwind)
    if(full_unwind GREATER -1)
      list(APPEND suite_env "ASAN_OPTIONS=fast_unwind_on_malloc=0")
      math(EXPR timeout "${timeout} * 2")
    endif()
    # CTest starts the costliest first; a suite that is long by design must not be left
    # for the end, where it alone would hold up the run.
    # Such a suite (kills of the built program, roads through real servers) is long for
    # its few tests: it gets twenty minutes whatever its count, for a small machine where
    # its program waits (kChildStateWaitMs) run long.
    set(cost ${count})
    list(FIND long_suites "${suite}" long_suite)
    if(long_suite GREATER -1)
      set(cost 10000)
      if(timeout LESS 1200)
        set(timeout 1200)
      endif()
    endif()
    set(labels "${NAME}")
    list(FIND stress_suites "${suite}" stress_suite)
    if(stress_suite GREATER -1)
      set(labels "${NAME};stress")
    endif()
    if(DEFINED TIME_SCALE)
      math(EXPR timeout "${timeout} * ${TIME_SCALE}")
    endif()
    string(APPEND content
      "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${timeout} COST ${cost}"
      " LABELS [==[${labels}]==] ENVIRONMENT [==[${suite_env}]==])\n")
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    flush_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(count 0)
  elseif(line MATCHES "^  [^ ]")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
flush_suite()
file(WRITE "${OUT}" "${content}")
