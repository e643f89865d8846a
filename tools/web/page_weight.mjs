// What a phone downloads for the page: each file's size as stored and
// compressed with gzip -9, and the total.
//
//   node tools/web/page_weight.mjs [DIR]     (default build-web/web)
//
// With no file names it weighs every file the page's service worker keeps plus
// the worker itself: everything the page loads. The e2e test prints the same
// table and holds the total to the budget.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { precachedFiles } from './precache.mjs';

export const BudgetBytes = 300 * 1000;

export function pageFiles(dir) {
  return [...precachedFiles(dir).map(([name]) => name), 'sw.js'];
}

export function pageWeight(dir, names = pageFiles(dir)) {
  const files = {};
  let bytes = 0;
  let gzip = 0;
  for (const name of names) {
    const data = fs.readFileSync(path.join(dir, name));
    const zipped = zlib.gzipSync(data, { level: 9 }).length;
    files[name] = { bytes: data.length, gzip: zipped };
    bytes += data.length;
    gzip += zipped;
  }
  return { files, total: { bytes, gzip } };
}

export function formatWeight(weight) {
  const kib = (n) => (n / 1024).toFixed(1).padStart(8);
  const row = (name, size) => `  ${name.padEnd(20)} ${kib(size.bytes)} KiB   gzip ${kib(size.gzip)} KiB`;
  const lines = Object.entries(weight.files).map(([name, size]) => row(name, size));
  lines.push(row('total', weight.total));
  lines.push(`  (${weight.total.gzip} bytes gzipped; budget ${BudgetBytes})`);
  return lines.join('\n');
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const dir = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build-web', 'web'));
  try {
    const weight = pageWeight(dir);
    console.log(formatWeight(weight));
    process.exit(weight.total.gzip <= BudgetBytes ? 0 : 1);
  } catch (error) {
    console.error(`page_weight: ${error.message}`);
    process.exit(1);
  }
}
