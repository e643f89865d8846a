# The designed game, pinned: with the designed settings, the simulator's trace
# of one bot run for each of seeds 1-20 must hash to what designed-traces.md5
# holds. A change that alters how the game plays shows here first; when one is
# meant, the new hashes are written into the file in the same commit, with the
# reason.
#   cmake -DSIM=path/to/simulate -DWORK=folder -DHASHES=designed-traces.md5 -P designed_traces.cmake
file(MAKE_DIRECTORY ${WORK})
file(STRINGS ${HASHES} lines)
set(differ "")
foreach(line ${lines})
  string(REGEX MATCH "^([0-9]+) ([0-9a-f]+)$" ok "${line}")
  if(NOT ok)
    message(FATAL_ERROR "${HASHES}: not \"<seed> <md5>\": ${line}")
  endif()
  set(seed ${CMAKE_MATCH_1})
  set(want ${CMAKE_MATCH_2})
  execute_process(COMMAND ${SIM} --seed ${seed} --runs 1 --trace - --quiet
                  OUTPUT_FILE ${WORK}/seed${seed}.trace RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "simulate --seed ${seed} failed with ${rc}")
  endif()
  file(MD5 ${WORK}/seed${seed}.trace got)
  if(NOT got STREQUAL want)
    string(APPEND differ " ${seed} (${got})")
  endif()
endforeach()
list(LENGTH lines count)
if(count LESS 20)
  message(FATAL_ERROR "${HASHES} holds ${count} seeds, not 20")
endif()
if(differ)
  message(FATAL_ERROR "the designed game plays differently for seeds:${differ}; traces in ${WORK}")
endif()
