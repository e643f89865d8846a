// How much processor the web page burns while it sits on a still screen:
// opens the page in headless Chromium (SwiftShader WebGL, a phone-sized
// canvas at pixel ratio 3), takes the game to SCREEN (window.mossglade.hold:
// title, settings, pause, quit, draft, end, end-petals, end-sprout; "all"
// measures each in turn, each in a fresh browser), lets it settle, then adds
// up the user and system time of every process of that browser over a window
// from /proc.
//
//   node tests/web/idle_cpu.mjs [SITE_DIR] [SECONDS] [SCREEN]     (defaults: build-web/web, 10, title)
//
// AUDIO=1 taps the page first, as a player does, so the sound is unlocked
// (music plays where the screen has it); SETTLE_MS (4000) is the settling time.
//
// Linux only (reads /proc). Prints the share of one core.
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort } from './ports.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build-web', 'web'));
const seconds = Number(process.argv[3] || 10);
const settleMs = Number(process.env.SETTLE_MS || 4000);
const screenArg = process.argv[4] || 'title';
const screens = screenArg === 'all'
  ? ['title', 'settings', 'pause', 'quit', 'draft', 'end', 'end-petals', 'end-sprout'] : [screenArg];

// Every process below `root` (the browser and its renderer and GPU processes).
function tree(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone */ }
  }
  const all = [];
  const walk = (pid) => { all.push(pid); for (const c of children.get(pid) || []) walk(c); };
  walk(root);
  return all;
}

function ticks(pids) {
  let sum = 0;
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      sum += Number(fields[11]) + Number(fields[12]);  // utime + stime
    } catch { /* gone */ }
  }
  return sum;
}

const port = await freePort();
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', siteDir],
  { stdio: 'ignore' });
await new Promise((r) => setTimeout(r, 600));
async function measure(screen) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mossglade-idle-'));
  const args = ['--headless', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`http://127.0.0.1:${port}/index.html`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.mossglade && window.mossglade.firstFrameMs !== null, null, { timeout: 15000 });
    if (process.env.AUDIO === '1') await page.touchscreen.tap(2, 2);
    // Held screens that need a run (the end panels, the draft) take a few seconds to reach.
    await page.evaluate((name) => window.mossglade.hold(name), screen);
    await page.waitForTimeout(settleMs);
    // The browser process is the one whose parent is this node process.
    const browserPid = tree(process.pid).find((pid) => {
      try { return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--user-data-dir=' + profile); } catch { return false; }
    });
    const pids = tree(browserPid);
    const hz = 100;  // USER_HZ on Linux
    const t0 = ticks(pids);
    const s0 = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const used = (ticks(tree(browserPid)) - t0) / hz;
    const wall = (Date.now() - s0) / 1000;
    const st = await page.evaluate(() => window.mossglade.state());
    console.log(`web idle ${screen}: ${used.toFixed(2)} s of processor in ${wall.toFixed(2)} s = ${(100 * used / wall).toFixed(1)} % of one core (${pids.length} browser processes; state ${st.game.state}, paused ${st.game.paused}, rested ${st.rests ?? 0} times, audio ${st.audio})`);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
}
}

try {
  for (const screen of screens) await measure(screen);
} finally {
  server.kill();
}
