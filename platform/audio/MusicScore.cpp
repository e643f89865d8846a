/*
 * Turns score text into instruments and themes of timed notes, collecting complaints instead of
 * stopping. Read cuts the text into lines for a Reader, which uses the first word of a line to
 * choose between defining an instrument, opening a theme and adding a track to the open theme.
 * Order matters: a track can only name an instrument read before it, and a theme stays open until
 * the next theme header or Finish, when its length is settled. Words are views into the caller's
 * text; what the result keeps is copied out.
 */
#include "platform/audio/MusicScore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

// Carriage returns count as blanks, so a line ending in CR LF leaves no stray character on its
// last word. No word is ever empty, which lets Track call back() on one unchecked.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// A plain decimal ("0.35", "-2", "12."), read by hand: not every standard
// library has from_chars for floats, and strtof follows the locale.
std::optional<float> Number(std::string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    // scale is the weight of the latest decimal place: "0.35" adds 3 * 0.1, then 5 * 0.01. A
    // second point, a plus sign or an exponent reaches the last branch, which refuses the whole
    // word.
    double value = 0.0, scale = 1.0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (point) {
                scale /= 10.0;
                value += (c - '0') * scale;
            } else {
                value = value * 10.0 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (!digits || value > 1e9) return std::nullopt;
    return static_cast<float>(negative ? -value : value);
}

// The end check refuses trailing junk: "4x" stops from_chars after the 4. An empty word or a value
// too big for int comes back as an error code.
std::optional<int> Integer(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

// Cuts at the first "=", so "a=b=c" has the value "b=c". An empty key is refused, but "gain="
// passes with an empty value, which Number then refuses.
std::optional<KeyValue> Split(std::string_view word) {
    const std::size_t eq = word.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    return KeyValue{word.substr(0, eq), word.substr(eq + 1)};
}

// Holds the state between lines. While inTheme is true, the open theme is the last one in
// result.score.themes, where Track and FinishTheme look for it. Line must be called in text order,
// then Finish once.
class Reader {
public:
    MusicScore::ReadResult result;

    void Line(int number, std::string_view line) {
        lineNumber = number;
        // A comment starts at a "#" that begins a word ("C#4" is a note).
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line = line.substr(0, i);
                break;
            }
        }
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) return;
        if (words[0] == "instrument") {
            Instrument(words);
        } else if (words[0] == "theme" || words[0] == "stinger") {
            Theme(words);
        } else {
            Track(line, words);
        }
    }

    void Finish() {
        // No header follows the last theme to close it, so it is closed here. Themes without
        // tracks are dropped only now, after FinishTheme has reported them; until then their names
        // count as taken.
        FinishTheme();
        auto& themes = result.score.themes;
        themes.erase(std::remove_if(themes.begin(), themes.end(), [](const MusicTheme& t) { return t.length == 0; }),
                     themes.end());
    }

