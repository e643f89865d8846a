// A still screen's rest in the web build, as a player meets it: headless
// Chromium, a phone in landscape played by touch.
//
//   node tests/web/rest_wake.mjs [--dir build-web/web]
//
// - The end panel, once its sounds have played out, rests with the sound
//   device suspended, and stops listening for pads (looking again now and then).
// - A tap on "Play Again" wakes it: the context runs again, the new run's
//   first cue is played even while the device is still starting (none
//   dropped, the device plays past it) and the room's music comes back
//   without a gap.
// - A pad that connects while the page rests wakes it, and the page then keeps
//   its loop going while the pad is there.
// Exit status: the number of failed checks.
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort } from './ports.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const at = process.argv.indexOf('--dir');
const siteDir = path.resolve(at >= 0 ? process.argv[at + 1] : path.join(here, '..', '..', 'build-web', 'web'));

let failures = 0;
function check(name, ok, detail = '') {
  if (!ok) failures++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ' - ' + detail : ''}`);
}

// The page's AudioContext, and every source it starts (the context's state and
// time at the start), recorded before the page's own scripts run.
const watchAudio = () => {
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      window.watchedContext = this;
    }
  };
  // A phone's sound device may take a while to start again: resume() can be
  // held back by resumeDelayMs.
  window.resumeDelayMs = 0;
  const resume = Context.prototype.resume;
  Context.prototype.resume = function () {
    const delay = window.resumeDelayMs;
    if (!delay) return resume.call(this);
    return new Promise((r) => setTimeout(r, delay)).then(() => resume.call(this));
  };
  window.sourceStarts = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    const ctx = this.context;
    window.sourceStarts.push({ state: ctx.state, at: Math.max(ctx.currentTime, args[0] || 0), frames: this.buffer ? this.buffer.length : 0 });
    return start.apply(this, args);
  };
};

const state = (page) => page.evaluate(() => window.mossglade.state());
const page$ = (page, fn, arg) => page.evaluate(fn, arg);

async function waitFor(page, what, predicate, timeout = 15000) {
  const deadline = Date.now() + timeout;
  let last = null;
  while (Date.now() < deadline) {
    last = await page.evaluate(() => ({
      ...window.mossglade.state(),
      resting: window.mossglade.resting,
      padsWatched: window.mossglade.padsWatched ? window.mossglade.padsWatched() : true,
      context: window.watchedContext ? window.watchedContext.state : 'none',
      contextTime: window.watchedContext ? window.watchedContext.currentTime : 0,
    }));
    if (predicate(last)) return last;
    await page.waitForTimeout(25);
  }
  throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify({ ...last, game: undefined, runs: undefined })}`);
}

