// The README's pictures of the page, in the same headless Chromium as the
// page's tests: a trace's page at a line (14 by default: in the worked
// example, where column 2 finds row 1 taken by column 1), in a window of the
// given size (1200 x 640 by default); with "whole" after the size, the
// whole length of the page rather than the window; with "bounds", the tree
// and the bounds panel beside it, the steps that the assignment bound never
// takes greyed.
//   node tests/page/screenshot.mjs HOZZARENDELES-FA TRACE OUT.png [LINE [WIDTH HEIGHT [whole|bounds]]]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { launch } from './browser.mjs';

const [fa, trace, out, line = '14', width = '1200', height = '640', whole] = process.argv.slice(2);
if (!fa || !trace || !out || (whole !== undefined && whole !== 'whole' && whole !== 'bounds')) {
  console.error('usage: node screenshot.mjs HOZZARENDELES-FA TRACE OUT.png [LINE [WIDTH HEIGHT [whole|bounds]]]');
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
if (whole === 'bounds') {
  await tab.check('#bounds-grey input[value="assignment"]');
  // As it opens: nothing focused, the panel scrolled to its top.
  await tab.evaluate(() => { document.activeElement.blur(); document.getElementById('bounds-scroll').scrollTop = 0; window.scrollTo(0, 0); });
  const [tree, bounds] = await Promise.all(['#tree-panel', '#bounds-panel'].map((id) => tab.locator(id).boundingBox()));
  const x = Math.min(tree.x, bounds.x), y = Math.min(tree.y, bounds.y);
  await tab.screenshot({ path: out, fullPage: true, clip: { x, y, width: Math.max(tree.x + tree.width, bounds.x + bounds.width) - x,
    height: Math.max(tree.y + tree.height, bounds.y + bounds.height) - y } });
} else {
  await tab.screenshot({ path: out, fullPage: whole === 'whole' });
}
await browser.close();
rmSync(dir, { recursive: true, force: true });
