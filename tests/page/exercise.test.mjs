// The page's exercise in a real browser (headless Chromium): walked by a
// student wrong half the time, no question opening answered or with its
// answer on screen; whether another row is considered asked after a row
// turned down, each question after its feedback; the kinds offered only
// where the search asks them, and why not the others; the feedback at the
// last line a page holds, and the mistakes summed up by their lines.  No
// console error and no request but the page itself.
//
//   node exercise.test.mjs HOZZARENDELES-FA HOZZARENDELES WORKED-TRACE
//
// Exit status 0 when every test passes, 1 when one fails, 77 (skipped) when
// there is no Chromium or no playwright-core.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { pageData } from './data.mjs';
import { browserTest, lineShown } from './pages.mjs';

const { fa, workedTrace, browser, pageOf, traceOf, worked, open, close } = await browserTest('exercise');
const require = createRequire(import.meta.url);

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

