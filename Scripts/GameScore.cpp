/*
 * Holds the whole score as one constant text and turns it into a MusicScore on request. Text()
 * hands out the raw notation, while Make() passes the same text to MusicScore::Read and returns
 * the resulting score with the list of problems the reader found. The theme and stinger names in
 * the text (title, rooms, boss, cleared, win, lose) have to match the string constants in
 * GameScore.h, because the director asks for them by name; a rename must be made in both places.
 * Nothing is cached here, so each call of Make() reads the text again and yields a separate score.
 */
#include "Scripts/GameScore.h"

// The game's music, as a composer writes it: the whole score is the text
// below (its notation is described in platform/audio/MusicScore.h). Keys and
// chords follow the seven cues, which ring in C major (the win) and C minor
// (the loss), so a stinger under a cue agrees with it.
//
// Levels: the room theme is asked for at the room's number, so a track marked
// levels=3-4 joins in room 3 and leaves after room 4; rooms 1-4 are the calm
// garden, 6-9 the urgent thicket over the same chords. The boss theme plays
// at level 1 in room 5 and level 2 in room 10.
//
// Mix: at 100 % the themes sit near 0.1 RMS and their busiest bars peak
// below 0.7 of full scale, so the cues (which peak near 0.8) stay in front,
// and with the mixer's 32 benchmark voices under the busiest theme the sum
// stays below the limiter's knee.

