// End-to-end test of Mossglade's web build: a phone held in landscape, played
// by touch in headless Chromium.
//
//   node tests/web/e2e.test.mjs [--dir build-web/web] [--out build-web/e2e]
//
// It serves the built page with `python3 -m http.server` on 127.0.0.1, opens
// it in the system's Chromium (playwright-core drives it; no browser is
// downloaded) with an 844x390 viewport at device pixel ratio 3, touch and a
// mobile user agent, and checks, through the page's debug hook
// window.mossglade.state():
//   - the page loads without console errors and shows its first frame quickly;
//     a screenshot shows the title;
//   - a tap on "PLAY" starts room 1;
//   - a touch drag in the left part of the screen moves the hero;
//   - a blur stops the game and releases the finger; coming back shows the
//     run's pause panel until a tap on "Resume" (a hidden tab and an upright
//     phone too);
//   - the pause button by touch holds the game still, "Resume" plays on;
//   - the settings by touch: "Sound: Off" silences Web Audio's master gain,
//     "Text: Auto" is Large on the phone, "Text: Large" makes the interface
//     bigger than Standard, each is kept across a reload;
//   - a hit on the hero makes one short vibration (navigator.vibrate stubbed
//     in the page to record its calls);
//   - a touch the browser cancels lets go of the joystick, without a console
//     error (a touchcancel is never claimed);
//   - a lost WebGL context that comes back is followed; one that does not
//     pauses the game after 2 s and the page offers a reload, which a tap does;
//   - after a reload the best room is still there;
//   - on a desktop browser: a press on PLAY cut short by a blur starts
//     nothing, a key held at a blur no longer walks the hero, Escape pauses
//     and P plays on, Enter on the title starts a run.
//   - progress: two tabs each finishing a run add up, and the title of a
//     third tab follows; a save survives SIGKILL of the whole browser 0.5 s,
//     1 s and 3 s after it (Chromium launched here on a persistent profile, so
//     the relaunch sees the same storage); with IndexedDB blocked the game
//     still plays and saves to localStorage; over the storage quota the title
//     and the end panel say progress was not saved; an item with CRLF line
//     ends is read, kept aside and saved clean; two tabs banking in the same
//     instant lose no coin (MOSSGLADE_E2E_TAB_ROUNDS rounds, 12 by default);
//     IndexedDB cleared while the page runs is opened again, so later saves
//     survive a kill; a damaged item is copied aside before the durable copy
//     replaces it; backup numbers stay in bounds; another version's item is
//     never written over. `--only progress` runs these sections alone.
// Screenshots land in the --out folder; figures (transfer sizes, time to the
// first frame, frame times) are printed at the end and written as JSON.

import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { precachedFiles, writeServiceWorker } from '../../tools/web/precache.mjs';
import { BudgetBytes, formatWeight, pageWeight } from '../../tools/web/page_weight.mjs';
import { freePort } from './ports.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && process.argv[at + 1] ? path.resolve(process.argv[at + 1]) : fallback;
}
const siteDir = option('--dir', path.join(root, 'build-web', 'web'));
const outDir = option('--out', path.join(root, 'build-web', 'e2e'));
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

const Phone = { width: 844, height: 390, deviceScaleFactor: 3 };
const StepTimeout = 15000;

// ---------------------------------------------------------------- reporting
const results = [];
const figures = {};
let failures = 0;

function check(name, ok, detail = '') {
  results.push({ name, ok, detail });
  if (!ok) failures++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ' - ' + detail : ''}`);
  return ok;
}

// ---------------------------------------------------------------- the server
async function waitForServer(port, deadline) {
  while (Date.now() < deadline) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (up) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`the page server on port ${port} did not start`);
}

async function startServer(dir = siteDir) {
  const port = await freePort();
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', dir], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let log = '';
  server.stderr.on('data', (chunk) => { log += chunk; });
  await waitForServer(port, Date.now() + 10000);
  return { port, server, log: () => log };
}

// ---------------------------------------------------------------- the browser
async function launch(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mossglade-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    // WebGL in a GPU-less browser: SwiftShader through ANGLE.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    // Sound may start without a real gesture in the test (it is still routed
    // to no device); the unlock path itself is exercised by the taps.
    '--autoplay-policy=no-user-gesture-required',
  ];
  args.push(...extraArgs);
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args,
    viewport: { width: Phone.width, height: Phone.height },
    screen: { width: Phone.width, height: Phone.height },
    deviceScaleFactor: Phone.deviceScaleFactor,
    hasTouch: true,
    isMobile: true,
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36',
  });
  return { context, profile };
}

function watchConsole(page, sink) {
  page.on('console', (message) => {
    if (message.type() === 'error') sink.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => sink.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => sink.push(`request failed: ${request.url()} ${request.failure()?.errorText}`));
}

async function state(page) {
  return page.evaluate(() => window.mossglade && window.mossglade.state());
}

async function waitFor(page, what, predicate, timeout = StepTimeout) {
  const deadline = Date.now() + timeout;
  let last = null;
  while (Date.now() < deadline) {
    last = await state(page);
    if (last && predicate(last)) return last;
    await page.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last)}`);
}

async function loadPage(page, url) {
  const start = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.mossglade && window.mossglade.firstFrameMs !== null, null, {
    timeout: StepTimeout,
  });
  const timing = await page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    return { firstFrameMs: window.mossglade.firstFrameMs, navigationStart: nav ? nav.startTime : 0 };
  });
  return { ...timing, wallMs: Date.now() - start };
}

// Canvas pixels (bottom-left origin) to CSS pixels of the viewport.
function toCss(st, x, y) {
  const ratio = st.pixelRatio || Phone.deviceScaleFactor;
  return { x: x / ratio, y: (st.height - y) / ratio };
}

