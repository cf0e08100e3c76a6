// The page of hozzarendeles-fa --html in a real browser (headless Chromium):
// the worked example at a line, moving by keys and buttons, playing, clicking
// the trace, and a 7 x 7 full enumeration that must open and reach its end in
// good time.  No console error and no request but the page itself.
//
//   node page.test.mjs HOZZARENDELES-FA HOZZARENDELES WORKED-TRACE
//
// Exit status 0 when every test passes, 1 when one fails, 77 (skipped) when
// there is no Chromium or no playwright-core.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { closePage, launch, openPage } from './browser.mjs';

const [fa, program, workedTrace] = process.argv.slice(2);
if (!fa || !program || !workedTrace) {
  console.error('usage: node page.test.mjs HOZZARENDELES-FA HOZZARENDELES WORKED-TRACE');
  process.exit(2);
}

const browser = await launch();
const dir = mkdtempSync(join(tmpdir(), 'hozzarendeles-page-'));

// Writes the page of a trace to a file and returns its address.
function pageOf(name, trace, args = []) {
  const run = spawnSync(fa, ['--html', ...args], { input: trace, maxBuffer: 1 << 30 });
  assert.equal(run.status, 0, run.stderr.toString());
  const file = join(dir, name + '.html');
  writeFileSync(file, run.stdout);
  return { url: pathToFileURL(file).href, bytes: run.stdout.length };
}

function traceOf(problem) {
  const run = spawnSync(program, [], { input: problem, maxBuffer: 1 << 30 });
  assert.equal(run.status, 0);
  return run.stderr;
}

const open = (url, width) => openPage(browser, url, width);
const close = closePage;

// What the page shows: the line, the cells marked in the table, the figures.
function shown(tab) {
  return tab.evaluate(() => {
    const cells = (selector) => [...document.querySelectorAll(selector)]
      .map((td) => `${td.dataset.row},${td.dataset.column}`);
    return {
      hash: location.hash,
      line: Number(document.getElementById('line-number').textContent),
      highlighted: [...document.querySelectorAll('.tl.current')].map((e) => Number(e.dataset.line)),
      held: cells('#costs td.held'),
      candidate: cells('#costs td.candidate'),
      takes: cells('#costs td.candidate.takes'),
      rejected: cells('#costs td.candidate.rejected'),
      running: document.getElementById('running').textContent,
      bound: document.getElementById('bound').textContent,
      best: document.getElementById('best').textContent,
      step: document.getElementById('step-text').textContent,
      notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent,
    };
  });
}

let worked;
before(() => { worked = pageOf('worked', readFileSync(workedTrace)); });
after(async () => {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
});

// Line 25 of the worked example is " j:1" at column 2, after row 2 has taken
// column 1 for a running cost of 4 and before any assignment is complete: the
// replay finds that row 1 (cost 3, free) takes column 2 there.
test('the worked example at #L25 shows what the replay says of that line', async () => {
  const url = worked.url + '#L25';
  const page = await open(url);
  assert.deepEqual(await shown(page.tab), {
    hash: '#L25', line: 25, highlighted: [25], held: ['2,1'], candidate: ['1,2'], takes: ['1,2'], rejected: [],
    running: '4', bound: '100000', best: 'none yet',
    step: 'Row 1 costs 3, keeps within the bound, and no earlier column holds it: it takes the column.',
    notice: '',
  });
  await close(page, url);
});

// The words of lines where the column or the phase changes around them: a
// running cost right after a step forward counts the row just taken, the
// last line is past column 1, and the echo's end begins the search.
test('the words follow the column and the phase', async () => {
  const cases = [
    [5, 'The echo ends: 2 rows, 2 columns. The search begins.', 'the search has not begun'],
    [11, 'With row 1 at column 1, the running cost of column 1 is 5.', null],
    [23, 'With row 2 at column 1, the running cost of column 1 is 4.', null],
    [29, 'With row 1 at column 2, the running cost of columns 1 to 2 is 7.', null],
    [42, 'The search is over: the running cost is back to 0.', 'the search is over'],
  ];
  for (const [line, words, branch] of cases) {
    const url = `${worked.url}#L${line}`;
    const page = await open(url);
    const s = await shown(page.tab);
    assert.equal(s.step, words, `line ${line}`);
    if (branch !== null) {
      assert.equal(await page.tab.textContent('#branch'), branch, `line ${line}`);
    }
    await close(page, url);
  }
});

