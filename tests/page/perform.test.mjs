// "You be the search" in a real browser (headless Chromium), by the keyboard
// alone: a scripted learner performs the worked example, a 4 x 4 and a
// fresh random 5 x 5 rightly, graded at each step and at the end (full
// marks); another breaks each rule once and is told each with its rule;
// graded at the end, a wrong decision in the middle matches nothing after
// it that is made elsewhere, and the departure is marked; keys that decide
// nothing there do nothing; after the grading the page plays the search
// from the first departure, at the line it names, and a new try is a fresh
// problem of the same size.  The right decisions are
// read from the native program's trace (page/perform.js), so the page is
// held to the program, not to itself.  The panel at 1024 x 768, 1280 x 720,
// 1400 x 900 and 390 x 844, with no axe-core violation of any impact, and
// at a projector's sizes and a phone's what a decision needs on screen.
// Besides, a student's trace, pasted or from a file, beside the search's,
// one longer than it, and on a page that holds only the first 30 lines.
//
//   node perform.test.mjs HOZZARENDELES-FA HOZZARENDELES EXAMPLES-DIR
//
// Exit status 77 (skipped) where there is no Chromium, no playwright-core,
// no axe-core, or where the page was built without its programs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { audit, closePage, launch, needAxe, skip } from './browser.mjs';
import { pageData } from './data.mjs';
import { unseen } from './inview.mjs';

const require = createRequire(import.meta.url);
const PageState = require('../../page/state.js');
const PagePerform = require('../../page/perform.js');
const PageProblem = require('../../page/problem.js');

const [fa, program, examples] = process.argv.slice(2);
needAxe();

const browser = await launch();
const dir = mkdtempSync(join(tmpdir(), 'hozzarendeles-perform-'));
after(async () => {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
});

const traceOf = (problem) => spawnSync(program, [], { input: problem, maxBuffer: 1 << 30 }).stderr;
const worked = readFileSync(join(examples, 'worked.txt'), 'utf8');
const page = (() => {
  const run = spawnSync(fa, ['--html'], { input: traceOf(worked), maxBuffer: 1 << 30 });
  assert.equal(run.status, 0, run.stderr.toString());
  if (!run.stdout.includes('id="wasm-hozzarendeles"')) skip('the page was built without its programs (em++ missing)');
  const file = join(dir, 'worked.html');
  writeFileSync(file, run.stdout);
  return pathToFileURL(file).href;
})();

// The search's decisions for a problem, from the native program.
const stepsOf = (problem) => PagePerform.steps(PageState.traceOf(pageData(fa, traceOf(problem))));
const keyOf = (step) => (step.kind === 'take' ? String(step.row) : step.kind === 'back' ? 'x' : step.improves ? 'y' : 'n');

// Opens the page at the address fragment, the panel open.
async function open(fragment, width, height) {
  const tab = await browser.newPage({ viewport: { width, height }, bypassCSP: true });
  const problems = [];
  const requests = [];
  tab.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  tab.on('pageerror', (e) => problems.push(e.message));
  tab.on('request', (r) => requests.push(r.url()));
  await tab.goto(page + fragment);
  await tab.waitForSelector('#perform-panel:not([hidden])');
  return { tab, problems, requests };
}

const said = (tab) => tab.evaluate(() => document.getElementById('perform-feedback').textContent);
const result = (tab) => tab.evaluate(() => ({
  score: document.getElementById('perform-score').textContent,
  departure: document.getElementById('perform-departure').textContent,
}));

// The panel whole at the window's width: nothing wider than the window,
// the cost table and every decision's control in view across.
async function whole(tab) {
  return tab.evaluate(() => {
    const wide = document.documentElement.scrollWidth > window.innerWidth;
    const scroll = document.getElementById('perform-scroll');
    const cut = [...document.querySelectorAll('#perform-panel button')].filter((b) => b.offsetParent !== null)
      .filter((b) => b.getBoundingClientRect().right > window.innerWidth + 0.5).map((b) => b.id || b.textContent);
    return { wide, tableScrolls: scroll.scrollWidth > scroll.clientWidth + 1, cut };
  });
}

