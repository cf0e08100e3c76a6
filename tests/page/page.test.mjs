// The page of hozzarendeles-fa --html in a real browser (headless Chromium):
// the worked example at a line, with its code panel; no fate before its
// line; the steps and keys, the buttons that can do nothing disabled; Back
// after a jump; the tree kept whole after a click; the exercise; the ending
// and a cheaper assignment lost; the layout at 1400 x 1000, 1000 x 800 and
// 390 x 844; the tree as one Tab stop with the keys of a tree; a projector's
// five sizes, where the table, the code and the trace show their line
// together, also with a question of the exercise or of a tour open, and a
// phone's strip; a 20 x 20 table that keeps its headers; the exercise's
// kinds offered only where the search asks them, the feedback at the last
// line a page holds, mistakes summed up by their lines; a
// 7 x 7 enumeration that opens and reaches its end.  No console error and no request but the page
// itself.
//
//   node page.test.mjs HOZZARENDELES-FA HOZZARENDELES WORKED-TRACE
//
// Exit status 0 when every test passes, 1 when one fails, 77 (skipped) when
// there is no Chromium or no playwright-core.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { closePage, launch, openPage } from './browser.mjs';
import { pageData } from './data.mjs';
import { unseen } from './inview.mjs';

const [fa, program, workedTrace] = process.argv.slice(2);
if (!fa || !program || !workedTrace) {
  console.error('usage: node page.test.mjs HOZZARENDELES-FA HOZZARENDELES WORKED-TRACE');
  process.exit(2);
}

const require = createRequire(import.meta.url);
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

const SIZES = [[1400, 1000], [1000, 800], [390, 844]];
const open = (url, width, height) => openPage(browser, url, width, height);
const close = closePage;

// What the page shows: the line, the cells marked in the table, the figures,
// the words, the statement marked in the code panel.
function shown(tab) {
  return tab.evaluate(() => {
    const cells = (selector) => [...document.querySelectorAll(selector)].map((td) => `${td.dataset.row},${td.dataset.column}`);
    const statement = document.querySelector('#code li[aria-current="step"] .stmt');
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
      statement: statement ? statement.textContent.trim() : null,
      notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent,
    };
  });
}
const variables = (tab) => tab.evaluate(() => {
  const dts = [...document.querySelectorAll('#variables dt')].map((e) => e.textContent);
  const dds = [...document.querySelectorAll('#variables dd:not(.gloss)')].map((e) => e.textContent);
  return Object.fromEntries(dts.map((name, n) => [name, dds[n]]));
});
const treeNodes = (tab) => tab.evaluate(() => [...document.querySelectorAll('#tree .node')].map((e) => ({
  text: e.textContent, line: Number(e.dataset.line), future: e.classList.contains('future'),
})));
const lineShown = (tab, n) => tab.waitForFunction((m) => Number(document.getElementById('line-number').textContent) === m, n);

let worked;
before(() => { worked = pageOf('worked', readFileSync(workedTrace)); });
after(async () => {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
});

// Line 25 of the worked example is " j:1" at column 2, after row 2 has taken
// column 1 for a running cost of 4: row 1 is being checked, and nothing yet
// says what becomes of it.
test('the worked example at #L25: the row being checked, the statement that wrote the line, the variables', async () => {
  const url = worked.url + '#L25';
  const page = await open(url);
  assert.deepEqual(await shown(page.tab), {
    hash: '#L25', line: 25, highlighted: [25], held: ['2,1'], candidate: ['1,2'], takes: [], rejected: [],
    running: '4', bound: '100000', best: 'none yet',
    step: 'Jo_eset_kereses looks for a row for column 2, from row 1: row 1 is considered, being checked: does it have a cost here, does it keep within the bound, is it free?',
    statement: 'j = X[i] + 1; trace(" j:", j)', notice: '',
  });
  assert.deepEqual(await variables(page.tab), { i: '2', j: '1', k: '\u2013', koltsegLehetoseg: '4', minKoltseg: '100000', 'X[1..2]': '2 \u00b7' });
  assert.equal(await page.tab.evaluate(() => document.querySelectorAll('#code-panel [aria-current="step"]').length), 1);
  // Line 27 ("  k:2") decides it: free, it takes column 2.
  await page.tab.keyboard.press('ArrowRight');
  await page.tab.keyboard.press('ArrowRight');
  const s = await shown(page.tab);
  assert.deepEqual([s.line, s.takes, s.statement], [27, ['1,2'], 'k = k + 1; trace("  k:", k)']);
  assert.equal((await variables(page.tab)).k, '2');
  // At the first line no column has a row.
  await page.tab.keyboard.press('Home');
  assert.equal((await variables(page.tab)).X, 'no column yet');
  await close(page, url);
});

test('no fate before its line: in the words, the table and the tree', async () => {
  const url = worked.url + '#L13';
  const page = await open(url);
  const { tab } = page;
  // Line 13: row 1 is considered for column 2; line 14 finds it taken.
  let s = await shown(tab);
  assert.deepEqual([s.candidate, s.rejected], [['1,2'], []]);
  assert.ok(!s.step.includes('taken'), s.step);
  assert.ok(!(await treeNodes(tab)).some((n) => n.text.includes('turned down')));
  await tab.keyboard.press('ArrowRight');
  s = await shown(tab);
  assert.deepEqual([s.rejected, s.step], [['1,2'], 'Rossz_eset compares row 1 with the row column 1 holds: it is row 1, so row 1 is taken and turned down.']);
  assert.ok((await treeNodes(tab)).some((n) => n.text === 'row 1 turned down: taken by column 1'));
  // A row that takes the column is in the tree from its "melyik" line.
  await tab.evaluate(() => { location.hash = '#L22'; });
  await lineShown(tab, 22);
  assert.ok((await treeNodes(tab)).some((n) => n.text === 'column 1: row 2'));
  await close(page, url);
});

