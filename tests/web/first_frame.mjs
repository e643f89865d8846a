// The web page's first frame against its floor, a page that only clears a
// WebGL canvas of the same size, both opened side by side in headless
// Chromium (SwiftShader WebGL, 844 x 390 at pixel ratio 3, touch), alternating,
// each in a fresh browser context (nothing cached). Prints min/median/max of
// both, the ratio of the medians, and the game's start-up broken down from
// its debug state: files in, main (wasm compiled and instantiated), the WebGL
// context, the fonts, the game composed (every sprite painted), the renderer
// set up, the first frame.
//
//   node tests/web/first_frame.mjs [SITE_DIR] [RUNS]     (defaults: build-web/web, 7)
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort } from './ports.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build-web', 'web'));
const runs = Number(process.argv[3] || 7);

const clearOnly = `<!doctype html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover">
<style>html, body { margin: 0; height: 100%; overflow: hidden; background: #73c7f2; }
canvas { position: fixed; left: 0; top: 0; width: 100vw; height: 100vh; display: block; }</style></head>
<body><canvas id="canvas"></canvas><script>
var canvas = document.getElementById('canvas');
var gl = canvas.getContext('webgl', { alpha: false, antialias: false });
window.firstFrameMs = null;
function frame() {
  canvas.width = Math.round(canvas.clientWidth * devicePixelRatio);
  canvas.height = Math.round(canvas.clientHeight * devicePixelRatio);
  gl.viewport(0, 0, canvas.width, canvas.height);
  gl.clearColor(0.45, 0.78, 0.95, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  if (window.firstFrameMs === null) window.firstFrameMs = performance.now();
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>`;

const floorDir = fs.mkdtempSync(path.join(os.tmpdir(), 'mossglade-floor-'));
fs.writeFileSync(path.join(floorDir, 'index.html'), clearOnly);
const servers = [];
async function serve(dir) {
  const port = await freePort();
  servers.push(spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', dir],
    { stdio: 'ignore' }));
  return port;
}
const gamePort = await serve(siteDir);
const floorPort = await serve(floorDir);
await new Promise((r) => setTimeout(r, 800));

const args = ['--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
const contextOptions = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

async function open(port, ready) {
  const context = await browser.newContext(contextOptions);
  try {
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${port}/index.html`, { waitUntil: 'load' });
    await page.waitForFunction(ready, null, { timeout: 20000 });
    return await page.evaluate(() => {
      const files = {};
      for (const r of performance.getEntriesByType('resource')) files[r.name.split('/').pop()] = r.responseEnd;
      const st = window.mossglade && window.mossglade.state ? window.mossglade.state() : null;
      return { first: window.mossglade ? window.mossglade.firstFrameMs : window.firstFrameMs, files,
        start: st ? st.startMs : null };
    });
  } finally {
    await context.close();
  }
}

const floor = [], game = [], parts = [];
try {
  for (let i = 0; i < runs; i++) {
    floor.push((await open(floorPort, () => window.firstFrameMs !== null)).first);
    const g = await open(gamePort, () => window.mossglade && window.mossglade.firstFrameMs !== null);
    game.push(g.first);
    parts.push(g);
  }
} finally {
  await browser.close();
  for (const s of servers) s.kill();
  fs.rmSync(floorDir, { recursive: true, force: true });
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)], max: s[s.length - 1] };
};
const show = (name, xs) => {
  const s = stats(xs);
  console.log(`${name}: min ${s.min.toFixed(1)} / median ${s.median.toFixed(1)} / max ${s.max.toFixed(1)} ms (${xs.length} runs)`);
  return s.median;
};
const f = show('clear-only page first frame', floor);
const g = show('game page first frame       ', game);
console.log(`game / clear-only: ${(g / f).toFixed(2)} x`);
// The breakdown: median of each step's share, in the order they happen.
const steps = [
  ['files in (last of js and wasm)', (p) => Math.max(...['mossglade.js', 'mossglade.wasm'].map((n) => p.files[n] || 0))],
  ['main (wasm compiled and instantiated)', (p) => p.start && p.start.main],
  ['WebGL context', (p) => p.start && p.start.context],
  ['fonts read', (p) => p.start && p.start.fonts],
  ['game composed (sprites painted)', (p) => p.start && p.start.composed],
  ['renderer set up (shaders)', (p) => p.start && p.start.renderer],
  ['first frame stepped, built, drawn', (p) => p.start && p.start.firstFrame],
];
let before = 0;
for (const [name, at] of steps) {
  const values = parts.map(at).filter((v) => typeof v === 'number' && v > 0);
  if (values.length === 0) { console.log(`  ${name}: not reported by this build`); continue; }
  const m = stats(values).median;
  console.log(`  ${name.padEnd(40)} at ${m.toFixed(1)} ms (+${(m - before).toFixed(1)})`);
  before = m;
}