private:
    void Problem(const std::string& what) {
        result.problems.push_back("line " + std::to_string(lineNumber) + ": " + what);
    }

    // A bad setting is reported and skipped, and the instrument is kept with its default for that
    // field. Dropping it would make the tracks that name it fail as well.
    void Instrument(const std::vector<std::string_view>& words) {
        if (words.size() < 2) return Problem("an instrument needs a name");
        MusicInstrument ins;
        ins.name = std::string(words[1]);
        for (std::size_t i = 2; i < words.size(); ++i) {
            const std::optional<KeyValue> kv = Split(words[i]);
            if (!kv) {
                Problem("\"" + std::string(words[i]) + "\" is not key=value");
                continue;
            }
            if (kv->key == "wave") {
                static constexpr std::pair<std::string_view, MusicWave> waves[] = {
                    {"sine", MusicWave::Sine}, {"triangle", MusicWave::Triangle}, {"square", MusicWave::Square},
                    {"saw", MusicWave::Saw}, {"noise", MusicWave::Noise}};
                const auto* w = std::find_if(std::begin(waves), std::end(waves),
                                             [&](const auto& p) { return p.first == kv->value; });
                if (w == std::end(waves)) {
                    Problem("no wave called \"" + std::string(kv->value) + "\"");
                } else {
                    ins.wave = w->second;
                }
                continue;
            }
            if (kv->key == "pitch") {
                const float f = MusicScore::NoteFrequency(kv->value);
                if (f > 0.0f) {
                    ins.pitch = f;
                } else {
                    Problem("\"" + std::string(kv->value) + "\" is not a note");
                }
                continue;
            }
            const std::optional<float> v = Number(kv->value);
            struct Field {
                std::string_view key;
                float MusicInstrument::*field;
                float low, high;
            };
            // Each row ties a key to a member and its inclusive range, so one more numeric setting
            // needs a row here and a field in the struct. decay=0 is refused because its range
            // starts at 0.001, while attack=0 passes.
            static constexpr Field fields[] = {
                {"attack", &MusicInstrument::attack, 0.0f, 10.0f},   {"decay", &MusicInstrument::decay, 0.001f, 30.0f},
                {"sustain", &MusicInstrument::sustain, 0.0f, 1.0f},  {"release", &MusicInstrument::release, 0.0f, 10.0f},
                {"cutoff", &MusicInstrument::cutoff, 0.0f, 20000.0f}, {"bright", &MusicInstrument::bright, 0.0f, 32.0f},
                {"partial", &MusicInstrument::partial, 0.0f, 1.0f},  {"drop", &MusicInstrument::drop, 0.0f, 48.0f},
                {"droptime", &MusicInstrument::dropTime, 0.001f, 2.0f}, {"vibrato", &MusicInstrument::vibrato, 0.0f, 2.0f},
                {"gain", &MusicInstrument::gain, 0.0f, 1.0f},
            };
            const auto* f = std::find_if(std::begin(fields), std::end(fields), [&](const Field& x) { return x.key == kv->key; });
            if (f == std::end(fields)) {
                Problem("instruments have no \"" + std::string(kv->key) + "\"");
            } else if (!v || *v < f->low || *v > f->high) {
                Problem(std::string(kv->key) + " must be a number from " + std::to_string(f->low) + " to " +
                        std::to_string(f->high));
            } else {
                ins.*(f->field) = *v;
            }
        }
        auto& list = result.score.instruments;
        // The first instrument of a name wins. Tracks store an index into this list, which only
        // grows while reading, so stored indexes stay right.
        auto same = std::find_if(list.begin(), list.end(), [&](const MusicInstrument& x) { return x.name == ins.name; });
        if (same != list.end()) {
            Problem("a second instrument called \"" + ins.name + "\"");
            return;
        }
        list.push_back(std::move(ins));
    }

    void Theme(const std::vector<std::string_view>& words) {
        // The theme before is closed even when this header turns out to be bad. inTheme then stays
        // false, so the tracks below are reported rather than added to the wrong theme. Unlike an
        // instrument, a theme with a bad option is dropped whole.
        FinishTheme();
        inTheme = false;
        if (words.size() < 2) return Problem("a theme needs a name");
        if (result.score.Find(words[1]) >= 0) return Problem("a second theme called \"" + std::string(words[1]) + "\"");
        MusicTheme theme;
        theme.name = std::string(words[1]);
        for (std::size_t i = 2; i < words.size(); ++i) {
            if (words[i] == "loop") {
                theme.loops = true;
                continue;
            }
            const std::optional<KeyValue> kv = Split(words[i]);
            if (kv && kv->key == "bpm") {
                const std::optional<float> v = Number(kv->value);
                if (!v || *v < MusicScore::MinBpm || *v > MusicScore::MaxBpm) return Problem("bpm must be from 20 to 400");
                theme.bpm = *v;
            } else if (kv && (kv->key == "steps" || kv->key == "beats")) {
                const std::optional<int> v = Integer(kv->value);
                // Both factors are at least 1, so Track can take a remainder by StepsPerBar()
                // without dividing by zero.
                if (!v || *v < 1 || *v > 16) return Problem(std::string(kv->key) + " must be a whole number from 1 to 16");
                (kv->key == "steps" ? theme.stepsPerBeat : theme.beatsPerBar) = *v;
            } else {
                return Problem("themes have no \"" + std::string(words[i]) + "\"");
            }
        }
        result.score.themes.push_back(std::move(theme));
        inTheme = true;
    }

    void Track(std::string_view line, const std::vector<std::string_view>& words) {
        if (!inTheme) return Problem("a track outside a theme");
        const std::size_t bar = line.find('|');
        if (bar == std::string_view::npos) return Problem("a track's steps start after a \"|\"");
        MusicTheme& theme = result.score.themes.back();
        // Built apart and added to the theme only at the end, so a return on the way drops the
        // whole track and leaves the theme as it was.
        MusicTrack track;
        const auto& instruments = result.score.instruments;
        const auto ins = std::find_if(instruments.begin(), instruments.end(),
                                      [&](const MusicInstrument& x) { return x.name == words[0]; });
        if (ins == instruments.end()) return Problem("no instrument called \"" + std::string(words[0]) + "\"");
        track.instrument = static_cast<int>(ins - instruments.begin());
        const std::vector<std::string_view> head = Words(line.substr(0, bar));
        for (std::size_t i = 1; i < head.size(); ++i) {
            const std::string_view word = head[i];
            const std::optional<KeyValue> kv = Split(word);
            if (kv && kv->key == "levels") {
                const std::size_t dash = kv->value.find('-');
                // Without a dash, substr(0, npos) is the whole value and hi copies lo: levels=3
                // means 3 to 3, levels=2-4 means 2 to 4. A leading minus is taken as the dash and
                // leaves lo empty, so levels=-1 is refused.
                const std::optional<int> lo = Integer(kv->value.substr(0, dash));
                const std::optional<int> hi = dash == std::string_view::npos ? lo : Integer(kv->value.substr(dash + 1));
                if (!lo || !hi || *lo > *hi) return Problem("levels must be A-B with A no more than B");
                track.minLevel = *lo;
                track.maxLevel = *hi;
            } else if (kv && kv->key == "gain") {
                const std::optional<float> v = Number(kv->value);
                if (!v || *v < 0.0f || *v > 4.0f) return Problem("a track's gain must be from 0 to 4");
                track.gain = *v;
            } else {
                return Problem("tracks have no \"" + std::string(word) + "\"");
            }
        }
        const int perBar = theme.StepsPerBar();
        std::int32_t step = 0;
        bool holding = false;  // a "-" lengthens the last note
        // The words start with the first "|" itself, which passes the bar check at step 0. In "C3
        // - - - . ." C3 becomes a note at step 0 with length 4, and the rests only advance step to
        // 6.
        for (std::string_view word : Words(line.substr(bar))) {
            if (word == "|") {
                if (step % perBar != 0) return Problem("a \"|\" off the bar line (bars are " + std::to_string(perBar) + " steps)");
                continue;
            }
            // Checked before a step is taken, so a track of exactly 16384 steps still fits.
            if (step >= MusicScore::MaxSteps) return Problem("a track longer than 16384 steps");
            if (word == "-") {
                // At the start or after a rest there is nothing to lengthen, and "-" passes as a
                // rest. holding is true only once a note was added, so back() has an element.
                if (holding) ++track.notes.back().length;
            } else if (word == ".") {
                holding = false;
            } else {
                float velocity = 0.8f;
                if (word.back() == '!') velocity = 1.0f;
                if (word.back() == '\'') velocity = 0.5f;
                // The mark must come off before the pitch is looked up: "C6!" leaves "C6" at 1.0,
                // "x'" leaves "x" at 0.5. A lone "!" leaves an empty word, which NoteFrequency
                // refuses.
                if (word.back() == '!' || word.back() == '\'') word.remove_suffix(1);
                const float f = word == "x" ? ins->pitch : MusicScore::NoteFrequency(word);
                if (f <= 0.0f) return Problem("\"" + std::string(word) + "\" is not a note, \"-\" or \".\"");
                track.notes.push_back({step, 1, f, velocity});
                holding = true;
            }
            ++step;
        }
        // Needs its own check, as 0 % perBar is 0 and would pass the next one. FinishTheme divides
        // by the track length and relies on it not being zero.
        if (step == 0) return Problem("a track with no steps");
        if (step % perBar != 0) return Problem("a track that ends inside a bar");
        track.length = step;
        theme.tracks.push_back(std::move(track));
    }

    // The theme's length is its longest track's; every track must repeat a
    // whole number of times in it.
    void FinishTheme() {
        // Makes a second call harmless: Theme and Finish both call this, perhaps after a refused
        // header that left no theme open.
        if (!inTheme || result.score.themes.empty()) return;
        MusicTheme& theme = result.score.themes.back();
        std::int32_t length = 0;
        for (const MusicTrack& t : theme.tracks) length = std::max(length, t.length);
        auto& tracks = theme.tracks;
        // With tracks of 32, 16 and 24 steps the theme is 32 long: 16 fits twice, 24 leaves 8 and
        // its track goes. The longest track divides itself, so length still holds after the
        // removal.
        const auto bad = std::remove_if(tracks.begin(), tracks.end(), [&](const MusicTrack& t) { return length % t.length != 0; });
        if (bad != tracks.end()) {
            // The message names the theme instead of a line, because lineNumber has moved on to
            // the next header or the end of the text.
            result.problems.push_back("theme \"" + theme.name + "\": a track whose length does not divide the theme's " +
                                      std::to_string(length) + " steps is left out");
            tracks.erase(bad, tracks.end());
        }
        theme.length = length;
        if (length == 0) result.problems.push_back("theme \"" + theme.name + "\" has no tracks");
        inTheme = false;
    }

    int lineNumber = 0;
    bool inTheme = false;
};

}  // namespace