test('the steps a learner thinks in: each with its key, the buttons that can do nothing disabled', async () => {
  const url = worked.url + '#L1';
  const page = await open(url);
  const { tab } = page;
  const disabled = () => tab.evaluate(() => [...document.querySelectorAll('#controls button:disabled')].map((b) => b.id).sort());
  assert.deepEqual(await disabled(), ['prev', 'prev-back', 'prev-complete', 'prev-forward', 'prev-improvement', 'prev-rejected', 'start']);
  for (const [key, line, words] of [
    ['f', 10, 'Row 1 takes column 1 (X[1] = 1): the search steps forward.'],
    ['d', 14, 'Rossz_eset compares row 1 with the row column 1 holds: it is row 1, so row 1 is taken and turned down.'],
    ['d', 16, 'Row 2 has no cost for column 2: turned down. No row is left for column 2 (row 3 is past the last): the search steps back.'],
    ['b', 17, null], ['c', 31, null], ['I', 31, null], ['F', 28, null], ['End', 42, null], ['Home', 1, null],
  ]) {
    await tab.keyboard.press(key);
    const s = await shown(tab);
    assert.equal(s.line, line, key);
    if (words !== null) assert.equal(s.step, words, key);
  }
  // A button that its own press disables hands the focus on to the
  // nearest one of its group that still works, rather than drop it.
  await tab.focus('#end');
  await tab.keyboard.press('Enter');
  assert.equal(await tab.evaluate(() => document.activeElement.id), 'play');
  await tab.keyboard.press('End');
  assert.deepEqual(await disabled(), ['end', 'next', 'next-back', 'next-complete', 'next-forward', 'next-improvement', 'next-rejected']);
  // Every button says in words what it does, and shows its key.
  const names = await tab.evaluate(() => [...document.querySelectorAll('#controls button')].map((b) => [b.getAttribute('aria-label') || b.textContent, b.querySelector('kbd') !== null]));
  for (const [name, key] of names) {
    assert.match(name, /[a-z]{3}/, name);
    assert.ok(key, name);
  }
  // The trace's words where the page names them are the labels of its data
  // (lib/trace_format.hpp's), which the page holds none of its own.
  const { labels } = pageData(fa, readFileSync(workedTrace));
  const word = (label) => label.trim().replace(/:$/, '');
  assert.deepEqual(await tab.evaluate(() => ['next-forward', 'prev-back', 'next-complete'].map((id) => document.getElementById(id).title)),
    [`next step forward (${word(labels.which)}) (f)`, `previous step back (${word(labels.back)}) (B)`,
      `next complete assignment (${word(labels.complete)}) (c)`]);
  const legend = await tab.evaluate(() => [...document.querySelectorAll('#legend dt')].map((dt) => dt.textContent));
  assert.match(await tab.textContent('#legend'), /the best total so far, and the bound \(100000 at start\)/);
  assert.deepEqual(legend.filter((dt) => dt !== 'the echo' && dt !== 'minKoltseg'),
    ['banner', 'column', 'running', 'candidate', 'check', 'which', 'back', 'complete'].map((kind) =>
      labels[kind].replace(/ /g, '\u00a0') + (kind === 'banner' || kind === 'back' ? '' : 'n')));
  await close(page, url);
});

test('keys do what their focus says', async () => {
  const url = worked.url + '#L5';
  const page = await open(url);
  const { tab } = page;
  // Space on a focused button presses it, and does not play.
  await tab.focus('#next');
  await tab.keyboard.press(' ');
  assert.equal((await shown(tab)).line, 6);
  assert.equal(await tab.getAttribute('#play', 'aria-pressed'), 'false');
  await tab.keyboard.press('Enter');
  assert.equal((await shown(tab)).line, 7);
  // With the speed chosen, the arrows still step.
  await tab.selectOption('#speed', '50');
  await tab.focus('#speed');
  await tab.keyboard.press('ArrowRight');
  assert.equal((await shown(tab)).line, 8);
  assert.equal(await tab.inputValue('#speed'), '50');
  // In the line box, the keys are the box's.
  await tab.focus('#goto');
  await tab.keyboard.press('ArrowRight');
  assert.equal((await shown(tab)).line, 8);
  await tab.fill('#goto', '30');
  await tab.keyboard.press('Enter');
  assert.equal((await shown(tab)).line, 30);
  // The box is empty after the jump, and what it holds is selected when it
  // gets the focus again: 14 typed after 8 goes to 14, not 814.
  assert.equal(await tab.inputValue('#goto'), '');
  await tab.keyboard.type('8');
  await tab.focus('#next');
  await tab.click('#goto');
  await tab.keyboard.type('14');
  await tab.keyboard.press('Enter');
  assert.equal((await shown(tab)).line, 14);
  await close(page, url);
});

test('Back undoes a jump; single steps do not fill the history', async () => {
  const url = worked.url + '#L1';
  const page = await open(url);
  const { tab } = page;
  const length = () => tab.evaluate(() => history.length);
  const start = await length();
  for (let k = 0; k < 5; ++k) await tab.keyboard.press('ArrowRight');
  assert.equal(await length(), start);
  assert.equal((await shown(tab)).line, 6);
  await tab.click('#next-complete');  // a jump
  assert.equal((await shown(tab)).line, 31);
  await tab.goBack();
  await lineShown(tab, 6);
  await tab.goForward();
  await lineShown(tab, 31);
  // A node of the tree is a jump too, and leaves the rest of the tree in view.
  await tab.keyboard.press('End');
  const before = await treeNodes(tab);
  const first = before[0];
  await tab.click(`#tree .node[data-line="${first.line}"]`);
  assert.equal((await shown(tab)).line, first.line);
  const after = await treeNodes(tab);
  assert.deepEqual(after.map((n) => n.line), before.map((n) => n.line), 'the tree as it was');
  assert.ok(after.some((n) => n.future), 'the search\u2019s future greyed');
  await tab.goBack();
  await lineShown(tab, 42);
  await close(page, url);
});

// What the exercise shows: the line, the question, what was answered at it,
// its choices (and whether any is marked or disabled), whether a number is
// asked, the feedback, the score and the summary; and what else is on
// screen that could say the answer: the last trace line and tree node
// drawn, the step text's fates, the running cost and the bounds at the node.
const quizShown = (tab) => tab.evaluate(() => {
  const choices = [...document.querySelectorAll('#quiz-choices button')];
  return {
    line: Number(document.getElementById('line-number').textContent),
    question: document.getElementById('quiz-question').textContent,
    answered: document.getElementById('quiz-answered').textContent,
    choices: choices.map((b) => b.textContent),
    marked: choices.some((b) => b.disabled || b.className !== ''),
    number: !document.getElementById('quiz-form').hidden,
    feedback: document.getElementById('quiz-feedback').textContent,
    score: document.getElementById('quiz-score').textContent,
    summary: document.getElementById('quiz-summary').textContent,
    lastShown: Math.max(...[...document.querySelectorAll('.tl')].map((e) => Number(e.dataset.line))),
    lastNode: Math.max(0, ...[...document.querySelectorAll('#tree .node')].map((e) => Number(e.dataset.line))),
    future: document.querySelectorAll('#tree .future').length,
    step: document.getElementById('step-text').textContent,
    fates: [...document.querySelectorAll('#step-text .fate')].map((e) => e.textContent),
    runningValue: document.querySelectorAll('#variables dd:not(.gloss)')[[...document.querySelectorAll('#variables dt')].findIndex((e) => e.textContent === 'koltsegLehetoseg')].textContent,
    boundsHere: document.getElementById('bounds-here').textContent,
  };
});

// The worked example's questions as the page's exercise module asks them,
// by their line and prompt, with what is right.
const PageState = require('../../page/state.js');
const PageExercise = require('../../page/exercise.js');
function questionsOf(trace, kind) {
  const t = PageState.traceOf(pageData(fa, trace));
  const time = PageState.timeline(t);
  const found = new Map();
  for (let n = 1; n <= t.held; ++n) {
    for (const q of PageExercise.questionsAt(t, PageState.stateAt(t, time, n), n, kind)) found.set(`${n} ${q.prompt}`, q);
  }
  return found;
}

