// Kill test of the kept run in the browser: the page plays a run (PLAY, the
// arrow keys held at random, a card taken on every draft) and the whole
// browser is killed with SIGKILL at a random moment; Chromium is started
// again on the same profile, the title must offer "Continue — Room N", and
// after a press on it the game must stand where the kept run says it stood
// (room, hit points, coins, enemies: the game compares their places itself
// and counts the Continue as replayed only when they match), on the pause
// panel. Banked coins and the best room are never lost to a kill.
//
//   node tests/web/kept_run_kill.mjs [--dir build-web/web] [--kills 50]

import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort } from './ports.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at >= 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
};
const siteDir = path.resolve(arg('--dir', path.join(root, 'build-web', 'web')));
const kills = Number(arg('--kills', '50'));
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const Timeout = 20000;

async function startServer() {
  const port = await freePort();
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', siteDir],
    { stdio: 'ignore' });
  for (let i = 0; i < 200; i++) {
    const up = await new Promise((resolve) => {
      const s = net.connect(port, '127.0.0.1', () => { s.end(); resolve(true); });
      s.on('error', () => resolve(false));
    });
    if (up) return { port, server };
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('no page server');
}

async function spawnBrowser(profile) {
  const port = await freePort();
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`,
    `--remote-debugging-port=${port}`, '--window-size=1280,720', 'about:blank'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const proc = spawn(chromiumPath, args, { stdio: 'ignore', detached: true });
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  const deadline = Date.now() + Timeout;
  while (Date.now() < deadline) {
    try {
      const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
      return { proc, exited, browser, context: browser.contexts()[0] };
    } catch (e) {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  throw new Error('the spawned Chromium did not answer');
}

async function killBrowser(b) {
  try { process.kill(-b.proc.pid, 'SIGKILL'); } catch (e) { b.proc.kill('SIGKILL'); }
  await b.exited;
  await new Promise((r) => setTimeout(r, 300));
}

const state = (page) => page.evaluate(() => window.mossglade && window.mossglade.state());

async function waitFor(page, what, predicate, timeout = Timeout) {
  const deadline = Date.now() + timeout;
  let last = null;
  while (Date.now() < deadline) {
    last = await state(page).catch(() => null);
    if (last && last.game && predicate(last)) return last;
    await page.waitForTimeout(40);
  }
  throw new Error(`timed out waiting for ${what}; last ${JSON.stringify(last && { game: last.game?.state, runs: last.keptRun })}`);
}

async function openGame(context, url) {
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'load' });
  await waitFor(page, 'the kept run read', (s) => s.durableRead && s.keptRun && s.keptRun.ready);
  return page;
}

function pressable(st, label, by = 'label') {
  return st.game.buttons.find((b) => b[by] === label && b.pressable);
}

async function click(page, st, b) {
  const r = await page.evaluate(() => ({ w: window.innerWidth, h: window.innerHeight }));
  await page.mouse.click(b.x / st.width * r.w, r.h - b.y / st.height * r.h);
}

// Plays for `ms`: PLAY (a new run when one is kept), arrows held at random,
// a card on every draft, Play Again after a fall.
async function play(page, ms) {
  const end = Date.now() + ms;
  const keys = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'];
  let held = null;
  while (Date.now() < end) {
    const st = await state(page);
    const b = pressable(st, 'New run') || pressable(st, 'PLAY') || pressable(st, 'Play Again') ||
      pressable(st, 'DraftCard0', 'name');
    if (b && st.game.state !== 'Playing') await click(page, st, b);
    if (st.game.state === 'Playing' && Math.random() < 0.3) {
      if (held) await page.keyboard.up(held);
      held = Math.random() < 0.5 ? null : keys[Math.floor(Math.random() * 4)];
      if (held) await page.keyboard.down(held);
    }
    await page.waitForTimeout(60 + Math.random() * 200);
  }
}

const { port, server } = await startServer();
const url = `http://127.0.0.1:${port}/`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mossglade-runkill-'));
let failed = 0;
let continued = 0;
let nothing = 0;
const replayMs = [];
try {
  let b = await spawnBrowser(profile);
  let page = await openGame(b.context, url);
  for (let i = 1; i <= kills; i++) {
    const banked = (await state(page)).game;
    await play(page, 500 + Math.random() * 9000);
    await killBrowser(b);
    b = await spawnBrowser(profile);
    page = await openGame(b.context, url);
    let st = await state(page);
    const lost = st.game.coinsTotal < banked.coinsTotal || st.game.bestRoom < banked.bestRoom;
    if (!st.keptRun.offered) {
      nothing += 1;
      const ok = !lost && st.game.state === 'Menu';
      if (!ok) failed += 1;
      console.log(`${ok ? 'ok  ' : 'FAIL'} ${i}: nothing kept${lost ? ' LOST progress' : ''}`);
      continue;
    }
    const want = st.keptRun.offeredChecks;
    const room = st.keptRun.offered;
    const label = `Continue \u2014 Room ${room}`;
    const cont = pressable(st, label);
    if (cont) await click(page, st, cont);
    st = await waitFor(page, 'the run put back', (s) => s.keptRun.continued !== 0).catch(() => state(page));
    const g = st.game;
    const ok = !!cont && st.keptRun.continued === 1 && g.room === room && g.runCoins === want.runCoins &&
      g.heroHp.toFixed(2) === want.heroHp.toFixed(2) && g.enemies.length === want.enemies &&
      // In play the run waits on the pause panel; a draft (nothing running) is shown as it was.
      (g.paused || g.state === 'Draft') && !lost;
    if (ok) { continued += 1; replayMs.push(st.keptRun.replayMs); } else failed += 1;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${i}: room ${room} hp ${want.heroHp} coins ${want.runCoins} enemies ${want.enemies}` +
      ` -> room ${g.room} hp ${g.heroHp} coins ${g.runCoins} enemies ${g.enemies.length} ${g.paused ? 'paused' : g.state}` +
      ` (${st.keptRun.continued === 1 ? 'replayed' : 'room start'} in ${st.keptRun.replayMs} ms)${lost ? ' LOST progress' : ''}`);
    // Played on from the pause panel: P resumes.
    await page.keyboard.press('KeyP');
  }
  await b.browser.close().catch(() => {});
  await killBrowser(b);
} finally {
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
replayMs.sort((a, b) => a - b);
console.log(`browser kills: ${kills}, continued to the kept moment: ${continued}, nothing kept: ${nothing}, failed: ${failed}` +
  (replayMs.length ? `; replay ms min ${replayMs[0]} median ${replayMs[replayMs.length >> 1]} max ${replayMs[replayMs.length - 1]}` : ''));
process.exit(failed ? 1 : 0);
