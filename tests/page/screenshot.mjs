// The README's picture of the page: the worked example at line 14, where
// column 2 finds row 1 taken by column 1, in the same headless Chromium as
// the page's tests.
//   node tests/page/screenshot.mjs HOZZARENDELES-FA WORKED-TRACE OUT.png
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { launch } from './browser.mjs';

const [fa, trace, out] = process.argv.slice(2);
if (!fa || !trace || !out) {
  console.error('usage: node screenshot.mjs HOZZARENDELES-FA WORKED-TRACE OUT.png');
  process.exit(2);
}
const page = spawnSync(fa, ['--html'], { input: readFileSync(trace) });
if (page.status !== 0) {
  console.error(page.stderr.toString());
  process.exit(1);
}
const dir = mkdtempSync(join(tmpdir(), 'hozzarendeles-shot-'));
const file = join(dir, 'worked.html');
writeFileSync(file, page.stdout);
const browser = await launch();
const tab = await browser.newPage({ viewport: { width: 1200, height: 640 } });
await tab.goto(pathToFileURL(file).href + '#L14');
await tab.waitForSelector('.tl.current');
await tab.screenshot({ path: out });
await browser.close();
rmSync(dir, { recursive: true, force: true });