// A student who answers wrongly every other time, and double-clicks one
// answer: no question opens answered, under an old answer's feedback, or
// with its answer anywhere on screen; each counts once; the summary links
// each mistake to its line.
test('the exercise walked by a student wrong half the time: no question opens answered or with its answer on screen', async () => {
  const expected = questionsOf(readFileSync(workedTrace), 'all');
  const url = worked.url + '#L1';
  const page = await open(url);
  const { tab } = page;
  await tab.click('#exercise');
  const asked = [];
  for (let k = 0; k < 40; ++k) {
    const q = await quizShown(tab);
    if (q.summary !== '') break;
    if (q.choices.length === 0 && !q.number) {
      await tab.keyboard.press('n');
      continue;
    }
    const where = `line ${q.line}, "${q.question}"`;
    const question = expected.get(`${q.line} ${q.question}`);
    assert.ok(question, `${where}: not a question of the exercise`);
    assert.equal(q.marked, false, `${where}: a choice marked before an answer`);
    assert.equal(q.answered, '', `${where}: answered before it was asked`);
    assert.equal(q.feedback, '', `${where}: opens under an answer's feedback`);
    assert.ok(q.score.endsWith(` of ${asked.length} right`), `${where}: ${q.score}`);
    // Nothing past the line: the trace, the tree, the step's fates, the
    // running cost after the step, the bounds at its node.
    assert.equal(q.lastShown, q.line, `${where}: the trace shows what comes next`);
    assert.ok(q.lastNode <= q.line && q.future === 0, `${where}: the tree shows what comes next`);
    if (question.kind !== 'costs') {
      assert.deepEqual(q.fates, [], `${where}: the step text says what becomes of the row: ${q.step}`);
      assert.doesNotMatch(q.step, /No row is left/, where);
    } else {
      assert.notEqual(q.runningValue, String(question.right), `${where}: the variables show the running cost`);
    }
    assert.match(q.boundsHere, /^Shown at the last line/, where);
    const right = asked.length % 2 === 0;
    asked.push([q.line, question.kind, right]);
    if (q.number) {
      await tab.fill('#quiz-number', right ? String(question.right) : '99999');
      await tab.press('#quiz-number', 'Enter');
    } else {
      const choice = question.choices.find((c) => question.right.includes(c.id) === right);
      // The first one double-clicked: its second click answers nothing.
      if (asked.length === 1) await tab.dblclick(`#quiz-choices button:text-is("${choice.words}")`);
      else await tab.click(`#quiz-choices button:text-is("${choice.words}")`);
    }
    const after = await quizShown(tab);
    assert.ok(after.score.endsWith(`of ${asked.length} right`), `${where}: scored once (${after.score})`);
    assert.ok(after.score.startsWith(`${asked.filter(([, , r]) => r).length} of`), `${where}: ${after.score}`);
    assert.match(after.feedback, right ? /^Right: / : /^Not this time: /, where);
    // Until the student goes on, no question is offered.
    assert.deepEqual([after.choices, after.number], [[], false], `${where}: a question offered under the feedback`);
  }
  assert.deepEqual(asked.map(([line, kind]) => `${kind}@${line}`), ['columns@8', 'costs@10', 'columns@13', 'costs@17', 'left@19', 'rows@20',
    'costs@22', 'columns@25', 'costs@28', 'costs@31', 'left@33', 'rows@34', 'left@34', 'costs@36', 'left@38']);
  const end = await quizShown(tab);
  assert.match(end.summary, /^The exercise is done: 8 of 15 right\. The mistakes, each at its line:line 10, the running cost at line 11: you said “99999”; right: The running cost is 5 \(0 \+ 5\)\./);
  assert.match(end.summary, /\.line 25, the row for column 2: you said “Row 2”; right: Row 1 takes column 2\.line 31,/);
  // A mistake's link goes to its line, and the question there shows what was answered.
  await tab.click('#quiz-summary a >> nth=0');
  await lineShown(tab, 10);
  const back = await quizShown(tab);
  assert.deepEqual([back.number, back.answered], [false, 'You answered “99999”: not right. The running cost is 5 (0 + 5).']);
  await close(page, url);
});

// dense6.html#L145: row 1 over the bound at column 6.  Answered "It takes
// the column", whether another row is considered is asked there next, once the student
// goes on; then the next row's question, unanswered.  A line's answers are
// kept by question: the bound's question at the same line is still open.
test('a row turned down: whether another row is considered is asked next, each after its feedback; answers kept by question', async () => {
  const dense = pageOf('dense6-quiz', traceOf(readFileSync(new URL('../../examples/dense6.txt', import.meta.url))));
  const url = `${dense.url}#L145`;
  // On a projector's 1024 x 768, where the exercise scrolls inside its panel.
  const page = await open(url, 1024, 768);
  const { tab } = page;
  await tab.click('#exercise');
  await tab.selectOption('#quiz-kind', 'rows');
  assert.equal((await quizShown(tab)).line, 145);
  await tab.click('#quiz-choices button:text("It takes the column: the search steps forward.")');
  let q = await quizShown(tab);
  assert.deepEqual([q.line, q.choices, q.score], [145, [], '0 of 1 right']);
  assert.match(q.feedback, /^Not this time: Turned down: its cost takes the running cost past the bound\. Another question waits here: n\.$/);
  // By keyboard alone: the focus waits on "next question"; Enter opens the
  // question, its feedback gone, the focus on its first choice.
  // What has the focus, if it is whole in view: in the window and inside
  // each box around it.
  const focus = () => tab.evaluate(() => {
    const e = document.activeElement;
    const r = e.getBoundingClientRect();
    for (let box = e.parentElement; box; box = box.parentElement) {
      const b = box === document.documentElement ? { top: 0, bottom: innerHeight } : box.getBoundingClientRect();
      if (getComputedStyle(box).overflowY !== 'visible' || box === document.documentElement) {
        if (r.top < b.top - 1 || r.bottom > b.bottom + 1) return `out of view: ${e.id || e.textContent}`;
      }
    }
    return e.id || e.textContent;
  });
  assert.equal(await focus(), 'quiz-next');
  await tab.keyboard.press('Enter');
  q = await quizShown(tab);
  assert.deepEqual([q.line, q.question, q.feedback, q.marked],
    [145, 'Row 1 is turned down for column 6. Is there another row for the search to consider next?', '', false]);
  assert.equal(await focus(), 'Another row: the row after row 1 is considered next for column 6.');
  await tab.keyboard.press('Enter');
  q = await quizShown(tab);
  assert.deepEqual([q.line, q.score], [146, '1 of 2 right']);
  assert.equal(q.feedback, 'Right: Row 2 is considered next for column 6. The line above shows why. Another question waits here: n.');
  await tab.keyboard.press('Enter');
  q = await quizShown(tab);
  assert.deepEqual([q.line, q.question, q.marked, q.answered, q.feedback], [146, 'Row 2 is considered for column 6. What becomes of it?', false, '', '']);
  // Back at line 145, the bound's question there is its own, unanswered.
  await tab.goto(`${dense.url}#L145`);
  await lineShown(tab, 145);
  await tab.selectOption('#quiz-kind', 'cuts');
  q = await quizShown(tab);
  assert.deepEqual([q.line, q.answered, q.choices.length], [145, '', 2]);
  assert.match(q.question, /^Row 1 costs 40 for column 6; the running cost is 227, the bound 251\./);
  await close(page, url);
  // In the worked example row 1 takes column 2, the last, at line 25:
  // "It takes the column" is right there.
  const last = await open(worked.url + '#L25');
  await last.tab.click('#exercise');
  await last.tab.selectOption('#quiz-kind', 'rows');
  await last.tab.click('#quiz-choices button:text("It takes the column: the search steps forward.")');
  q = await quizShown(last.tab);
  assert.match(q.feedback, /^Right: It takes the column, and the assignment is complete\./);
  assert.equal(q.score, '1 of 1 right');
  await close(last, worked.url + '#L25');
});

