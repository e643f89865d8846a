#pragma once
// The desktop's sound: opens SDL's default audio output and feeds it from a
// Mixer, which it installs as the process-wide AudioOutput for as long as the
// device lives.
//
//   SdlAudioDevice audio;         // after SDL_Init; initialises SDL audio if needed
//   ...                           // every AudioSource now plays through it
//   audio.SetPaused(away);        // while the player is away (hidden, minimised, focus lost)
//   audio.Settle();               // every pass of the host's loop
//
// With no device (no sound card, a headless CI box, SDL_AUDIODRIVER=dummy that
// fails) it prints one line on stderr and the game runs silently: the default
// recording output stays installed. Opening asks for 32-bit float stereo at
// 48000 Hz in 512-frame buffers and takes whatever rate and channel count the
// device prefers (the mixer resamples every clip to it); SDL converts the
// sample format if the device wants another. The mixer renders the process's
// music (AudioOutput::Music()) beside the cues.
//
// Pausing never cuts the sound off: the mixer fades everything out first, and
// Settle() stops the device once it has; coming back fades it all in again
// from where it stopped.

#include <cstdint>
#include <memory>

class Mixer;

class SdlAudioDevice {
public:
    static constexpr int PreferredRate = 48000;
    static constexpr int PreferredChannels = 2;
    static constexpr int BufferFrames = 512;

    SdlAudioDevice();
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool IsOpen() const { return deviceId != 0; }
    // The mixer behind the device, or null when there is none.
    const std::shared_ptr<Mixer>& GetMixer() const { return mixer; }
    int Rate() const { return rate; }
    int Channels() const { return channels; }
    void SetPaused(bool paused);
    // Stops the device once a pause has faded out.
    void Settle();

private:
    static void Callback(void* user, std::uint8_t* stream, int bytes);

    std::shared_ptr<Mixer> mixer;
    std::uint32_t deviceId = 0;
    int rate = 0;
    int channels = 0;
    bool initialisedAudio = false;
    bool pausedAsked = false;
    bool devicePaused = false;
};
