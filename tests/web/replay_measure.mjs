// How long the page takes, in headless Chromium at 844 x 390 (pixel ratio 3,
// touch), for what a player waits on with replays and the daily garden:
//   - the daily garden's par (the game's bot playing a day's garden headless,
//     which the title does once a day): --days gardens from 2026-12-01 on;
//   - checking a 10-room run (the longest there is) before it plays: the
//     page's bot plays --seeds seeds, and every run that reached room 10 is
//     checked --repeat times;
//   - jumps while watching the longest of them: to the end and back, to the
//     middle, ten seconds on and back, and --jumps places drawn at random.
// Each figure is min / median / max in milliseconds; nothing here passes or
// fails on time (the machine is shared): it exits 1 only when something did
// not run.
//
//   node tests/web/replay_measure.mjs [--dir build-web/web] [--days 30] [--seeds 40] [--repeat 3] [--jumps 30]
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const siteDir = arg('--dir', path.join(root, 'build-web', 'web'));
const days = Number(arg('--days', '30'));
const seeds = Number(arg('--seeds', '40'));
const repeat = Number(arg('--repeat', '3'));
const jumps = Number(arg('--jumps', '30'));

const spread = (list) => {
  if (!list.length) return 'none';
  const t = [...list].sort((a, b) => a - b);
  const f = (x) => x.toFixed(1);
  return `min ${f(t[0])} / median ${f(t[Math.floor(t.length / 2)])} / max ${f(t[t.length - 1])} ms (${t.length})`;
};

const port = await new Promise((resolve) => {
  const srv = net.createServer();
  srv.listen(0, '127.0.0.1', () => { const p = srv.address().port; srv.close(() => resolve(p)); });
});
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', siteDir],
                     { stdio: 'ignore' });
await new Promise((r) => setTimeout(r, 800));
const args = ['--headless', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
let status = 0;
try {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
                                             hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForFunction(() => window.mossglade && window.mossglade.ready, null, { timeout: 20000 });
  const title = await page.waitForFunction(() => {
    const s = window.mossglade.state();
    return s.runs && s.runs.parMs >= 0 ? s.runs : null;
  }, null, { timeout: 30000 }).then((h) => h.jsonValue());
  console.log(`today's par, played by the page after its first frames: ${title.parMs} ms ("${title.daily}")`);
  const bot = (seed, date, record) => page.evaluate(([s, d, r]) =>
    JSON.parse(Module.ccall('mg_debug_bot_run', 'string', ['number', 'number', 'number'], [s, d, r])), [seed, date, record]);

  const pars = [];
  let over = 0;
  for (let d = 0; d < days; d++) {
    const t = new Date(Date.UTC(2026, 11, 1) + d * 86400000);
    const date = t.getUTCFullYear() * 10000 + (t.getUTCMonth() + 1) * 100 + t.getUTCDate();
    const run = await bot(0, date, 0);
    pars.push(run.ms);
    if (run.ms >= 500) over++;
  }
  console.log(`daily par, ${days} gardens: ${spread(pars)}; ${over} took half a second or more`);

  const tenRooms = [];
  for (let s = 1; s <= seeds; s++) {
    const run = await bot(s, 0, 1);
    if (run.room >= 10 && run.hex) tenRooms.push({ seed: s, ...run });
  }
  const checks = [];
  let worst = null;
  for (const r of tenRooms) {
    for (let k = 0; k < repeat; k++) {
      const v = await page.evaluate((hex) => JSON.parse(Module.ccall('mg_debug_verify', 'string', ['string', 'number'],
                                                                      [hex, 0])), r.hex);
      if (!v.verdict.startsWith('Verified')) {
        console.log(`seed ${r.seed}: ${v.verdict} (${v.why})`);
        status = 1;
      }
      checks.push(v.ms);
      if (!worst || v.ms > worst.ms) worst = { seed: r.seed, ms: v.ms, verdict: v.verdict };
    }
  }
  console.log(`checking a 10-room run, ${tenRooms.length} runs x ${repeat}: ${spread(checks)}` +
              (worst ? `; the worst: seed ${worst.seed} (${worst.verdict}) ${worst.ms} ms` : ''));

  // Jumps while watching the longest of them.
  const longest = tenRooms.sort((a, b) => b.hex.length - a.hex.length)[0];
  if (!longest) throw new Error('no bot run reached room 10');
  await page.evaluate((hex) => Module.ccall('mg_runs_arrived', null, ['string'], [hex]), longest.hex);
  const watching = await page.waitForFunction(() => {
    const s = window.mossglade.state();
    return s.runs && s.runs.watching ? s.runs : null;
  }, null, { timeout: 20000 }).then((h) => h.jsonValue());
  const length = watching.length;
  const seek = (to) => page.evaluate((t) => Module.ccall('mg_debug_seek', 'number', ['number'], [t]), to);
  const named = [['to the end', length], ['back to the middle', length / 2], ['ten seconds on', length / 2 + 10],
                 ['ten seconds back', length / 2], ['back to the start', 0]];
  const jumpTimes = [];
  for (const [what, to] of named) {
    const ms = await seek(to);
    jumpTimes.push(ms);
    console.log(`  jump ${what} (${to.toFixed(1)} s of ${length.toFixed(1)}): ${ms.toFixed(1)} ms`);
  }
  let x = 12345;
  const random = () => ((x = (x * 1103515245 + 12345) % 2147483648) / 2147483648);
  for (let i = 0; i < jumps; i++) jumpTimes.push(await seek(random() * length));
  console.log(`jumps while watching seed ${longest.seed} (${length.toFixed(1)} s): ${spread(jumpTimes)}`);
} catch (e) {
  console.log(`the measurement did not run through: ${e.message}`);
  status = 1;
} finally {
  await browser.close();
  server.kill();
}
process.exit(status);