// What the exercise offers to ask about: the kinds the search asks, the
// others disabled with why, said at once.  The worked example's bound never
// cuts; a problem with no rows asks nothing at all.
test('the exercise offers only the kinds the search asks, and says at once why not the others', async () => {
  const kinds = (tab) => tab.evaluate(() => ({
    options: [...document.querySelectorAll('#quiz-kind option')].map((o) => `${o.disabled ? '-' : '+'}${o.value}`),
    none: document.getElementById('quiz-none').textContent,
    question: document.getElementById('quiz-question').textContent,
    choices: document.querySelectorAll('#quiz-choices button').length,
    summary: document.getElementById('quiz-summary').textContent,
  }));
  const page = await open(worked.url + '#L1');
  await page.tab.click('#exercise');
  let k = await kinds(page.tab);
  assert.deepEqual(k.options, ['+all', '+rows', '+columns', '+costs', '-cuts']);
  assert.equal(k.none, 'Not asked here: whether the bound cuts a row, as the bound never cuts here.');
  assert.equal(k.summary, '');
  await close(page, worked.url + '#L1');
  const empty = pageOf('no-rows', traceOf('0 2\n'));
  const none = await open(empty.url + '#L1');
  await none.tab.click('#exercise');
  k = await kinds(none.tab);
  assert.deepEqual(k.options, ['-all', '-rows', '-columns', '-costs', '-cuts']);
  assert.deepEqual([k.question, k.choices, k.summary],
    ['This search has no question to ask: no row is considered where the page could ask about it.', 0, '']);
  // Nowhere in it: at its end either.
  await none.tab.keyboard.press('End');
  assert.equal((await kinds(none.tab)).question, k.question);
  await close(none, empty.url + '#L1');
});

// The feedback of an answer goes to the line that shows why; on a page
// that holds the first 15 lines, the row of line 15 is told there, the
// line the page has.  And the mistakes, answered in any order, are summed
// up in the order of their lines.
test('the exercise: feedback at the last line a page holds; the mistakes summed up by their lines', async () => {
  const capped = pageOf('worked-15', readFileSync(workedTrace), ['--max-lines', '15']);
  const page = await open(capped.url + '#L15');
  const { tab } = page;
  await tab.click('#exercise');
  await tab.selectOption('#quiz-kind', 'rows');
  let q = await quizShown(tab);
  assert.deepEqual([q.line, q.question], [15, 'Row 2 is considered for column 2. What becomes of it?']);
  await tab.click(`#quiz-choices button:text-is("${PageExercise.CHOICES[2].words}")`);
  q = await quizShown(tab);
  assert.deepEqual([q.line, q.feedback, q.score], [15, `Right: ${PageExercise.CHOICES[2].words}`, '1 of 1 right']);
  await close(page, capped.url + '#L15');

  const url = worked.url + '#L17';
  const late = await open(url);
  await late.tab.click('#exercise');
  await late.tab.selectOption('#quiz-kind', 'costs');
  for (const line of [17, 10]) {
    await late.tab.evaluate((n) => { location.hash = '#L' + n; }, line);
    await lineShown(late.tab, line);
    await late.tab.fill('#quiz-number', '99999');
    await late.tab.press('#quiz-number', 'Enter');
  }
  await late.tab.keyboard.press('End');
  q = await quizShown(late.tab);
  assert.match(q.summary, /^The exercise is done: 0 of 2 right\. The mistakes, each at its line:line 10, .*line 17, /);
  await close(late, url);
});

test('the ending says the answer; a cheaper assignment the cut lost is marked where it was lost', async () => {
  const page = await open(worked.url + '#L42');
  assert.ok((await shown(page.tab)).step.startsWith('The program writes 7 and the rows 2 1: column 1 takes row 2 (cost 4), column 2 takes row 1 (cost 3).'));
  await close(page, worked.url + '#L42');
  const negative = pageOf('negative', traceOf('3 2\n2 1 5 2 -5\n1 2 5\n1 1 11\n'));
  const url = negative.url + '#L32';
  for (const [width, height] of SIZES) {
    // The note on the line where it is lost, whole at every width.
    const narrow = await open(url, width, height);
    const note = await narrow.tab.evaluate(() => [document.querySelector('.tl.lost').offsetWidth, document.getElementById('trace').clientWidth]);
    assert.ok(note[0] <= note[1], `${width}: the note is cut (${note})`);
    await close(narrow, url);
  }
  const tab = (await open(url));
  const s = await shown(tab.tab);
  assert.match(s.step, /over the bound 10 by 1: turned down\..*Here the search loses the cheapest assignment, of total 6/);
  assert.equal(await tab.tab.evaluate(() => document.querySelector('.tl.lost').dataset.line), '32');
  const cheaper = () => tab.tab.evaluate(() => [...document.querySelectorAll('#costs td.cheaper')].map((td) => td.getAttribute('aria-label')));
  const marked = ['row 1, column 2: -5, in the cheaper assignment the search lost', 'row 3, column 1: 11, in the cheaper assignment the search lost'];
  assert.deepEqual(await cheaper(), marked);
  await tab.tab.keyboard.press('End');
  assert.match((await shown(tab.tab)).step, /Yet the cheapest assignment costs 6: column 1 takes row 3 \(cost 11\), column 2 takes row 1 \(cost -5\)\. The search lost it at line 32/);
  // Marked in the table as well as named; at a line between, not.
  assert.deepEqual(await cheaper(), marked);
  await tab.tab.keyboard.press('ArrowLeft');
  assert.deepEqual(await cheaper(), []);
  await close(tab, url);
});

