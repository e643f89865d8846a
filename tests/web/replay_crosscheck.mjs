// Do the desktop's and the web page's builds play a record the same way? The
// native simulator keeps the bot's run of each seed; the page checks each one
// (as another build's record, and as if it were its own) and says how long it
// took. A build verifies only its own records; this shows whether the two
// kinds of arithmetic (x86_64 and wasm32, their own maths libraries) agree.
//
//   node tests/web/replay_crosscheck.mjs [--dir build-web/web] [--build build] [--seeds 100]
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
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mossglade-cross-'));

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
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
times.sort((a, b) => a - b);
console.log(`${records.length} native bot runs: ${otherBuild} refused by the page as another build's; ` +
            `checked anyway, ${agree} re-simulate to the same end on wasm32`);
console.log(`web check time ms: min ${times[0]} median ${times[Math.floor(times.length / 2)]} max ${times[times.length - 1]}`);
process.exit(otherBuild === records.length ? 0 : 1);
