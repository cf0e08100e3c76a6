// The lesson in a real browser (headless Chromium): a tour written in author
// mode, its link opened in a fresh browser and its stops walked by key, the
// exercise turned on from a stop (the bounds' answers then wait for the end); the page saved with its tour; a tour that
// names a line the trace does not have, refused with the line it names; the
// focus on a stop's question, and the next stop before its answer; the
// tree with the steps a better bound never takes greyed, as many as the
// bounds panel says; where the page holds the programs, a tour of a typed
// problem in one link.  No console error and no request but the page itself.
//
//   node lesson.test.mjs HOZZARENDELES-FA HOZZARENDELES EXAMPLES-DIR
//
// Exit status 77 (skipped) where there is no Chromium or playwright-core, or
// where the page holds no tour reader (no em++).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { closePage, launch, openPage, skip } from './browser.mjs';

const PageProblem = createRequire(import.meta.url)('../../page/problem.js');
const [fa, program, examples] = process.argv.slice(2);
// A page reads the tour of its address with the companion's reader built
// for WebAssembly, which it holds only where em++ built it.
const probe = spawnSync(fa, ['--html'], { input: spawnSync(program, [], { input: readFileSync(join(examples, 'worked.txt')) }).stderr, maxBuffer: 1 << 30 });
if (!probe.stdout.includes('id="wasm-tour"')) skip('the page holds no tour reader (em++ was missing at build time)');
const browser = await launch();
const dir = mkdtempSync(join(tmpdir(), 'hozzarendeles-lesson-'));
after(async () => {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
});

function pageOf(name, input) {
  const trace = spawnSync(program, [], { input }).stderr;
  const run = spawnSync(fa, ['--html'], { input: trace, maxBuffer: 1 << 30 });
  assert.equal(run.status, 0, run.stderr.toString());
  const file = join(dir, name + '.html');
  writeFileSync(file, run.stdout);
  return { url: pathToFileURL(file).href, programs: run.stdout.includes('id="wasm-hozzarendeles"') };
}
const worked = pageOf('worked', readFileSync(join(examples, 'worked.txt')));
const negative = '3 2\n2 1 5 2 -5\n1 2 5\n1 1 11\n';

// What the tour panel shows.
const tourShown = (tab) => tab.evaluate(() => {
  const shown = (id) => !document.getElementById(id).closest('[hidden]');
  return {
    line: Number(document.getElementById('line-number').textContent),
    panel: shown('tour-panel'),
    where: shown('tour-walk') ? document.getElementById('tour-where').textContent : null,
    note: shown('tour-walk') ? document.getElementById('tour-note').textContent : null,
    refused: shown('tour-refused') ? document.getElementById('tour-refused').textContent : null,
    markup: document.querySelector('#tour-note b') !== null,
  };
});
const lineShown = (tab, n) => tab.waitForFunction((m) => Number(document.getElementById('line-number').textContent) === m, n);

// Goes to line n by the line box, as a teacher choosing a stop would.
async function goTo(tab, n) {
  await tab.fill('#goto', String(n));
  await tab.press('#goto', 'Enter');
  await lineShown(tab, n);
}

