// Do the desktop's and the web page's builds play a record the same way? Both
// ways round:
//   - the native simulator keeps the bot's run of each seed; the page checks
//     each one (as another build's record, and as if it were its own) and says
//     how long it took;
//   - the page's own bot (the daily garden's) plays each seed in the browser,
//     begun with PLAY, and keeps its record; the native simulate --verify
//     checks each one, first as it would (another build's: refused), then with
//     --any-build. A few daily gardens go the same way.
// A build verifies only its own records; this shows whether the two kinds of
// arithmetic (x86_64 and wasm32, their own maths libraries) agree.
//
//   node tests/web/replay_crosscheck.mjs [--dir build-web/web] [--build build] [--seeds 100] [--days 10]
//                                        [--keep DIR]   (the browser's records are left in DIR)
import { chromium } from 'playwright-core';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const siteDir = arg('--dir', path.join(root, 'build-web', 'web'));
const buildDir = arg('--build', path.join(root, 'build'));
const seeds = Number(arg('--seeds', '100'));
const days = Number(arg('--days', '10'));
const keepDir = arg('--keep', '');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mossglade-cross-'));
const simulate = path.join(buildDir, 'tools', 'simulate');
if (keepDir) fs.mkdirSync(keepDir, { recursive: true });

const records = [];
for (let s = 1; s <= seeds; s++) {
  const file = path.join(work, `${s}.mossglade-run`);
  execFileSync(path.join(buildDir, 'tools', 'simulate'), ['--seed', String(s), '--runs', '1', '--save-run', file, '--quiet'],
               { stdio: 'ignore' });
  records.push({ seed: s, hex: fs.readFileSync(file).toString('hex') });
}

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
let agree = 0, otherBuild = 0;
const times = [];
const webRecords = [];
try {
  const page = await browser.newPage({ viewport: { width: 844, height: 390 } });
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForFunction(() => window.mossglade && window.mossglade.ready, null, { timeout: 20000 });
  for (const r of records) {
    const strict = await page.evaluate((hex) => JSON.parse(Module.ccall('mg_debug_verify', 'string', ['string', 'number'], [hex, 0])), r.hex);
    const any = await page.evaluate((hex) => JSON.parse(Module.ccall('mg_debug_verify', 'string', ['string', 'number'], [hex, 1])), r.hex);
    if (strict.verdict === 'This run was recorded by another version of the game') otherBuild++;
    if (any.verdict.startsWith('Verified')) agree++;
    else console.log(`seed ${r.seed}: the page re-simulates it differently: ${any.verdict} (${any.why})`);
    times.push(any.ms);
  }
  // The other way: the page's bot records, in the browser.
  const dates = [];
  for (let d = 0; d < days; d++) {
    const t = new Date(Date.UTC(2026, 11, 1) + d * 86400000);
    dates.push(t.getUTCFullYear() * 10000 + (t.getUTCMonth() + 1) * 100 + t.getUTCDate());
  }
  const plays = [...Array.from({ length: seeds }, (_, i) => ({ seed: i + 1, date: 0 })),
                 ...dates.map((date) => ({ seed: 0, date }))];
  for (const p of plays) {
    const run = await page.evaluate(([seed, date]) =>
      JSON.parse(Module.ccall('mg_debug_bot_run', 'string', ['number', 'number', 'number'], [seed, date, 1])), [p.seed, p.date]);
    if (!run.hex) {
      console.log(`${p.date ? 'day ' + p.date : 'seed ' + p.seed}: the page's bot kept no run`);
      continue;
    }
    const name = p.date ? `daily-${p.date}` : `seed-${p.seed}`;
    const file = path.join(keepDir || work, `${name}.mossglade-run`);
    fs.writeFileSync(file, Buffer.from(run.hex, 'hex'));
    webRecords.push({ ...p, name, file, run });
  }
} finally {
  await browser.close();
  server.kill();
}
const spread = (list) => {
  const t = [...list].sort((a, b) => a - b);
  return `min ${t[0]} median ${t[Math.floor(t.length / 2)]} max ${t[t.length - 1]}`;
};
const verify = (file, any) => {
  const argv = ['--verify', file, ...(any ? ['--any-build'] : [])];
  try {
    return { code: 0, out: execFileSync(simulate, argv, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }) };
  } catch (e) {
    return { code: e.status, out: String(e.stdout || '') };
  }
};
let nativeRefused = 0, nativeAgree = 0, dailyAgree = 0, dailies = 0;
for (const r of webRecords) {
  const strict = verify(r.file, false);
  if (strict.code === 1 && strict.out.startsWith('This run was recorded by another version of the game')) nativeRefused++;
  const any = verify(r.file, true);
  const line = any.out.split('\n')[0];
  const said = r.run.won ? 'garden saved' : `Room ${r.run.room}`;
  const same = any.code === 0 && line.startsWith(`Verified: ${said} \u00b7 ${r.run.coins} coins`);
  if (r.date) {
    dailies++;
    if (same && line.includes(' \u00b7 daily garden of ')) dailyAgree++;
  } else if (same) {
    nativeAgree++;
  }
  if (!same) console.log(`${r.name}: natively ${line} (the page's bot: ${said}, ${r.run.coins} coins)`);
}
fs.rmSync(work, { recursive: true, force: true });
const bySeed = webRecords.filter((r) => !r.date);
console.log(`${records.length} native bot runs: ${otherBuild} refused by the page as another build's; ` +
            `checked anyway, ${agree} re-simulate to the same end on wasm32`);
console.log(`web check time ms: ${spread(times)}`);
console.log(`${bySeed.length} bot runs recorded in the browser (and ${webRecords.length - bySeed.length} daily gardens): ` +
            `${webRecords.length} records in all, ${nativeRefused} refused by simulate --verify as another version's; ` +
            `with --any-build ${nativeAgree} of ${bySeed.length} seeds and ${dailyAgree} of ${dailies} daily gardens ` +
            `re-simulate natively to the page's end`);
console.log(`the page's bot run, recorded, ms: ${spread(webRecords.map((r) => r.run.ms))}`);
const ok = otherBuild === records.length && nativeRefused === webRecords.length;
process.exit(ok ? 0 : 1);
