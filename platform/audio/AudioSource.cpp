/*
 * Passes each play to whichever output is current at that moment.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioOutput.h"

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot,
                              float volumeScale) const {
    if (!oneShot) return;
    // Volume 0.5 with scale 0.5 plays at 0.25.
    AudioOutput::Current().Play(oneShot, volume * volumeScale, pitch);
}

void AudioSource::Start() {
    if (playOnAwake) Play();
}