test('the layout at 1400 x 1000, 1000 x 800 and 390 x 844', async () => {
  const dense = pageOf('dense6', traceOf(readFileSync(new URL('../../examples/dense6.txt', import.meta.url))));
  for (const [width, height] of SIZES) {
    const url = `${dense.url}#L900`;
    const page = await open(url, width, height);
    const { tab } = page;
    const layout = await tab.evaluate(() => {
      const current = document.querySelector('.tl.current').getBoundingClientRect();
      const controls = document.getElementById('controls').getBoundingClientRect();
      const targets = [...document.querySelectorAll('#controls button')].map((b) => b.getBoundingClientRect())
        .map((r) => Math.min(r.width, r.height));
      const cut = [...document.querySelectorAll('#tree .node')].filter((n) => n.scrollWidth > n.clientWidth + 1).length;
      const heights = (selector) => Math.min(...[...document.querySelectorAll(selector)].map((e) => e.getBoundingClientRect().height));
      const variables = document.getElementById('variables').getBoundingClientRect();
      const panel = document.getElementById('code-panel').getBoundingClientRect();
      return { currentTop: current.top, currentBottom: current.bottom, controls: controls.height, smallest: Math.min(...targets),
        scrollY, innerHeight, cut, sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth,
        node: heights('#tree .node'), line: heights('.tl'),
        words: [...document.querySelectorAll('#controls .pair-name')].map((e) => (e.offsetParent === null ? '' : e.textContent)),
        variablesInside: variables.left >= panel.left && variables.right <= panel.right + 1,
        branch: document.getElementById('branch').textContent };
    });
    assert.equal(layout.sideways, false, `${width}: the page scrolls sideways`);
    assert.equal(layout.cut, 0, `${width}: a tree label is cut`);
    assert.deepEqual(layout.words, ['forward', 'back', 'turned down', 'complete', 'best'], `${width}: the steps' words`);
    assert.equal(layout.variablesInside, true, `${width}: the variables leave the code panel`);
    // A screen reader hears why each row of the branch was turned down, or took its column.
    assert.match(layout.branch, /column 6: row 1, turned down: over the bound; .*row 6, turned down: over the bound; /);
    assert.match(layout.branch, /column 1: row 1, took the column, stepped back from; row 2, holds the column; /);
    // An echo line of the six columns shows whole in the trace.
    await tab.evaluate(() => { location.hash = '#L5'; });
    await lineShown(tab, 5);
    const echo = await tab.evaluate(() => [document.querySelector('.tl[data-line="5"]').offsetWidth, document.getElementById('trace').clientWidth]);
    assert.ok(echo[0] <= echo[1], `${width}: the echo line is cut (${echo})`);
    // A box the focus scrolls the page to stops below the pinned controls.
    const focused = await tab.evaluate(() => {
      window.scrollTo(0, document.documentElement.scrollHeight);
      document.getElementById('table-scroll').focus();
      return [document.getElementById('table-scroll').getBoundingClientRect().top, document.getElementById('controls').getBoundingClientRect().bottom];
    });
    assert.ok(focused[0] >= focused[1] - 1, `${width}: the table's box under the controls (${focused})`);
    if (width >= 1000) {
      // The trace's current line is on screen without scrolling the page.
      assert.equal(layout.scrollY, 0);
      assert.ok(layout.currentTop >= layout.controls && layout.currentBottom <= layout.innerHeight, `${width}: ${JSON.stringify(layout)}`);
    } else {
      // Two rows of buttons, each pair of steps with its word above it.
      assert.ok(layout.controls <= height / 7, `${width}: the controls take ${layout.controls} px`);
      assert.ok(layout.smallest >= 40, `${width}: a button of ${layout.smallest} px`);
      // What a finger presses that is not a control is 24 px tall at least.
      assert.ok(layout.node >= 24 && layout.line >= 24, `${width}: a tree node of ${layout.node} px, a trace line of ${layout.line} px`);
    }
    await close(page, url);
  }
});

// dense6.html#L900: a tree of over a hundred nodes, which is one Tab stop:
// from it, Run is a few Tabs on.  Inside, the keys of a tree; Enter goes
// to a node's line and leaves the focus on that node.
test('the tree is one Tab stop, with the arrow keys, Home and End inside; Enter leaves the focus on its node', async () => {
  const dense = pageOf('dense6-tree', traceOf(readFileSync(new URL('../../examples/dense6.txt', import.meta.url))));
  const url = `${dense.url}#L900`;
  const page = await open(url, 1280, 720);
  const { tab } = page;
  const focused = () => tab.evaluate(() => {
    const e = document.activeElement;
    return e.getAttribute('role') === 'treeitem' ? { node: e.querySelector('.node').textContent, level: Number(e.getAttribute('aria-level')) } : e.id;
  });
  const tree = await tab.evaluate(() => ({
    items: document.querySelectorAll('#tree [role="treeitem"]').length,
    stops: [...document.querySelectorAll('#tree [tabindex="0"], #tree button, #tree a')].map((e) => e.querySelector('.node').textContent),
  }));
  assert.ok(tree.items > 100, `${tree.items} nodes`);
  assert.deepEqual(tree.stops, ['column 5: row 3, running 71'], 'the Tab stop is the node where the search is');
  // The page's Tab stops, once round: one in the tree; Run a few on.
  await tab.focus('#tree [role="treeitem"][tabindex="0"]');
  const after = [];
  for (let k = 0; k < 8 && !after.includes('run'); ++k) {
    await tab.keyboard.press('Tab');
    after.push(await focused());
  }
  assert.ok(after.includes('run') && after.indexOf('run') < 6, JSON.stringify(after));
  assert.ok(after.every((f) => typeof f === 'string'), 'a second Tab stop in the tree');
  await tab.focus('#tree [role="treeitem"][tabindex="0"]');
  const keys = [];
  for (const key of ['ArrowUp', 'ArrowLeft', 'ArrowLeft', 'ArrowRight', 'ArrowRight', 'Home', 'ArrowDown', 'End']) {
    await tab.keyboard.press(key);
    keys.push([key, await focused()]);
  }
  assert.deepEqual(keys.map(([key, f]) => [key, f.node, f.level]), [
    ['ArrowUp', 'turned down: row 1 taken by column 4; row 2 over the bound by 24', 5],
    ['ArrowLeft', 'column 4: row 1, running 67', 4],   // to its parent
    ['ArrowLeft', 'column 4: row 1, running 67', 4],   // closes it
    ['ArrowRight', 'column 4: row 1, running 67', 4],  // opens it
    ['ArrowRight', 'turned down: row 1 taken by column 4; row 2 over the bound by 24', 5],  // to its first child
    ['Home', 'column 1: row 1, running 32', 1],
    ['ArrowDown', 'row 1 turned down: taken by column 1', 2],
    ['End', 'turned down: row 5 over the bound by 34; row 6 over the bound by 49', 6],
  ]);
  assert.equal((await shown(tab)).line, 900, 'the keys of the tree move no line');
  // Closed, a node hides its subtree, and says so.
  await tab.keyboard.press('Home');
  await tab.keyboard.press('ArrowLeft');
  assert.deepEqual(await tab.evaluate(() => [document.activeElement.getAttribute('aria-expanded'),
    [...document.querySelectorAll('#tree [role="treeitem"]')].filter((li) => li.offsetParent !== null)[1].getAttribute('aria-level')]), ['false', '1']);
  await tab.keyboard.press('ArrowRight');
  // Enter: the node's line, the focus still on it though the tree is drawn anew.
  await tab.keyboard.press('ArrowDown');
  await tab.keyboard.press('Enter');
  assert.equal((await shown(tab)).line, 18);
  assert.deepEqual(await focused(), { node: 'row 1 turned down: taken by column 1', level: 2 });
  assert.equal(await tab.evaluate(() => document.querySelectorAll('#tree [tabindex="0"]').length), 1);
  await close(page, url);
});

