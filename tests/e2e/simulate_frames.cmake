# A fixed number of frames is played the way --runs plays: the bot takes a
# card on every draft (once the cards have risen and take a press) and goes on
# into the next room, instead of sitting on the first draft to the end.
execute_process(COMMAND ${SIM} --seed 1 --frames 3000 --trace - --quiet
                OUTPUT_VARIABLE trace RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "simulate --frames failed with ${rc}")
endif()
string(REGEX MATCHALL "\"ev\":\"draft_pick\"" picks "${trace}")
string(REGEX MATCHALL "\"from\":\"Draft\",\"to\":\"Playing\"" onwards "${trace}")
string(REGEX MATCHALL "\"ev\":\"room_start\"" rooms "${trace}")
list(LENGTH picks npicks)
list(LENGTH onwards nonwards)
list(LENGTH rooms nrooms)
# 3000 frames are 50 s of play: the bot clears several rooms in that time.
if(npicks LESS 3 OR nonwards LESS 3 OR nrooms LESS 4)
  message(FATAL_ERROR "in 3000 frames the bot picked ${npicks} cards, left the draft ${nonwards} times and "
                      "started ${nrooms} rooms: a fixed number of frames no longer gets past the draft")
endif()
if(NOT nonwards EQUAL npicks)
  message(FATAL_ERROR "${npicks} cards picked but the draft was left ${nonwards} times")
endif()