// Performs the decisions by their keys; with words, checking at each
// step's grading that each was right and said so.
async function perform(tab, steps, { words = false } = {}) {
  if (words) {
    for (const step of steps) {
      await tab.keyboard.press(keyOf(step));
      if (step !== steps[steps.length - 1]) assert.equal(await said(tab), `Right: ${PagePerform.words(step)}.`);
    }
  } else {
    await tab.keyboard.type(steps.map(keyOf).join(''));
  }
  await tab.waitForSelector('#perform-result:not([hidden])');
}

test('the worked example by the keyboard alone, graded at each step and at the end: full marks', async () => {
  const steps = stepsOf(worked);
  assert.equal(steps.length, 7);
  // Opened by its button, at its settings: the page's problem, at the end.
  {
    const tab = await browser.newPage({ viewport: { width: 1024, height: 768 }, bypassCSP: true });
    const opened = { tab, problems: [], requests: [] };
    tab.on('pageerror', (e) => opened.problems.push(e.message));
    tab.on('request', (r) => opened.requests.push(r.url()));
    await tab.goto(page);
    await tab.waitForSelector('.tl.current');
    await tab.focus('#perform');
    await tab.keyboard.press('Enter');
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'perform-begin');
    assert.deepEqual(await audit(tab), [], 'the settings');
    assert.equal((await whole(tab)).wide, false);
    await tab.check('input[name="perform-source"][value="page"]');
    await tab.check('input[name="perform-grading"][value="end"]');
    assert.match(await tab.evaluate(() => location.hash), /^#S=end,page&L=1$/);
    await tab.focus('#perform-begin');
    await tab.keyboard.press('Enter');
    await tab.waitForSelector('#perform-table button.choice');
    assert.match(await said(tab), /^Graded at the end/);
    await closePage(opened, page);
  }
  for (const [grading, width, height] of [['each', 1024, 768], ['end', 390, 844]]) {
    const opened = await open(`#S=${grading},page`, width, height);
    const { tab } = opened;
    assert.deepEqual(await audit(tab), [], `${grading}: the first decision`);
    assert.deepEqual(await whole(tab), { wide: false, tableScrolls: false, cut: [] });
    // Each decision a control with its name.
    assert.deepEqual(await tab.evaluate(() => [...document.querySelectorAll('#perform-table button')].map((b) => b.textContent)),
      ['row 1 takes column 1, cost 5', 'row 2 takes column 1, cost 4']);
    await perform(tab, steps, { words: grading === 'each' });
    const { score, departure } = await result(tab);
    assert.match(score, /Full marks\.$/);
    assert.match(score, grading === 'each' ? /^7 of 7 steps right/ : /^7 of 7 steps of the search matched/);
    assert.match(departure, /^No departure/);
    assert.deepEqual(await audit(tab), [], `${grading}: graded`);
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'perform-watch');
    await closePage(opened, page);
  }
});

