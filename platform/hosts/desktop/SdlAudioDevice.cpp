/*
 * Opens an SDL audio device whose callback pulls samples from a Mixer, and installs that mixer as
 * the current AudioOutput. If an SDL step fails, the constructor returns with deviceId still 0,
 * which the later methods take as nothing to do. Pausing has two stages: SetPaused tells the mixer
 * to go silent, and Settle, called repeatedly, stops the device once the fade is over.
 */
#include "platform/hosts/desktop/SdlAudioDevice.h"

#include <SDL.h>

#include <cstdio>
#include <span>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MusicPlayer.h"
#include "platform/core/Terminal.h"

SdlAudioDevice::SdlAudioDevice() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Terminal::Say(std::string("no audio (") + SDL_GetError() + "); playing silently");
            return;
        }
        // Remembers that the subsystem was started here, so the destructor does not quit audio
        // that was already running.
        initialisedAudio = true;
    }
    SDL_AudioSpec want{};
    want.freq = PreferredRate;
    want.format = AUDIO_F32SYS;
    want.channels = PreferredChannels;
    want.samples = BufferFrames;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the rate and channel count may differ from the request. A format change is not allowed,
    // so the callback can rely on float samples.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id == 0) {
        Terminal::Say(std::string("no audio device (") + SDL_GetError() + "); playing silently");
        return;
    }
    rate = have.freq;
    channels = have.channels;
    // The mixer exists before the callback can run: the device starts paused.
    mixer = std::make_shared<Mixer>(rate, Mixer::DefaultMaxVoices, AudioOutput::SharedMusic());
    deviceId = id;
    AudioOutput::SetCurrent(mixer);
    SDL_PauseAudioDevice(deviceId, 0);
}

SdlAudioDevice::~SdlAudioDevice() {
    if (deviceId != 0) {
        // Closing waits for a running callback, so the mixer outlives it.
        SDL_CloseAudioDevice(deviceId);
        // Another output may have been installed since; only this object's own mixer is taken
        // down.
        if (&AudioOutput::Current() == mixer.get()) AudioOutput::SetCurrent(nullptr);
    }
    if (initialisedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::SetPaused(bool paused) {
    if (deviceId == 0 || paused == pausedAsked) return;
    pausedAsked = paused;
    mixer->SetSilenced(paused);
    // If the player returns before Settle has stopped the device, it is still running and only the
    // mixer needs telling.
    if (!paused && devicePaused) {
        SDL_PauseAudioDevice(deviceId, 0);
        devicePaused = false;
    }
}

void SdlAudioDevice::Settle() {
    if (deviceId == 0 || !pausedAsked || devicePaused || !mixer->Faded()) return;
    SDL_PauseAudioDevice(deviceId, 1);
    devicePaused = true;
}

void SdlAudioDevice::Callback(void* user, std::uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    // The span counts samples, not frames: 512 stereo frames are 4096 bytes, which gives 1024
    // floats.
    const std::span<float> out(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
    self->mixer->Mix(out, self->channels);
}
