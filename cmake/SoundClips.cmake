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
  # Every cue of the enum must have been read, or a clip would go unbuilt.
  file(STRINGS ${table} enum_line REGEX "^enum class SoundCue {.*};")
  string(REGEX MATCHALL "[A-Za-z]+ *[,}]" cues "${enum_line}")
  list(LENGTH cues cue_count)
  list(LENGTH files file_count)
  if(file_count EQUAL 0 OR NOT file_count EQUAL cue_count)
    message(FATAL_ERROR "${table}: read ${file_count} clip files for ${cue_count} cues; "
                        "keep the enum on one line and one table entry per line")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