test('a 4 x 4 named in the address, and a fresh 5 x 5, performed rightly: full marks; a new try is fresh data of the size', async () => {
  const four = '4 4\n4 1 7 2 3 3 9 4 2\n3 1 2 2 8 4 6\n4 1 5 2 1 3 4 4 8\n3 2 6 3 2 4 1\n';
  const opened = await open(PageProblem.fragment(four, 1, '', 'each,4x4'), 1280, 720);
  const { tab } = opened;
  await tab.waitForSelector('#perform-work:not([hidden])');
  await perform(tab, stepsOf(four));
  assert.match((await result(tab)).score, /Full marks\.$/);
  assert.deepEqual(await whole(tab), { wide: false, tableScrolls: false, cut: [] });
  await closePage(opened, page);

  // A fresh 5 x 5 with negative costs and gaps, graded at the end, then a
  // new try: another problem of the same size, performed rightly too.
  const fresh = await open('#S=end,5x5,neg,gaps', 1400, 900);
  await fresh.tab.waitForSelector('#perform-work:not([hidden])');
  const problem = await fresh.tab.evaluate(() => document.getElementById('problem').value);
  assert.match(problem, /^5 5\n/);
  assert.match(await fresh.tab.evaluate(() => location.hash), /&S=end,5x5,neg,gaps&/);
  await perform(fresh.tab, stepsOf(problem));
  assert.match((await result(fresh.tab)).score, /Full marks\.$/);
  assert.deepEqual(await audit(fresh.tab), []);
  await fresh.tab.keyboard.press('Tab');
  await fresh.tab.keyboard.press('Enter');
  await fresh.tab.waitForFunction((before) => document.getElementById('problem').value !== before
    && !document.getElementById('perform-work').hidden && document.querySelector('#perform-table button'), problem);
  assert.match(await fresh.tab.evaluate(() => document.getElementById('problem').value), /^5 5\n/);
  await closePage(fresh, page);

  // A fresh 5 x 5 at each step; the largest, a 6 x 6 of five-digit costs,
  // whole on a phone, its first decisions made there.
  for (const [settings, width, height, upTo] of [['each,5x5,gaps', 1024, 768, Infinity], ['each,6x6,neg,gaps,ceil', 390, 844, 12]]) {
    const one = await open(`#S=${settings}`, width, height);
    await one.tab.waitForSelector('#perform-work:not([hidden])');
    assert.deepEqual(await whole(one.tab), { wide: false, tableScrolls: false, cut: [] }, settings);
    assert.deepEqual(await audit(one.tab), [], settings);
    const steps = stepsOf(await one.tab.evaluate(() => document.getElementById('problem').value));
    if (upTo < steps.length) {
      await one.tab.keyboard.type(steps.slice(0, upTo).map(keyOf).join(''));
      assert.match(await said(one.tab), /^Right: /);
      assert.equal(await one.tab.evaluate(() => document.querySelectorAll('#perform-log li.right').length), upTo);
    } else {
      await perform(one.tab, steps);
      assert.match((await result(one.tab)).score, /Full marks\.$/, settings);
    }
    await closePage(one, page);
  }
});

test('a learner who breaks each rule once is told each with its rule, and watches the search from the first departure', async () => {
  // The worked example: [key pressed, the rule said], with the right
  // decisions between them.
  const opened = await open('#S=each,page', 1280, 720);
  const { tab } = opened;
  const told = [];
  for (const [key, rule] of [['2', 'the first row that passes takes the column'], ['1', 'taken'], ['2', ''], ['1', ''],
    ['n', 'a total below the best improves it'], ['2', 'no cost'], ['1', 'a column\'s scan goes on after the row it held']]) {
    await tab.keyboard.press(key);
    const words = await said(tab);
    if (rule === '') assert.match(words, /^Right: /);
    else {
      assert.ok(words.startsWith(`Not so (${rule}): `), words);
      told.push(rule);
    }
  }
  await tab.waitForSelector('#perform-result:not([hidden])');
  const { score, departure } = await result(tab);
  assert.match(score, /^2 of 7 steps right/);
  assert.match(departure, /^The first departure is decision 1: you said row 2 takes column 1, but row 1 comes first/);
  assert.match(departure, /from line 8\.$/);
  assert.deepEqual(await audit(tab), []);
  // The model solution: the page's own playback, from there.
  assert.deepEqual(await watched(tab), { line: 8, playing: 'true' });
  await closePage(opened, page);

  // Over the bound and a tie: 3 rows, where row 3 costs 20 against a best
  // of 2 at column 1 in the end, and a second total of 2 ties the best.
  const cut = '3 2\n2 1 1 2 1\n2 1 1 2 9\n2 1 20 2 1\n';
  const steps = stepsOf(cut);
  const tie = steps.findIndex((s) => s.kind === 'complete' && !s.improves);
  const last = steps.length - 1;
  const second = await open(PageProblem.fragment(cut, 1, '', 'each,3x2'), 390, 844);
  await second.tab.waitForSelector('#perform-work:not([hidden])');
  for (let k = 0; k < steps.length; ++k) {
    const wrong = k === tie ? 'y' : k === last ? '3' : null;
    await second.tab.keyboard.press(wrong || keyOf(steps[k]));
    if (wrong) {
      const words = await said(second.tab);
      const rule = k === tie ? 'only a total below the best improves it' : 'over the bound';
      assert.ok(words.startsWith(`Not so (${rule}): `), words);
      told.push(rule);
    }
  }
  assert.deepEqual(told.sort(), Object.values(PagePerform.RULES).filter((r) => r !== 'no cost or over the bound').sort());
  await closePage(second, page);
});

