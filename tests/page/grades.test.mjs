// The grader's page, grades.html, in a real browser (headless Chromium): the
// runs of a right, a wrong and a hostile program (named, and writing, as a
// student may: markup, script, terminal escapes), graded by the grader.
// Under its own Content-Security-Policy the page keeps its style and runs
// nothing of what the programs wrote; axe-core finds no violation at any
// impact at 1400 x 1000 and 390 x 844, the page's landmarks among its
// rules; every verdict links to the trace of its run, every result link to
// its standard output.
//
//   node grades.test.mjs GRADER STUDENT-RIGHT STUDENT-WRONG-CUT STUDENT-HOSTILE EXAMPLES-DIR
//
// Exit status 77 (skipped) where there is no Chromium, no playwright-core or
// no axe-core, or where the grader cannot make a sandbox here.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { closePage, launch, openPage, skip } from './browser.mjs';

const [grader, right, wrongCut, hostile, examples] = process.argv.slice(2);
let axeSource;
try {
  axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
} catch {
  skip('axe-core is not installed (npm ci --prefix tests/page)');
}

const dir = mkdtempSync(join(tmpdir(), 'hozzarendeles-grades-'));
process.on('exit', () => rmSync(dir, { recursive: true, force: true }));
const named = join(dir, '<b onmouseover="document.title=1">x');
copyFileSync(hostile, named);
const says = join(dir, 'says.txt');
writeFileSync(says, 'says\n<script>document.title="owned"</script>\n<img src=x onerror="document.title=\'owned\'">'
  + '\x1b]0;owned\x07\x1b[31m <style>body{display:none}</style>\n');
const out = join(dir, 'grades');
const run = spawnSync(grader, ['--out', out, '--jobs', '4', right, wrongCut, named, '--',
  join(examples, 'worked.txt'), join(examples, 'problem-set', 'ties.txt'), says], { encoding: 'utf8' });
if (run.status === 2 && run.stderr.includes('cannot make a sandbox')) skip(`the grader cannot make a sandbox here: ${run.stderr.split('\n')[0]}`);
assert.equal(run.status, 0, run.stderr);
const url = pathToFileURL(join(out, 'grades.html')).href;

const browser = await launch();
after(async () => {
  await browser.close();
});

// The page in a fresh tab, with what it logs and asks for kept.
const open = (width, height, csp) => openPage(browser, url, width, height, { csp, ready: 'main' });

test('under its own policy: its style, and nothing of what the programs wrote run, shown or asked for', async () => {
  const page = await open(1400, 1000, true);
  const { tab } = page;
  assert.equal(await tab.title(), 'Grades');
  assert.equal(await tab.evaluate(() => document.querySelectorAll('script, img, style').length), 1, 'the page\'s one style');
  assert.equal(await tab.evaluate(() => getComputedStyle(document.querySelector('td.same')).backgroundColor), 'rgb(221, 255, 221)');
  assert.equal(await tab.isVisible('main'), true);
  const text = await tab.evaluate(() => document.body.innerText);
  assert.match(text, /<img src=x onerror="document\.title='owned'">\\x1b\]0;owned\\x07\\x1b\[31m <style>body\{display:none\}<\/style>/);
  assert.match(text, /<b onmouseover="document\.title=1">x/);
  assert.doesNotMatch(text, /\x1b/);
  await tab.hover('tbody tr:nth-child(3) th');
  assert.equal(await tab.title(), 'Grades');
  await closePage(page, url);
});

test('no violation at any impact, at 1400 px and 390 px', async () => {
  for (const [width, height] of [[1400, 1000], [390, 844]]) {
    const { tab } = await open(width, height, false);
    await tab.addScriptTag({ content: axeSource });
    const found = await tab.evaluate(async () => {
      const r = await axe.run(document, { runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] });
      return r.violations.map((v) => `${v.impact} ${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | ')}`);
    });
    assert.deepEqual(found, [], `${width} px`);
    await tab.close();
  }
});

test('each verdict links to its run\'s trace, each result link to its standard output', async () => {
  const { tab } = await open(1400, 1000, true);
  const cells = await tab.evaluate(() => Array.from(document.querySelectorAll('tbody td[class]'), (td) => ({
    verdict: td.querySelector('a')?.textContent, trace: td.querySelector('a')?.href,
    result: Array.from(td.querySelectorAll('a')).find((a) => a.textContent === 'standard output')?.href })));
  await tab.close();
  assert.equal(cells.length, 9);
  for (const cell of cells) {
    assert.match(cell.trace, /\.err\.txt$/);
    assert.match(cell.result, /\.out\.txt$/);
    assert.equal(cell.trace.replace(/\.err\.txt$/, ''), cell.result.replace(/\.out\.txt$/, ''));
    for (const file of [cell.trace, cell.result]) assert.ok(existsSync(fileURLToPath(file)), file);
  }
  assert.deepEqual(cells.map((c) => c.verdict).slice(0, 6), ['same', 'same', 'crashed', 'same', 'differs', 'crashed']);
  assert.match(readFileSync(fileURLToPath(cells[8].trace), 'utf8'), /^<script>document\.title="owned"<\/script>\n/);
});