// A 20 x 20 problem whose costs have 10 digits, but for 1 on the diagonal:
// the search goes down the diagonal to column 20, and the table is far wider
// than its panel.
const wideProblem = (() => {
  let problem = '20 20\n';
  for (let r = 1; r <= 20; ++r) {
    let pairs = '';
    for (let c = 1; c <= 20; ++c) pairs += ` ${c} ${r === c ? 1 : 1999999999 - r * c}`;
    problem += `20${pairs}\n`;
  }
  return problem;
})();

// The classroom's projector: at each size, at every line of the worked
// example (and, with the type larger, at two of them), the candidate's cell
// inside the table's box, the statement marked inside the code's and the
// current trace line inside the trace's, all three inside the window with
// the page not scrolled; the 6 x 6 and the 20 x 20 at lines taken through
// their traces.  On a phone, the strip under the controls says what the
// three panels do, and stays there as the page scrolls.
const PROJECTORS = [[1024, 768], [1280, 720], [1366, 768], [1000, 800], [1400, 1000]];

// The lines of a trace where the three are out of view, walked by the key →
// (every: true) or at six places through it (a line and the next), by
// the address.
const outOfView = (tab, every) => tab.evaluate(async (everyLine) => {
  // The page fits its panels to a window resized or a panel opened above
  // them in the frame that follows: two frames on, it has.
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  const found = [];
  const held = Number(document.getElementById('line-count').textContent);
  const pinnedBottom = document.getElementById('controls').getBoundingClientRect().bottom;
  // Whether e shows inside box (less what is pinned at its top and left),
  // and inside the window below the controls; a trace line from its start.
  const inside = (e, box, pinTop = 0, pinLeft = 0, whole = true) => {
    const r = e.getBoundingClientRect(), b = box.getBoundingClientRect();
    const top = Math.max(b.top + box.clientTop + pinTop, pinnedBottom), bottom = Math.min(b.top + box.clientTop + box.clientHeight, innerHeight);
    const left = Math.max(b.left + box.clientLeft + pinLeft, 0), right = Math.min(b.left + box.clientLeft + box.clientWidth, innerWidth);
    return r.top >= top - 1 && r.bottom <= bottom + 1 && r.left >= left - 1 && (whole ? r.right : r.left + 8) <= right + 1;
  };
  const check = (n) => {
    const table = document.getElementById('table-scroll');
    const cell = table.querySelector('td.candidate');
    const statement = document.querySelector('#code li[aria-current="step"]');
    const line = document.querySelector('.tl.current');
    const faults = [];
    if (window.scrollY !== 0) faults.push(`the page scrolled by ${window.scrollY}`);
    if (cell) {
      const pinTop = table.querySelector('thead').getBoundingClientRect().height;
      const pinLeft = table.querySelector('thead .pairs').getBoundingClientRect().right - table.getBoundingClientRect().left - table.clientLeft;
      if (!inside(cell, table, pinTop, pinLeft)) faults.push('the candidate');
    } else if (!inside(table, document.body)) {
      faults.push('the table');
    }
    if (statement && !inside(statement, document.getElementById('code'))) faults.push('the statement');
    if (!line || !inside(line, document.getElementById('trace'), 0, 0, false)) faults.push('the trace line');
    if (faults.length > 0) found.push(`line ${n}: ${faults.join(', ')}`);
  };
  if (everyLine) {
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Home', bubbles: true }));
    for (let n = 1; n <= held; ++n) {
      if (n > 1) document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
      check(n);
    }
  } else {
    for (let n = 1; n <= held; n += Math.ceil(held / 6)) {
      for (const m of new Set([n, Math.min(n + 1, held)])) {
        if (location.hash !== '#L' + m) {
          const moved = new Promise((done) => window.addEventListener('hashchange', done, { once: true }));
          location.hash = '#L' + m;
          await moved;
        }
        check(m);
      }
    }
  }
  return found;
}, every);

test('the projector: at five sizes, at every line, the candidate, the statement marked and the trace line on screen together', async () => {
  const dense = pageOf('dense6-projector', traceOf(readFileSync(new URL('../../examples/dense6.txt', import.meta.url))));
  const wide = pageOf('wide-projector', traceOf(wideProblem));
  // A page for each problem, its window sized anew as a projector is
  // plugged in.
  for (const [fixture, every] of [[worked, true], [dense, false], [wide, false]]) {
    const url = `${fixture.url}#L1`;
    const page = await open(url, ...PROJECTORS[0]);
    for (const [width, height] of PROJECTORS) {
      await page.tab.setViewportSize({ width, height });
      const faults = await outOfView(page.tab, every);
      assert.deepEqual(faults.slice(0, 5), [], `${fixture.url.split('/').pop()} at ${width} x ${height}: ${faults.length} lines`);
      // The type a step larger for the back of the room by its key, and a
      // step smaller by its button (tests/page/backrow.test.mjs takes
      // every step).
      if (fixture === worked && (width === 1024 || width === 1280)) {
        const size = () => page.tab.evaluate(() => parseFloat(getComputedStyle(document.getElementById('code')).fontSize));
        const normal = await size();
        await page.tab.keyboard.press('+');
        assert.ok(await size() > normal * 1.2, `${width}: the type larger`);
        assert.equal(await page.tab.textContent('#type-size'), 'type 1.3\u00d7');
        const larger = await outOfView(page.tab, true);
        assert.deepEqual(larger.slice(0, 5), [], `the type larger at ${width} x ${height}: ${larger.length} lines`);
        await page.tab.click('#smaller');
        assert.equal(await size(), normal);
      }
    }
    await close(page, url);
  }
  // With a tour open above the panels, a stop's note long or short.
  const tour = encodeURIComponent('8 A short note.\n31 A long note, ' + 'of many words, '.repeat(40) + 'that scrolls.\n');
  const toured = await open(`${worked.url}#T=${tour}&L=8`, 1024, 768);
  assert.equal(await toured.tab.isVisible('#tour-panel'), true);
  assert.deepEqual((await outOfView(toured.tab, true)).slice(0, 5), [], 'a tour open at 1024 x 768');
  await close(toured, `${worked.url}#T=${tour}&L=8`);
});

