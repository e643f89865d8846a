// Writes the page's service worker: the template with this build's files, each
// with its SHA-256, and a build hash made of them all (the cache's name).
//
//   node tools/web/precache.mjs TEMPLATE DIR FILE...     writes DIR/sw.js
//
// FILE names are relative to DIR. Run by the web build after everything else
// is in DIR; the e2e test runs it again on a changed copy to play a new build.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

function sha256(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex');
}

export function writeServiceWorker(template, dir, names) {
  const files = names.map((name) => {
    const file = path.join(dir, name);
    if (!fs.existsSync(file)) throw new Error(`precache: ${file} does not exist`);
    return [name, sha256(fs.readFileSync(file))];
  });
  const body = fs.readFileSync(template, 'utf8');
  const build = sha256(files.map(([name, hash]) => `${name} ${hash}\n`).join('') + body).slice(0, 16);
  const text = body.replace('@BUILD@', build).replace('@FILES@', JSON.stringify(files, null, 2));
  fs.writeFileSync(path.join(dir, 'sw.js'), text);
  return { build, files };
}

// The files a written service worker keeps, as [name, sha256] pairs.
export function precachedFiles(dir) {
  const text = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const list = text.match(/const FILES = (\[[\s\S]*?\]);\n/);
  if (!list) throw new Error(`precache: no file list in ${path.join(dir, 'sw.js')}`);
  return JSON.parse(list[1]);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [template, dir, ...names] = process.argv.slice(2);
  if (!template || !dir || names.length === 0) {
    console.error('usage: node tools/web/precache.mjs TEMPLATE DIR FILE...');
    process.exit(2);
  }
  try {
    const { build, files } = writeServiceWorker(template, dir, names);
    console.log(`precache: build ${build}, ${files.length} files`);
  } catch (error) {
    console.error(error.message);
    process.exit(1);
  }
}
