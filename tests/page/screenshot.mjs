// The README's pictures of the page, in the same headless Chromium as the
// page's tests: a trace's page at a line (14 by default: in the worked
// example, where column 2 finds row 1 taken by column 1), in a window of the
// given size (1200 x 640 by default); with "whole" after the size, the
// whole length of the page rather than the window.
//   node tests/page/screenshot.mjs HOZZARENDELES-FA TRACE OUT.png [LINE [WIDTH HEIGHT [whole]]]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { launch } from './browser.mjs';

const [fa, trace, out, line = '14', width = '1200', height = '640', whole] = process.argv.slice(2);
if (!fa || !trace || !out || (whole !== undefined && whole !== 'whole')) {
  console.error('usage: node screenshot.mjs HOZZARENDELES-FA TRACE OUT.png [LINE [WIDTH HEIGHT [whole]]]');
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
const tab = await browser.newPage({ viewport: { width: Number(width), height: Number(height) } });
await tab.goto(pathToFileURL(file).href + '#L' + line);
await tab.waitForSelector('.tl.current');
await tab.screenshot({ path: out, fullPage: whole === 'whole' });
await browser.close();
rmSync(dir, { recursive: true, force: true });