// Presses "watch the search from there" and reads the line the playback
// starts at, before it has played a frame.
const watched = (tab) => tab.evaluate(() => {
  document.getElementById('perform-watch').click();
  return { line: Number(document.getElementById('line-number').textContent), playing: document.getElementById('play').getAttribute('aria-pressed') };
});

// dense6, graded at the end: four right decisions, then "no row is left"
// at column 5, which the search says there too, but much later, after
// other rows and under another bound; then a few decisions more from where
// that leaves the learner.  Only the first four are the search's.  Before
// it, in the worked example of 2 rows, keys that decide nothing there.
test('graded at the end, a wrong decision in the middle: only the same decisions made in the same place match, the departure marked', async () => {
  const keysOnly = await open('#S=end,page', 1024, 768);
  const ask = () => keysOnly.tab.evaluate(() => [document.getElementById('perform-said').textContent, document.querySelectorAll('#perform-log li').length]);
  const before = await ask();
  // Row 9 and row 3 are past N = 2; y and n answer a complete assignment, which is not asked.
  for (const key of ['9', '3', 'y', 'n']) {
    await keysOnly.tab.keyboard.press(key);
    assert.deepEqual(await ask(), before, `${key} taken as a decision`);
  }
  await keysOnly.tab.keyboard.press('2');
  assert.deepEqual(await keysOnly.tab.evaluate(() => [...document.querySelectorAll('#perform-log li')].map((li) => li.textContent)), ['row 2 takes column 1']);
  await closePage(keysOnly, page);

  const dense6 = readFileSync(join(examples, 'dense6.txt'), 'utf8');
  const t = PageState.traceOf(pageData(fa, traceOf(dense6)));
  const steps = PagePerform.steps(t);
  // The learner's decisions, and the grading they earn, worked out here
  // from the learner's own state.
  const keys = [...steps.slice(0, 4).map(keyOf), 'x', '5', '6', 'x'];
  let state = PagePerform.start(t);
  const actions = keys.map((key) => {
    const action = PagePerform.made(t, state, key === 'x' ? { kind: 'back' } : { kind: 'take', row: Number(key) });
    state = PagePerform.act(t, state, action);
    return action;
  });
  const graded = PagePerform.grade(steps, actions);
  assert.deepEqual([graded.first, graded.matched], [4, 4]);
  const opened = await open(PageProblem.fragment(dense6, 1, '', 'end,page'), 1280, 720);
  const { tab } = opened;
  await tab.waitForSelector('#perform-table button.choice');
  await tab.keyboard.type(keys.join(''));
  await tab.click('#perform-grade');
  await tab.waitForSelector('#perform-result:not([hidden])');
  const { score, departure } = await result(tab);
  assert.equal(score, `4 of ${steps.length} steps of the search matched, in order; the first 4 as the search made them.`);
  assert.equal(departure, `The first departure is decision 5: you said no row is left for column 5, but row 5 passes: `
    + `186 + ${PageState.costOf(t, 5, 5)} = ${186 + PageState.costOf(t, 5, 5)} is not above the bound 100000, and no earlier column holds it `
    + `(the first row that passes takes the column); the search: row 5 takes column 5. The search plays it from line ${steps[4].start}.`);
  // The log: the four before it right, the departure wrong, the rest unmarked.
  assert.deepEqual(await tab.evaluate(() => [...document.querySelectorAll('#perform-log li')].map((li) => li.className)),
    ['right', 'right', 'right', 'right', 'wrong', '', '', '']);
  assert.match(await tab.evaluate(() => document.querySelector('#perform-log li.wrong').textContent), /the first departure$/);
  assert.deepEqual(await watched(tab), { line: steps[4].start, playing: 'true' });
  await closePage(opened, page);
});

