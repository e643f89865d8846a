#pragma once
// Where the game's one-shots go: the sink behind every AudioSource.
//
// The game talks to the process-wide Current() output only through Play(), on
// the game thread. A host installs the real output at start-up (the desktop
// host a Mixer fed by its SDL device, the web host its Web Audio bridge); until
// then, and in tests and tools, the current output is a RecordingAudioOutput
// that keeps a list of what was played, so "no audio device" is silence, never
// an error.
//
// A null clip is silence: every output ignores it.
//
// The music is the process's too: Music() is the one MusicPlayer the game
// tells what to play, whatever output is installed; the output that makes
// sound (the desktop mixer, the web bridge) renders it, the others leave it
// be. Its level and the effects' level are the player's settings, kept here
// like the master gain so they hold for an output installed later.

#include <memory>

class AudioClip;
class MusicPlayer;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Start `clip` once, over whatever is already sounding. `volume` scales the
    // samples (1 = as recorded); `pitch` is the playback-rate factor (1 = as
    // recorded, 2 = an octave up and half as long). Game thread only.
    virtual void Play(const std::shared_ptr<const AudioClip>& clip, float volume, float pitch) = 0;

    // The gain over everything this output plays (1 as recorded, 0 silent).
    // Game thread; an output that mixes on another thread reads it safely.
    virtual void SetGain(float value) { gain = value; }
    virtual float Gain() const { return gain; }

    // The master gain of the process: kept here and handed to every output as
    // it is installed, so a sound setting read before the audio device opens
    // still holds once it does. Values outside 0..1 (or not a number) read as 1.
    static void SetMasterGain(float value);
    static float MasterGain();

    // The effects' level (every Play's samples), 0..1; an output that mixes
    // ramps to it instead of stepping.
    virtual void SetEffectsGain(float value) { effects = value; }
    virtual float EffectsGain() const { return effects; }
    // Kept for the process as the master gain is; outside 0..1 reads as 1.
    static void SetEffectsLevel(float value);
    static float EffectsLevel();

    // The process's music. Never null.
    static MusicPlayer& Music();
    static const std::shared_ptr<MusicPlayer>& SharedMusic();

    // The output every AudioSource plays through. Never null.
    static AudioOutput& Current();
    static std::shared_ptr<AudioOutput> CurrentShared();
    // Install `output`; null puts back a fresh default (recording) output, which
    // is also how tests start from a clean slate.
    static void SetCurrent(std::shared_ptr<AudioOutput> output);

private:
    float gain = 1.0f;
    float effects = 1.0f;
};