// A finger on the glass, through the DevTools protocol (real touch events, one
// finger id for the whole drag).
async function touchDrag(cdp, page, from, to, steps = 12, holdFrames = 20) {
  const point = (p) => [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    const p = { x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
    await page.waitForTimeout(16);
  }
  for (let i = 0; i < holdFrames; i++) {
    await page.waitForTimeout(16);
  }
  return {
    release: () => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
  };
}

async function tap(cdp, page, at) {
  const point = [{ x: at.x, y: at.y, id: 2, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
  await page.waitForTimeout(60);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

function button(st, label, by = 'label') {
  return st.game.buttons.find((b) => b[by] === label && b.pressable);
}

async function tapButton(cdp, page, label, by = 'label') {
  // A screen that has just come up takes no tap for a moment: wait for it, as a player does.
  let st = await state(page);
  for (let i = 0; i < 20 && !button(st, label, by); ++i) {
    await page.waitForTimeout(50);
    st = await state(page);
  }
  const b = button(st, label, by);
  if (!b) throw new Error(`no pressable "${label}" on screen: ${JSON.stringify(st.game.buttons.map((x) => x.label || x.name))}`);
  await tap(cdp, page, toCss(st, b.x, b.y));
  return b;
}

// A room may be cleared while a test waits: pick the left card to play on.
async function ensurePlaying(page, pick) {
  let st = await state(page);
  if (st.game.state === 'GameOver') {
    // The hero can fall while a check waits in a room (its enemies reach him
    // where the drag left him): a fresh run goes on at full health.
    st = await waitFor(page, 'the end panel\'s Play Again', (s) =>
      s.game.buttons.some((b) => b.label === 'Play Again' && b.pressable));
    const again = st.game.buttons.find((b) => b.label === 'Play Again' && b.pressable);
    await pick(toCss(st, again.x, again.y));
    st = await waitFor(page, 'a fresh run after the hero fell', (s) => s.game.state === 'Playing');
  }
  if (st.game.state === 'Draft') {
    // The cards take presses only once they have risen into place.
    st = await waitFor(page, 'the draft\'s cards ready', (s) => s.game.state !== 'Draft' || !!button(s, 'DraftCard0', 'name'));
    const card = button(st, 'DraftCard0', 'name');
    if (card) await pick(toCss(st, card.x, card.y));
    st = await waitFor(page, 'the next room after a card', (s) => s.game.state === 'Playing');
  }
  return st;
}

// Pauses by `press` (a key, a tap on the pause button); a room cleared just
// before the press leaves the draft up instead, and a hero who fell just
// before it the end panel, so go on playing and try again.
async function pauseBy(page, press, pick) {
  for (let attempt = 0; attempt < 3; attempt++) {
    await ensurePlaying(page, pick);
    await press();
    const st = await waitFor(page, 'paused (or a draft, or the run over)',
      (s) => s.game.paused || s.game.state === 'Draft' || s.game.state === 'GameOver');
    if (st.game.paused) return st;
  }
  throw new Error('the game did not pause');
}

function hasGame(st) {
  return st && st.game && st.game.state && st.game.state !== 'Placeholder';
}

// ---------------------------------------------------------------- figures
// What a phone downloads: every file the page loads (all of them are kept by
// its service worker, which the run checks), gzip -9.
function transferSizes() {
  return pageWeight(siteDir);
}

// ---------------------------------------------------------------- phone pieces
// The screen wake lock: the browser's own where it grants one; where it has
// none, or a headless browser refuses it, a stand-in with the same shape, so
// the test sees when the page holds and releases it.
function wakeLockStandIn() {
  const real = navigator.wakeLock;
  const standIn = async (type) => {
    const sentinel = new EventTarget();
    sentinel.type = type;
    sentinel.released = false;
    sentinel.release = async () => {
      if (sentinel.released) return;
      sentinel.released = true;
      sentinel.dispatchEvent(new Event('release'));
    };
    return sentinel;
  };
  const request = real ? (type) => real.request(type).catch(() => standIn(type)) : standIn;
  Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: { request } });
}

const wakeHeld = (page) => page.evaluate(() => window.mossglade.wakeLock.held);

// Insets as a notched phone's browser would give them (CSS pixels), through
// the CSS variables the page reads; null takes them away.
function setInsets(page, insets) {
  return page.evaluate((inset) => {
    for (const side of ['left', 'right', 'top', 'bottom']) {
      if (inset) document.documentElement.style.setProperty(`--mg-safe-${side}`, `${inset[side]}px`);
      else document.documentElement.style.removeProperty(`--mg-safe-${side}`);
    }
  }, insets);
}
const Notch = { left: 47, right: 34, top: 0, bottom: 21 };

// A canvas-pixel box {x0, y0, x1, y1} (y up) inside the screen less the insets.
function insideInsets(box, st, insets) {
  const r = st.pixelRatio;
  return box.x0 >= insets.left * r - 0.5 && box.x1 <= st.width - insets.right * r + 0.5 &&
    box.y0 >= insets.bottom * r - 0.5 && box.y1 <= st.height - insets.top * r + 0.5;
}

// ---------------------------------------------------------------- sound clips
// The clips the desktop plays, read from the files tools/make_sounds wrote
// (16-bit mono PCM): name, rate, length and the FNV-1a hash of the samples, as
// the page's debug hook reports its own.
function clipFiles(dir) {
  if (!fs.existsSync(dir)) return null;
  const clips = {};
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith('.wav')).sort()) {
    const bytes = fs.readFileSync(path.join(dir, file));
    let rate = 0;
    let data = null;
    for (let at = 12; at + 8 <= bytes.length; ) {
      const id = bytes.toString('latin1', at, at + 4);
      const size = bytes.readUInt32LE(at + 4);
      if (id === 'fmt ') rate = bytes.readUInt32LE(at + 12);
      if (id === 'data') data = bytes.subarray(at + 8, at + 8 + size);
      at += 8 + size + (size & 1);
    }
    let hash = 2166136261;
    for (const byte of data) hash = Math.imul(hash ^ byte, 16777619) >>> 0;
    clips[file.replace(/\.wav$/, '')] = { rate, frames: data.length / 2, fnv1a: hash };
  }
  return clips;
}

// ---------------------------------------------------------------- the run
// A browser that refuses storage (private mode, blocked cookies): the game
// must still start and play, with progress kept only for the session.
async function runWithBlockedStorage(context, url) {
  const page = await context.newPage();
  const problems = [];
  watchConsole(page, problems);
  await page.addInitScript(() => {
    const refuse = () => { throw new DOMException('The operation is insecure.', 'SecurityError'); };
    Object.defineProperty(window, 'localStorage', { configurable: true, get: refuse });
  });
  await loadPage(page, url);
  await page.waitForTimeout(300);
  const st = await state(page);
  check('blocked storage: the game still starts', st && st.stepping && st.steps > 0 && st.storage === false,
    `storage ${st && st.storage}, state ${st && st.game && st.game.state}`);
  check('blocked storage: no console errors', problems.length === 0, problems.join(' | '));
  await page.close();
}

// "Motion" follows the system's prefers-reduced-motion until the player chooses.
async function runReducedMotion(browser, url) {
  for (const reducedMotion of ['reduce', 'no-preference']) {
    const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, reducedMotion });
    const page = await context.newPage();
    const problems = [];
    watchConsole(page, problems);
    await loadPage(page, url);
    const st = await waitFor(page, 'the title', (s) => hasGame(s));
    const want = reducedMotion === 'reduce' ? 'Reduced' : 'Full';
    check(`prefers-reduced-motion ${reducedMotion}: Motion ${want}, Outlines Off`,
      st.game.motion === want && st.game.outlines === false, `motion ${st.game.motion}, outlines ${st.game.outlines}`);
    check(`prefers-reduced-motion ${reducedMotion}: no console errors`, problems.length === 0, problems.join(' | '));
    await context.close();
  }
}

// The same page in a desktop browser: mouse and keyboard, pixel ratio 1.
async function runOnDesktop(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const problems = [];
  watchConsole(page, problems);
  await loadPage(page, url);
  await page.waitForTimeout(300);
  let st = await state(page);
  check('desktop: canvas at pixel ratio 1', st.width === 1280 && st.height === 720, `${st.width}x${st.height}`);
  if (hasGame(st)) {
    const play = st.game.buttons.find((b) => b.label === 'PLAY' && b.pressable);
    const at = toCss(st, play.x, play.y);
    // A press on PLAY cut short by switching away is no click on PLAY: the
    // run must not start behind the player's back.
    const blur = () => page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    const focus = () => page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.waitForTimeout(100);
    await blur();
    await page.waitForTimeout(100);
    await focus();
    await page.waitForTimeout(100);
    await page.mouse.up();  // let go away from every widget at the blur: no click
    await waitFor(page, 'resume after the interrupted press', (s) => s.stepping);
    await page.waitForTimeout(200);
    st = await state(page);
    check('desktop: a press on PLAY cut short by a blur starts nothing', st.game.state === 'Menu',
      `state ${st.game.state}`);
    await page.mouse.click(at.x, at.y);
    st = await waitFor(page, 'room 1 by mouse', (s) => s.game.state === 'Playing' && s.game.room === 1);
    check('desktop: a click on PLAY starts room 1', true);
    const before = st.game.hero;
    await page.keyboard.down('KeyD');
    await page.waitForTimeout(500);
    const during = await state(page);
    check('desktop: holding D walks the hero right', during.game.hero.x > before.x + 0.5,
      `x ${before.x.toFixed(2)} -> ${during.game.hero.x.toFixed(2)}`);
    // D still down in the browser, the page loses focus: the key is let go
    // (its release would go to the other window) and the hero stands still
    // after coming back.
    await blur();
    await page.waitForTimeout(100);
    await focus();
    await page.waitForTimeout(100);
    const back = await state(page);
    check('desktop: coming back to the run shows its pause panel', back.game.paused && !!button(back, 'Resume'));
    // Escape plays on (as it paused); the key let go at the blur stays let go.
    await page.keyboard.press('Escape');
    const woke = await waitFor(page, 'resume by Escape after the blur mid-walk', (s) => s.stepping && !s.game.paused);
    await page.waitForTimeout(400);
    const later = await state(page);
    await page.keyboard.up('KeyD');
    check('desktop: a key held at a blur no longer walks the hero',
      Math.abs(later.game.hero.x - woke.game.hero.x) < 0.25,
      `x ${woke.game.hero.x.toFixed(2)} -> ${later.game.hero.x.toFixed(2)}`);
    // Escape pauses, P plays on.
    const byMouse = (p) => page.mouse.click(p.x, p.y);
    const paused = await pauseBy(page, () => page.keyboard.press('Escape'), byMouse);
    await page.waitForTimeout(300);
    const stillPaused = await state(page);
    check('desktop: Escape pauses and the game stands still', stillPaused.game.paused && stillPaused.steps === paused.steps,
      `paused ${stillPaused.game.paused}, steps ${paused.steps} -> ${stillPaused.steps}, state ${stillPaused.game.state}`);
    await page.keyboard.press('KeyP');
    await waitFor(page, 'playing after P', (s) => !s.game.paused);
    check('desktop: P plays on', true);
    // Quit the run by mouse, then Enter on the title starts the next.
    await pauseBy(page, () => page.keyboard.press('Escape'), byMouse);
    for (const label of ['Quit run', 'Quit']) {
      const s = await waitFor(page, `"${label}" on screen`, (x) => !!button(x, label));
      const b = toCss(s, button(s, label).x, button(s, label).y);
      await page.mouse.click(b.x, b.y);
    }
    const title = await waitFor(page, 'the title after Quit', (s) => s.game.state === 'Menu' && !!button(s, 'PLAY'));
    check('desktop: "Quit run" then "Quit" goes back to the title', !title.game.paused && !!button(title, 'PLAY'));
    await page.keyboard.press('Enter');
    await waitFor(page, 'a run started by Enter', (s) => s.game.state === 'Playing' && s.game.room === 1);
    check('desktop: Enter on the title starts a run', true);
  }
  check('desktop: no console errors', problems.length === 0, problems.join(' | '));
  await context.close();
}

