# What the simulator's session was fed, played back into a fresh session,
# tells the same story: for seeds 1-20, `--record` then `--replay` give the
# same trace, byte for byte; and twenty whole runs in one session (through
# "Play Again" and "Main Menu") replay just as well.
#   cmake -DSIM=path/to/simulate -DWORK=folder -P simulate_record_replay.cmake
file(MAKE_DIRECTORY ${WORK})
function(check name)
  execute_process(COMMAND ${SIM} ${ARGN} --trace ${WORK}/${name}.trace --record ${WORK}/${name}.rec --quiet
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: simulate ${ARGN} failed with ${rc}")
  endif()
  execute_process(COMMAND ${SIM} --replay ${WORK}/${name}.rec --trace ${WORK}/${name}.again
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: simulate --replay failed with ${rc}")
  endif()
  file(SIZE ${WORK}/${name}.trace size)
  if(size LESS 1000)
    message(FATAL_ERROR "${name}: the trace is suspiciously short (${size} bytes)")
  endif()
  file(SHA256 ${WORK}/${name}.trace recorded)
  file(SHA256 ${WORK}/${name}.again replayed)
  if(NOT recorded STREQUAL replayed)
    message(FATAL_ERROR "${name}: the replayed session's trace differs from the recorded one "
                        "(compare ${WORK}/${name}.trace and ${WORK}/${name}.again)")
  endif()
endfunction()
foreach(seed RANGE 1 20)
  check(seed${seed} --seed ${seed} --runs 1)
endforeach()
check(twenty-runs --seed 2026 --runs 20)
