// The page's start, as a phone meets it: headless Chromium, 844 x 390 at
// pixel ratio 3, touch.
//
//   node tests/web/page_start.mjs [--dir build-web/web]
//
// - While the game's program is still on its way, the page has made the
//   drawing context (with the game's attributes, at the canvas's size in
//   device pixels) and keeps the empty canvas hidden; once the game has drawn
//   its first frame the canvas is shown, and the game draws into that context.
// - A server that labels the program wrongly (not application/wasm) costs a
//   second read, and the game still starts without a console error.
// - A program that cannot be had (a 404, or bytes that are no program) gives
//   the page's message, not a blank screen or an uncaught error.
// Exit status: the number of failed checks.
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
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

const port = await freePort();
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', siteDir],
  { stdio: 'ignore' });
const url = `http://127.0.0.1:${port}/index.html`;
for (let i = 0; i < 100; i++) {
  const up = await fetch(url).then((r) => r.ok, () => false);
  if (up) break;
  await new Promise((r) => setTimeout(r, 100));
}

const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
const Phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// A fresh phone (nothing cached, no service worker yet) whose requests for the
// program go through `route`; console errors and uncaught errors are kept.
async function openPage(route) {
  const context = await browser.newContext(Phone);
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('pageerror', (e) => problems.push(String(e)));
  if (route) await page.route('**/mossglade.wasm', route);
  return { context, page, problems };
}
const firstFrame = (page) => page.waitForFunction(() => window.mossglade && window.mossglade.firstFrameMs !== null,
  null, { timeout: 20000 });

try {
  // 1. Before the program is in, and after the first frame.
  {
    let release;
    const held = new Promise((r) => { release = r; });
    const { context, page, problems } = await openPage(async (route) => {
      await held;
      await route.continue();
    });
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    const before = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      // A second request for a context gets the one already made, as the game's does.
      const gl = canvas.getContext('webgl');
      const box = canvas.getBoundingClientRect();
      const ratio = Math.min(window.devicePixelRatio, 3);
      return {
        attributes: gl ? gl.getContextAttributes() : null,
        size: [canvas.width, canvas.height],
        wanted: [Math.round(box.width * ratio), Math.round(box.height * ratio)],
        visibility: getComputedStyle(canvas).visibility,
        drawn: window.mossglade.firstFrameMs !== null,
      };
    });
    const a = before.attributes;
    check('the page has made the context before the program is in', a !== null && !before.drawn);
    check('with the game\'s attributes', a && a.alpha === false && a.depth === false && a.stencil === false &&
      a.antialias === false && a.premultipliedAlpha === false && a.preserveDrawingBuffer === false,
      JSON.stringify(a));
    check('at the canvas\'s size in device pixels', before.size[0] === before.wanted[0] &&
      before.size[1] === before.wanted[1], `${before.size} for ${before.wanted}`);
    check('the empty canvas is not shown meanwhile', before.visibility === 'hidden', before.visibility);
    release();
    await firstFrame(page);
    const after = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const gl = canvas.getContext('webgl');
      const st = window.mossglade.state();
      return {
        visibility: getComputedStyle(canvas).visibility,
        size: [canvas.width, canvas.height],
        lost: gl.isContextLost(),
        state: st && st.game && st.game.state,
        // Something of the game's is bound in the page's context: the game drew there.
        program: gl.getParameter(gl.CURRENT_PROGRAM) !== null,
        loading: getComputedStyle(document.getElementById('loading')).display,
      };
    });
    check('after the first frame the canvas is shown and the cover gone',
      after.visibility === 'visible' && after.loading === 'none', `${after.visibility}, cover ${after.loading}`);
    check('the game draws the title into the page\'s context, at the same size',
      after.program && !after.lost && after.state === 'Menu' && after.size[0] === before.size[0] &&
      after.size[1] === before.size[1], JSON.stringify(after));
    check('no console errors on a normal start', problems.length === 0, problems.join(' | '));
    await context.close();
  }

  // 2. The program labelled as something else.
  {
    let reads = 0;
    const { context, page, problems } = await openPage(async (route) => {
      reads++;
      const response = await route.fetch();
      await route.fulfill({ response, headers: { ...response.headers(), 'content-type': 'application/octet-stream' } });
    });
    await page.goto(url);
    const started = await firstFrame(page).then(() => true, () => false);
    const st = started ? await page.evaluate(() => window.mossglade.state()) : null;
    check('a program served as application/octet-stream still starts the game',
      started && st && st.game && st.game.state === 'Menu', st ? st.game.state : 'no first frame');
    check('after one more read of it, not more', reads === 2, `${reads} reads`);
    check('without a console error', problems.length === 0, problems.join(' | '));
    await context.close();
  }

  // 3. No program at all, or bytes that are none.
  for (const [name, reply] of [
    ['a missing program (404)', { status: 404, contentType: 'text/plain', body: 'not found' }],
    ['bytes that are no program', { status: 200, contentType: 'application/wasm', body: 'not a program' }],
  ]) {
    const { context, page, problems } = await openPage((route) => route.fulfill(reply));
    await page.goto(url);
    const shown = await page.waitForFunction(() => {
      const failed = document.getElementById('failed');
      return failed.classList.contains('shown') && failed.textContent;
    }, null, { timeout: 15000 }).then((h) => h.jsonValue(), () => null);
    check(`${name}: the page says so`, shown === 'Mossglade could not be loaded. Reload the page to play again.',
      String(shown));
    const uncaught = problems.filter((p) => !p.startsWith('Mossglade could not start') &&
      !p.includes('Failed to load resource'));
    check(`${name}: nothing else goes wrong`, uncaught.length === 0, uncaught.join(' | '));
    await context.close();
  }
} finally {
  await browser.close();
  server.kill();
}
console.log(failures === 0 ? 'all page start checks passed' : `${failures} page start check(s) failed`);
process.exit(failures);