test('graded at the end, a departure is found and scored; the sums come only when asked', async () => {
  const opened = await open('#S=end,page', 1024, 768);
  const { tab } = opened;
  assert.equal(await tab.evaluate(() => document.getElementById('perform-sums-text').textContent), '');
  await tab.keyboard.press('s');
  assert.match(await tab.evaluate(() => document.getElementById('perform-sums-text').textContent),
    /^Running cost: 0\. The bound, the best total: 100000 \(the ceiling: no best yet\)\. For column 1: row 1: 0 \+ 5 = 5; row 2: 0 \+ 4 = 4\.$/);
  // Right up to the complete assignment, which the learner says is no better.
  for (const key of ['1', 'x', '2', '1', 'n', 'x', 'x']) await tab.keyboard.press(key);
  await tab.waitForSelector('#perform-result:not([hidden])');
  const { score, departure } = await result(tab);
  // The two steps back after it are the search's in kind and column, but
  // under the bound 100000 where the search's is 7: not its decisions.
  assert.equal(score, '4 of 7 steps of the search matched, in order; the first 4 as the search made them.');
  assert.match(departure, /^The first departure is decision 5: you said it does not improve the best, but 7 is below the best total 100000/);
  // An address without the settings leaves the panel; one with them opens it.
  await tab.evaluate(() => { location.hash = '#L5'; });
  await tab.waitForFunction(() => !document.body.classList.contains('performing') && document.getElementById('line-number').textContent === '5');
  await tab.evaluate(() => { location.hash = '#S=each,page&L=1'; });
  await tab.waitForSelector('#perform-table button.choice');
  assert.match(await said(tab), /^Graded at each step/);
  await closePage(opened, page);
});

// At a projector's three sizes and on a phone, the worked example and a
// random 6 x 6 performed, a wrong decision now and then: at each decision
// the cost table with the current column's cells to choose, the decisions'
// controls and the feedback on screen together, the page not scrolled.
// The keys pressed, as a learner at the keyboard.
test('performing at four sizes: the table, its column\'s cells, the decisions and the feedback on screen together', async () => {
  for (const [width, height] of [[1024, 768], [1280, 720], [1366, 768], [390, 844]]) {
    for (const settings of ['each,page', 'each,6x6']) {
      const opened = await open(`#S=${settings}`, width, height);
      const { tab } = opened;
      await tab.waitForSelector('#perform-table button.choice');
      const found = [];
      for (let k = 0; k < 12; ++k) {
        const kind = await tab.evaluate(() => (document.querySelector('#perform-table button.choice') ? 'row'
          : document.getElementById('perform-improves').disabled ? 'over' : 'complete'));
        if (kind === 'over' || await tab.isVisible('#perform-result')) break;
        const controls = kind === 'row' ? [['the column\'s cells', '#perform-table button.choice'], ['no row left', '#perform-back']]
          : [['improves', '#perform-improves'], ['does not', '#perform-no-better']];
        const faults = await tab.evaluate(unseen, [['the feedback', '#perform-said'], ['the table', '#perform-scroll'], ...controls,
          ['the sums', '#perform-sums']]);
        found.push(...faults.map((f) => `decision ${k + 1}: ${f}`));
        await tab.keyboard.press(k % 3 === 2 ? 'x' : kind === 'row' ? String((k * 5) % 6 + 1) : 'y');
      }
      assert.deepEqual(found.slice(0, 5), [], `${settings} at ${width} x ${height}: ${found.length} faults`);
      await closePage(opened, page);
    }
  }
});

