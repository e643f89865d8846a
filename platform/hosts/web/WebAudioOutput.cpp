/*
 * Carries sound from the game to Web Audio through the C functions declared below. A one-shot goes
 * from Play through IdOf, which registers its clip on first use, to mg_audio_play. Music is pulled
 * instead: PumpMusic asks how many frames are wanted and renders that many. Gains, context state
 * and music counters are read back from the JavaScript side, which the constructor installs before
 * any method can call it.
 */
#include "platform/hosts/web/WebAudioOutput.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/MusicPlayer.h"

extern "C" {
// audio.js
void mg_audio_install();
int mg_audio_register_clip(const float* samples, int frameCount, int sampleRate);
int mg_audio_play(int id, float volume, float pitch);
void mg_audio_set_hidden(int hidden);
void mg_audio_rest(int musicQuiet);
int mg_audio_state();
void mg_audio_set_gain(float gain);
float mg_audio_gain();
void mg_audio_set_effects(float gain);
float mg_audio_effects();
int mg_audio_music_wanted(int* rate);
void mg_audio_music_queue(const float* samples, int frames);
int mg_audio_music_buffers();
int mg_audio_music_gaps();
}

WebAudioOutput::WebAudioOutput() { mg_audio_install(); }

int WebAudioOutput::IdOf(const std::shared_ptr<const AudioClip>& clip) {
    auto it = clipIds.find(clip.get());
    if (it != clipIds.end()) return it->second.second;
    int id = mg_audio_register_clip(clip->Samples().data(), static_cast<int>(clip->FrameCount()),
                                    clip->SampleRate());
    // The map keeps a shared pointer beside the id, because the raw address is the key and must
    // stay taken.
    clipIds.emplace(clip.get(), std::make_pair(clip, id));
    return id;
}

void WebAudioOutput::Play(const std::shared_ptr<const AudioClip>& clip, float volume, float pitch) {
    if (!clip || clip->Empty()) return;
    // Clamping would let NaN through, so a volume that is not finite becomes silence and such a
    // pitch becomes normal speed.
    float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, MaxVolume) : 0.0f;
    float p = std::isfinite(pitch) ? std::clamp(pitch, MinPitch, MaxPitch) : 1.0f;
    int id = IdOf(clip);
    if (mg_audio_play(id, v, p)) {
        ++playCount;
    } else {
        ++droppedCount;
    }
}

void WebAudioOutput::SetGain(float value) {
    mg_audio_set_gain(std::isfinite(value) ? std::clamp(value, 0.0f, MaxVolume) : 1.0f);
}

float WebAudioOutput::Gain() const { return mg_audio_gain(); }

void WebAudioOutput::SetHidden(bool hidden) { mg_audio_set_hidden(hidden ? 1 : 0); }

void WebAudioOutput::Rest() {
    const MusicPlayer& music = AudioOutput::Music();
    // Passes 1 when no theme is asked for or the music level is zero.
    mg_audio_rest(music.AskedTheme().empty() || music.Level() <= 0.0f ? 1 : 0);
}

WebAudioOutput::State WebAudioOutput::ContextState() const {
    switch (mg_audio_state()) {
        case 3: return State::Resting;
        case 2: return State::Running;
        case 1: return State::Locked;
        default: return State::NoContext;
    }
}

void WebAudioOutput::SetEffectsGain(float value) {
    mg_audio_set_effects(std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f);
}

float WebAudioOutput::EffectsGain() const { return mg_audio_effects(); }

void WebAudioOutput::PumpMusic() {
    int rate = 0;
    const int wanted = mg_audio_music_wanted(&rate);
    // Nothing is rendered when nothing is wanted, so the music does not advance on such a frame.
    if (wanted <= 0) return;
    // One float per frame, in a block reused from call to call.
    musicBlock.resize(static_cast<std::size_t>(wanted));
    const bool sounded = AudioOutput::Music().Render(musicBlock.data(), musicBlock.size(), rate);
    // Silence keeps the music's time without a buffer.
    mg_audio_music_queue(sounded ? musicBlock.data() : nullptr, wanted);
}

int WebAudioOutput::MusicBuffers() const { return mg_audio_music_buffers(); }
int WebAudioOutput::MusicGaps() const { return mg_audio_music_gaps(); }