int MusicScore::Find(std::string_view name) const {
    for (std::size_t i = 0; i < themes.size(); ++i)
        if (themes[i].name == name) return static_cast<int>(i);
    return -1;
}

float MusicScore::NoteFrequency(std::string_view name) {
    if (name.size() < 2 || name.size() > 4) return 0.0f;
    static constexpr int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return 0.0f;
    int semitone = semitones[letter - 'A'];
    std::size_t at = 1;
    // The semitone may step outside 0 to 11, and the sum below carries it into the next octave:
    // "Cb4" gives 60 - 1 = 59, the same as "B3".
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        --semitone;
        ++at;
    }
    const std::optional<int> octave = Integer(name.substr(at));
    if (!octave || *octave < 0 || *octave > 8) return 0.0f;
    // MIDI numbering, with A4 at 69: "A4" gives 12 * 5 + 9 = 69 and so 440 Hz, "C4" gives 60 and
    // about 261.6 Hz.
    const int midi = 12 * (*octave + 1) + semitone;
    return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

MusicScore::ReadResult MusicScore::Read(std::string_view text) {
    Reader reader;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a newline, end is npos and substr takes the rest as the last line. Blank lines
        // are passed on too, so the numbers match the text.
        reader.Line(++number, text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    reader.Finish();
    // result is a member, not a local variable, so without std::move it would be copied.
    return std::move(reader.result);
}
