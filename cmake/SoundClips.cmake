# mg_sound_clip_files(<out-var> <folder>)
# The paths in <folder> of the game's sound clips, one per cue. The file names
# are read from the cue table in Scripts/SoundCue.h, the one place that lists
# the cues; editing it configures the build again.
function(mg_sound_clip_files out folder)
  set(table ${CMAKE_SOURCE_DIR}/Scripts/SoundCue.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  # Entries read {SoundCue::Name, "name", "file.wav"}, one to a line.
  file(STRINGS ${table} entries REGEX "^[ \t]*{SoundCue::[A-Za-z]+, \"[^\"]*\", \"[^\"]+\"},")
  set(files "")
  foreach(entry ${entries})
    string(REGEX REPLACE "^.*\"([^\"]+)\"},.*$" "\\1" file "${entry}")
    list(APPEND files ${folder}/${file})
  endforeach()
  if(NOT files)
    message(FATAL_ERROR "no sound cues found in ${table}")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
