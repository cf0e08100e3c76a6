// The page's Run in a real browser (headless Chromium): a cost of the worked
// example edited and run plays the native program's trace of the edited
// problem, with its result; a refused problem shows the program's message
// whole, marks the cell it names in the table, clears the result of the
// problem before and leaves the search played as it was; the table editor
// keeps numbers whole, moves by the arrows, and changes N and M; a page of a
// problem with no columns offers its problem exactly; a link with a problem
// opens at its line; Stop before the programs have compiled.
// The time of a Run of a 6 x 6 and of a 20 x 20 problem is printed, not held
// to a limit.  No console error and no request but the page itself.
//
//   node run.test.mjs HOZZARENDELES-FA HOZZARENDELES WORKED-INPUT DENSE6-INPUT
//
// Exit status 77 (skipped) where there is no Chromium or playwright-core, or
// where the page was made without the programs (no em++ at build time).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { closePage, launch, openPage, skip } from './browser.mjs';

const require = (await import('node:module')).createRequire(import.meta.url);
const PageProblem = require('../../page/problem.js');

const [fa, program, workedInput, dense6Input] = process.argv.slice(2);
const worked = readFileSync(workedInput, 'utf8');

// A native run; with traced false, standard error is /dev/null and there
// is no trace.
function native(input, traced = true) {
  const run = spawnSync(program, [], { input, maxBuffer: 1 << 30, stdio: ['pipe', 'pipe', traced ? 'pipe' : 'ignore'] });
  return { status: run.status, out: run.stdout.toString(), err: traced ? run.stderr.toString() : '' };
}

const dir = mkdtempSync(join(tmpdir(), 'hozzarendeles-run-'));
const made = spawnSync(fa, ['--html'], { input: native(worked).err, maxBuffer: 1 << 30 });
assert.equal(made.status, 0, made.stderr.toString());
if (!made.stdout.includes('id="wasm-hozzarendeles"')) skip('the page was made without the programs built for WebAssembly (no em++)');
const file = join(dir, 'worked.html');
writeFileSync(file, made.stdout);
const pageUrl = pathToFileURL(file).href;
console.log(`# the worked example's page: ${made.stdout.length} bytes`);

const browser = await launch();
after(async () => {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
});

const lines = (trace) => trace.split('\n').slice(0, -1);

// What the page plays: its line count, the text of a line, the result, the
// run's status line.
async function played(tab, line) {
  await tab.evaluate((n) => { location.hash = location.hash.replace(/L=?\d+$/, (m) => m.replace(/\d+$/, String(n))); }, line);
  await tab.waitForFunction((n) => Number(document.getElementById('line-number').textContent) === n, line);
  return tab.evaluate(() => ({
    count: Number(document.getElementById('line-count').textContent),
    text: document.getElementById('line-text').textContent,
    result: document.getElementById('result').textContent,
    status: document.getElementById('run-status').textContent,
    error: document.getElementById('run-status').classList.contains('error'),
    problem: document.getElementById('problem').value,
    hash: location.hash,
  }));
}

// Types text into the problem, presses Run and waits for the run to end.
async function run(tab, text) {
  await tab.fill('#problem', text);
  await tab.click('#run');
  await tab.waitForFunction(() => !document.getElementById('run').disabled &&
    document.getElementById('run-status').textContent !== 'Running\u2026');
}

// Holds what the page plays to the native trace at its first, middle and
// last lines.
async function playsTrace(tab, trace, result) {
  const want = lines(trace);
  for (const n of [1, Math.ceil(want.length / 2), want.length]) {
    const s = await played(tab, n);
    assert.equal(s.count, want.length, 'line count');
    assert.equal(s.text, want[n - 1], `line ${n}`);
    assert.equal(s.result, result, 'result');
  }
}

test('the worked example, written out from its echo, is in the editor as the program reads it', async () => {
  const page = await openPage(browser, pageUrl);
  const text = await page.tab.inputValue('#problem');
  assert.equal(native(text).err, native(worked).err);
  await closePage(page, pageUrl);
});

