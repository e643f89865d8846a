# The installed programs' command line conventions, run for real:
# --version prints "<installed name> <project version>" and exits 0,
# "--flag=value" does what "--flag value" does, a value given to a flag that
# takes none is refused with status 2.
#   cmake -DGAME=... -DSIM=... -DSHEET=... -DVERSION=... -P command_line_tools.cmake
function(expect_output name expected)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_VARIABLE err)
  string(STRIP "${out}" out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "${name}: status ${rc}, printed '${out}' (stderr '${err}'), wanted '${expected}'")
  endif()
endfunction()
function(expect_refused name)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2 OR err STREQUAL "")
    message(FATAL_ERROR "${name}: wanted status 2 and a message, got ${rc} and '${err}'")
  endif()
endfunction()

if(GAME)
  expect_output("mossglade --version" "mossglade ${VERSION}" ${GAME} --version)
  expect_refused("mossglade --stats=1" ${GAME} --stats=1)
  expect_refused("mossglade --frames=" ${GAME} --frames=)
endif()

expect_output("simulate --version" "mossglade-simulate ${VERSION}" ${SIM} --version)
expect_refused("simulate --quiet=yes" ${SIM} --runs 1 --quiet=yes)
expect_refused("simulate --runs=0" ${SIM} --runs=0)
execute_process(COMMAND ${SIM} --seed 5 --runs 1 --dt 0.02 OUTPUT_VARIABLE split RESULT_VARIABLE rc1)
execute_process(COMMAND ${SIM} --seed=5 --runs=1 --dt=0.02 OUTPUT_VARIABLE joined RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT split STREQUAL joined OR split STREQUAL "")
  message(FATAL_ERROR "simulate: --seed=5 --runs=1 --dt=0.02 differs from --seed 5 --runs 1 --dt 0.02:\n${split}\n---\n${joined}")
endif()

expect_output("spritesheet --version" "mossglade-spritesheet ${VERSION}" ${SHEET} --version)
expect_refused("spritesheet --colour" ${SHEET} --colour)
