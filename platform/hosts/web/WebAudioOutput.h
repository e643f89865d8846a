#pragma once
// The web page's AudioOutput: every one-shot goes to Web Audio (audio.js).
//
// A clip's PCM crosses into JavaScript once, at its first play, and stays there
// as one AudioBuffer; later plays only send the clip's id, volume and pitch.
// The clip is held here for as long as the page lives, so its address can never
// be reused by another clip and mistaken for it.
//
// Until the player's first touch the browser keeps audio locked; plays before
// that are silent, never an error.
//
// The music (AudioOutput::Music()) is made here, on the page's one thread:
// PumpMusic(), once a frame, synthesises as much as Web Audio's queue lacks
// (a quarter second ahead) at the context's rate and hands it over. Levels,
// the dip under cues and the fades when the page goes away are GainNodes in
// audio.js, moved by ramps.

#include <map>
#include <memory>
#include <vector>

#include "platform/audio/AudioOutput.h"

class WebAudioOutput final : public AudioOutput {
public:
    // Pitch and volume bounds, as the desktop mixer keeps them.
    static constexpr float MinPitch = 1.0f / 16.0f;
    static constexpr float MaxPitch = 16.0f;
    static constexpr float MaxVolume = 4.0f;

    // Resting: suspended while the page rests and nothing sounds (audio.js).
    enum class State { NoContext, Locked, Running, Resting };

    WebAudioOutput();

    void Play(const std::shared_ptr<const AudioClip>& clip, float volume, float pitch) override;
    // Web Audio's master gain node (every play goes through it).
    void SetGain(float value) override;
    float Gain() const override;
    // The Effects level: audio.js's effects GainNode, ramped.
    void SetEffectsGain(float value) override;
    float EffectsGain() const override;
    // Tops up the music queue (see the top).
    [[gnu::noinline]] void PumpMusic();  // (not inlined: see WebHost::Frame)
    int MusicBuffers() const;
    // Times the queue ran dry (the page stalled longer than the lead).
    int MusicGaps() const;
    // The page was hidden or shown again.
    void SetHidden(bool hidden);
    // The page rests: the sound device stops once every clip and the music
    // have played out (the page's next input, or a play, starts it again).
    void Rest();

    State ContextState() const;
    int ClipCount() const { return static_cast<int>(clipIds.size()); }
    int PlayCount() const { return playCount; }
    int DroppedCount() const { return droppedCount; }

private:
    int IdOf(const std::shared_ptr<const AudioClip>& clip);

    std::map<const AudioClip*, std::pair<std::shared_ptr<const AudioClip>, int>> clipIds;
    std::vector<float> musicBlock;
    int playCount = 0;
    int droppedCount = 0;
};