test('a cost edited and run plays the native trace of the edited problem, with its result', async () => {
  const page = await openPage(browser, pageUrl);
  const edited = worked.replace('2 1 5 2 3', '2 1 5 2 1');  // row 1 / column 2 costs 1 instead of 3
  assert.notEqual(edited, worked);
  const want = native(edited);
  await run(page.tab, edited);
  await playsTrace(page.tab, want.err, want.out);
  const s = await played(page.tab, 25);
  assert.match(s.status, /^Ran in [\d.]+ ms: \d+ trace lines\.$/);
  assert.equal(s.hash, PageProblem.fragment(edited, 25));
  // Ctrl+Enter in the box runs it too.
  await page.tab.fill('#problem', worked);
  await page.tab.press('#problem', 'Control+Enter');
  assert.notEqual(want.out, native(worked).out);
  await page.tab.waitForFunction((out) => document.getElementById('result').textContent === out, native(worked).out);
  await closePage(page, pageUrl);
});

test('a cost edited in the table is written into the problem, and runs as the native program does', async () => {
  const page = await openPage(browser, pageUrl);
  await page.tab.click('#edit-mode');
  await page.tab.waitForSelector('#grid-scroll input[data-row="1"][data-column="2"]');
  const cells = await page.tab.evaluate(() => [...document.querySelectorAll('#grid-scroll input')].map((i) => i.value));
  assert.deepEqual(cells, ['5', '3', '4', '']);  // the worked example's costs, row by row
  await page.tab.fill('#grid-scroll input[data-row="2"][data-column="2"]', '2');
  const text = await page.tab.inputValue('#problem');
  assert.equal(text, '2 2\n2 1 5 2 3\n2 1 4 2 2\n');
  await page.tab.press('#grid-scroll input[data-row="2"][data-column="2"]', 'Enter');
  await page.tab.waitForFunction(() => document.getElementById('run-status').textContent.startsWith('Ran in'));
  const want = native(text);
  await playsTrace(page.tab, want.err, want.out);
  // Back to the text, which holds the edit.
  await page.tab.click('#edit-mode');
  assert.equal(await page.tab.isVisible('#problem'), true);
  assert.equal(await page.tab.inputValue('#problem'), text);
  // A text the program refuses does not open as a table, and the result of
  // the problem before goes with it.
  assert.equal(await page.tab.isVisible('#result-box'), true);
  await page.tab.fill('#problem', '2 2\n2 1 5 25 3\n1 1 4\n');
  await page.tab.click('#edit-mode');
  await page.tab.waitForFunction(() => document.getElementById('run-status').classList.contains('error'));
  assert.match(await page.tab.textContent('#run-status'), /^hozzarendeles: line 2, row 1, pair 2: .*found 25\. The table shows what the program reads/);
  assert.equal(await page.tab.isVisible('#result-box'), false, 'the result of the problem before');
  assert.equal(await page.tab.isVisible('#problem-grid'), false);
  await closePage(page, pageUrl);
});