namespace {

// Each bar between two | signs holds steps x beats entries: 8 in title and lose (2 x 4), 16 in the
// others (4 x 4). An edit has to keep that count or the tracks no longer line up. At bpm=120 a
// rooms bar lasts four beats, 2 s, so its four bars take 8 s. Chords are spread over several lines
// of one instrument: the title's three pads open on C4, E4 and G4. Ranges of tracks that replace
// each other must not overlap: hat hands over from 6-7 to 8-9 between rooms 7 and 8. Lines
// starting with # are part of the string too.
constexpr std::string_view ScoreText = R"(
# --- instruments -------------------------------------------------------------
instrument marimba wave=sine    attack=0.002 decay=0.30 sustain=0   release=0.08 partial=0.35 gain=0.16
instrument bell    wave=sine    attack=0.002 decay=0.70 sustain=0   release=0.30 partial=0.5  gain=0.10
instrument flute   wave=triangle attack=0.04 decay=0.50 sustain=0.7 release=0.14 cutoff=2600 vibrato=0.12 gain=0.11
instrument bass    wave=triangle attack=0.004 decay=0.30 sustain=0.6 release=0.06 cutoff=900 gain=0.24
instrument pad     wave=saw     attack=0.35  decay=1.2  sustain=0.7 release=0.60 cutoff=650  gain=0.035
instrument pluck   wave=square  attack=0.002 decay=0.16 sustain=0   release=0.05 cutoff=700 bright=3 gain=0.045
instrument brass   wave=saw     attack=0.02  decay=0.30 sustain=0.6 release=0.10 cutoff=900 bright=2 gain=0.05
instrument kick    wave=sine    attack=0.001 decay=0.16 sustain=0   release=0.03 drop=24 droptime=0.025 pitch=C2 gain=0.32
instrument tom     wave=sine    attack=0.001 decay=0.20 sustain=0   release=0.05 drop=7 droptime=0.05 pitch=A2 gain=0.22
instrument snare   wave=noise   attack=0.001 decay=0.08 sustain=0   release=0.03 cutoff=4500 gain=0.10
instrument hat     wave=noise   attack=0.001 decay=0.025 sustain=0  release=0.02 cutoff=9000 gain=0.035
instrument shaker  wave=noise   attack=0.008 decay=0.04 sustain=0   release=0.03 cutoff=6000 gain=0.03

# --- the title: a lazy garden morning, C Am F G ------------------------------
theme title bpm=96 steps=2 beats=4 loop
  marimba | C4 E4 G4 E4' C5 G4' E4 G4' | A3 C4 E4 C4' A4 E4' C4 E4' | F3 A3 C4 A3' F4 C4' A3 C4' | G3 B3 D4 B3' G4 D4' B3 D4' | C4 E4 G4 E4' C5 G4' E4 G4' | A3 C4 E4 C4' A4 E4' C4 E4' | D4 F4 A4 F4' B3 D4 G4 D4' | C4 E4 G4 C5 - - . . |
  flute   | E5 - - - G5 - - - | A5 - - - E5 - - - | F5 - - - A5 - C6 - | B5 - - - G5 - - - | E5 - - - G5 - C6 - | A5 - - - E5 - - - | F5 - A5 - G5 - F5 - | E5 - - - - - . . |
  bass    | C3 - - - G2 - - - | A2 - - - E2 - - - | F2 - - - C3 - - - | G2 - - - D3 - - - | C3 - - - G2 - - - | A2 - - - E2 - - - | D3 - - - G2 - - - | C3 - - - - - . . |
  pad     | C4 - - - - - - - | C4 - - - - - - - | C4 - - - - - - - | B3 - - - - - - - | C4 - - - - - - - | C4 - - - - - - - | D4 - - - B3 - - - | C4 - - - - - . . |
  pad     | E4 - - - - - - - | E4 - - - - - - - | F4 - - - - - - - | D4 - - - - - - - | E4 - - - - - - - | E4 - - - - - - - | F4 - - - D4 - - - | E4 - - - - - . . |
  pad     | G4 - - - - - - - | A4 - - - - - - - | A4 - - - - - - - | G4 - - - - - - - | G4 - - - - - - - | A4 - - - - - - - | A4 - - - G4 - - - | G4 - - - - - . . |
  shaker  | . x' . x' . x' . x' |

# --- the rooms: calm in 1-4, urgent in 6-9, C F Am G --------------------------
theme rooms bpm=120 steps=4 beats=4 loop
  marimba              | C4 . E4 . G4 . E4' . C5 . G4' . E4 . G4' . | F3 . A3 . C4 . A3' . F4 . C4' . A3 . C4' . | A3 . C4 . E4 . C4' . A4 . E4' . C4 . E4' . | G3 . B3 . D4 . B3' . G4 . D4' . B3 . D4' . |
  bass   levels=1-4    | C3 - - - . . . . G2 - - - . . . . | F2 - - - . . . . C3 - - - . . . . | A2 - - - . . . . E2 - - - . . . . | G2 - - - . . . . D3 - - - B2 - - - |
  shaker levels=2-4    | . . x' . . . x' . . . x' . . . x' . |
  kick   levels=3-4    | x . . . . . . . x . . . . . . . |
  snare  levels=3-4    | . . . . x' . . . . . . . x' . . . |
  flute  levels=4-4    | E5 - - - G5 - - - C6 - - - G5 - E5 - | F5 - - - A5 - - - C6 - - - A5 - F5 - | E5 - - - C5 - - - A4 - - - C5 - E5 - | D5 - - - B4 - - - G4 - - - B4 - D5 - |
  bass   levels=6-9    | C3 . C3' . C3 . C3' . C3 . C3' . G2 . B2 . | F2 . F2' . F2 . F2' . F2 . F2' . C3 . E3 . | A2 . A2' . A2 . A2' . A2 . A2' . E2 . G2 . | G2 . G2' . G2 . G2' . G2 . G2' . D3 . B2 . |
  kick   levels=6-9    | x . . . x . . . x . . . x . . . |
  hat    levels=6-7    | . . x . . . x . . . x . . . x . |
  hat    levels=8-9    | x' x' x x' x' x' x x' x' x' x x' x' x' x x |
  snare  levels=7-9    | . . . . x . . . . . . . x . . x' |
  pluck  levels=7-9    | C5 G4 E5 G4 C5 G4 E5 G4 C5 G4 E5 G4 C5 G4 E5 G4 | C5 A4 F5 A4 C5 A4 F5 A4 C5 A4 F5 A4 C5 A4 F5 A4 | C5 A4 E5 A4 C5 A4 E5 A4 C5 A4 E5 A4 C5 A4 E5 A4 | B4 G4 D5 G4 B4 G4 D5 G4 B4 G4 D5 G4 B4 G4 D5 G4 |
  pad    levels=8-9    | C4 - - - - - - - - - - - - - - - | C4 - - - - - - - - - - - - - - - | C4 - - - - - - - - - - - - - - - | B3 - - - - - - - - - - - - - - - |
  pad    levels=8-9    | G4 - - - - - - - - - - - - - - - | A4 - - - - - - - - - - - - - - - | A4 - - - - - - - - - - - - - - - | G4 - - - - - - - - - - - - - - - |
  flute  levels=9-9    | C6 - B5 - G5 - E5 - G5 - - - A5 - B5 - | C6 - - - A5 - F5 - A5 - C6 - D6 - C6 - | E6 - - - C6 - A5 - E5 - A5 - C6 - B5 - | D6 - - - B5 - G5 - D5 - G5 - B5 - D6 - |

# --- the king mushroom (rooms 5 and 10): A minor, driving ----------------------
theme boss bpm=140 steps=4 beats=4 loop
  kick                 | x . . . x . . . x . . . x . x . |
  snare                | . . . . x . . . . . . . x . . . |
  hat                  | x' x' x x' x' x' x x' x' x' x x' x' x' x x' |
  bass                 | A2 . A3 . A2 . A3 . A2 . A3 . A2 . G3 . | F2 . F3 . F2 . F3 . F2 . F3 . F2 . E3 . | D2 . D3 . D2 . D3 . D2 . D3 . D2 . F3 . | E2 . E3 . E2 . E3 . E2 . E3 . G#2 . B2 . |
  brass                | E5! - . E5 . . E5 - . . D5 - C5 - B4 - | C5! - . C5 . . C5 - . . D5 - E5 - F5 - | D5! - . D5 . . D5 - . . F5 - E5 - D5 - | B4! - . B4 . . B4 - . . D5 - E5 - G#5 - |
  pad                  | A3 - - - - - - - - - - - - - - - | F3 - - - - - - - - - - - - - - - | D3 - - - - - - - - - - - - - - - | E3 - - - - - - - - - - - - - - - |
  pluck  levels=2-2    | A4 E5 A5 E5 A4 E5 A5 E5 A4 E5 A5 E5 A4 E5 A5 E5 | A4 C5 F5 C5 A4 C5 F5 C5 A4 C5 F5 C5 A4 C5 F5 C5 | A4 D5 F5 D5 A4 D5 F5 D5 A4 D5 F5 D5 A4 D5 F5 D5 | G#4 B4 E5 B4 G#4 B4 E5 B4 G#4 B4 E5 B4 G#4 B4 E5 B4 |
  tom    levels=2-2    | . . . . . . . . . . . . . . . . | . . . . . . . . . . . . . . . . | . . . . . . . . . . . . . . . . | . . . . . . . . x x x . x . x! x! |

# --- stingers ------------------------------------------------------------------
# A room cleared: a bright run up to the top C, under the draft's chime.
stinger cleared bpm=120 steps=4 beats=4
  bell   | C5 E5 G5 C6! - - - - - - - - . . . . |
  bass   | C3 - - - - - - - . . . . . . . . |
  pad    | E4 - - - - - - - - - - . . . . . |
  pad    | G4 - - - - - - - - - - . . . . . |
  kick   | x . . . . . . . . . . . . . . . |

# The run won: the cue's arpeggio rings first, then the fanfare.
stinger win bpm=112 steps=4 beats=4
  brass  | . . . . . . . . G4 . C5 . E5 . G5 - | C6! - - - - - - - - - - - . . . . |
  bell   | . . . . . . . . . . . . . . . . | C5 . E5 . G5 . C6 - - - - - . . . . |
  bass   | . . . . . . . . C3 - - - G2 - - - | C3 - - - - - - - - - - - . . . . |
  pad    | . . . . . . . . . . . . . . . . | C4 - - - - - - - - - - - . . . . |
  pad    | . . . . . . . . . . . . . . . . | E4 - - - - - - - - - - - . . . . |
  tom    | . . . . . . . . x . x . x x x x | x! . . . . . . . . . . . . . . . |

# The run lost: after the cue's fall, a low C minor that fades.
stinger lose bpm=84 steps=2 beats=4
  pad    | . . . . C4 - - - | - - - - - - . . |
  pad    | . . . . Eb4 - - - | - - - - - - . . |
  pad    | . . . . G4 - - - | - - - - - - . . |
  bass   | . . . . C3 - - - | - - - - - . . . |
  marimba | . . . . . . G3 Eb3 | C3 - - - . . . . |
)";

}  // namespace

// The constant is local to this source file, so other code reaches the notation through this call.
// The view points into a string literal, which lives as long as the program, so a caller may keep
// it without copying and nothing has to be freed. The text comes back unread: no notation is
// checked here, and problems in it come to light only through Make().
std::string_view GameScore::Text() { return ScoreText; }

// Read means two things here: the struct GameScore::Read is what this returns, and the function
// MusicScore::Read does the parsing. A problem in the text does not stop this method or make the
// pointer null; the score is then whatever the reader produced, so a caller that cares has to look
// at problems as well. Whoever needs the score for longer should keep the returned pointer rather
// than call again, since a second call repeats the parsing and allocates another score.
GameScore::Read GameScore::Make() {
    // The result is a local, non-const value so that both of its parts can be moved out below
    // instead of being copied.
    MusicScore::ReadResult r = MusicScore::Read(ScoreText);
    // The braces fill the struct in its declared order, score first and then problems, so
    // reordering those fields means changing this line too. The score becomes const as it enters
    // the shared pointer: its holders can share one object without one of them changing it under
    // another, and it is freed when the last holder lets go.
    return {std::make_shared<const MusicScore>(std::move(r.score)), std::move(r.problems)};
}