// After a step back the branch marks in green only what the table holds.
test('the branch agrees with the table after a step back', async () => {
  const url = worked.url + '#L19';  // back at column 1, which resumes after row 1
  const page = await open(url);
  const green = await page.tab.evaluate(() => [...document.querySelectorAll('#branch .row.yes')].map((e) => e.textContent));
  const s = await shown(page.tab);
  assert.deepEqual([green, s.held], [[], []]);
  await close(page, url);
});

// Line 14: row 1 is compared with column 1's row and found taken.
test('keys move one line, to the start and to the end, and the address follows', async () => {
  const url = worked.url + '#L13';
  const page = await open(url);
  const { tab } = page;
  await tab.keyboard.press('ArrowRight');
  let s = await shown(tab);
  assert.equal(s.hash, '#L14');
  assert.deepEqual(s.rejected, ['1,2']);
  assert.equal(s.step, 'Column 1 holds row 1: row 1 is taken.');
  await tab.keyboard.press('ArrowLeft');
  assert.equal((await shown(tab)).hash, '#L13');
  await tab.keyboard.press('Home');
  s = await shown(tab);
  assert.equal(s.hash, '#L1');
  assert.equal(s.step, 'The banner: a trace of hozzarendeles begins.');
  await tab.keyboard.press('End');
  s = await shown(tab);
  assert.deepEqual([s.hash, s.line, s.running, s.bound, s.best], ['#L42', 42, '0', '7', 'total 7: rows 2 1']);
  await close(page, url);
});

test('buttons go to complete assignments and improvements; a trace line goes to itself when clicked', async () => {
  const url = worked.url + '#L1';
  const page = await open(url);
  const { tab } = page;
  await tab.click('#next-complete');
  let s = await shown(tab);
  assert.deepEqual([s.line, s.best, s.bound], [31, 'total 7: rows 2 1', '7']);
  await tab.click('#start');
  await tab.click('#next-improvement');
  assert.equal((await shown(tab)).line, 31);
  await tab.click('#end');
  await tab.click('#prev-improvement');
  assert.equal((await shown(tab)).line, 31);
  await tab.click('.tl[data-line="28"]');
  s = await shown(tab);
  assert.deepEqual([s.hash, s.highlighted, s.step], ['#L28', [28], 'Row 1 takes column 2: the search steps forward.']);
  await close(page, url);
});

test('play advances through the lines and pauses', async () => {
  const url = worked.url + '#L1';
  const page = await open(url);
  const { tab } = page;
  await tab.selectOption('#speed', '50');
  await tab.keyboard.press(' ');
  await tab.waitForFunction(() => Number(document.getElementById('line-number').textContent) >= 10);
  await tab.keyboard.press(' ');
  const paused = (await shown(tab)).line;
  assert.equal(await tab.getAttribute('#play', 'aria-pressed'), 'false');
  // Paused, the page moves no further: not in the next frames either, when a
  // playing page would take its next steps.
  await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(done)))));
  assert.equal((await shown(tab)).line, paused);
  assert.ok(paused >= 10 && paused < 42, `paused at ${paused}`);
  await close(page, url);
});

test('stepping through the echo fills the table row by row', async () => {
  const url = worked.url + '#L3';
  const page = await open(url);
  const pending = () => page.tab.evaluate(() => document.querySelectorAll('#costs td.pending').length);
  assert.equal(await pending(), 3);  // row 2 is not echoed yet: its three cells
  await page.tab.keyboard.press('ArrowRight');
  assert.equal(await pending(), 0);
  await close(page, url);
});

test('a trace cut short says where it stops', async () => {
  const trace = readFileSync(workedTrace);
  const cut = pageOf('cut', trace.subarray(0, trace.indexOf('ITT7') + 2));
  const page = await open(cut.url);
  await page.tab.keyboard.press('End');
  const s = await shown(page.tab);
  assert.equal(s.line, 30);
  assert.equal(s.notice, 'The trace stops at line 30, before the search ended.');
  await close(page, cut.url);
});