test('the table closes into its own text, and sizes out of range are said so and change nothing', async () => {
  const page = await openPage(browser, pageUrl);
  const { tab } = page;
  // The worked example written another way, its pairs in another order:
  // opened as a table and closed without an edit, it is written as the
  // table is.
  await tab.fill('#problem', '2 2\n2 2 3 1 5\n1 1 4\n');
  await tab.click('#edit-mode');
  await tab.waitForSelector('#grid-scroll input');
  await tab.click('#edit-mode');
  assert.equal(await tab.inputValue('#problem'), worked);
  await tab.click('#edit-mode');
  await tab.waitForSelector('#grid-scroll input');
  const cells = () => tab.evaluate(() => document.querySelectorAll('#grid-scroll input').length);
  for (const [field, typed, words] of [['#grid-n', '21', /^A table has at most 20 rows: 21 is too many; the table keeps its 2\.$/],
    ['#grid-m', '-3', /^A table has at least 0 columns: -3 is too few; the table keeps its 2\.$/],
    ['#grid-m', '21', /^A table has at most 20 columns: 21 is too many/]]) {
    await tab.fill(field, typed);
    await tab.dispatchEvent(field, 'change');
    assert.match(await tab.textContent('#run-status'), words, `${field} ${typed}`);
    assert.equal(await tab.getAttribute(field, 'aria-invalid'), 'true');
    assert.equal(await cells(), 4, `${field} ${typed}: the table keeps its size`);
  }
  await tab.fill('#grid-n', '3');
  await tab.dispatchEvent('#grid-n', 'change');
  assert.equal(await cells(), 6);
  assert.equal(await tab.getAttribute('#grid-n', 'aria-invalid'), null);
  await tab.click('#edit-mode');
  assert.equal(await tab.inputValue('#problem'), '3 2\n2 1 5 2 3\n1 1 4\n0\n');
  // The sizes are the program's, as the page has them from it: the fields
  // say so, and no columns at all is one, which the program reads.
  await tab.click('#edit-mode');
  await tab.waitForSelector('#grid-scroll input');
  assert.deepEqual(await tab.evaluate(() => ['grid-n', 'grid-m'].map((id) => [document.getElementById(id).min, document.getElementById(id).max])),
    [['0', '20'], ['0', '20']]);
  await tab.fill('#grid-m', '0');
  await tab.dispatchEvent('#grid-m', 'change');
  assert.equal(await tab.getAttribute('#grid-m', 'aria-invalid'), null);
  assert.equal(await cells(), 0);
  assert.match(await tab.textContent('#grid-scroll'), /^No columns: the program still looks for a row for column 1/);
  await tab.click('#edit-mode');
  assert.equal(await tab.inputValue('#problem'), '3 0\n0\n0\n0\n');
  // A text with no columns whose rows give column 1 costs, which the
  // program searches but does not echo: the table, which cannot show them,
  // does not open, and the text keeps them.
  const hidden = '2 0\n1 1 5\n1 1 4\n';
  await tab.fill('#problem', hidden);
  await tab.click('#edit-mode');
  await tab.waitForFunction(() => document.getElementById('run-status').classList.contains('error'));
  assert.match(await tab.textContent('#run-status'), /^With 0 columns the program still looks for a row for column 1/);
  assert.equal(await tab.isVisible('#problem-grid'), false);
  assert.equal(await tab.inputValue('#problem'), hidden);
  await closePage(page, pageUrl);
});

test('a refused problem: its message whole at every width, the result before cleared, the search played kept', async () => {
  for (const [width, height] of [[1400, 1000], [1000, 800], [390, 844]]) {
    const page = await openPage(browser, pageUrl + '#L25', width, height);
    await run(page.tab, worked);  // a good Run first: its result is shown
    const before = await played(page.tab, 25);
    assert.equal(before.result, native(worked).out);
    const refused = '2 2\n2 1 5 25 3\n1 1 4\n';
    await run(page.tab, refused);
    const after = await played(page.tab, 25);
    const message = native(refused).err.split('\n')[1];
    // The message ends before the next sentence begins.
    assert.ok(after.status.startsWith(`${message}. The table, the trace and the tree still show the problem run before.`), after.status);
    assert.equal(after.error, true);
    assert.equal(await page.tab.isVisible('#result-box'), false, 'the result of the problem before');
    // Whole: the status box is not cut.
    const cut = await page.tab.evaluate(() => { const e = document.getElementById('run-status'); return e.scrollHeight > e.clientHeight + 1 || e.scrollWidth > e.clientWidth + 1; });
    assert.equal(cut, false, `${width} px: the message is cut`);
    assert.deepEqual({ count: after.count, text: after.text }, { count: before.count, text: before.text });
    // Back to the problem played, and the box and the page agree again.
    await page.tab.click('#restore');
    assert.equal(await page.tab.inputValue('#problem'), worked);
    await closePage(page, pageUrl + '#L25');
  }
});