async function tapButton(cdp, page, label) {
  const st = await waitFor(page, `a pressable "${label}"`, (s) => s.game.buttons.some((b) => b.label === label && b.pressable));
  const b = st.game.buttons.find((x) => x.label === label && x.pressable);
  const point = [{ x: b.x / st.pixelRatio, y: (st.height - b.y) / st.pixelRatio, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
  await page.waitForTimeout(60);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function endRun(page) {
  await page.evaluate(() => window.Module.ccall('mg_debug_end_run', null, [], []));
  return waitFor(page, 'the end panel', (s) => s.game.state === 'GameOver');
}

const port = await freePort();
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', siteDir], { stdio: 'ignore' });
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mossglade-rest-'));
let context = null;
try {
  await new Promise((r) => setTimeout(r, 600));
  const args = ['--headless', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  await page.addInitScript(watchAudio);
  const cdp = await context.newCDPSession(page);
  await page.goto(`http://127.0.0.1:${port}/index.html`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.mossglade && window.mossglade.ready && window.mossglade.firstFrameMs !== null);

  // A run, started by touch (the touch unlocks the sound), ended at once.
  await tapButton(cdp, page, 'PLAY');
  await waitFor(page, 'room 1 with sound', (s) => s.game.state === 'Playing' && s.audio === 'running');
  await endRun(page);

  // The end panel: once the last cue and the music's tail have played out.
  const rested = await waitFor(page, 'the end panel resting in silence', (s) => s.resting && s.audio === 'resting', 20000);
  check('a still end panel rests with its sound device suspended once nothing sounds',
    rested.context === 'suspended' && rested.music.theme === '', `context ${rested.context}, theme "${rested.music.theme}"`);
  const unwatched = await waitFor(page, 'the pads let go', (s) => s.resting && !s.padsWatched, 3000);
  check('a resting page with no pad stops listening for pads', !unwatched.padsWatched);
  const look = await waitFor(page, 'a look for pads', (s) => s.resting && s.padsWatched, 3000);
  check('and listens again now and then while it rests', look.padsWatched && look.resting);

  // A tap on "Play Again": the context runs, the new run's first sound plays,
  // even when the device takes its time to start (held back 1.5 s here, so
  // the run's first cue comes while it is still waking).
  const before = await state(page);
  const startsBefore = await page$(page, () => { window.resumeDelayMs = 1500; return window.sourceStarts.length; });
  await tapButton(cdp, page, 'Play Again');
  const woke = await waitFor(page, 'the next run\'s first sound', (s) => s.game.state === 'Playing' && s.plays > before.plays, 5000);
  const first = await page$(page, (n) => window.sourceStarts.slice(n).find((s) => s.frames > 1), startsBefore);
  check('a tap wakes the suspended sound: a cue while the device wakes is played, none dropped',
    woke.dropped === before.dropped && !!first && first.state === 'suspended', `dropped ${before.dropped} -> ${woke.dropped}, first ${JSON.stringify(first)}`);
  const heard = await waitFor(page, 'the device playing past the first cue', (s) => s.context === 'running' && first && s.contextTime > first.at + 0.05, 4000);
  await page$(page, () => { window.resumeDelayMs = 0; });
  check('the sound device runs again and plays past the first cue', heard.context === 'running' && heard.audio === 'running',
    `context ${heard.context} at ${heard.contextTime.toFixed(3)} s, cue at ${first && first.at.toFixed(3)} s`);
  const music = await waitFor(page, 'the room\'s music', (s) => s.music.theme === 'rooms' && s.music.buffers > before.music.buffers + 3, 5000);
  check('the music comes back where it plays, without a gap', music.music.gaps === before.music.gaps,
    `theme ${music.music.theme}, buffers ${before.music.buffers} -> ${music.music.buffers}, gaps ${before.music.gaps} -> ${music.music.gaps}`);

  // A pad plugged in while the page rests: it is heard at the next look.
  await endRun(page);
  await waitFor(page, 'the end panel resting', (s) => s.resting && !s.padsWatched, 20000);
  await waitFor(page, 'a look for pads', (s) => s.resting && s.padsWatched, 3000);
  await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
  const padUp = await waitFor(page, 'awake with a pad', (s) => !s.resting, 1000);
  await page.waitForTimeout(1500);
  const padHeld = await waitFor(page, 'the state', () => true);
  check('a pad connected while the page rests wakes it, and the loop keeps going while it is there',
    !padUp.resting && padHeld.rests === padUp.rests && padHeld.frames > padUp.frames + 30,
    `rests ${padUp.rests} -> ${padHeld.rests}, frames ${padUp.frames} -> ${padHeld.frames}`);
  await page.evaluate(() => window.dispatchEvent(new Event('gamepaddisconnected')));
  const padGone = await waitFor(page, 'resting again once the pad is gone', (s) => s.resting && s.rests > padHeld.rests, 3000);
  check('once the pad is gone the still screen rests again', padGone.resting);
  check('no page errors', problems.length === 0, problems.join(' | '));
} catch (error) {
  check('rest and wake', false, error.stack || String(error));
} finally {
  if (context) await context.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(failures);