// ---------------------------------------------------------------- offline play
// The page, once loaded, plays without a network; a new build on the server
// replaces the kept one on the next start, never mixed with it. Served from a
// copy of the site, so the test can put a "new build" in its place.
async function runOffline() {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'mossglade-site-'));
  fs.cpSync(siteDir, copy, { recursive: true });
  const served = await startServer(copy);
  const url = `http://127.0.0.1:${served.port}/`;
  const browser = await launch();
  try {
    const { context } = browser;
    const page = context.pages()[0] ?? (await context.newPage());
    const problems = [];
    watchConsole(page, problems);
    const cdp = await context.newCDPSession(page);
    const kept = () => page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith('mossglade-')));
    const built = (dir) => fs.readFileSync(path.join(dir, 'sw.js'), 'utf8').match(/const BUILD = '([0-9a-f]+)'/)[1];

    await loadPage(page, url);
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null, null,
      { timeout: StepTimeout });
    const firstBuild = built(copy);
    check('the service worker keeps the page under its build\'s name',
      JSON.stringify(await kept()) === JSON.stringify([`mossglade-${firstBuild}`]), JSON.stringify(await kept()));

    // No network: the title still shows and a run starts.
    await context.setOffline(true);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.mossglade && window.mossglade.firstFrameMs !== null, null,
      { timeout: StepTimeout });
    let st = await waitFor(page, 'the title offline', (s) => hasGame(s) && s.game.state === 'Menu');
    const play = st.game.buttons.find((b) => b.label === 'PLAY' && b.pressable);
    await tap(cdp, page, toCss(st, play.x, play.y));
    st = await waitFor(page, 'room 1 offline', (s) => s.game.state === 'Playing' && s.game.room === 1);
    await page.screenshot({ path: path.join(outDir, '6-offline.png') });
    check('offline: a reload shows the title and a run starts', st.game.room === 1, `state ${st.game.state}`);
    await context.setOffline(false);

    // A new build on the server (another page, so another service worker).
    const page1 = fs.readFileSync(path.join(copy, 'index.html'), 'utf8');
    fs.writeFileSync(path.join(copy, 'index.html'),
      page1.replace('<head>', '<head>\n<meta name="mossglade-build" content="next">'));
    writeServiceWorker(path.join(root, 'platform', 'hosts', 'web', 'sw.js.in'), copy,
      precachedFiles(copy).map(([name]) => name));
    const nextBuild = built(copy);
    const marked = () => page.evaluate(() => !!document.querySelector('meta[name="mossglade-build"]'));
    await loadPage(page, url);
    const stillOld = !(await marked());
    // The new build installs beside the old one and takes over once this page is up.
    for (const deadline = Date.now() + StepTimeout; Date.now() < deadline; await page.waitForTimeout(100)) {
      if (JSON.stringify(await kept()) === JSON.stringify([`mossglade-${nextBuild}`])) break;
    }
    await loadPage(page, url);
    st = await waitFor(page, 'the title of the new build', (s) => hasGame(s) && s.game.state === 'Menu');
    check('a new build replaces the kept one on the next start, whole',
      stillOld && (await marked()) && JSON.stringify(await kept()) === JSON.stringify([`mossglade-${nextBuild}`]),
      `first load after the deploy old: ${stillOld}; kept ${JSON.stringify(await kept())}`);
    await context.setOffline(true);
    await page.reload({ waitUntil: 'load' });
    await waitFor(page, 'the new build offline', (s) => hasGame(s) && s.game.state === 'Menu');
    check('offline again: the new build starts', await marked());
    await context.setOffline(false);
    check('offline play: no console errors', problems.length === 0, problems.join(' | '));
  } finally {
    await browser.context.close().catch(() => {});
    fs.rmSync(browser.profile, { recursive: true, force: true });
    served.server.kill();
    fs.rmSync(copy, { recursive: true, force: true });
  }
}

// ---------------------------------------------------------------- progress
// A run finished the way a player finishes one: PLAY (or "Play Again"), stand
// still until the seeds have earned a coin or more, then the hero falls (the
// page's debug hook deals the blow, so the test does not wait on a real
// death). Returns the run's coins.
async function finishRun(page) {
  let st = await waitFor(page, 'a PLAY button', (s) => hasGame(s) &&
    s.game.buttons.some((b) => (b.label === 'PLAY' || b.label === 'Play Again') && b.pressable));
  const play = st.game.buttons.find((b) => (b.label === 'PLAY' || b.label === 'Play Again') && b.pressable);
  const at = toCss(st, play.x, play.y);
  await page.mouse.click(at.x, at.y);
  await waitFor(page, 'room 1', (s) => s.game.state === 'Playing');
  st = await waitFor(page, 'a coin earned', (s) => s.game.runCoins >= 1, 30000);
  await page.evaluate(() => window.Module.ccall('mg_debug_end_run', null, [], []));
  st = await waitFor(page, 'the end panel', (s) => s.game.state === 'GameOver');
  return st.game.runCoins;
}

function storedCoins(page) {
  return page.evaluate(() => {
    const text = localStorage.getItem('mossglade-prefs') || '';
    const line = text.split('\n').find((l) => l.startsWith('mossglade_coins_total='));
    return line ? Number(line.split('=')[1]) : 0;
  });
}

async function openGame(context, url, problems, initScript) {
  const page = await context.newPage();
  watchConsole(page, problems);
  if (initScript) await page.addInitScript(initScript);
  await loadPage(page, url);
  await waitFor(page, 'the stored copies read', (s) => s.durableRead && hasGame(s));
  return page;
}