test('the table editor: whole numbers, arrows between cells, N and M, the cell a refusal names', async () => {
  const page = await openPage(browser, pageUrl);
  const { tab } = page;
  await tab.click('#edit-mode');
  await tab.waitForSelector('#grid-scroll input');
  // The focus goes to the first cell, where the editing is.
  assert.deepEqual(await tab.evaluate(() => [document.activeElement.dataset.row, document.activeElement.dataset.column]), ['1', '1']);
  // A 10-digit cost shows whole.
  await tab.fill('#grid-scroll input[data-row="1"][data-column="1"]', '1999999999');
  const whole = await tab.evaluate(() => { const i = document.querySelector('#grid-scroll input[data-row="1"][data-column="1"]'); return i.scrollWidth <= i.clientWidth + 1; });
  assert.equal(whole, true);
  // The arrows move between cells.
  await tab.focus('#grid-scroll input[data-row="1"][data-column="2"]');
  await tab.keyboard.press('ArrowDown');
  assert.deepEqual(await tab.evaluate(() => [document.activeElement.dataset.row, document.activeElement.dataset.column]), ['2', '2']);
  await tab.keyboard.press('ArrowUp');
  await tab.keyboard.press('End');
  await tab.keyboard.press('ArrowRight');  // past the last column: stays
  assert.deepEqual(await tab.evaluate(() => [document.activeElement.dataset.row, document.activeElement.dataset.column]), ['1', '2']);
  // N and M change the table and the text.
  await tab.fill('#grid-m', '3');
  await tab.dispatchEvent('#grid-m', 'change');
  assert.equal(await tab.evaluate(() => document.querySelectorAll('#grid-scroll input').length), 6);
  assert.match(await tab.inputValue('#problem'), /^2 3\n/);
  // A refused cost is marked where it stands.
  await tab.fill('#grid-scroll input[data-row="2"][data-column="3"]', 'x');
  await tab.click('#run');
  await tab.waitForFunction(() => !document.getElementById('run').disabled && document.getElementById('run-status').classList.contains('error'));
  assert.equal(await tab.getAttribute('#grid-scroll input[data-row="2"][data-column="3"]', 'aria-invalid'), 'true');
  assert.match(await tab.textContent('#run-status'), /in the table: row 2, column 3/);
  // Back to the text, which holds the table's problem.
  await tab.click('#edit-mode');
  assert.match(await tab.inputValue('#problem'), /^2 3\n2 1 1999999999 2 3\n2 1 4 3 x\n$/);
  await closePage(page, pageUrl);
});

test('a page of a problem with no columns offers it exactly', async () => {
  const problem = '2 0\n1 1 5\n1 1 4\n';
  const made = spawnSync(fa, ['--html'], { input: native(problem).err, maxBuffer: 1 << 30 });
  const noColumns = join(dir, 'no-columns.html');
  writeFileSync(noColumns, made.stdout);
  const url = pathToFileURL(noColumns).href;
  const page = await openPage(browser, url);
  assert.equal(await page.tab.inputValue('#problem'), problem);
  assert.equal(native(await page.tab.inputValue('#problem')).err, native(problem).err);
  await closePage(page, url);
});

test('a link with a problem and a line opens that problem at that line', async () => {
  const problem = readFileSync(dense6Input, 'utf8');
  const want = native(problem);
  const url = pageUrl + PageProblem.fragment(problem, 200);
  const page = await openPage(browser, url);
  const { tab } = page;
  await tab.waitForFunction(() => document.getElementById('run-status').textContent.startsWith('Ran in'));
  const s = await tab.evaluate(() => ({
    line: Number(document.getElementById('line-number').textContent),
    text: document.getElementById('line-text').textContent,
    problem: document.getElementById('problem').value,
    result: document.getElementById('result').textContent,
  }));
  assert.deepEqual(s, { line: 200, text: lines(want.err)[199], problem, result: want.out });
  await closePage(page, url);
});

// A dense 20 x 20 whose traced search is far longer than the page holds,
// and than anyone waits for.
const twenty = (() => {
  const row = (r) => Array.from({ length: 20 }, (_, c) => `${c + 1} ${((r * 7 + c * 13) % 50) + 1}`).join(' ');
  return `20 20\n${Array.from({ length: 20 }, (_, r) => `20 ${row(r)}`).join('\n')}\n`;
})();

// Kept in the page as window.hozzaWorkers: each Worker made, the kind of job
// posted to it, the messages heard from it, whether it was terminated.
function countWorkers() {
  const Made = window.Worker;
  window.hozzaWorkers = [];
  window.Worker = class extends Made {
    constructor(...args) {
      super(...args);
      Object.assign(this, { job: null, heard: 0, ended: false });
      this.addEventListener('message', () => { ++this.heard; });
      window.hozzaWorkers.push(this);
    }
    postMessage(message, ...rest) {
      if (message && message.job) this.job = message.job.kind;
      return super.postMessage(message, ...rest);
    }
    terminate() {
      this.ended = true;
      return super.terminate();
    }
  };
}

