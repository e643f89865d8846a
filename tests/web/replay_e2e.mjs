// The web page's replays, end to end in headless Chromium (844 x 390, pixel
// ratio 3, touch): a run is played to its end, "Share run" makes the link,
// a fresh browser profile that has seen the page once opens the link offline
// (the service worker serves the page), sees "Verified: ..." and watches the
// run through to its end panel, then "Back" (Escape) returns to the title.
//
//   node tests/web/replay_e2e.mjs [--dir build-web/web]
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort } from './ports.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const argDir = process.argv.indexOf('--dir');
const siteDir = argDir > 0 ? process.argv[argDir + 1] : path.join(root, 'build-web', 'web');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const Phone = { width: 844, height: 390, deviceScaleFactor: 3 };
let failures = 0;

function check(name, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ' (' + detail + ')' : ''}`);
  if (!ok) failures++;
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mossglade-replay-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true, args,
    viewport: { width: Phone.width, height: Phone.height }, deviceScaleFactor: Phone.deviceScaleFactor,
    hasTouch: true, isMobile: true,
  });
  return { context, profile };
}

const state = (page) => page.evaluate(() => window.mossglade && window.mossglade.state());

async function waitFor(page, what, predicate, timeout = 20000) {
  const deadline = Date.now() + timeout;
  let last = null;
  while (Date.now() < deadline) {
    last = await state(page).catch(() => null);
    if (last && predicate(last)) return last;
    await page.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last)?.slice(0, 600)}`);
}

async function tapButton(page, label) {
  const st = await state(page);
  const b = st.game.buttons.find((x) => x.label === label && x.pressable);
  if (!b) throw new Error(`no pressable "${label}": ${st.game.buttons.map((x) => x.label).join(', ')}`);
  const ratio = st.pixelRatio || Phone.deviceScaleFactor;
  await page.touchscreen.tap(b.x / ratio, (st.height - b.y) / ratio);
}

const port = await freePort();
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', siteDir],
                     { stdio: 'ignore' });
const site = `http://127.0.0.1:${port}/`;
await new Promise((r) => setTimeout(r, 800));
const cleanup = [];
try {
  // ---- the player: a run to its end, then "Share run"
  const a = await launch();
  cleanup.push(a);
  await a.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site });
  const page = a.context.pages()[0] || (await a.context.newPage());
  await page.goto(site);
  await waitFor(page, 'the title', (s) => s.game && s.game.state === 'Menu');
  await tapButton(page, 'PLAY');
  await waitFor(page, 'a run', (s) => s.game.state === 'Playing');
  // Walk into the right-hand wall and never stand still: the weeds win.
  await page.keyboard.down('d');
  const ended = await waitFor(page, 'the end panel', (s) => s.game.state === 'GameOver' || s.game.state === 'Win', 90000);
  await page.keyboard.up('d');
  check('the run ended and was kept', ended.runs.kept, ended.game.state);
  await page.waitForTimeout(300);
  await tapButton(page, 'Share run');
  const link = await page.waitForFunction(() => window.mossglade.lastRunLink, null, { timeout: 10000 })
    .then((h) => h.jsonValue());
  check('the link is the page with the run in its fragment', link.startsWith(site + '#run='), link.slice(0, 60));
  check('the link is under 2,000 characters', link.length < 2000, `${link.length} characters`);
  // Kept for the cross-check: simulate --verify --any-build reads it natively.
  fs.writeFileSync(path.join(root, 'build-web', 'replay-link.txt'), link + '\n');
  await page.waitForTimeout(500);
  const said = await state(page);
  console.log(`     share said: ${JSON.stringify(said.game.buttons.map((b) => b.label))}`);

  // ---- a friend: a fresh profile that has seen the page once, now offline
  const b = await launch();
  cleanup.push(b);
  const first = b.context.pages()[0] || (await b.context.newPage());
  await first.goto(site);
  await waitFor(first, 'the title (fresh profile)', (s) => s.game && s.game.state === 'Menu');
  await first.evaluate(() => navigator.serviceWorker.ready);
  await first.reload();
  await first.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 15000 });
  await b.context.setOffline(true);
  const friend = await b.context.newPage();
  const logs = [];
  friend.on('console', (m) => logs.push(m.text()));
  await friend.goto(link);
  const verified = await waitFor(friend, 'the verdict', (s) => s.runs && s.runs.verdict !== '', 30000);
  check('offline, the link verifies', verified.runs.verdict.startsWith('Verified: '), verified.runs.verdict);
  check('and plays', verified.runs.watching);
  const checkedIn = logs.find((l) => l.includes('checked in'));
  console.log(`     ${checkedIn || 'no timing in the console'}`);
  await friend.screenshot({ path: path.join(root, 'build-web', 'replay-watching.png') });
  const done = await waitFor(friend, 'the replay to reach its end', (s) => s.runs.finished, 90000);
  check('the replay reaches the end panel', done.game.state === 'GameOver' || done.game.state === 'Win', done.game.state);
  await friend.keyboard.press('Escape');
  const back = await waitFor(friend, 'back to the title', (s) => !s.runs.watching, 10000);
  check('Back returns to the game', back.game.state === 'Menu', back.game.state);
} catch (e) {
  check('the replay test ran through', false, e.message);
} finally {
  for (const c of cleanup) await c.context.close().catch(() => {});
  server.kill();
}
console.log(failures ? `${failures} replay check(s) failed` : 'all replay checks passed');
process.exit(failures ? 1 : 0);