// A 20 x 20 problem whose costs have 10 digits, but for 1 on the diagonal:
// the search goes down the diagonal to column 20, and the table is far wider
// than its panel.
test('a 20 x 20 table of 10-digit costs fits its panel at 1400, 1000 and 560 px', async () => {
  let problem = '20 20\n';
  for (let r = 1; r <= 20; ++r) {
    let pairs = '';
    for (let c = 1; c <= 20; ++c) pairs += ` ${c} ${r === c ? 1 : 1999999999 - r * c}`;
    problem += `20${pairs}\n`;
  }
  const trace = traceOf(problem).toString();
  const lines = trace.split('\n');
  const atColumn20 = lines.indexOf('i:20') + 3;  // " j:" for row 20 at column 20
  const wide = pageOf('wide', trace);
  for (const width of [1400, 1000, 560]) {
    const url = `${wide.url}#L${atColumn20}`;
    const page = await open(url, width);
    const { tab } = page;
    const layout = () => tab.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round); };
      const scroll = document.getElementById('table-scroll').getBoundingClientRect();
      // Every cell whose middle is in view is the element there: nothing covers it.
      const covered = [];
      for (const td of document.querySelectorAll('#costs td')) {
        const r = td.getBoundingClientRect();
        const x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        if (x < scroll.left || x > scroll.right || y < scroll.top || y > scroll.bottom || y > innerHeight) continue;
        const there = document.elementFromPoint(x, y);
        if (!td.contains(there)) covered.push(`${td.dataset.row},${td.dataset.column}`);
      }
      const th = document.querySelector('#costs th.current');
      const current = th ? th.getBoundingClientRect() : null;
      const echoLine = [...document.querySelectorAll('.tl')].find((e) => e.dataset.line === '3');
      return {
        panels: ['table-panel', 'trace-panel', 'branch-panel', 'legend-panel'].map((id) => box(document.getElementById(id))),
        covered,
        sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth,
        currentInView: current ? current.left >= scroll.left && current.right <= scroll.right : null,
        echoLineWhole: echoLine ? echoLine.scrollWidth <= echoLine.clientWidth : null,
      };
    });
    const first = await layout();
    assert.deepEqual(first.covered, [], `${width} px: covered cells`);
    assert.equal(first.sideways, false, `${width} px: the page scrolls sideways`);
    assert.equal(first.currentInView, true, `${width} px: column 20 out of view`);
    await tab.keyboard.press('Home');
    assert.equal((await layout()).echoLineWhole, true, `${width} px: an echo line is clipped`);
    // The panels keep their place and size, step after step.
    for (let step = 0; step < 100; ++step) {
      await tab.keyboard.press('ArrowRight');
      assert.deepEqual((await layout()).panels, first.panels, `${width} px, step ${step + 1}`);
    }
    await close(page, url);
  }
});

test('a 7 x 7 full enumeration opens and reaches its last line', async () => {
  let problem = '7 7\n';
  for (let r = 1; r <= 7; ++r) problem += '7 1 1 2 1 3 1 4 1 5 1 6 1 7 1\n';
  const big = pageOf('full7', traceOf(problem));
  assert.ok(big.bytes < 5e6, `${big.bytes} bytes`);
  const started = Date.now();
  const page = await open(big.url);
  await page.tab.keyboard.press('End');
  const s = await shown(page.tab);
  const seconds = (Date.now() - started) / 1000;
  assert.deepEqual([s.line, s.highlighted, s.best], [387123, [387123], 'total 7: rows 1 2 3 4 5 6 7']);
  // How long it took is reported, not held to a limit: the test's own limit
  // only catches a page that never gets there.
  console.log(`# 7 x 7: ${big.bytes} bytes, opened and at its end in ${seconds} s`);
  // The tree panel at the start, the middle and the end: a bounded number
  // of nodes, each with its line, and a click on one goes to that line.
  for (const line of [1, 193561, 387123]) {
    await page.tab.evaluate((n) => { location.hash = '#L' + n; }, line);
    await page.tab.waitForFunction((n) => Number(document.getElementById('line-number').textContent) === n, line);
    const nodes = await page.tab.evaluate(() => [...document.querySelectorAll('#tree-panel [data-line]')].map((e) => Number(e.dataset.line)));
    assert.ok(nodes.length <= 400, `line ${line}: ${nodes.length} tree nodes`);
    assert.ok(nodes.every((n) => n >= 1 && n <= line), `line ${line}: a node past the line`);
    console.log(`# 7 x 7 at line ${line}: ${nodes.length} tree nodes`);
  }
  const target = await page.tab.evaluate(() => {
    const nodes = [...document.querySelectorAll('#tree-panel [data-line]')];
    return Number(nodes[Math.floor(nodes.length / 2)].dataset.line);
  });
  await page.tab.click(`#tree-panel [data-line="${target}"]`);
  assert.equal((await shown(page.tab)).line, target);
  await close(page, big.url);

  // Held to its first 1000 lines, the page says where it stops.
  const capped = pageOf('capped', traceOf(problem), ['--max-lines', '1000']);
  const cappedPage = await open(capped.url);
  await cappedPage.tab.keyboard.press('End');
  const c = await shown(cappedPage.tab);
  assert.equal(c.line, 1000);
  assert.equal(c.notice, 'This page holds the first 1000 of the trace\'s 387123 lines (hozzarendeles-fa --max-lines): it stops at line 1000.');
  await close(cappedPage, capped.url);
});