test('a Run of an endless search: the answer at once, keys answered while it runs, Stop plays the trace so far', async () => {
  // A page that holds a hundred million lines: its Run goes on for far
  // longer than the test, until Stop ends it.
  const made = spawnSync(fa, ['--html', '--max-lines', '100000000'], { input: native(worked).err, maxBuffer: 1 << 30 });
  const roomy = join(dir, 'roomy.html');
  writeFileSync(roomy, made.stdout);
  const url = pathToFileURL(roomy).href + '#L1';
  // The page as shipped, under its own Content-Security-Policy; each
  // Worker it makes counted, with the job it is given, the messages heard
  // from it and whether it was ended.
  const page = await openPage(browser, url, 1000, 800, { csp: true, init: countWorkers });
  const { tab } = page;
  await tab.fill('#problem', twenty);
  await tab.click('#run');
  const lines = () => tab.evaluate(() => Number(document.getElementById('run-progress').textContent.replace(/[^\d]/g, '')) || 0);
  await tab.waitForFunction(() => document.getElementById('result').textContent !== '' && /\d/.test(document.getElementById('run-progress').textContent));
  assert.equal(await tab.textContent('#result'), native(twenty, false).out, 'the answer, from the run without a trace');
  // While it runs the page plays the search it played, by key and by click.
  assert.equal(await tab.isVisible('#stop'), true);
  await tab.keyboard.press('ArrowRight');
  assert.equal(await tab.textContent('#line-number'), '2');
  await tab.click('#next-forward');
  assert.equal(await tab.textContent('#line-number'), '10');
  const before = await lines();
  await tab.waitForFunction((n) => Number(document.getElementById('run-progress').textContent.replace(/[^\d]/g, '')) > n, before);
  assert.equal(await tab.isVisible('#stop'), true, 'the run goes on');
  // Stop ends the search's Worker there and then: nothing more is heard from
  // it, however long the page then takes to play what came.
  const searches = () => hozzaWorkers.filter((w) => w.job === 'search').map((w) => ({ heard: w.heard, ended: w.ended }));
  const atStop = await tab.evaluate(`document.getElementById('stop').click(); (${searches})()`);
  assert.equal(atStop.length, 1);
  assert.equal(atStop[0].ended, true, 'the Worker ended at Stop');
  await tab.waitForFunction(() => document.getElementById('run-status').textContent.startsWith('Stopped after'));
  assert.deepEqual(await tab.evaluate(searches), atStop, 'heard from after Stop');
  // The trace written until Stop, played as a cut trace, line for line the program's.
  const held = Number(await tab.textContent('#line-count'));
  assert.ok(held >= before, `${held} lines held, ${before} written before`);
  const first = spawnSync(program, [], { input: twenty, maxBuffer: 1 << 22 }).stderr.toString().split('\n');
  for (const n of [1, Math.min(held, first.length - 2)]) {
    const s = await played(tab, n);
    assert.equal(s.text, first[n - 1], `line ${n}`);
    assert.equal(s.result, native(twenty, false).out);
  }
  assert.match(await tab.textContent('#notice'), /This run was stopped/);
  assert.equal(await tab.isVisible('#stop'), false);
  assert.equal(await tab.evaluate(() => location.hash.startsWith('#P=20+20')), true);
  await closePage(page, url);
});

// The programs' WebAssembly compiled only once the test says so
// (window.hozzaCompile()), with each Worker counted (countWorkers).
function holdCompiling() {
  const compile = WebAssembly.compile.bind(WebAssembly);
  let release;
  const held = new Promise((done) => { release = done; });
  window.hozzaCompile = release;
  WebAssembly.compile = (bytes) => held.then(() => compile(bytes));
}

// Stop pressed before the programs have compiled: the run is ended before
// it began, and no Worker is ever given it.  A Run after the programs have
// compiled is the only search a Worker is given, and its answer the one
// shown: the two jobs wait for the same compiled programs, in order.
test('Stop before the programs have compiled: the run never starts, and a later Run is the one played', async () => {
  const url = pageUrl + '#L1';
  const page = await openPage(browser, url, 1000, 800, { init: `(${countWorkers})(); (${holdCompiling})();` });
  const { tab } = page;
  await tab.fill('#problem', '2 2\n2 1 9 2 1\n2 1 1 2 9\n');
  await tab.click('#run');
  await tab.click('#stop');
  await tab.waitForFunction(() => document.getElementById('run-status').textContent.startsWith('Stopped before'));
  assert.equal(await tab.textContent('#run-status'), 'Stopped before the program wrote a line of its trace: the page plays the search it played before.');
  await tab.evaluate(() => window.hozzaCompile());
  await run(tab, worked);
  assert.equal(await tab.evaluate(() => hozzaWorkers.filter((w) => w.job === 'search').length), 1, 'a Worker given the run stopped');
  assert.equal(await tab.textContent('#result'), native(worked, false).out);
  assert.match(await tab.textContent('#run-status'), /^Ran in /);
  await closePage(page, url);
});