// With a question open, at a projector's three sizes and on a phone: the
// exercise walked over the worked example, every question answered (each
// choice in turn, so that some are wrong), and the worked tour walked stop
// by stop, its questions answered.  Asked, the question with all its
// choices shows beside the candidate's cell, the statement marked and the
// trace line (on a phone, the strip that shows those three); answered, what
// it was worth with the way on.  Clicked as a script clicks, not as the
// browser's driver does, which scrolls what it clicks into view.
const ASKED_SIZES = [[1024, 768], [1280, 720], [1366, 768], [390, 844]];
const ASKED_MODES = {
  async exercise(tab, check) {
    await tab.evaluate(() => document.getElementById('exercise').click());
    const found = [];
    for (let k = 0; ; ++k) {
      const where = await tab.evaluate(() => location.hash);
      found.push(...(await check([['the question', '#quiz-question'], ['its choices', '#quiz-choices button, #quiz-form:not([hidden])']])).map((f) => `${where}: ${f}`));
      await tab.evaluate((n) => {
        const choices = document.querySelectorAll('#quiz-choices button');
        if (choices.length > 0) choices[n % choices.length].click();
        else {
          document.getElementById('quiz-number').value = String(n);
          document.getElementById('quiz-form').requestSubmit();
        }
      }, k);
      const done = await tab.evaluate(() => document.querySelector('#quiz-summary p') !== null);
      found.push(...(await check([['the feedback', '#quiz-feedback'], done ? ['the summary', '#quiz-summary p'] : ['next question', '#quiz-next']]))
        .map((f) => `${where}, answered: ${f}`));
      if (done) return [found, k + 1];
      await tab.evaluate(() => document.getElementById('quiz-next').click());
    }
  },
  async tour(tab, check) {
    const found = [];
    for (let stop = 1; ; ++stop) {
      const asks = await tab.isVisible('#tour-ask');
      found.push(...(await check([['the note', '#tour-note'], ...(asks ? [['the question', '#tour-ask-question'],
        ['its choices', '#tour-ask-choices button, #tour-ask-form:not([hidden])']] : [['next stop', '#tour-next']])])).map((f) => `stop ${stop}: ${f}`));
      if (asks) {
        await tab.evaluate(() => document.querySelector('#tour-ask-choices button').click());
        found.push(...(await check([['the feedback', '#tour-ask-feedback'], ['next stop', '#tour-next']])).map((f) => `stop ${stop}, answered: ${f}`));
      }
      if (await tab.evaluate(() => document.getElementById('tour-next').disabled)) return [found, stop];
      await tab.evaluate(() => document.getElementById('tour-next').click());
    }
  },
};

test('a question open, of the exercise or of a tour\'s stop: it, its choices and the three on screen together, at four sizes', async (t) => {
  const tour = encodeURIComponent(readFileSync(new URL('../../examples/worked.tour', import.meta.url), 'utf8'));
  const reader = readFileSync(new URL(worked.url)).includes('id="wasm-tour"');
  for (const [width, height] of ASKED_SIZES) {
    for (const [mode, walk] of Object.entries(ASKED_MODES)) {
      if (mode === 'tour' && !reader) {
        t.skip('the page holds no tour reader (no em++)');
        continue;
      }
      const url = mode === 'tour' ? `${worked.url}#T=${tour}&L=8` : `${worked.url}#L1`;
      const page = await open(url, width, height);
      // Besides what the mode asks for, what the learner looks at beside it.
      const check = async (items) => {
        await page.tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        return page.tab.evaluate(unseen, [...items, ...(width < 700 ? [['the strip', '#glance']]
          : [['the candidate', '#costs td.candidate', { optional: true }], ['the statement', '#code li[aria-current="step"]', { optional: true }],
            ['the trace line', '.tl.current', { start: true }]])]);
      };
      const [found, asked] = await walk(page.tab, check);
      assert.equal(asked, mode === 'tour' ? 5 : 15, `${mode} at ${width} x ${height}: the questions or stops walked`);
      assert.deepEqual(found.slice(0, 5), [], `${mode} at ${width} x ${height}: ${found.length} faults`);
      await close(page, url);
    }
  }
});

test('on a phone the strip under the controls shows the trace line, the candidate, the statement and the words, and stays', async () => {
  const url = `${worked.url}#L1`;
  const page = await open(url, 390, 844);
  const faults = await page.tab.evaluate(() => {
    const found = [];
    const text = (id) => document.getElementById(id).textContent;
    for (let n = 1; n <= 42; ++n) {
      if (n > 1) document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
      // Scrolled anywhere, the strip is right under the controls.
      window.scrollTo(0, (n % 3) * document.documentElement.scrollHeight / 3);
      const strip = document.getElementById('glance').getBoundingClientRect();
      const controls = document.getElementById('controls').getBoundingClientRect();
      if (Math.abs(strip.top - controls.bottom) > 1 || strip.bottom > innerHeight / 3) found.push(`line ${n}: the strip at ${strip.top}..${strip.bottom}`);
      const cell = document.querySelector('#costs td.candidate');
      const statement = document.querySelector('#code li[aria-current="step"] .stmt');
      const want = [`line ${n}`, document.querySelector('.tl.current') ? document.getElementById('line-text').textContent : '',
        cell ? cell.getAttribute('aria-label') : '', statement ? statement.textContent.trim() : '', text('step-text')];
      const got = ['glance-line', 'glance-trace', 'glance-cell', 'glance-statement', 'glance-step'].map(text);
      if (JSON.stringify(got) !== JSON.stringify(want)) found.push(`line ${n}: ${JSON.stringify(got)} for ${JSON.stringify(want)}`);
    }
    return found;
  });
  assert.deepEqual(faults.slice(0, 3), []);
  await close(page, url);
});


// Every line, by the key → as a learner steps: the statement marked inside
// the code's box, the candidate's cell inside the table's box and clear of
// its pinned headers, and neither box scrolled where what it must show was
// in view already.
test('at every line and every width the statement marked and the candidate are in view, and no box jumps', async () => {
  const wide = pageOf('wide-walk', traceOf(wideProblem));
  for (const fixture of [worked, wide]) {
    for (const [width, height] of SIZES) {
      const url = `${fixture.url}#L1`;
      const page = await open(url, width, height);
      const faults = await page.tab.evaluate(() => {
        const found = [];
        const code = document.getElementById('code');
        const table = document.getElementById('table-scroll');
        // Where e shows in box, against the part of the box that shows
        // (less what is pinned at its top and left): above or left of it
        // (< 0), in it (0), past it (> 0), for each axis.
        const where = (e, box, pinTop, pinLeft, dx = 0, dy = 0) => {
          const r = e.getBoundingClientRect(), b = box.getBoundingClientRect();
          const top = b.top + box.clientTop + pinTop, left = b.left + box.clientLeft + pinLeft;
          const side = (lo, hi, from, to) => (lo + 1 < from ? -1 : hi - 1 > to ? 1 : 0);
          return [side(r.top + dy, r.bottom + dy, top, b.top + box.clientTop + box.clientHeight),
            side(r.left + dx, r.right + dx, left, b.left + box.clientLeft + box.clientWidth)];
        };
        const held = Number(document.getElementById('line-count').textContent);
        for (let n = 2; n <= held; ++n) {
          const before = { code: code.scrollTop, top: table.scrollTop, left: table.scrollLeft };
          document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
          const statement = code.querySelector('li[aria-current="step"]');
          const cell = table.querySelector('td.candidate');
          if (statement) {
            if (where(statement, code, 0, 0).some((d) => d !== 0)) found.push(`line ${n}: the statement out of view`);
            const then = where(statement, code, 0, 0, 0, code.scrollTop - before.code);
            if (code.scrollTop !== before.code && then.every((d) => d === 0)) found.push(`line ${n}: the code jumped`);
          }
          if (cell) {
            const pinTop = table.querySelector('thead').getBoundingClientRect().height;
            const pinLeft = table.querySelector('thead .pairs').getBoundingClientRect().right - table.getBoundingClientRect().left - table.clientLeft;
            if (where(cell, table, pinTop, pinLeft).some((d) => d !== 0)) found.push(`line ${n}: the candidate out of view`);
            const then = where(cell, table, pinTop, pinLeft, table.scrollLeft - before.left, table.scrollTop - before.top);
            if ((table.scrollTop !== before.top || table.scrollLeft !== before.left) && then.every((d) => d === 0)) {
              found.push(`line ${n}: the table jumped`);
            }
          }
        }
        return found;
      });
      assert.deepEqual(faults.slice(0, 5), [], `${fixture.url.split('/').pop()} at ${width} x ${height}: ${faults.length} faults`);
      await close(page, url);
    }
  }
});