test('a student\'s trace, pasted or from a file, beside the search\'s from the first difference, with both trees', async () => {
  const trace = traceOf(worked).toString();
  const student = trace.replace('\nkoltsegLehetoseg:7\n', '\nmelyik: 3\n');
  for (const [width, height] of [[1280, 720], [390, 844]]) {
    const tab = await browser.newPage({ viewport: { width, height }, bypassCSP: true });
    const opened = { tab, problems: [], requests: [] };
    tab.on('pageerror', (e) => opened.problems.push(e.message));
    tab.on('request', (r) => opened.requests.push(r.url()));
    await tab.goto(page);
    await tab.waitForSelector('.tl.current');
    await tab.focus('#compare');
    await tab.keyboard.press('Enter');
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'compare-text');
    await tab.fill('#compare-text', student);
    await tab.click('#compare-go');
    const shown = await tab.evaluate(() => ({
      said: document.getElementById('compare-said').textContent,
      differs: [...document.querySelectorAll('#compare-table tr.differs')].map((tr) => tr.textContent),
      here: [...document.querySelectorAll('.compare-tree li.here')].map((li) => li.firstChild.textContent),
      wide: document.documentElement.scrollWidth > window.innerWidth,
    }));
    assert.equal(shown.said, 'The traces agree for 28 lines; line 29 differs: the search writes \u201ckoltsegLehetoseg:7\u201d, '
      + 'the student\u2019s program \u201cmelyik: 3\u201d. Here the search: With row 1 at column 2, the running cost of columns 1 to 2 is 7.');
    assert.deepEqual(shown.differs, ['29, differskoltsegLehetoseg:7melyik: 3']);
    // Both trees: the search's node where they part, and the student's
    // extra step forward under it.
    assert.deepEqual(shown.here, ['row 1 \u2192 column 2', 'row 3 \u2192 column 2']);
    assert.equal(shown.wide, false);
    assert.deepEqual(await audit(tab), []);
    // A file chosen, cut short: it differs where it ends.
    await tab.setInputFiles('#compare-file', { name: 'student.err', mimeType: 'text/plain', buffer: Buffer.from(trace.split('ITT7')[0]) });
    await tab.waitForFunction(() => document.getElementById('compare-said').textContent.includes('line 31 differs'));
    assert.match(await tab.evaluate(() => document.getElementById('compare-said').textContent), /the student\u2019s program nothing \(the trace has ended\)/);
    await tab.click('#compare-play');
    assert.equal(await tab.evaluate(() => document.getElementById('line-number').textContent), '31');
    await tab.fill('#compare-text', trace);
    await tab.click('#compare-go');
    assert.equal(await tab.evaluate(() => document.getElementById('compare-said').textContent), 'The two traces are the same: 42 lines.');
    // A line more than the search writes: nothing of the search to play there.
    await tab.fill('#compare-text', `${trace}ITT7\n`);
    await tab.click('#compare-go');
    assert.match(await tab.evaluate(() => document.getElementById('compare-said').textContent),
      /^The traces agree for 42 lines; line 43 differs: the search writes nothing \(the trace has ended\), the student\u2019s program \u201cITT7\u201d\.$/);
    assert.equal(await tab.isVisible('#compare-play'), false);
    await closePage(opened, page);
  }
  // A page that holds the first 30 lines of the search's trace: a whole
  // and right trace agrees as far as that; one that stops there stops
  // where the search goes on.
  const run = spawnSync(fa, ['--html', '--max-lines', '30'], { input: traceOf(worked) });
  const file = join(dir, 'worked-30.html');
  writeFileSync(file, run.stdout);
  const capped = pathToFileURL(file).href;
  const tab = await browser.newPage({ viewport: { width: 1280, height: 720 }, bypassCSP: true });
  const opened = { tab, problems: [], requests: [] };
  tab.on('pageerror', (e) => opened.problems.push(e.message));
  await tab.goto(capped);
  await tab.waitForSelector('.tl.current');
  await tab.click('#compare');
  const compared = async (text) => {
    await tab.fill('#compare-text', text);
    await tab.click('#compare-go');
    return tab.evaluate(() => document.getElementById('compare-said').textContent);
  };
  assert.equal(await compared(trace), 'The two traces are the same as far as the page holds the search\u2019s: 30 lines (the page holds the first 30 '
    + 'lines of the search\u2019s trace); the student\u2019s goes on, and the page cannot say whether the rest is the same.');
  assert.match(await compared(trace.split('\n').slice(0, 30).join('\n') + '\n'),
    /^The traces agree for 30 lines \(the page holds the first 30 lines of the search\u2019s trace\); line 31 differs: the search writes more, which the page does not hold, the student\u2019s program nothing/);
  await closePage(opened, capped);
});