test('Back after a Run returns to the problem and the line before it, Forward to the run', async () => {
  const page = await openPage(browser, pageUrl + '#L25');
  const { tab } = page;
  const before = await tab.textContent('#run-status');
  const edited = worked.replace('2 1 5 2 3', '2 1 5 2 1');
  await run(tab, edited);
  assert.match(await tab.textContent('#run-status'), /^Ran in /);
  await tab.keyboard.press('ArrowRight');  // a step, which replaces the address
  const ran = { count: Number(await tab.textContent('#line-count')), line: await tab.textContent('#line-number') };
  await tab.goBack();
  await tab.waitForFunction(() => document.getElementById('line-number').textContent === '25' && location.hash === '#L25');
  assert.equal(Number(await tab.textContent('#line-count')), lines(native(worked).err).length, 'the page\'s own trace');
  assert.equal(await tab.inputValue('#problem'), worked, 'its problem in the box');
  assert.equal(await tab.isVisible('#result-box'), false, 'no result of the run');
  assert.equal(await tab.textContent('#run-status'), before, 'what the panel said before the run, not the run\'s time');
  await tab.goForward();
  await tab.waitForFunction((want) => Number(document.getElementById('line-count').textContent) === want.count
    && document.getElementById('line-number').textContent === want.line, ran);
  assert.equal(await tab.inputValue('#problem'), edited);
  await closePage(page, pageUrl + '#L25');
});

test('the exercise\'s new problem: a small random problem, run, and the exercise started on it', async () => {
  const page = await openPage(browser, pageUrl + '#L1');
  const { tab } = page;
  await tab.click('#exercise');
  const seen = new Set();
  for (let k = 0; k < 3; ++k) {
    await tab.click('#quiz-new');
    await tab.waitForFunction(() => document.getElementById('run-status').textContent.startsWith('Ran in'));
    const text = await tab.inputValue('#problem');
    seen.add(text);
    // 3 to 5 columns and as many rows or more, up to 5, each row its pairs
    // in column order with costs of 1 to 9, as the table editor writes them.
    const [sizes, ...rows] = text.trim().split('\n');
    const [n, m] = sizes.split(' ').map(Number);
    assert.ok(m >= 3 && m <= 5 && n >= m && n <= 5 && rows.length === n, text);
    for (const row of rows) {
      const [count, ...pairs] = row.split(' ').map(Number);
      const columns = pairs.filter((_, k) => k % 2 === 0), costs = pairs.filter((_, k) => k % 2 === 1);
      assert.ok(count === columns.length && columns.every((c, k) => c >= 1 && c <= m && (k === 0 || c > columns[k - 1]))
        && costs.every((c) => c >= 1 && c <= 9), row);
    }
    // Its search is played, and the exercise asks its first question.
    const want = native(text);
    assert.equal(Number(await tab.textContent('#line-count')), lines(want.err).length);
    assert.equal(await tab.textContent('#result'), want.out);
    assert.equal(await tab.getAttribute('#exercise', 'aria-pressed'), 'true');
    assert.match(await tab.textContent('#quiz-question'), /^Jo_eset_kereses looks for a row for column 1, from row 1\./);
    assert.equal(await tab.textContent('#quiz-score'), '0 of 0 right');
  }
  assert.ok(seen.size > 1, 'the same problem each time');
  await closePage(page, pageUrl + '#L1');
});

test('the time of a Run of a 6 x 6 and of a 20 x 20 problem', async () => {
  const page = await openPage(browser, pageUrl);
  for (const [name, text] of [['6 x 6', readFileSync(dense6Input, 'utf8')], ['20 x 20', twenty]]) {
    const started = Date.now();
    await run(page.tab, text);
    const s = await played(page.tab, 1);
    console.log(`# Run of the ${name}: ${Date.now() - started} ms from the click to the first line shown (${s.status})`);
    assert.equal(s.result, native(text, false).out);
  }
  await closePage(page, pageUrl);
});
