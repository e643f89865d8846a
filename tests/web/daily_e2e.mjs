// The daily garden on the web page, end to end in headless Chromium (844 x
// 390, pixel ratio 3, touch): the title offers "Daily garden" with the line
// of the bot's par for the day; the garden is played to its end (the hero
// stands and shoots a while, then walks into a wall and the weeds win); the end panel's "Share run" link
// carries the day (#daily=YYYY-MM-DD&run=...); a fresh browser profile opens it
// and sees "Verified: ... · daily garden of YYYY-MM-DD"; after a reload the
// title shows the day's best beside the par, and a second, shorter garden
// leaves the best of each as it was.
//
//   node tests/web/daily_e2e.mjs [--dir build-web/web]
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
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mossglade-daily-'));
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

// yyyymmdd as the link writes it.
const iso = (d) => `${String(d).slice(0, 4)}-${String(d).slice(4, 6)}-${String(d).slice(6, 8)}`;
const utcToday = () => {
  const t = new Date();
  return t.getUTCFullYear() * 10000 + (t.getUTCMonth() + 1) * 100 + t.getUTCDate();
};
const ParLine = /^Bot (reached Room \d+|saved the garden)$/;

async function tapNamed(page, st, name) {
  const b = st.game.buttons.find((x) => x.name === name && x.pressable);
  if (!b) return false;
  const ratio = st.pixelRatio || Phone.deviceScaleFactor;
  await page.touchscreen.tap(b.x / ratio, (st.height - b.y) / ratio);
  return true;
}

// Daily garden from the title: the hero stands still (and shoots) for
// `standSeconds`, taking the first card of any draft, then walks into the
// right-hand wall until the weeds win. The end panel's state.
async function playTheGarden(page, standSeconds) {
  await tapButton(page, 'Daily garden');
  await waitFor(page, 'the garden begins', (s) => s.game.state === 'Playing');
  const walkAt = Date.now() + standSeconds * 1000;
  const deadline = Date.now() + 150000;
  let walking = false;
  for (;;) {
    const st = await state(page);
    if (st.game.state === 'GameOver' || st.game.state === 'Win') {
      if (walking) await page.keyboard.up('d');
      return st;
    }
    if (Date.now() > deadline) throw new Error(`the garden did not end: ${JSON.stringify(st.game).slice(0, 300)}`);
    if (st.game.state === 'Draft') await tapNamed(page, st, 'DraftCard0');
    if (!walking && Date.now() >= walkAt && st.game.state === 'Playing') {
      walking = true;
      await page.keyboard.down('d');
    }
    await page.waitForTimeout(100);
  }
}

const port = await freePort();
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', siteDir],
                     { stdio: 'ignore' });
const site = `http://127.0.0.1:${port}/`;
await new Promise((r) => setTimeout(r, 800));
const cleanup = [];
try {
  const a = await launch();
  cleanup.push(a);
  await a.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site });
  const page = a.context.pages()[0] || (await a.context.newPage());
  await page.goto(site);
  const title = await waitFor(page, 'the title with the day\'s par', (s) => s.game && s.game.state === 'Menu' &&
                              s.runs && s.runs.daily !== '', 30000);
  check('the title offers the daily garden', title.game.buttons.some((b) => b.label === 'Daily garden' && b.pressable));
  check('before any garden the title shows the bot\'s par', ParLine.test(title.runs.daily), title.runs.daily);
  check('the par was played in the page', title.runs.parMs >= 0, `${title.runs.parMs} ms`);
  const par = title.runs.daily;
  await page.screenshot({ path: path.join(root, 'build-web', 'daily-title.png') });

  const ended = await playTheGarden(page, 20);
  const day = ended.runs.keptDaily;
  check('the garden ended and was kept as the day\'s', ended.runs.kept && day >= 20250101, `${ended.game.state}, ${day}`);
  const room = ended.game.room, coins = ended.game.runCoins;
  check('the run\'s end is known', Number.isInteger(room) && room >= 1 && Number.isInteger(coins), `room ${room}, ${coins} coins`);
  await page.waitForTimeout(300);
  await tapButton(page, 'Share run');
  const link = await page.waitForFunction(() => window.mossglade.lastRunLink, null, { timeout: 10000 })
    .then((h) => h.jsonValue());
  check('the link says it is the daily garden of the day', link.startsWith(`${site}#daily=${iso(day)}&run=`), link.slice(0, 80));

  // A friend opens the link in a fresh profile.
  const b = await launch();
  cleanup.push(b);
  const friend = b.context.pages()[0] || (await b.context.newPage());
  await friend.goto(link);
  const verified = await waitFor(friend, 'the verdict', (s) => s.runs && s.runs.verdict !== '', 30000);
  const said = ended.game.state === 'Win' ? 'garden saved' : `Room ${room}`;
  check('the link verifies as that day\'s garden',
        verified.runs.verdict.startsWith(`Verified: ${said} \u00b7 ${coins} coins \u00b7 `) &&
        verified.runs.verdict.endsWith(` \u00b7 daily garden of ${iso(day)}`), verified.runs.verdict);
  check('and plays', verified.runs.watching);

  // Back at the player's: the day's best is kept, and shown after a reload.
  if (utcToday() !== day) {
    console.log('     (the UTC day changed during the test: the title\'s line is of another day now; not checked)');
  } else {
    await page.reload();
    const again = await waitFor(page, 'the title after a reload', (s) => s.game && s.game.state === 'Menu' &&
                                s.runs && s.runs.daily.startsWith('Today: '), 30000);
    const best = `Today: ${ended.game.state === 'Win' ? 'garden saved' : 'Room ' + room} \u00b7 ${coins} coins \u00b7 ${par}`;
    check('after a reload the title shows the day\'s best and the par', again.runs.daily === best, again.runs.daily);
    await page.screenshot({ path: path.join(root, 'build-web', 'daily-title-best.png') });
    // A second, shorter garden (straight into the wall): the best of each stays.
    const second = await playTheGarden(page, 0);
    await page.reload();
    const after = await waitFor(page, 'the title after the second garden', (s) => s.game && s.game.state === 'Menu' &&
                                s.runs && s.runs.daily.startsWith('Today: '), 30000);
    const m = /^Today: Room (\d+) \u00b7 (\d+) coins/.exec(after.runs.daily);
    const bestRoom = Math.max(room, second.game.room), bestCoins = Math.max(coins, second.game.runCoins);
    check('a second garden keeps the best of each', utcToday() !== day || (m && Number(m[1]) === bestRoom &&
          Number(m[2]) === bestCoins), `${after.runs.daily}; runs: ${room}/${coins}, ${second.game.room}/${second.game.runCoins}`);
  }
} catch (e) {
  check('the daily garden test ran through', false, e.message);
} finally {
  for (const c of cleanup) await c.context.close().catch(() => {});
  server.kill();
}
console.log(failures ? `${failures} daily garden check(s) failed` : 'all daily garden checks passed');
process.exit(failures ? 1 : 0);
