# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST, written by
# tests/CMakeLists.txt): says why each skipped test was skipped, one line
# each, below ctest's own list of the tests that did not run.  A test says
# why on a line of its own, "SKIPPED: <why>"; GoogleTest's skips give it on
# the line after "...: Skipped".
#   cmake -DLOG=<build>/Testing/Temporary/LastTest.log -P tests/skips.cmake
# While ctest runs, the log of this run is still LOG.tmp; LOG is the last
# run's until ctest ends.
if(EXISTS "${LOG}.tmp")
  set(LOG "${LOG}.tmp")
elseif(NOT EXISTS "${LOG}")
  return()
endif()
file(STRINGS "${LOG}" lines)
set(name "")
set(next_is_reason OFF)
set(said "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9]+/[0-9]+ Test: (.*)$")
    set(name "${CMAKE_MATCH_1}")
    set(next_is_reason OFF)
  elseif(next_is_reason)
    list(APPEND said "${name}: ${line}")
    set(next_is_reason OFF)
  elseif(line MATCHES "^SKIPPED: (.*)$")
    list(APPEND said "${name}: ${CMAKE_MATCH_1}")
  elseif(line MATCHES ": Skipped$")
    set(next_is_reason ON)
  endif()
endforeach()
if(said)
  message("Why they were skipped:")
  foreach(line IN LISTS said)
    message("\t  ${line}")
  endforeach()
endif()