test('a 20 x 20 table of 10-digit costs keeps its headers and the candidate in view, its panels in place', async () => {
  const trace = traceOf(wideProblem).toString();
  const lines = trace.split('\n');
  const atColumn20 = lines.indexOf('i:20') + 2;  // " j:1" at column 20
  const wide = pageOf('wide', trace);
  for (const [width, height] of SIZES) {
    const url = `${wide.url}#L${atColumn20}`;
    const page = await open(url, width, height);
    const { tab } = page;
    await tab.evaluate((n) => { location.hash = '#L' + n; }, atColumn20 + 19 * 2);  // further down the scan of column 20
    const layout = () => tab.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round); };
      const scroll = document.getElementById('table-scroll').getBoundingClientRect();
      const inView = (e) => { const r = e.getBoundingClientRect(); return r.left >= scroll.left - 1 && r.right <= scroll.right + 1 && r.top >= scroll.top - 1 && r.bottom <= scroll.bottom + 1; };
      const candidate = document.querySelector('#costs td.candidate');
      const rowHead = candidate ? candidate.parentElement.querySelector('.rowhead') : null;
      return {
        panels: ['table-panel', 'trace-panel', 'code-panel', 'legend-panel'].map((id) => box(document.getElementById(id))),
        sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth,
        candidate: candidate ? inView(candidate) : null,
        rowHead: rowHead ? Math.round(rowHead.getBoundingClientRect().left - scroll.left) : null,
        columnHead: inView(document.querySelector('#costs th.current')),
        // X[1..20]'s value whole inside the code panel.
        variables: (() => {
          const panel = document.getElementById('code-panel').getBoundingClientRect();
          const value = [...document.querySelectorAll('#variables dd')].at(-2).getBoundingClientRect();
          return value.left >= panel.left && value.right <= panel.right && value.bottom <= panel.bottom;
        })(),
      };
    });
    const first = await layout();
    assert.equal(first.sideways, false, `${width} px: the page scrolls sideways`);
    assert.equal(first.candidate, true, `${width} px: the candidate out of view`);
    assert.equal(first.columnHead, true, `${width} px: column 20's header out of view`);
    assert.ok(first.rowHead !== null && first.rowHead <= 2, `${width} px: the row header scrolled away (${first.rowHead})`);
    assert.equal(first.variables, true, `${width} px: X[1..20] leaves the code panel`);
    // The panels keep their place and size, step after step.
    for (let step = 0; step < 60; ++step) {
      await tab.keyboard.press('ArrowLeft');
      assert.deepEqual((await layout()).panels, first.panels, `${width} px, step ${step + 1}`);
    }
    await close(page, url);
  }
});

test('play advances through the lines and pauses', async () => {
  const url = worked.url + '#L1';
  const page = await open(url);
  const { tab } = page;
  await tab.selectOption('#speed', '50');
  await tab.focus('#trace');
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

test('stepping through the echo fills the table row by row; a trace cut short says where it stops', async () => {
  const url = worked.url + '#L3';
  const page = await open(url);
  const pending = () => page.tab.evaluate(() => document.querySelectorAll('#costs td.pending').length);
  assert.equal(await pending(), 3);  // row 2 is not echoed yet: its three cells
  await page.tab.keyboard.press('ArrowRight');
  assert.equal(await pending(), 0);
  await close(page, url);
  const trace = readFileSync(workedTrace);
  const cut = pageOf('cut', trace.subarray(0, trace.indexOf('ITT7') + 2));
  const cutPage = await open(cut.url);
  await cutPage.tab.keyboard.press('End');
  const s = await shown(cutPage.tab);
  assert.equal(s.line, 30);
  assert.equal(s.notice, 'The trace stops at line 30, before the search ended.');
  assert.match(s.step, /before the search ended: the best so far is none yet\. That is no final answer/);
  await close(cutPage, cut.url);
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
  assert.deepEqual([s.line, s.highlighted], [387123, [387123]]);
  assert.equal(s.best, 'total 7: 1→1 2→2 3→3 4→4 5→5 6→6 7→7 (column → row)');
  // How long it took is reported, not held to a limit: the test's own limit
  // only catches a page that never gets there.
  console.log(`# 7 x 7: ${big.bytes} bytes, opened and at its end in ${seconds} s`);
  // The tree panel at the start, the middle and the end: a bounded number
  // of nodes, each with its line, and a click on one goes to that line.
  for (const line of [1, 193561, 387123]) {
    await page.tab.evaluate((n) => { location.hash = '#L' + n; }, line);
    await lineShown(page.tab, line);
    const nodes = await page.tab.evaluate(() => [...document.querySelectorAll('#tree-panel [data-line]')].map((e) => Number(e.dataset.line)));
    assert.ok(nodes.length <= 400, `line ${line}: ${nodes.length} tree nodes`);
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
  assert.equal(c.notice, 'This page holds the first 1000 lines of the trace (hozzarendeles-fa --max-lines) and read no further: it stops at line 1000. The program\'s answer: 7, rows 1, 2, 3, 4, 5, 6, 7 for columns 1 to 7.');
  await close(cappedPage, capped.url);
  // Its -1, and why, as the program's --json tells it.
  for (const [problem, why] of [['1 1\n1 1 100000\n', 'no assignment below the ceiling'],
    ['2 3\n3 1 1 2 1 3 1\n3 1 2 2 2 3 2\n', 'no assignment exists']]) {
    const none = pageOf('capped-none', traceOf(problem), ['--max-lines', '8']);
    const nonePage = await open(none.url);
    assert.equal((await shown(nonePage.tab)).notice, `This page holds the first 8 lines of the trace (hozzarendeles-fa --max-lines) and read no further: it stops at line 8. The program's answer: -1, ${why}.`);
    await close(nonePage, none.url);
  }
});