// Two tabs of one browser, each finishing a run: the coins add up, and a
// third tab sitting on the title shows the sum without a reload.
async function runTwoTabs(url) {
  const { context, profile } = await launch();
  const problems = [];
  try {
    const watcher = await openGame(context, url, problems);
    const first = await openGame(context, url, problems);
    const second = await openGame(context, url, problems);
    const a = await finishRun(first);
    const b = await finishRun(second);
    const stored = await storedCoins(second);
    check('two tabs: each run finished with coins', a > 0 && b > 0, `${a} and ${b}`);
    check('two tabs: the lifetime coins add up', stored === a + b, `stored ${stored}, runs ${a} + ${b}`);
    const st = await waitFor(watcher, 'the title to follow', (s) => s.game.coinsTotal === a + b, 5000).catch(() => null);
    const record = st ? st.game.record : (await state(watcher)).game.record;
    check('two tabs: the title in a third tab follows without a reload',
      !!st && record.includes(`Lifetime coins: ${a + b}`), JSON.stringify(record));
    const firstNow = await state(first);
    check('two tabs: the first tab now counts the second tab\'s run', firstNow.game.coinsTotal === a + b,
      `${firstNow.game.coinsTotal}`);
    await watcher.screenshot({ path: path.join(outDir, '6-third-tab-title.png') });
    check('two tabs: no console errors', problems.length === 0, problems.join(' | '));
  } finally {
    await context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Chromium as its own process (not playwright's), on a profile folder that
// outlives it, so the test can kill it like the system does and start again.
async function spawnBrowser(profile) {
  const port = await freePort();
  const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`,
    `--remote-debugging-port=${port}`, '--window-size=1280,720', 'about:blank',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const proc = spawn(chromiumPath, args, { stdio: 'ignore', detached: true });
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  const deadline = Date.now() + StepTimeout;
  let browser = null;
  while (!browser && Date.now() < deadline) {
    try {
      browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
    } catch (e) {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  if (!browser) throw new Error('the spawned Chromium did not answer');
  return { proc, exited, browser, context: browser.contexts()[0] };
}

async function killBrowser(b) {
  try { process.kill(-b.proc.pid, 'SIGKILL'); } catch (e) { b.proc.kill('SIGKILL'); }
  await b.exited;
  await new Promise((r) => setTimeout(r, 300));  // its children follow it out
}

// A save survives the browser being killed soon after it. localStorage alone
// is written out lazily; the IndexedDB copy with strict durability is not.
async function runKilledBrowser(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mossglade-kill-'));
  try {
    for (const delay of [500, 1000, 3000]) {
      let b = await spawnBrowser(profile);
      const problems = [];
      let page = await openGame(b.context, url, problems);
      const before = (await state(page)).game.coinsTotal;
      const coins = await finishRun(page);
      const banked = (await state(page)).game.coinsTotal;
      await page.waitForTimeout(delay);
      await killBrowser(b);
      b = await spawnBrowser(profile);
      page = await openGame(b.context, url, problems);
      const after = await waitFor(page, 'the banked coins', (s) => s.game.coinsTotal === banked, 3000)
        .catch(() => state(page));
      check(`a save survives killing the browser ${delay} ms after it`,
        coins > 0 && banked === before + coins && after.game.coinsTotal === banked,
        `before ${before}, run ${coins}, banked ${banked}, after relaunch ${after.game.coinsTotal}`);
      check(`killed after ${delay} ms: no console errors`, problems.length === 0, problems.join(' | '));
      await b.browser.close().catch(() => {});
      await killBrowser(b);
    }
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// IndexedDB refused (some private modes): the game plays and saves to
// localStorage alone, without a word.
async function runBlockedIndexedDb(url) {
  const { context, profile } = await launch();
  const problems = [];
  const block = () => {
    Object.defineProperty(window, 'indexedDB', {
      configurable: true,
      get: () => { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); },
    });
  };
  try {
    let page = await openGame(context, url, problems, block);
    const coins = await finishRun(page);
    const stored = await storedCoins(page);
    const st = await state(page);
    check('blocked IndexedDB: plays and saves to localStorage', coins > 0 && stored === coins && st.game.notice === '',
      `run ${coins}, stored ${stored}, notice ${JSON.stringify(st.game.notice)}`);
    await page.reload({ waitUntil: 'load' });
    const again = await waitFor(page, 'the reloaded page', (s) => s.durableRead && hasGame(s));
    check('blocked IndexedDB: a reload keeps the coins', again.game.coinsTotal === coins, `${again.game.coinsTotal}`);
    check('blocked IndexedDB: no console errors', problems.length === 0, problems.join(' | '));
  } finally {
    await context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Storage over its quota: the run plays, and the end panel and the title say
// the progress was not saved.
async function runOverQuota(url) {
  const { context, profile } = await launch();
  const problems = [];
  const fill = () => {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (String(key).startsWith('mossglade-prefs')) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return setItem.call(this, key, value);
    };
  };
  try {
    const page = await openGame(context, url, problems, fill);
    const fresh = await state(page);
    check('over quota: nothing to say before a save', fresh.game.notice === '', JSON.stringify(fresh.game.notice));
    await finishRun(page);
    // The end panel takes taps a moment after it comes up.
    const st = await waitFor(page, 'the end panel settled', (s) => !!button(s, 'Main Menu'));
    check('over quota: the end panel says progress was not saved',
      st.game.notice === 'Progress not saved: browser storage is full', JSON.stringify(st.game.notice));
    await page.screenshot({ path: path.join(outDir, '7-over-quota-end.png') });
    const menu = st.game.buttons.find((b) => b.label === 'Main Menu' && b.pressable);
    const at = toCss(st, menu.x, menu.y);
    await page.mouse.click(at.x, at.y);
    const title = await waitFor(page, 'the title', (s) => s.game.state === 'Menu');
    check('over quota: so does the title, under the record',
      title.game.record.endsWith('\nProgress not saved: browser storage is full'), JSON.stringify(title.game.record));
    await page.screenshot({ path: path.join(outDir, '7-over-quota-title.png') });
    check('over quota: no console errors', problems.length === 0, problems.join(' | '));
  } finally {
    await context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// An item with Windows line ends (as a sync tool may leave it) is read with
// its values, copied aside before the first save and then saved clean.
async function runOddItem(url) {
  const { context, profile } = await launch();
  const problems = [];
  const odd = 'mossglade-prefs 1\r\nmossglade_best_room=4\r\nmossglade_coins_total=70\r\n';
  try {
    let page = await openGame(context, url, problems);
    await page.evaluate((text) => localStorage.setItem('mossglade-prefs', text), odd);
    await page.evaluate(() => new Promise((resolve) => {
      const open = indexedDB.open('mossglade', 1);
      open.onsuccess = () => {
        const tx = open.result.transaction('prefs', 'readwrite');
        tx.objectStore('prefs').clear();
        tx.oncomplete = () => resolve();
      };
      open.onerror = () => resolve();
    }));
    await page.reload({ waitUntil: 'load' });
    const read = await waitFor(page, 'the odd item read', (s) => s.durableRead && hasGame(s));
    check('an item with CRLF line ends is read', read.game.bestRoom === 4 && read.game.coinsTotal === 70,
      `best ${read.game.bestRoom}, coins ${read.game.coinsTotal}`);
    const coins = await finishRun(page);
    const kept = await page.evaluate(() => ({
      copy: localStorage.getItem('mossglade-prefs.corrupt-1'),
      now: localStorage.getItem('mossglade-prefs'),
    }));
    // (The day's par for the daily garden, played by the page, is kept beside them.)
    const now = (kept.now || '').replace(/mossglade_daily_bot=\d+\n/, '');
    check('the odd item is kept aside before the first save, which writes it clean',
      kept.copy === odd && now === `mossglade-prefs 1\nmossglade_best_room=4\nmossglade_coins_total=${70 + coins}\n`,
      JSON.stringify(kept));
    check('odd item: no console errors', problems.length === 0, problems.join(' | '));
  } finally {
    await context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Coins banked at once through the game's own path (the page's debug hook):
// the same save a finished run makes.
function bankCoins(page, coins, at) {
  return page.evaluate(([n, t]) => {
    while (Date.now() < t) { /* both tabs bank in the same instant */ }
    window.Module.ccall('mg_debug_bank_coins', null, ['number'], [n]);
  }, [coins, at]);
}

async function durableSettled(page) {
  const settled = await waitFor(page, 'the durable copy written', (s) => s.durablePending !== true, 10000);
  await page.waitForTimeout(50);  // its transaction's commit
  return settled;
}

// Two tabs banking in the same instant, round after round: localStorage is
// cached per process, so each tab can miss the other's item; the IndexedDB
// merge under the Web Lock keeps every coin.
async function runTabsBankingAtOnce(url) {
  const rounds = Number(process.env.MOSSGLADE_E2E_TAB_ROUNDS || 12);
  const { context, profile } = await launch();
  const problems = [];
  try {
    const a = await openGame(context, url, problems);
    const b = await openGame(context, url, problems);
    const start = (await state(a)).game.coinsTotal;
    let lostRounds = 0;
    let expected = start;
    for (let round = 0; round < rounds; round++) {
      const at = Date.now() + 120;
      await Promise.all([bankCoins(a, 1, at), bankCoins(b, 2, at)]);
      expected += 3;
      await durableSettled(a);
      await durableSettled(b);
      // A fresh tab reads what a restart reads.
      const fresh = await openGame(context, url, problems);
      const seen = (await state(fresh)).game.coinsTotal;
      await fresh.close();
      if (seen !== expected) lostRounds++;
      expected = seen;  // each round is judged on its own
    }
    const stored = await storedCoins(a);
    check(`two tabs banking in the same instant, ${rounds} rounds: no coin lost`, lostRounds === 0,
      `${lostRounds} round(s) lost coins; stored ${stored}`);
    const sa = await state(a);
    const sb = await state(b);
    check('two tabs banking at once: both tabs show the whole total', sa.game.coinsTotal === stored &&
      sb.game.coinsTotal === stored, `${sa.game.coinsTotal} and ${sb.game.coinsTotal}, stored ${stored}`);
    check('tabs banking at once: no console errors', problems.length === 0, problems.join(' | '));
  } finally {
    await context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The site's IndexedDB cleared while the page runs (a browser's "clear site
// data"): the connection is opened again and the next saves are durable, so a
// browser killed half a second later keeps them.
async function runIndexedDbCleared(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mossglade-cleared-'));
  try {
    let b = await spawnBrowser(profile);
    const problems = [];
    let page = await openGame(b.context, url, problems);
    await bankCoins(page, 5, 0);
    await durableSettled(page);
    const cdp = await b.context.newCDPSession(page);
    await cdp.send('Storage.clearDataForOrigin', { origin: new URL(url).origin, storageTypes: 'indexeddb' });
    await page.waitForTimeout(300);
    for (let i = 0; i < 3; i++) await bankCoins(page, 7, 0);
    const banked = (await state(page)).game.coinsTotal;
    await durableSettled(page).catch(() => null);
    await page.waitForTimeout(500);
    await killBrowser(b);
    b = await spawnBrowser(profile);
    page = await openGame(b.context, url, problems);
    const after = await waitFor(page, 'the banked coins', (s) => s.game.coinsTotal === banked, 3000)
      .catch(() => state(page));
    check('IndexedDB cleared while the page runs: the saves after it survive a kill 0.5 s later',
      banked === 26 && after.game.coinsTotal === banked, `banked ${banked}, after relaunch ${after.game.coinsTotal}`);
    check('IndexedDB cleared: no console errors', problems.length === 0, problems.join(' | '));
    await b.browser.close().catch(() => {});
    await killBrowser(b);
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// A damaged localStorage item beside a good IndexedDB record: the record
// wins at start, and the damaged item is copied aside first. Backup numbers
// at the end of their range still give every copy a name of its own.
async function runDamagedItemAndBackups(url) {
  const { context, profile } = await launch();
  const problems = [];
  try {
    let page = await openGame(context, url, problems);
    await bankCoins(page, 40, 0);
    await durableSettled(page);
    const damaged = '\u0001\u0002 not a save at all';
    await page.evaluate((text) => localStorage.setItem('mossglade-prefs', text), damaged);
    await page.reload({ waitUntil: 'load' });
    const read = await waitFor(page, 'the record merged', (s) => s.durableRead && hasGame(s) && s.game.coinsTotal === 40);
    const kept = await page.evaluate(() => localStorage.getItem('mossglade-prefs.corrupt-1'));
    check('a damaged item is copied to mossglade-prefs.corrupt-1 before the durable copy replaces it',
      kept === damaged && read.game.coinsTotal === 40, JSON.stringify({ kept, coins: read.game.coinsTotal }));

    await page.evaluate(() => {
      localStorage.setItem('mossglade-prefs.corrupt-9007199254740993', 'a copy numbered past the bounds');
      localStorage.setItem('mossglade-prefs.corrupt-999999999', 'a copy at the last number');
    });
    const mended = 'mossglade-prefs 1\r\nmossglade_coins_total=40\r\n';
    await page.evaluate((text) => localStorage.setItem('mossglade-prefs', text), mended);
    await page.reload({ waitUntil: 'load' });
    await waitFor(page, 'the mended item read', (s) => s.durableRead && hasGame(s));
    await bankCoins(page, 1, 0);
    const backups = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('mossglade-prefs.corrupt-'))
      .map((k) => [k, localStorage.getItem(k)]));
    const numbers = backups.map(([k]) => Number(k.slice('mossglade-prefs.corrupt-'.length)));
    const newest = backups.find(([k]) => Number(k.slice(24)) === Math.max(...numbers));
    check('web backup numbers stay in bounds and none is overwritten',
      numbers.every((n) => Number.isSafeInteger(n) && n <= 999999999) && backups.some(([, v]) => v === 'a copy numbered past the bounds') &&
      newest && newest[1] === mended, JSON.stringify(backups));

    // Another version's header: read, never written over.
    const other = 'mossglade-prefs 2.0\nmossglade_coins_total=900\n';
    await page.evaluate((text) => localStorage.setItem('mossglade-prefs', text), other);
    await page.reload({ waitUntil: 'load' });
    const st = await waitFor(page, 'the other version read', (s) => s.durableRead && hasGame(s));
    await bankCoins(page, 3, 0);
    const now = await page.evaluate(() => localStorage.getItem('mossglade-prefs'));
    check('an item with another version\'s header ("mossglade-prefs 2.0") is read and never written over',
      now === other && st.game.coinsTotal === 900 &&
      st.game.notice === 'Progress was saved by a newer version, so this session won\'t be saved',
      JSON.stringify({ now, coins: st.game.coinsTotal, notice: st.game.notice }));
    check('damaged item and backups: no console errors', problems.length === 0, problems.join(' | '));
  } finally {
    await context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function runProgressSections(url) {
  await runTwoTabs(url);
  await runTabsBankingAtOnce(url);
  await runKilledBrowser(url);
  await runIndexedDbCleared(url);
  await runBlockedIndexedDb(url);
  await runOverQuota(url);
  await runOddItem(url);
  await runDamagedItemAndBackups(url);
}

async function run() {
  if (!fs.existsSync(path.join(siteDir, 'index.html'))) {
    throw new Error(`no built page in ${siteDir}: build the web version first (tools/web/build_and_test.sh)`);
  }
  fs.mkdirSync(outDir, { recursive: true });
  figures.transfer = transferSizes();
  check('the page downloads at most 300 KB gzipped', figures.transfer.total.gzip <= BudgetBytes,
    `${figures.transfer.total.gzip} bytes`);

  const { port, server, log } = await startServer();
  const url = `http://127.0.0.1:${port}/index.html`;
  // --only progress: the saving sections alone (while working on the stores).
  if (process.argv.includes('--only') && process.argv[process.argv.indexOf('--only') + 1] === 'progress') {
    try {
      await runProgressSections(url);
    } finally {
      server.kill();
    }
    return;
  }
  const { context, profile } = await launch();
  await context.addInitScript(wakeLockStandIn);
  const problems = [];
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    watchConsole(page, problems);
    // Every vibration the game asks for, recorded (a phone's browser has
    // navigator.vibrate; a headless one may buzz nothing).
    await page.addInitScript(() => {
      window.__vibrations = [];
      navigator.vibrate = (pattern) => { window.__vibrations.push(pattern); return true; };
    });
    const cdp = await context.newCDPSession(page);
    const requested = new Set();
    const onRequest = (request) => {
      const at = new URL(request.url());
      if (at.host === `127.0.0.1:${port}`) requested.add(at.pathname.slice(1) || 'index.html');
    };
    page.on('request', onRequest);

    // 1. The title, quickly and cleanly.
    const load = await loadPage(page, url);
    figures.firstFrameMs = Math.round(load.firstFrameMs);
    check('first frame shown', load.firstFrameMs > 0, `${Math.round(load.firstFrameMs)} ms after navigation`);
    await page.waitForTimeout(300);
    let st = await state(page);
    check('debug hook answers', !!st, JSON.stringify(st).slice(0, 160));
    check('canvas fills the phone at its pixel ratio',
      st.width === Phone.width * Phone.deviceScaleFactor && st.height === Phone.height * Phone.deviceScaleFactor,
      `${st.width}x${st.height} @${st.pixelRatio}`);
    check('game steps while the page has focus', st.stepping && st.steps > 0, `${st.steps} steps`);
    await page.screenshot({ path: path.join(outDir, '1-title.png') });
    const manifest = await cdp.send('Page.getAppManifest');
    const parsed = manifest.data ? JSON.parse(manifest.data) : {};
    check('the web-app manifest parses, landscape and full screen, with icons',
      manifest.errors.length === 0 && parsed.display === 'fullscreen' && parsed.orientation === 'landscape' &&
      Array.isArray(parsed.icons) && parsed.icons.length >= 2 && parsed.id === 'mossglade' && parsed.lang === 'en',
      manifest.errors.map((e) => e.message).join(' | '));
    for (const icon of parsed.icons || []) {
      const response = await page.request.get(new URL(icon.src, manifest.url).href);
      check(`icon ${icon.src} is served`, response.ok() && (await response.body()).length > 0, String(response.status()));
    }
    page.off('request', onRequest);
    const kept = new Set(precachedFiles(siteDir).map(([name]) => name));
    const missing = [...requested].filter((name) => !kept.has(name) && name !== 'sw.js');
    check('every file the page loaded is kept for offline play', requested.size >= 4 && missing.length === 0,
      `loaded ${[...requested].join(', ')}; not kept: ${missing.join(', ') || 'none'}`);
    // 1a. The sound clips are made in the page once the title is up, and are
    // the desktop's samples.
    st = await waitFor(page, 'the sound clips', (s) => s.sounds && s.sounds.made === s.sounds.of);
    const reference = clipFiles(path.join(siteDir, '..', 'assets', 'sounds'));
    const made = Object.fromEntries(st.sounds.clips.map((c) => [c.name, { rate: c.rate, frames: c.frames, fnv1a: c.fnv1a }])
      .sort(([a], [b]) => (a < b ? -1 : 1)));
    check('the page makes all seven clips, sample for sample the files the desktop plays',
      st.sounds.made === 7 && reference !== null && JSON.stringify(made) === JSON.stringify(reference),
      `${st.sounds.made} clips in ${st.sounds.ms} ms; page ${JSON.stringify(made).slice(0, 200)}; files ${JSON.stringify(reference).slice(0, 200)}`);
    const desktop = clipFiles(path.join(root, 'build', 'assets', 'sounds'));
    if (desktop) {
      check('and the same as the desktop build\'s files', JSON.stringify(made) === JSON.stringify(desktop));
    }
    const initialAudio = st.audio;
    const initialWake = await wakeHeld(page);
    const game = hasGame(st);
    if (!game) console.log('note: the page runs the placeholder (no composed game linked yet)');
    if (game) check('title screen up', st.game.state === 'Menu', `state ${st.game.state}`);

    // 2. PLAY starts room 1.
    if (game) {
      const play = st.game.buttons.find((b) => b.label === 'PLAY' && b.pressable);
      check('PLAY button known to the debug hook', !!play, JSON.stringify(play));
      if (play) {
        await tap(cdp, page, toCss(st, play.x, play.y));
        st = await waitFor(page, 'room 1', (s) => s.game.state === 'Playing' && s.game.room === 1);
        check('tap on PLAY starts room 1', true, `state ${st.game.state}, room ${st.game.room}`);
        await page.screenshot({ path: path.join(outDir, '2-room1.png') });
        const heldOnTitle = initialWake;
        await page.waitForFunction(() => window.mossglade.wakeLock.held, null, { timeout: StepTimeout }).catch(() => {});
        check('the screen is kept awake in a run, not on the title', !heldOnTitle && (await wakeHeld(page)),
          `title ${heldOnTitle}, run ${await wakeHeld(page)}`);

        // 2a. A notched phone: the HUD moves inside the safe area, the world
        // still fills the screen.
        const plain = await state(page);
        await setInsets(page, Notch);
        await page.waitForTimeout(300);
        const notched = await state(page);
        await page.screenshot({ path: path.join(outDir, '2a-notch.png') });
        await setInsets(page, null);
        await page.waitForTimeout(300);
        const restored = await state(page);
        check('insets move the HUD inside them, and back out when gone',
          plain.game.hud && notched.game.hud && insideInsets(notched.game.hud, notched, Notch) &&
          !insideInsets(plain.game.hud, plain, Notch) && notched.game.ui.x0 === Notch.left * notched.pixelRatio &&
          JSON.stringify(restored.game.hud) === JSON.stringify(plain.game.hud),
          `hud ${JSON.stringify(plain.game.hud)} -> ${JSON.stringify(notched.game.hud)}; ui ${JSON.stringify(notched.game.ui)}`);
      }
    }

    // 3. A drag in the left part of the screen moves the hero (or, on the
    // placeholder, reaches the host as one finger).
    st = await state(page);
    const from = { x: Phone.width * 0.18, y: Phone.height * 0.6 };
    const to = { x: from.x + 70, y: from.y - 10 };
    const before = game ? st.game.hero : null;
    const drag = await touchDrag(cdp, page, from, to);
    const during = await state(page);
    if (game) {
      const after = during.game.hero;
      const moved = after && before && Math.hypot(after.x - before.x, after.y - before.y);
      check('touch drag on the left moves the hero', moved > 0.5 && after.x > before.x,
        `hero (${before?.x?.toFixed(2)}, ${before?.y?.toFixed(2)}) -> (${after?.x?.toFixed(2)}, ${after?.y?.toFixed(2)})`);
    } else {
      check('touch reaches the host', during.game.touches === 1, JSON.stringify(during.game));
    }
    await page.screenshot({ path: path.join(outDir, '3-drag.png') });

    // 4. Losing focus mid-drag stops the game and releases the finger; coming
    // back shows the run's pause panel, which holds the game still until a
    // tap on "Resume".
    const heldStill = async (what) => {
      const first = await state(page);
      await page.waitForTimeout(300);
      const later = await state(page);
      return check(what, first.game.paused && later.steps === first.steps &&
        later.game.hero.x === first.game.hero.x && later.game.hero.y === first.game.hero.y,
        `paused ${first.game.paused}, steps ${first.steps} -> ${later.steps}`);
    };
    const panelUp = (st) => ['Resume', 'Settings', 'Quit run'].every((l) => button(st, l));
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    await page.waitForTimeout(100);
    const away = await state(page);
    const stepsAway = away.steps;
    await page.waitForTimeout(300);
    const stillAway = await state(page);
    check('a blur stops stepping', !away.stepping && stillAway.steps === stepsAway, `steps ${stepsAway} -> ${stillAway.steps}`);
    const wakeWhenAway = await wakeHeld(page);
    await drag.release();
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
    await page.waitForTimeout(200);
    const back = await state(page);
    const overlayNoted = await page.evaluate(() => window.mossglade.paused);
    if (game) {
      check('coming back shows the pause panel', back.pausedOverlay && overlayNoted && back.game.paused && panelUp(back),
        JSON.stringify(back.game.buttons.map((b) => b.label)));
      await heldStill('the pause panel holds the game still');
      await page.screenshot({ path: path.join(outDir, '4-paused.png') });
      // A tap beside the panel's buttons does not play on.
      await tap(cdp, page, { x: Phone.width * 0.1, y: Phone.height * 0.5 });
      await page.waitForTimeout(150);
      check('a tap beside "Resume" does not play on', (await state(page)).game.paused);
      await tapButton(cdp, page, 'Resume');
      const resumed = await waitFor(page, 'resume after a tap on Resume', (s) => !s.game.paused);
      const overlayGone = await page.evaluate(() => !window.mossglade.paused);
      check('a tap on "Resume" plays on', resumed.stepping && overlayGone && !resumed.pausedOverlay);
      await page.waitForFunction(() => window.mossglade.wakeLock.held, null, { timeout: StepTimeout }).catch(() => {});
      check('the wake lock is let go while paused and taken again on resuming', !wakeWhenAway && (await wakeHeld(page)),
        `paused ${wakeWhenAway}, resumed ${await wakeHeld(page)}`);
      await page.waitForTimeout(200);
      const released = await state(page);
      check('the finger held at the blur no longer steers', !released.game.joystickActive,
        JSON.stringify(released.game.joystickActive));
    }

    // 4-. A touch the browser takes over (a system gesture, an alert) ends in
    // touchcancel: the joystick lets go, and the page does not claim it.
    if (game) {
      const cancelErrors = [];
      const onCancelConsole = (message) => {
        if (message.type() === 'error' || /touchcancel/i.test(message.text())) cancelErrors.push(message.text());
      };
      page.on('console', onCancelConsole);
      const held = await touchDrag(cdp, page, from, to, 6, 10);
      const steering = await state(page);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
      await page.waitForTimeout(200);
      const cancelled = await state(page);
      page.off('console', onCancelConsole);
      void held;
      check('a cancelled touch lets go of the joystick, with no console error',
        steering.game.joystickActive && !cancelled.game.joystickActive && cancelled.stepping && cancelErrors.length === 0,
        `steering ${steering.game.joystickActive}, after ${cancelled.game.joystickActive}; ${cancelErrors.join(' | ')}`);
    }

    // 4a. A hidden tab (another app in front, the screen off) stops the game
    // too; shown again, the run waits on its pause panel.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await page.waitForTimeout(100);
    const hiddenState = await state(page);
    await page.waitForTimeout(200);
    const hiddenLater = await state(page);
    await setHidden(false);
    await page.waitForTimeout(100);
    const shownAgain = await state(page);
    check('a hidden tab stops the game and shows the pause panel when back',
      hiddenState.hidden && hiddenLater.steps === hiddenState.steps && !shownAgain.hidden && shownAgain.pausedOverlay &&
      (!game || panelUp(shownAgain)), `steps ${hiddenState.steps} -> ${hiddenLater.steps}`);
    if (game) await tapButton(cdp, page, 'Resume');
    await waitFor(page, 'resume after the tab is shown', (s) => s.stepping && !s.game.paused);

    // 4b. Held upright, the phone shows the "turn your phone" hint instead of a
    // squashed game, and the game waits; turned back, the pause panel.
    await page.setViewportSize({ width: Phone.height, height: Phone.width });
    await page.waitForTimeout(300);
    const upright = await state(page);
    const hintShown = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
    check('an upright phone shows the turn hint and stops the game', hintShown && upright.covered && !upright.stepping);
    await page.screenshot({ path: path.join(outDir, '4b-portrait.png') });
    await page.setViewportSize({ width: Phone.width, height: Phone.height });
    await page.waitForTimeout(300);
    const turned = await state(page);
    const hintGone = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display === 'none');
    check('turned back to landscape: hint gone, the pause panel waits', hintGone && !turned.covered && turned.pausedOverlay,
      `${turned.width}x${turned.height}`);
    if (game) await tapButton(cdp, page, 'Resume');
    await waitFor(page, 'resume after turning back', (s) => s.stepping && !s.game.paused);
    const audioNow = (await state(page)).audio;
    check('audio waits for the first touch, then runs', initialAudio === 'none' && audioNow === 'running',
      `before ${initialAudio}, after ${audioNow}`);
    const scored = await waitFor(page, 'the music plays', (s) => s.music && s.music.buffers > 5);
    check('the music is made in the page and queued once audio runs, the theme the game asks for',
      scored.music.buffers > 5 && ['title', 'rooms', 'boss'].includes(scored.music.theme), JSON.stringify(scored.music));

    if (game) {
      // 4d. The pause button, by touch: the game stands still until "Resume".
      const byTouch = (at) => tap(cdp, page, at);
      await ensurePlaying(page, byTouch);
      // The play screen takes taps a moment after it comes up.
      const pauseButton = button(await waitFor(page, 'the pause button', (s) => !!button(s, 'PauseButton', 'name')),
        'PauseButton', 'name');
      check('the pause button shows in play, at the top right', !!pauseButton &&
        pauseButton.x > st.width * 0.6 && pauseButton.y > st.height * 0.8, JSON.stringify(pauseButton));
      const pausedByButton = await pauseBy(page, () => tapButton(cdp, page, 'PauseButton', 'name'), byTouch);
      // The panel takes taps a moment after it comes up.
      const settledPanel = await waitFor(page, 'the pause panel settled', (s) => panelUp(s));
      check('a tap on the pause button pauses', panelUp(settledPanel) && !button(pausedByButton, 'PauseButton', 'name'));
      await heldStill('paused by the button, the game stands still');

      // 4e. Settings by touch, from the pause panel.
      await tapButton(cdp, page, 'Settings');
      let set = await waitFor(page, 'the settings', (s) => !!button(s, 'Back'));
      const labels = set.game.buttons.filter((b) => b.pressable).map((b) => b.label);
      check('settings offer sound, music, effects, vibration, text and stick',
        ['Sound: On', 'Music: 75 %', 'Effects: 100 %', 'Vibration: On', 'Text: Auto', 'Stick: Short', 'Stick side: Left',
          'Stick: Floating', 'Back']
          .every((l) => labels.includes(l)),
        JSON.stringify(labels));
      check('sound on: Web Audio at full gain', set.game.masterGain === 1, String(set.game.masterGain));
      await page.screenshot({ path: path.join(outDir, '4e-settings.png') });
      await tapButton(cdp, page, 'Sound: On');
      set = await waitFor(page, 'Sound: Off', (s) => !!button(s, 'Sound: Off'));
      // masterGain is read back from Web Audio's master GainNode.
      // (A silent page that rests suspends its sound device: "resting".)
      check('"Sound: Off" silences Web Audio', set.game.masterGain === 0 && ['running', 'resting'].includes(set.audio),
        `gain ${set.game.masterGain}, audio ${set.audio}`);
      // "Text: Auto", the default, is Large on this phone: its smallest text would be under 12 CSS px.
      const autoScale = set.game.uiScale;
      await tapButton(cdp, page, 'Text: Auto');
      set = await waitFor(page, 'Text: Standard', (s) => !!button(s, 'Text: Standard'));
      const playSize = { ...button(set, 'Back'), scale: set.game.uiScale };
      check('"Text: Auto" is Large on an 844 x 390 phone', Math.abs(autoScale / playSize.scale - 1.6) < 0.01,
        JSON.stringify({ auto: autoScale, standard: playSize.scale }));
      await tapButton(cdp, page, 'Text: Standard');
      set = await waitFor(page, 'Text: Large', (s) => !!button(s, 'Text: Large'));
      await page.screenshot({ path: path.join(outDir, '4e-settings-large.png') });
      const largeBack = button(set, 'Back');
      check('"Text: Large" makes the interface 1.6 times bigger, the buttons keep their boxes',
        largeBack && Math.abs(largeBack.w - playSize.w) < 1 && Math.abs(set.game.uiScale / playSize.scale - 1.6) < 0.01,
        JSON.stringify({ standard: playSize.scale, large: set.game.uiScale }));
      const stored = await page.evaluate(() => localStorage.getItem('mossglade-prefs') || Object.keys(localStorage).join(','));
      check('the settings are stored', /mossglade_sound/.test(stored) && /mossglade_text/.test(stored), String(stored).slice(0, 300));
      await tapButton(cdp, page, 'Text: Large');
      await waitFor(page, 'Text: Auto', (s) => !!button(s, 'Text: Auto'));
      await tapButton(cdp, page, 'Sound: Off');
      set = await waitFor(page, 'Sound: On', (s) => !!button(s, 'Sound: On'));
      check('"Sound: On" brings the sound back', set.game.masterGain === 1, String(set.game.masterGain));
      await tapButton(cdp, page, 'Back');
      const backOnPanel = await waitFor(page, 'back on the pause panel', (s) => !button(s, 'Back'));
      check('"Back" returns to the pause panel', backOnPanel.game.paused && panelUp(backOnPanel));
      await tapButton(cdp, page, 'Resume');
      await waitFor(page, 'playing again', (s) => !s.game.paused);

      // 4f. A hit on the hero: one short vibration. Walk him into the nearest
      // enemy with the stick until his health drops.
      let hit = await ensurePlaying(page, byTouch);
      const hpBefore = hit.game.heroHp;
      const deadline = Date.now() + 20000;
      while (hit.game.heroHp >= hpBefore && Date.now() < deadline) {
        if (hit.game.state !== 'Playing') hit = await ensurePlaying(page, byTouch);
        const h = hit.game.hero;
        const target = hit.game.enemies.reduce((best, e) =>
          (!best || Math.hypot(e.x - h.x, e.y - h.y) < Math.hypot(best.x - h.x, best.y - h.y) ? e : best), null);
        if (!target) { await page.waitForTimeout(200); hit = await state(page); continue; }
        const len = Math.hypot(target.x - h.x, target.y - h.y) || 1;
        const start = { x: Phone.width * 0.2, y: Phone.height * 0.6 };
        const end = { x: start.x + 45 * (target.x - h.x) / len, y: start.y - 45 * (target.y - h.y) / len };
        const walk = await touchDrag(cdp, page, start, end, 4, 10);
        await walk.release();
        hit = await state(page);
      }
      const calls = await page.evaluate(() => window.__vibrations);
      check('each hit on the hero is one short vibration', hit.game.heroHp < hpBefore && calls.length >= 1 &&
        calls.every((ms) => ms > 0 && ms <= 100), `hp ${hpBefore} -> ${hit.game.heroHp}, calls ${JSON.stringify(calls)}`);

      // What comes next stands still until room 1 is cleared: a hero worn
      // down by everything above may fall first, so it starts from a fresh
      // run at full health (the page's debug hook ends this one).
      await page.evaluate(() => window.Module.ccall('mg_debug_end_run', null, [], []));
      await waitFor(page, 'the end panel', (s) => s.game.state === 'GameOver' && !!button(s, 'Play Again'));
      await tapButton(cdp, page, 'Play Again');
      await waitFor(page, 'a fresh room 1', (s) => s.game.state === 'Playing' && s.game.room === 1);
    }

    // 4c. The GPU goes away and comes back (a driver reset, a phone under
    // memory pressure): drawing stops, then everything is uploaded again.
    const lossWarnings = [];
    const onLossConsole = (message) => { lossWarnings.push(message.type() + ': ' + message.text()); };
    page.on('console', onLossConsole);
    await page.evaluate(() => {
      window.__mgLose = window.Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context');
      window.__mgLose.loseContext();
    });
    await page.waitForTimeout(200);
    const lost = await state(page);
    await page.evaluate(() => window.__mgLose.restoreContext());
    await page.waitForTimeout(500);
    const restored = await state(page);
    page.off('console', onLossConsole);
    await page.screenshot({ path: path.join(outDir, '4c-restored.png') });
    check('a lost WebGL context is noticed and drawing resumes after its restore',
      lost.contextLost && !restored.contextLost && restored.game.drawCalls > 0,
      `draw calls ${restored.game.drawCalls}; messages: ${[...new Set(lossWarnings)].join(" | ").slice(0, 1200)}`);

    // 5. Frame time of a busy frame: let the room fill up, the hero standing
    // still and shooting, for longer than the host's window of 240 frames, and
    // read its own measure of them (step + draw on the main thread).
    if (game) await page.waitForTimeout(4500);
    const busy = await state(page);
    figures.frameMs = busy.frameMs;
    if (game) {
      check('sound cues reach Web Audio', busy.clips > 0 && busy.plays > 0, `${busy.clips} clips, ${busy.plays} plays`);

      // 5a. Room 1 cleared by standing still: the draft's right-hand card
      // moves inside the insets too.
      // The cards rise into place and take presses once they are there.
      const draft = await waitFor(page, 'the draft, its cards in place', (s) => s.game.state === 'Draft' &&
        s.game.buttons.some((b) => b.name === 'DraftCard0' && b.pressable), 30000).catch(() => null);
      const last = draft ? null : await state(page);
      const noDraft = last ? `state ${last.game.state}, room ${last.game.room}, hero hp ${last.game.heroHp}` : '';
      const rightCard = (s) => s.game.buttons.filter((b) => b.pressable).sort((a, b) => b.x - a.x)[0];
      if (check('room 1 cleared standing still: the draft opens', !!draft, noDraft)) {
        const before = rightCard(draft);
        await setInsets(page, Notch);
        await page.waitForTimeout(300);
        const notched = await state(page);
        const after = rightCard(notched);
        await page.screenshot({ path: path.join(outDir, '5a-draft-notch.png') });
        await setInsets(page, null);
        const box = (b) => ({ x0: b.x - b.w / 2, x1: b.x + b.w / 2, y0: b.y - b.h / 2, y1: b.y + b.h / 2 });
        check('insets move the right-hand card inside them',
          !!before && !!after && insideInsets(box(after), notched, Notch) && after.x + after.w / 2 < before.x + before.w / 2,
          `right edge ${(before.x + before.w / 2).toFixed(1)} -> ${(after.x + after.w / 2).toFixed(1)} of ${notched.width}`);
      }
    }

    // 6. A reload keeps the best room.
    if (game) {
      const best = busy.game.bestRoom;
      check('best room recorded', best >= 1, `best room ${best}`);
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => window.mossglade && window.mossglade.firstFrameMs !== null);
      await page.waitForTimeout(300);
      const reloaded = await state(page);
      check('a reload keeps the best room', reloaded.game.bestRoom === best && reloaded.game.state === 'Menu',
        `best room ${reloaded.game.bestRoom}`);
      await page.screenshot({ path: path.join(outDir, '5-reloaded.png') });
    } else {
      const stored = await page.evaluate(() => {
        try { return localStorage.getItem('mossglade-prefs'); } catch (e) { return 'blocked'; }
      });
      check('storage reachable', stored !== 'blocked', String(stored));
    }

    // 6a. The GPU goes away for good: after 2 s without a restore the game
    // pauses and the page says so; a tap there reloads the page.
    {
      // In the middle of a run, where pausing matters.
      let lossStart = await state(page);
      const playAgain = game && lossStart.game.state === 'Menu' &&
        lossStart.game.buttons.find((b) => b.label === 'PLAY' && b.pressable);
      if (playAgain) {
        await tap(cdp, page, toCss(lossStart, playAgain.x, playAgain.y));
        // The run from before the reload is kept: PLAY asks first, and a new run it is.
        const asked = await waitFor(page, 'a run, or PLAY\'s question', (s) => s.game.state === 'Playing' || !!button(s, 'New run'));
        check('after a reload the run in progress is offered, and PLAY asks before ending it',
          asked.game.state === 'Playing' || (asked.keptRun.offered > 0 && asked.game.buttons.some((b) => b.label.startsWith('Continue \u2014 Room'))),
          JSON.stringify(asked.keptRun));
        if (asked.game.state !== 'Playing') await tapButton(cdp, page, 'New run');
        lossStart = await waitFor(page, 'a run to lose the graphics in', (s) => s.game.state === 'Playing');
      }
      await page.evaluate(() => {
        window.__mgLoseForGood = window.Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context');
        window.__mgLoseForGood.loseContext();
      });
      await page.waitForTimeout(1000);
      const early = await state(page);
      const earlyShown = await page.evaluate(() => document.getElementById('lost').classList.contains('shown'));
      check('a lost context is given up to 2 s to come back', early.contextLost && !early.graphicsLost && !earlyShown,
        JSON.stringify({ contextLost: early.contextLost, graphicsLost: early.graphicsLost, shown: earlyShown }));
      const gone = await waitFor(page, 'the graphics given up for lost', (s) => s.graphicsLost, 5000);
      await page.waitForTimeout(300);
      const goneLater = await state(page);
      const message = await page.evaluate(() => {
        const lost = document.getElementById('lost');
        return getComputedStyle(lost).display !== 'none' ? lost.textContent : '';
      });
      await page.screenshot({ path: path.join(outDir, '6a-graphics-lost.png') });
      check('a context never restored pauses the game and the page offers a reload',
        !gone.stepping && goneLater.steps === gone.steps && message === 'The graphics were lost \u2014 tap to reload' &&
        (!game || lossStart.game.state !== 'Playing' || gone.game.paused),
        `stepping ${gone.stepping}, steps ${gone.steps} -> ${goneLater.steps}, message "${message}"; ` +
        `in ${lossStart.game.state}, session paused ${gone.game && gone.game.paused}`);
      const reloaded = page.waitForEvent('load', { timeout: StepTimeout });
      await tap(cdp, page, { x: Phone.width / 2, y: Phone.height / 2 });
      await reloaded;
      await page.waitForFunction(() => window.mossglade && window.mossglade.firstFrameMs !== null, null,
        { timeout: StepTimeout });
      await page.waitForTimeout(300);
      const fresh = await state(page);
      check('a tap on the message reloads the page and the game draws again',
        !fresh.contextLost && !fresh.graphicsLost && fresh.stepping && (!game || fresh.game.drawCalls > 0),
        JSON.stringify({ contextLost: fresh.contextLost, stepping: fresh.stepping }));
    }

    check('no console errors', problems.length === 0, problems.join(' | '));
    await runWithBlockedStorage(context, url);
    await runReducedMotion(context.browser(), url).catch((error) => check('reduced motion: the section ran to its end',
      false, String(error.message || error).slice(0, 600)));
    // A section that stops short is one failure; the sections after it still run.
    await runOnDesktop(context.browser(), url).catch((error) => check('desktop: the section ran to its end', false,
      String(error.message || error).slice(0, 600)));
    await context.close();
    await runOffline();

    await runProgressSections(url);

    // A browser without WebGL gets a plain message, not a blank page or a crash.
    const noGl = await launch(['--disable-3d-apis']);
    try {
      const page = noGl.context.pages()[0] ?? (await noGl.context.newPage());
      const errors = [];
      watchConsole(page, errors);
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => document.getElementById('failed').classList.contains('shown'), null, {
        timeout: StepTimeout,
      });
      const message = await page.evaluate(() => document.getElementById('failed').textContent);
      check('without WebGL the page says so', /WebGL/.test(message) && errors.length === 0,
        `${message} ${errors.join(' | ')}`);
    } finally {
      await noGl.context.close().catch(() => {});
      fs.rmSync(noGl.profile, { recursive: true, force: true });
    }
  } finally {
    await context.close().catch(() => {});
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
    if (failures && log()) console.log('server log:\n' + log().split('\n').slice(-20).join('\n'));
  }
}

try {
  await run();
} catch (error) {
  check('end-to-end run', false, error.stack || String(error));
}

console.log('\nfigures:');
if (figures.transfer) console.log(formatWeight(figures.transfer));
if (figures.firstFrameMs !== undefined) console.log(`  first frame       ${figures.firstFrameMs} ms after navigation`);
if (figures.frameMs) {
  console.log(`  frame (host CPU)  last ${figures.frameMs.last.toFixed(2)} ms, average ${figures.frameMs.average.toFixed(2)} ms, 95th percentile ${figures.frameMs.p95.toFixed(2)} ms, worst ${figures.frameMs.max.toFixed(2)} ms over ${figures.frameMs.samples} frames`);
}
fs.mkdirSync(outDir, { recursive: true });
fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify({ figures, results }, null, 2));
console.log(`\n${results.length - failures}/${results.length} checks passed`);
console.log(`e2e: ${results.length - failures} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
