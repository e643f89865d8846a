# A trace or scene dump that cannot be written (a full disk: /dev/full) must
# fail the simulator with a message, never exit 0 with the output lost; a key
# script that is a FIFO is refused at once.
function(expect_write_failure flag value expected)
  if(value STREQUAL "-")
    # Standard output itself is the full disk.
    execute_process(COMMAND sh -c "\"${SIM}\" --seed 5 --frames 600 --quiet ${flag} - > /dev/full"
                    ERROR_VARIABLE err RESULT_VARIABLE rc)
  else()
    execute_process(COMMAND ${SIM} --seed 5 --frames 600 --quiet ${flag} ${value}
                    OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  endif()
  if(rc EQUAL 0)
    message(FATAL_ERROR "simulate ${flag} ${value} exited 0 with nothing written")
  endif()
  if(NOT err MATCHES "${expected}")
    message(FATAL_ERROR "simulate ${flag} ${value}: no message '${expected}', got: ${err}")
  endif()
endfunction()
expect_write_failure(--trace /dev/full "could not write the trace")
expect_write_failure(--dump /dev/full "could not write the scene dump")
expect_write_failure(--trace - "could not write the trace to standard output")
expect_write_failure(--dump - "could not write the scene dump to standard output")

set(fifo ${WORK}/script.fifo)
file(REMOVE ${fifo})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND mkfifo ${fifo})
execute_process(COMMAND ${SIM} --seed 5 --frames 60 --script ${fifo}
                ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 20)
if(rc EQUAL 0 OR NOT err MATCHES "not a regular file")
  message(FATAL_ERROR "a FIFO as the key script: exit ${rc}, '${err}'")
endif()
file(REMOVE ${fifo})
