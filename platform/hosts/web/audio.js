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
// Beneath it, the effects have a GainNode of their own (the Effects level) and
// the music another (its dip under the cues). After the master an "away" gain
// fades everything out before a hidden or unfocused page is suspended, and
// back in when it returns, so neither is a click.
//
// The music is synthesised by the game as it plays: each frame the game asks
// how much is wanted (mg_audio_music_wanted) and hands over that many samples
// (mg_audio_music_queue), which become AudioBuffers started back to back at
// exact sample times, a quarter second ahead of what is heard.
//
// A running context costs the browser's audio threads a few per cent of a
// core even when silent. So while the page rests (a still screen) and nothing
// sounds — every clip played out, no music asked or heard — the context is
// suspended; the page's next input, or a play, resumes it. A play while it
// resumes is started at once and sounds as soon as the device runs.
mergeInto(LibraryManager.library, {
  $MgAudio: {
    context: null,
    clips: [],
    unlockEvents: ['touchend', 'pointerup', 'mouseup', 'keydown'],
    hidden: false,
    master: null,
    masterGain: 1,
    effects: null,
    effectsGain: 1,
    music: null,
    away: null,
    musicAt: 0,        // context time where the next music buffer starts
    musicBuffers: 0,
    musicGaps: 0,
    duckUntil: 0,
    suspendTimer: 0,
    soundUntil: 0,       // context time when the last clip or music buffer ends
    restSuspended: false,
    waking: false,       // resumed after a rest, not running yet
    afterRest: false,    // the music's first buffer after a rest is no gap
    // Seconds of music kept scheduled ahead, and of the fades.
    lead: 0.25,
    fade: 0.012,
    duckDepth: 0.45,
    duckFull: 0.3,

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
          var ctx0 = MgAudio.context;
          MgAudio.away = ctx0.createGain();
          MgAudio.away.connect(ctx0.destination);
          MgAudio.master = ctx0.createGain();
          MgAudio.master.gain.value = MgAudio.masterGain;
          MgAudio.master.connect(MgAudio.away);
          MgAudio.effects = ctx0.createGain();
          MgAudio.effects.gain.value = MgAudio.effectsGain;
          MgAudio.effects.connect(MgAudio.master);
          MgAudio.music = ctx0.createGain();
          MgAudio.music.connect(MgAudio.master);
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

    // The music dips while a cue sounds, the deeper the louder the cue, and
    // comes back after it.
    duck: function(clip, volume, pitch) {
      var ctx = MgAudio.context;
      if (!MgAudio.music) return;
      var level = Math.min(1, clip.peak * volume * MgAudio.effectsGain / MgAudio.duckFull);
      if (level <= 0) return;
      var now = ctx.currentTime;
      var g = MgAudio.music.gain;
      MgAudio.duckUntil = Math.max(MgAudio.duckUntil, now + clip.data.length / clip.rate / pitch);
      g.cancelScheduledValues(now);
      g.setTargetAtTime(1 - MgAudio.duckDepth * level, now, 0.005);
      g.setTargetAtTime(1, MgAudio.duckUntil, 0.08);
    },

    // Heard until at least `end` (context time).
    sounds: function(end) {
      MgAudio.soundUntil = Math.max(MgAudio.soundUntil, end);
    },

    wakeFromRest: function() {
      var ctx = MgAudio.context;
      if (!ctx || !MgAudio.restSuspended) return;
      MgAudio.restSuspended = false;
      MgAudio.afterRest = true;
      if (MgAudio.hidden) return;
      MgAudio.waking = true;
      ctx.resume().then(function() { MgAudio.waking = false; }, function() { MgAudio.waking = false; });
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
    Module['wakeAudio'] = MgAudio.wakeFromRest;
    MgAudio.unlockEvents.forEach(function(type) {
      window.addEventListener(type, MgAudio.onGesture, true);
    });
  },

  // Copies frameCount floats at samplesPtr; returns the clip's id (>= 0).
  mg_audio_register_clip__deps: ['$MgAudio'],
  mg_audio_register_clip: function(samplesPtr, frameCount, sampleRate) {
    var data = new Float32Array(frameCount);
    data.set(HEAPF32.subarray(samplesPtr >> 2, (samplesPtr >> 2) + frameCount));
    var peak = 0;
    for (var i = 0; i < frameCount; i++) peak = Math.max(peak, Math.abs(data[i]));
    var clip = { data: data, rate: sampleRate, buffer: null, peak: peak };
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
    if (MgAudio.restSuspended) MgAudio.wakeFromRest();
    if (!ctx || (ctx.state !== 'running' && !MgAudio.waking) || !clip || !clip.buffer) return 0;
    try {
      var source = ctx.createBufferSource();
      source.buffer = clip.buffer;
      source.playbackRate.value = pitch;
      var gain = ctx.createGain();
      gain.gain.value = volume;
      source.connect(gain);
      gain.connect(MgAudio.effects || ctx.destination);
      source.onended = function() {
        source.disconnect();
        gain.disconnect();
      };
      source.start();
      MgAudio.sounds(ctx.currentTime + clip.buffer.duration / pitch);
      MgAudio.duck(clip, volume, pitch);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // A hidden or unfocused page fades out, then suspends the context (nothing
  // plays, the device may sleep); back, it resumes and fades in.
  mg_audio_set_hidden__deps: ['$MgAudio'],
  mg_audio_set_hidden: function(hidden) {
    hidden = !!hidden;
    if (MgAudio.hidden === hidden) return;
    MgAudio.hidden = hidden;
    var ctx = MgAudio.context;
    if (!ctx) return;
    try {
      clearTimeout(MgAudio.suspendTimer);
      var g = MgAudio.away.gain;
      g.cancelScheduledValues(ctx.currentTime);
      if (hidden) {
        g.setTargetAtTime(0, ctx.currentTime, MgAudio.fade);
        MgAudio.suspendTimer = setTimeout(function() {
          if (MgAudio.hidden) ctx.suspend().catch(function() {});
        }, 120);
      } else {
        if (MgAudio.restSuspended) {
          MgAudio.restSuspended = false;
          MgAudio.afterRest = true;
        }
        ctx.resume().catch(function() {});
        g.setTargetAtTime(1, ctx.currentTime, MgAudio.fade);
      }
    } catch (e) {}
  },

  mg_audio_set_effects__deps: ['$MgAudio'],
  mg_audio_set_effects: function(gain) {
    MgAudio.effectsGain = gain;
    var ctx = MgAudio.context;
    if (!MgAudio.effects) return;
    // A ramp, never a step: a change of level is no click.
    MgAudio.effects.gain.setTargetAtTime(gain, ctx.currentTime, MgAudio.fade);
  },

  mg_audio_effects__deps: ['$MgAudio'],
  mg_audio_effects: function() { return MgAudio.effectsGain; },

  // How many frames of music the game should make now, at which rate (written
  // to ratePtr); 0 while there is no running context or the queue is full.
  mg_audio_music_wanted__deps: ['$MgAudio'],
  mg_audio_music_wanted: function(ratePtr) {
    var ctx = MgAudio.context;
    if (!ctx || ctx.state !== 'running' || MgAudio.hidden) return 0;
    HEAP32[ratePtr >> 2] = ctx.sampleRate;
    var now = ctx.currentTime;
    if (MgAudio.musicAt < now + 0.02) {
      // Behind (the first buffer, or the page stalled): start a little ahead.
      if (MgAudio.musicBuffers > 0 && !MgAudio.afterRest) MgAudio.musicGaps++;
      MgAudio.musicAt = now + 0.05;
      MgAudio.musicFresh = true;
    }
    MgAudio.afterRest = false;
    var want = Math.floor((now + MgAudio.lead - MgAudio.musicAt) * ctx.sampleRate);
    return want >= 256 ? Math.min(want, 16384) : 0;
  },

  // frames samples at samplesPtr (null: silence, nothing to play) start where
  // the last buffer ended.
  mg_audio_music_queue__deps: ['$MgAudio'],
  mg_audio_music_queue: function(samplesPtr, frames) {
    var ctx = MgAudio.context;
    if (!ctx || frames <= 0) return;
    var at = MgAudio.musicAt;
    MgAudio.musicAt += frames / ctx.sampleRate;
    if (!samplesPtr) return;
    try {
      var buffer = ctx.createBuffer(1, frames, ctx.sampleRate);
      var out = buffer.getChannelData(0);
      out.set(HEAPF32.subarray(samplesPtr >> 2, (samplesPtr >> 2) + frames));
      if (MgAudio.musicFresh) {
        // After a gap the music comes in with a short fade, not a step.
        var n = Math.min(frames, 256);
        for (var i = 0; i < n; i++) out[i] *= i / n;
      }
      MgAudio.musicFresh = false;
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(MgAudio.music);
      source.onended = function() { source.disconnect(); };
      source.start(at);
      MgAudio.sounds(at + frames / ctx.sampleRate);
      MgAudio.musicBuffers++;
    } catch (e) {}
  },

  mg_audio_music_buffers__deps: ['$MgAudio'],
  mg_audio_music_buffers: function() { return MgAudio.musicBuffers; },
  mg_audio_music_gaps__deps: ['$MgAudio'],
  mg_audio_music_gaps: function() { return MgAudio.musicGaps; },

  mg_audio_set_gain__deps: ['$MgAudio'],
  mg_audio_set_gain: function(gain) {
    MgAudio.masterGain = gain;
    if (MgAudio.master) MgAudio.master.gain.value = gain;
  },

  mg_audio_gain__deps: ['$MgAudio'],
  mg_audio_gain: function() {
    return MgAudio.master ? MgAudio.master.gain.value : MgAudio.masterGain;
  },

  // The page rests: once nothing sounds (musicQuiet: no music is asked or it
  // is turned down to nothing), the context is suspended until the page wakes.
  mg_audio_rest__deps: ['$MgAudio'],
  mg_audio_rest: function(musicQuiet) {
    var ctx = MgAudio.context;
    if (!ctx || MgAudio.restSuspended || MgAudio.hidden || MgAudio.waking || ctx.state !== 'running') return;
    var muted = MgAudio.masterGain <= 0;
    // The last fade and the device's own buffer play out first.
    if (!muted && (!musicQuiet || ctx.currentTime < MgAudio.soundUntil + 0.1)) return;
    MgAudio.restSuspended = true;
    ctx.suspend().catch(function() {});
  },

  // 0 no context, 1 locked (or hidden), 2 running, 3 suspended while the page rests.
  mg_audio_state__deps: ['$MgAudio'],
  mg_audio_state: function() {
    var ctx = MgAudio.context;
    if (!ctx) return 0;
    if (MgAudio.restSuspended) return 3;
    return ctx.state === 'running' || MgAudio.waking ? 2 : 1;
  }
});