test('a tour written in author mode opens from its link in a fresh browser, and its stops are walked by key', async () => {
  const url = worked.url + '#L1';
  const author = await openPage(browser, url);
  const { tab } = author;
  await tab.click('#author');
  assert.equal(await tab.evaluate(() => document.activeElement.id), 'tour-new-note');
  for (const [line, note] of [[14, 'Column 2 finds row 1 <b>taken</b>: column 1 holds it.'], [31, 'The first complete assignment: 7.'],
    [8, 'Row 1 is the first row column 1 considers.'], [42, 'A stop to delete.']]) {
    await goTo(tab, line);
    await tab.fill('#tour-new-note', note);
    await tab.click('#tour-add');
  }
  // Stop 3 (line 8) moved up twice, to the start; stop 4 deleted; stop 2's
  // note edited.
  await tab.click('#tour-stops li[data-k="2"] button[data-action="up"]');
  await tab.click('#tour-stops li[data-k="1"] button[data-action="up"]');
  await tab.click('#tour-stops li[data-k="3"] button[data-action="delete"]');
  await tab.fill('#tour-stops li[data-k="2"] textarea.tour-note-edit', 'The first   complete\nassignment, 7.');
  // Stop 3 asks the teacher's own question: refused until it has a right
  // choice, with the line of the question that says why.
  await tab.fill('#tour-stops li[data-k="2"] textarea.tour-question-edit', '? What is the bound now?\n- 100000\n- 4');
  assert.equal(await tab.textContent('#tour-question-error'), 'The question of stop 3 cannot be read: line 1: expected at least two '
    + 'choices after the question, one right ("+ ...") and the others not ("- ..."), found 2 with 0 right.');
  await tab.fill('#tour-stops li[data-k="2"] textarea.tour-question-edit', '? What is the bound now?\n- 100000\n+ 7');
  // The tour's title, in the link and over the tour.
  await tab.fill('#tour-title', 'The worked  example');
  assert.equal(await tab.title(), 'The worked example: hozzarendeles: the search, step by step');
  // What the exercise would ask at a stop's line, offered to the teacher.
  assert.equal(await tab.getAttribute('#tour-stops li[data-k="0"] textarea.tour-question-edit', 'title'), 'The exercise asks here: [all], [rows], [columns].');
  assert.equal(await tab.textContent('#tour-question-error'), '');
  const stops = await tab.evaluate(() => [...document.querySelectorAll('#tour-stops li')].map((li) => li.querySelector('.tour-go').textContent));
  assert.deepEqual(stops, ['line 8', 'line 14', 'line 31']);
  const link = await tab.inputValue('#tour-link');
  assert.match(link, /#T=%23\+The\+worked\+example%0A8\+Row\+1[^&]*%0A14\+[^&]*%0A31\+[^&]*%0A%3F\+What\+is\+the\+bound\+now%3F%0A-\+100000%0A%2B\+7%0A&L=8$/);
  assert.ok(PageProblem.parse(await tab.evaluate(() => location.hash)).tour.startsWith('# The worked example\n8 Row 1 is'));
  await closePage(author, url);

  // A fresh browser: no state but the link.
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const student = await context.newPage();
  const problems = [];
  student.on('pageerror', (e) => problems.push(e.message));
  await student.goto(link);
  await student.waitForSelector('.tl.current');
  let s = await tourShown(student);
  assert.deepEqual(s, { line: 8, panel: true, where: 'Stop 1 of 3, line 8', note: 'Row 1 is the first row column 1 considers.', refused: null, markup: false });
  assert.equal(await student.title(), 'The worked example: hozzarendeles: the search, step by step');
  await student.keyboard.press('t');
  s = await tourShown(student);
  assert.deepEqual([s.line, s.where, s.note, s.markup], [14, 'Stop 2 of 3, line 14', 'Column 2 finds row 1 <b>taken</b>: column 1 holds it.', false]);
  await student.keyboard.press('t');
  assert.deepEqual(await tourShown(student).then((x) => [x.line, x.where, x.note]), [31, 'Stop 3 of 3, line 31', 'The first complete\nassignment, 7.']);
  assert.deepEqual(await student.evaluate(() => [...document.querySelectorAll('#tour-ask-choices button')].map((b) => b.textContent)), ['100000', '7']);
  // t to a stop that asks: the focus on its question, its first choice.
  assert.equal(await student.evaluate(() => document.activeElement.closest('#tour-ask-choices') && document.activeElement.textContent), '100000');
  assert.equal(await student.isDisabled('#tour-next'), true);
  await student.keyboard.press('T');
  assert.equal((await tourShown(student)).line, 14);
  // Off the tour with the usual keys, and back.
  await student.keyboard.press('ArrowRight');
  await student.keyboard.press('d');
  s = await tourShown(student);
  assert.deepEqual([s.line, s.where], [16, 'Stop 2 of 3, line 14 \u2014 you are at line 16; r returns to it']);
  await student.keyboard.press('r');
  assert.equal((await tourShown(student)).line, 14);
  // A stop is a jump: Back returns to where the student wandered off.
  await student.goBack();
  await lineShown(student, 16);
  // The exercise, from a stop: it starts there, the stop's note in view.
  await student.keyboard.press('r');
  await student.click('#tour-exercise');
  assert.equal(await student.getAttribute('#exercise', 'aria-pressed'), 'true');
  s = await tourShown(student);
  assert.deepEqual([s.line, s.where, s.note], [14, 'Stop 2 of 3, line 14', 'Column 2 finds row 1 <b>taken</b>: column 1 holds it.']);
  // Its button, disabled now, hands the focus on to the tour's next that works.
  assert.equal(await student.evaluate(() => document.activeElement.matches('.tour-buttons button:enabled')), true);
  assert.equal(await student.isVisible('#quiz'), true);
  // The exercise asks what the search does: the bounds' answers wait for its end.
  const answers = () => student.evaluate(() => [...document.querySelectorAll('#bounds-table td.answer')].map((td) => td.innerText.trim()));
  assert.deepEqual(await answers(), ['at the end', 'at the end', 'at the end', 'at the end']);
  await student.keyboard.press('End');
  assert.deepEqual(await answers(), ['7:\nrows 2 1', '7:\nrows 2 1', '7:\nrows 2 1', '7:\nrows 2 1']);
  assert.deepEqual(problems, []);
  await context.close();
});

// A tour that asks: the exercise's question at stop 1, the teacher's own at
// stop 3.  Each is asked before the page shows what comes after its line,
// answered (wrongly, then rightly), and the record downloaded at the end
// holds the student's name (asked first), the date, the tour, the problem,
// the questions, the answers, the right ones and the score, and says it
// proves nothing; downloaded before the last question is answered, it
// holds that question but not its right answer.  The same tour from
// --tour, and in the page saved with it, asks the same.
test('a tour that asks: each stop\u2019s question before what follows, answered, and in the record downloaded', async () => {
  const text = '# The first steps\n8 The search begins.\n? [columns]\n13 Column 2 considers row 1.\n? [rows]\n14 Row 1 is taken.\n31 The first complete assignment.\n'
    + '? What is the bound from now on?\n- 100000\n+ 7\n- 4\n';
  const asking = (tab) => tab.evaluate(() => ({
    line: Number(document.getElementById('line-number').textContent),
    shown: !document.getElementById('tour-ask').closest('[hidden]'),
    question: document.getElementById('tour-ask-question').textContent,
    choices: [...document.querySelectorAll('#tour-ask-choices button')].map((b) => b.textContent),
    feedback: document.getElementById('tour-ask-feedback').textContent,
    lastShown: Math.max(...[...document.querySelectorAll('.tl')].map((e) => Number(e.dataset.line))),
    record: document.getElementById('tour-record-bar').hidden ? null : document.getElementById('tour-record-note').textContent,
  }));
  const file = join(dir, 'asks.tour');
  writeFileSync(file, text);
  const trace = spawnSync(program, [], { input: readFileSync(join(examples, 'worked.txt')) }).stderr;
  const fromFile = spawnSync(fa, ['--html', '--tour', file], { input: trace, maxBuffer: 1 << 30 });
  assert.equal(fromFile.status, 0, fromFile.stderr.toString());
  writeFileSync(join(dir, 'asks.html'), fromFile.stdout);
  for (const url of [worked.url + '#T=' + PageProblem.inAddress(text) + '&L=8', pathToFileURL(join(dir, 'asks.html')).href]) {
    const page = await openPage(browser, url);
    const { tab } = page;
    let q = await asking(tab);
    assert.deepEqual([q.line, q.shown, q.question, q.choices, q.feedback, q.lastShown, q.record],
      [8, true, 'The question at this stop: Jo_eset_kereses looks for a row for column 1, from row 1. Which row takes the column?',
        ['Row 1', 'Row 2', 'No row: the search steps back.'], '', 8, null], url);
    await tab.click('#tour-ask-choices button:text-is("Row 2")');
    q = await asking(tab);
    assert.deepEqual([q.choices, q.feedback], [[], 'Not this time: Row 1 takes column 1.']);
    assert.equal(q.lastShown > 8, true, 'answered, the trace goes on');
    // Stop 2 asks twice: what becomes of row 1, then, once that is read,
    // whether another row is considered; the trace waits for both.
    await tab.keyboard.press('t');
    await tab.click('#tour-ask-choices button:text-is("Turned down: a column before this one holds it.")');
    q = await asking(tab);
    assert.deepEqual([q.line, q.choices, q.feedback, q.lastShown], [13, [], 'Right: Turned down: a column before this one holds it.', 13]);
    await tab.click('#tour-ask-next');
    q = await asking(tab);
    assert.deepEqual([q.question, q.feedback], ['The question at this stop: Row 1 is turned down for column 2. Is there another row for the search to consider next?', '']);
    assert.equal(await tab.evaluate(() => document.activeElement.textContent), 'Another row: the row after row 1 is considered next for column 2.');
    await tab.keyboard.press('Enter');
    q = await asking(tab);
    assert.deepEqual([q.feedback, q.lastShown > 13], ['Right: Row 2 is considered next for column 2.', true]);
    await tab.keyboard.press('t');
    q = await asking(tab);
    assert.deepEqual([q.line, q.shown], [14, false]);
    await tab.keyboard.press('t');
    q = await asking(tab);
    assert.deepEqual([q.line, q.question, q.choices, q.lastShown], [31, 'The question at this stop: What is the bound from now on?', ['100000', '7', '4'], 31]);
    assert.match(q.record, /^3 of the tour's 4 questions answered, 2 right: .* It proves nothing: there is no server, so anyone can edit such a file or write one\.$/);
    // The record names the student: it is not written without a name.
    await tab.click('#tour-record');
    assert.equal(await tab.textContent('#tour-record-said'), 'Type your name first: the record names you.');
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'tour-record-name');
    await tab.fill('#tour-record-name', '  Anna Kov\u00e1cs ');
    const record = async () => {
      const [download] = await Promise.all([tab.waitForEvent('download'), tab.click('#tour-record')]);
      assert.match(download.suggestedFilename(), /^tour-answers-anna-kovacs-\d{4}-\d\d-\d\d\.txt$/);
      const saved = join(dir, 'answers.txt');
      await download.saveAs(saved);
      const text = readFileSync(saved, 'utf8');
      assert.match(text.split('\n')[3], /^Date: {4}\d{4}-\d\d-\d\d \d\d:\d\d \(this computer's clock\)$/);
      return text.split('\n').filter((_, k) => k !== 3).join('\n');
    };
    // A question left unanswered is in it, but not its right answer.
    const before = await record();
    assert.match(before, /Stop 4, line 31: What is the bound from now on\?\n  not answered\n\nScore: 2 of 4 right\./);
    assert.doesNotMatch(before, /right: {4}7/);
    await tab.click('#tour-ask-choices button:text-is("7")');
    assert.equal((await asking(tab)).feedback, 'Right: The right answer: 7');
    assert.equal(await record(), [
      'hozzarendeles: the questions of a tour of its search, and the answers given', '',
      'Student: Anna Kov\u00e1cs', 'Tour:    The first steps', '',
      'The problem, as the program reads it:', '  2 2', '  2 1 5 2 3', '  1 1 4', '',
      'Stop 1, line 8: Jo_eset_kereses looks for a row for column 1, from row 1. Which row takes the column?',
      '  answered: Row 2', '  right:    Row 1', '  not right', '',
      'Stop 2, line 13: Row 1 is considered for column 2. What becomes of it?',
      '  answered: Turned down: a column before this one holds it.', '  right:    Turned down: a column before this one holds it.', '  right', '',
      'Stop 2, line 13: Row 1 is turned down for column 2. Is there another row for the search to consider next?',
      '  answered: Another row: the row after row 1 is considered next for column 2.',
      '  right:    Another row: the row after row 1 is considered next for column 2.', '  right', '',
      'Stop 4, line 31: What is the bound from now on?', '  answered: 7', '  right:    7', '  right', '',
      'Score: 3 of 4 right.', '',
      'This record was written by the page in your browser. It proves nothing: there is no server, so anyone can edit such a file or write one.', ''].join('\n'));
    await closePage(page, url);
  }
});

// The next stop, asked for at a stop whose question is not answered: the
// page says so and stays; asked again, it goes on, the question left
// unanswered, by the key and by the button alike.
test('next stop on a question not answered says so, and goes on when asked again', async () => {
  const text = '8 The search begins.\n? [columns]\n14 Row 1 is taken.\n31 The first complete assignment.\n'
    + '? What is the bound from now on?\n- 100000\n+ 7\n';
  const url = worked.url + '#T=' + PageProblem.inAddress(text) + '&L=1';
  const page = await openPage(browser, url);
  const { tab } = page;
  const at = () => tab.evaluate(() => ({
    line: Number(document.getElementById('line-number').textContent),
    feedback: document.getElementById('tour-ask-feedback').textContent,
    focus: document.activeElement.closest('#tour-ask-choices') ? document.activeElement.textContent : document.activeElement.id,
  }));
  const warned = 'This stop\u2019s question is not answered yet: answer it, or press next stop (t) again to pass it by, unanswered.';
  // From line 1, t goes to stop 1, which asks: the focus on its first choice.
  await tab.keyboard.press('t');
  assert.deepEqual(await at(), { line: 8, feedback: '', focus: 'Row 1' });
  await tab.keyboard.press('t');
  assert.deepEqual(await at(), { line: 8, feedback: warned, focus: 'Row 1' });
  await tab.keyboard.press('t');
  assert.deepEqual((await at()).line, 14);
  // Back at it, the question still waits, unanswered; T is never held up.
  await tab.keyboard.press('T');
  assert.deepEqual(await at(), { line: 8, feedback: '', focus: 'Row 1' });
  await tab.click('#tour-next');
  assert.deepEqual(await at(), { line: 8, feedback: warned, focus: 'tour-next' });
  await tab.keyboard.press('Enter');
  assert.equal((await at()).line, 14);
  // Answered, a stop lets the student go on at once.
  await tab.keyboard.press('t');
  assert.deepEqual(await at(), { line: 31, feedback: '', focus: '100000' });
  await tab.keyboard.press('Enter');
  assert.match((await at()).feedback, /^Not this time: /);
  await closePage(page, url);
});

test('the page saved with its tour opens at the tour\u2019s first stop', async () => {
  const url = worked.url + '#T=' + PageProblem.inAddress('25 Column 2 from row 1.\n? [rows]\n14 Taken.\n') + '&L=25';
  const page = await openPage(browser, url);
  await page.tab.click('#author');
  const [download] = await Promise.all([page.tab.waitForEvent('download'), page.tab.click('#tour-save')]);
  const saved = join(dir, 'saved.html');
  await download.saveAs(saved);
  assert.equal(download.suggestedFilename(), 'tour.html');
  await closePage(page, url);
  const html = readFileSync(saved, 'utf8');
  assert.ok(html.startsWith('<!DOCTYPE html>'), html.slice(0, 40));
  const reopened = await openPage(browser, pathToFileURL(saved).href);
  const s = await tourShown(reopened.tab);
  assert.deepEqual([s.line, s.where, s.note], [25, 'Stop 1 of 2, line 25', 'Column 2 from row 1.']);
  // Its question with it.
  assert.equal(await reopened.tab.textContent('#tour-ask-question'), 'The question at this stop: Row 1 is considered for column 2. What becomes of it?');
  // Not answered: the first t says so, the second goes on.
  await reopened.tab.keyboard.press('t');
  await reopened.tab.keyboard.press('t');
  assert.equal((await tourShown(reopened.tab)).line, 14);
  await closePage(reopened, pathToFileURL(saved).href);
});

test('a tour that names a line the trace does not have is refused with the line it names', async () => {
  for (const [tour, words] of [
    ['14 ok\n500 too far\n', 'This tour cannot be walked: stop 2 names trace line 500, but the trace has 42 lines.'],
    ['14 ok\nfourteen\n', 'This tour cannot be walked: line 2: expected a trace line number (1 or more), then the stop\'s note, found "fourteen".'],
    ['14 ok\n? [costs]\n', 'This tour cannot be walked: stop 1 asks the exercise\'s question of [costs], but line 14 asks none of that kind.'],
  ]) {
    const url = worked.url + '#T=' + PageProblem.inAddress(tour) + '&L=3';
    const page = await openPage(browser, url);
    const s = await tourShown(page.tab);
    assert.deepEqual([s.line, s.where, s.refused], [3, null, words]);
    await page.tab.keyboard.press('t');
    assert.equal((await tourShown(page.tab)).line, 3);
    await closePage(page, url);
  }
});

test('the tree greys the steps a better bound never takes, as many as the bounds panel counts', async () => {
  const dense = pageOf('dense6', readFileSync(join(examples, 'dense6.txt')));
  const url = dense.url + '#L1499';
  const page = await openPage(browser, url, 1400, 1000);
  const { tab } = page;
  for (const [cut, name, greyed] of [['columns', 'cheapest free costs', 41], ['assignment', 'assignment bound', 50]]) {
    await tab.check(`#bounds-grey input[value="${cut}"]`);
    const seen = await tab.evaluate(() => ({
      forward: [...document.querySelectorAll('#tree .node.forward.unvisited')].length,
      labels: [...document.querySelectorAll('#tree .node.unvisited')].map((n) => n.nextElementSibling.textContent),
      said: document.getElementById('bounds-greyed').textContent,
    }));
    assert.equal(seen.forward, greyed, cut);
    assert.equal(seen.said, `The tree greys the ${greyed} of the program\u2019s 77 steps forward that the ${name} never takes.`);
    assert.ok(seen.labels.every((label) => label.includes(`never taken by the ${name}`)), cut);
  }
  await tab.check('#bounds-grey input[value=""]');
  assert.equal(await tab.evaluate(() => document.querySelectorAll('#tree .unvisited').length), 0);
  await closePage(page, url);
});

// A 7 x 7 whose tree is too big to draw whole: the finished subtrees are a
// node each, which counts the steps greyed in it; those counts and the
// nodes greyed one by one make the count the tree's note gives.
test('a subtree drawn as one node counts the steps greyed in it', async () => {
  const problem = '7 7\n7 1 41 2 5 3 15 4 17 5 85 6 91 7 61\n7 1 31 2 47 3 91 4 91 5 35 6 23 7 69\n7 1 15 2 35 3 71 4 45 5 77 6 9 7 25\n'
    + '7 1 33 2 9 3 37 4 71 5 53 6 65 7 33\n7 1 29 2 45 3 69 4 67 5 29 6 43 7 39\n7 1 37 2 55 3 7 4 39 5 87 6 13 7 23\n7 1 65 2 69 3 53 4 13 5 83 6 13 7 43\n';
  const made = pageOf('seven', problem);
  const page = await openPage(browser, made.url + '#L1');
  const { tab } = page;
  await tab.keyboard.press('End');
  await tab.check('#bounds-grey input[value="columns"]');
  const seen = await tab.evaluate(() => ({
    note: [...document.querySelectorAll('#tree .note')].map((p) => p.textContent).join(' '),
    collapsed: [...document.querySelectorAll('#tree .node.collapsed')].map((n) => ({
      greyed: Number((/(\d+) greyed$/.exec(n.textContent) || [0, 0])[1]), said: n.nextElementSibling.textContent })),
    one: document.querySelectorAll('#tree .node.forward.unvisited').length,
  }));
  const total = Number(/Greyed: (\d+) of the \d+ steps forward so far/.exec(seen.note)[1]);
  assert.ok(seen.collapsed.length > 3 && seen.collapsed.some((c) => c.greyed > 0), JSON.stringify(seen.collapsed));
  assert.equal(seen.collapsed.reduce((sum, c) => sum + c.greyed, 0) + seen.one, total);
  for (const c of seen.collapsed.filter((x) => x.greyed > 0)) {
    assert.match(c.said, new RegExp(`${c.greyed} of its \\d+ steps forward never taken by the cheapest free costs`));
  }
  await closePage(page, made.url + '#L1');
});

test('a tour of a problem typed in is one link', { skip: !worked.programs && 'the page holds no programs (no em++)' }, async () => {
  const url = worked.url + PageProblem.fragment(negative, 32, '32 Here the cut loses the cheaper assignment.\n');
  const page = await openPage(browser, url);
  const { tab } = page;
  await tab.waitForFunction(() => document.getElementById('result').textContent !== '');
  const s = await tourShown(tab);
  assert.deepEqual([s.line, s.where, s.note], [32, 'Stop 1 of 1, line 32', 'Here the cut loses the cheaper assignment.']);
  assert.match(await tab.textContent('#bounds-summary'), /not a bound at all/);
  await closePage(page, url);
});
