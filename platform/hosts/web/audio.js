// Web Audio for Mossglade's one-shots (linked with --js-library).
//
// The game hands over each clip's PCM once (mono floats and their sample rate);
// nothing is decoded here. Each clip becomes one AudioBuffer, made as soon as
// an AudioContext exists, and every play is its own AudioBufferSourceNode with
// playbackRate = pitch through a GainNode = volume, so plays overlap freely and
// each keeps its own pitch.
//
// Browsers only let a page make sound after a gesture, so the context is made
// and resumed on the first touchend / pointerup / keydown. Plays before that are
// dropped: a burst of stale cues on the first tap would be worse than silence.
//
// Every play goes through one master GainNode (the sound setting: 1 on, 0 off);
// its value is kept before the context exists and given to it when made.
mergeInto(LibraryManager.library, {
  $MgAudio: {
    context: null,
    clips: [],
    unlockEvents: ['touchend', 'pointerup', 'mouseup', 'keydown'],
    hidden: false,
    master: null,
    masterGain: 1,

    makeBuffer: function(clip) {
      var ctx = MgAudio.context;
      try {
        var buffer = ctx.createBuffer(1, clip.data.length, clip.rate);
        buffer.getChannelData(0).set(clip.data);
        return buffer;
      } catch (e) {
        // A rate this browser's buffers cannot hold: resample to the context's.
        var ratio = clip.rate / ctx.sampleRate;
        var length = Math.max(1, Math.floor(clip.data.length / ratio));
        var resampled = ctx.createBuffer(1, length, ctx.sampleRate);
        var out = resampled.getChannelData(0);
        for (var i = 0; i < length; i++) {
          var at = i * ratio;
          var j = Math.floor(at);
          var next = Math.min(j + 1, clip.data.length - 1);
          out[i] = clip.data[j] + (clip.data[next] - clip.data[j]) * (at - j);
        }
        return resampled;
      }
    },

    unlock: function() {
      try {
        if (!MgAudio.context) {
          var Context = window.AudioContext || window.webkitAudioContext;
          if (!Context) return;
          try {
            MgAudio.context = new Context({ latencyHint: 'interactive' });
          } catch (e) {
            // Older Safari's webkitAudioContext takes no options.
            MgAudio.context = new Context();
          }
          MgAudio.master = MgAudio.context.createGain();
          MgAudio.master.gain.value = MgAudio.masterGain;
          MgAudio.master.connect(MgAudio.context.destination);
          MgAudio.clips.forEach(function(clip) { clip.buffer = MgAudio.makeBuffer(clip); });
        }
        var ctx = MgAudio.context;
        if (ctx.state !== 'running' && !MgAudio.hidden) ctx.resume().catch(function() {});
        // One silent sample started inside the gesture unlocks older iOS Safari.
        var silence = ctx.createBufferSource();
        silence.buffer = ctx.createBuffer(1, 1, ctx.sampleRate);
        silence.connect(ctx.destination);
        silence.start(0);
      } catch (e) {
        // No sound on this device: the game plays on silently.
      }
    },

    onGesture: function() {
      MgAudio.unlock();
      var ctx = MgAudio.context;
      if (ctx && ctx.state === 'running') {
        MgAudio.unlockEvents.forEach(function(type) {
          window.removeEventListener(type, MgAudio.onGesture, true);
        });
      }
    }
  },

  mg_audio_install__deps: ['$MgAudio'],
  mg_audio_install: function() {
    MgAudio.unlockEvents.forEach(function(type) {
      window.addEventListener(type, MgAudio.onGesture, true);
    });
  },

  // Copies frameCount floats at samplesPtr; returns the clip's id (>= 0).
  mg_audio_register_clip__deps: ['$MgAudio'],
  mg_audio_register_clip: function(samplesPtr, frameCount, sampleRate) {
    var data = new Float32Array(frameCount);
    data.set(HEAPF32.subarray(samplesPtr >> 2, (samplesPtr >> 2) + frameCount));
    var clip = { data: data, rate: sampleRate, buffer: null };
    if (MgAudio.context) {
      try { clip.buffer = MgAudio.makeBuffer(clip); } catch (e) {}
    }
    MgAudio.clips.push(clip);
    return MgAudio.clips.length - 1;
  },

  mg_audio_play__deps: ['$MgAudio'],
  mg_audio_play: function(id, volume, pitch) {
    var ctx = MgAudio.context;
    var clip = MgAudio.clips[id];
    if (!ctx || ctx.state !== 'running' || !clip || !clip.buffer) return 0;
    try {
      var source = ctx.createBufferSource();
      source.buffer = clip.buffer;
      source.playbackRate.value = pitch;
      var gain = ctx.createGain();
      gain.gain.value = volume;
      source.connect(gain);
      gain.connect(MgAudio.master || ctx.destination);
      source.onended = function() {
        source.disconnect();
        gain.disconnect();
      };
      source.start();
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // A hidden page suspends the context (nothing plays, the device may sleep).
  mg_audio_set_hidden__deps: ['$MgAudio'],
  mg_audio_set_hidden: function(hidden) {
    MgAudio.hidden = !!hidden;
    var ctx = MgAudio.context;
    if (!ctx) return;
    try {
      if (hidden) ctx.suspend().catch(function() {});
      else ctx.resume().catch(function() {});
    } catch (e) {}
  },

  mg_audio_set_gain__deps: ['$MgAudio'],
  mg_audio_set_gain: function(gain) {
    MgAudio.masterGain = gain;
    if (MgAudio.master) MgAudio.master.gain.value = gain;
  },

  mg_audio_gain__deps: ['$MgAudio'],
  mg_audio_gain: function() {
    return MgAudio.master ? MgAudio.master.gain.value : MgAudio.masterGain;
  },

  mg_audio_state__deps: ['$MgAudio'],
  mg_audio_state: function() {
    var ctx = MgAudio.context;
    if (!ctx) return 0;
    return ctx.state === 'running' ? 2 : 1;
  }
});
