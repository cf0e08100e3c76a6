// A class in a real browser (headless Chromium, the pages' policy on): a
// teacher and three students, each in a browser of their own, walk a tour
// with questions through a stand-in for the room's network.  The teacher
// sees who joins, each stop's answers as bars with the right one marked and
// who has not answered, holds the class at a stop (no student walks past
// it, and who is past it is taken back) and lets it go on.  The class is killed while a student answers; her
// answers wait in her page, which says so, and go in once the class is
// started again, once each although the first reply is lost; opened again,
// her page goes on where she was, by the token her browser kept.  An answer
// to the exercise and a decision of "you be the search" count in the
// scores.  The CSV the teacher downloads holds what each student answered.  Names are shown as
// text; the teacher's page and a student's pass axe-core's audit.
//
//   node classroom.test.mjs HOZZARENDELES-CLASS
//
// Exit status 77 (skipped) where there is no Chromium or playwright-core.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { kill, log, portOf, relay, start, stop } from '../class/server.mjs';
import { audit, launch, needAxe } from './browser.mjs';

const [program, examples] = process.argv.slice(2);
needAxe();
const browser = await launch();
const dir = mkdtempSync(join(tmpdir(), 'hozzarendeles-classroom-'));
writeFileSync(join(dir, 'worked.txt'), readFileSync(join(examples, 'worked.txt')));
writeFileSync(join(dir, 'lesson.tour'), [
  '8 The search begins.', '? [rows]',
  '13 Column 2 considers row 1.', '? [rows]',
  '31 The first complete assignment, total 7.', '? Which row does column 2 consider next?', '- Row 1', '+ Row 2', '- None: no row is left',
  '42 The search is over.', ''].join('\n'));
const args = ['--tour', 'lesson.tour', 'worked.txt'];
let c = null, net = null;
after(async () => {
  await browser.close();
  if (c) await stop(c);
  if (net) await net.close();
  rmSync(dir, { recursive: true, force: true });
});
const LONG = { timeout: 120000 };  // what waits for the class's server: every poll, under any load

// A page in a browser of its own (its own storage): console errors other
// than the requests that failed while the class was down, and every
// request, kept.
async function open(url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const tab = await context.newPage();
  const problems = [], requests = [];
  tab.on('console', (m) => { if (m.type() === 'error' && !/^Failed to load resource/.test(m.text())) problems.push(m.text()); });
  tab.on('pageerror', (e) => problems.push(e.message));
  tab.on('request', (r) => requests.push(r.url()));
  await tab.goto(url);
  return { tab, context, problems, requests };
}

// The rows of a CSV (RFC 4180: a field in quotes may hold commas, line
// breaks and doubled quotes), as a gradebook reads it.
function parseCsv(text) {
  const rows = [];
  let row = [], field = '', quoted = false;
  for (let k = 0; k < text.length; ++k) {
    const ch = text[k];
    if (quoted) {
      if (ch === '"' && text[k + 1] === '"') { field += '"'; ++k; } else if (ch === '"') quoted = false; else field += ch;
    } else if (ch === '"') quoted = true;
    else if (ch === ',') { row.push(field); field = ''; } else if (ch === '\r' && text[k + 1] === '\n') {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
      ++k;
    } else field += ch;
  }
  assert.deepEqual([row, field], [[], ''], 'the last row ends with CRLF');
  return rows;
}

const status = (tab) => tab.textContent('#class-status');
const lineOf = (tab) => tab.evaluate(() => Number(document.getElementById('line-number').textContent));
// Answers the question asked with its choice at place k (the exercise's
// choices in their order: for what becomes of a row, 0 takes the column
// and 4 is taken; for another row, 0 yes and 1 no); returns the question
// and the choice, in the page's words.
async function choose(tab, k) {
  const asked = (await tab.textContent('#tour-ask-question')).replace(/^The question at this stop: /, '');
  const button = tab.locator('#tour-ask-choices button').nth(k);
  const words = await button.textContent();
  await button.click();
  return { asked, words };
}
const TAKES = 0, TAKEN = 4, YES = 0, NO = 1;
// The teacher's view of stop k: each question's bars and who is missing.
const stopShown = (tab, k) => tab.evaluate((n) => [...document.querySelectorAll(`#stop-${n} figure`)].map((f) => ({
  prompt: f.querySelector('.prompt').textContent,
  bars: [...f.querySelectorAll('.bar')].map((b) => b.getAttribute('aria-label')),
  missing: f.querySelector('.missing').textContent,
})), k);

// The class begun: the teacher's page, and three students who join.
async function begin() {
  c = await start(program, args, dir);
  net = await relay();
  net.to(portOf(c.base));
  const teacher = await open(`${net.base}/teacher#${c.key}`);
  await teacher.tab.waitForFunction(() => document.getElementById('joined').textContent === 'Nobody yet.', null, LONG);

  const names = ['Anna Kov\u00e1cs', 'Bob', '<img src=x onerror="document.title=1">Eve'];
  const students = [];
  for (const name of names) {
    const s = await open(`${net.base}/${c.code}`);
    assert.match(await status(s.tab), /^Join the class/);
    await s.tab.fill('#class-name', name);
    await s.tab.click('#class-join button');
    await s.tab.waitForFunction(() => /^You are in the class as/.test(document.getElementById('class-status').textContent), null, LONG);
    students.push(s);
  }
  const [anna, bob, eve] = students.map((s) => s.tab);
  assert.equal(await status(anna), 'You are in the class as \u201cAnna Kov\u00e1cs\u201d. Every answer you gave is with the class\u2019s server.');
  await teacher.tab.waitForFunction(() => document.querySelectorAll('#students li').length === 3, null, LONG);
  assert.deepEqual(await teacher.tab.$$eval('#students li', (li) => li.map((e) => e.textContent)), names, 'names as text');
  assert.equal(await teacher.tab.evaluate(() => document.querySelectorAll('img').length), 0, 'no markup of a student\u2019s reaches the page');
  return { teacher, names, students, anna, bob, eve };
}

// Stop 1: what becomes of row 1 at column 1.  Then held at stop 2: the
// students go to it, and no further, by the tour or by the lines.  Returns
// the words of the answers given.
async function stopsOneAndTwo({ teacher, anna, bob, eve }) {
  const row = await choose(anna, TAKES);
  const take = row.words;
  const taken = (await choose(bob, TAKEN)).words;
  await choose(eve, TAKES);
  await teacher.tab.waitForFunction(() => /3 of 3 answered/.test(document.querySelector('#stop-1 .tally')?.textContent), null, LONG);
  assert.deepEqual(await stopShown(teacher.tab, 1), [{ prompt: row.asked, bars: [`${take}: 2 (67%), right`, `${taken}: 1 (33%)`],
    missing: 'Everyone has answered.' }]);

  await teacher.tab.click('#hold-2');
  for (const tab of [anna, bob, eve]) {
    await tab.waitForFunction(() => !document.getElementById('tour-held').hidden, null, LONG);
    await tab.keyboard.press('t');
    assert.equal(await lineOf(tab), 13);
    assert.equal(await tab.isDisabled('#tour-next'), true);
    await tab.keyboard.press('t');
    await tab.keyboard.press('End');
    assert.equal(await lineOf(tab), 13, 'held at the stop');
  }
  assert.equal(await anna.textContent('#tour-held'), 'Your teacher holds the class at stop 2: the tour goes on past it once they let it go on.');
  assert.equal(await teacher.tab.getAttribute('#hold-2', 'aria-pressed'), 'true');
  const row2 = await choose(anna, TAKEN);
  await anna.click('#tour-ask-next');
  const left = await choose(anna, YES);
  await choose(bob, TAKES);
  await bob.click('#tour-ask-next');
  const no = (await choose(bob, NO)).words;
  await teacher.tab.click('#hold-2');
  return { take, taken, row2, left, yes: left.words, no };
}

// Stop 3, the teacher's own question, graded by the server; then held at a
// stop behind the students: who is past it is taken back to it.
async function stopThreeAndBack({ teacher, names, anna, bob, eve }) {
  for (const tab of [anna, bob]) {
    await tab.waitForFunction(() => document.getElementById('tour-held').hidden, null, LONG);
    await tab.keyboard.press('t');
    assert.equal(await lineOf(tab), 31);
  }
  await choose(anna, 1);
  await anna.waitForFunction(() => document.getElementById('tour-ask-feedback').textContent === 'Right: The right answer: Row 2', null, LONG);
  await choose(bob, 0);
  await bob.waitForFunction(() => /^Not this time: The right answer: Row 2$/.test(document.getElementById('tour-ask-feedback').textContent), null, LONG);
  await teacher.tab.waitForFunction(() => /2 of 3 answered/.test(document.querySelector('#stop-3 .tally')?.textContent), null, LONG);
  assert.deepEqual(await stopShown(teacher.tab, 3), [{ prompt: 'Which row does column 2 consider next?',
    bars: ['Row 1: 1 (50%)', 'Row 2: 1 (50%), right', 'None: no row is left: 0 (0%)'],
    missing: `Not answered yet: ${names[2]}` }]);

  await teacher.tab.click('#hold-1');
  for (const tab of [anna, eve]) {
    await tab.waitForFunction(() => Number(document.getElementById('line-number').textContent) === 8, null, LONG);
    assert.equal(await tab.isDisabled('#tour-next'), true);
  }
  await teacher.tab.click('#hold-1');
  await eve.waitForFunction(() => document.getElementById('tour-held').hidden, null, LONG);
  await eve.keyboard.press('t');
  assert.equal(await lineOf(eve), 13);
}

// The class killed: Eve answers meanwhile, and her page says they wait.
// Started again on its file, behind the same address, the first reply to
// Eve's answers lost on the way: they are there, each once, and her page
// opened again goes on.
async function killedAndStartedAgain({ teacher, names, eve }, said) {
  net.down();
  await kill(c);
  await choose(eve, TAKEN);
  await eve.click('#tour-ask-next');
  await choose(eve, YES);
  await eve.keyboard.press('t');
  await choose(eve, 1);
  assert.equal(await eve.textContent('#tour-ask-feedback'),
    'Your answer is sent to the class, whose server grades it: the grade and the right answer come back here.');
  await eve.waitForFunction(() => /^You are in the class as .*3 answers wait to be sent: the class\u2019s server cannot be reached\. They are kept in this page and sent again until the server has them\.$/
    .test(document.getElementById('class-status').textContent), null, LONG);
  await teacher.tab.waitForFunction(() => /cannot be reached/.test(document.getElementById('connection').textContent), null, LONG);

  c = await start(program, args, dir);
  net.loseReplies(1);
  net.to(portOf(c.base));
  await eve.waitForFunction(() => /Every answer you gave is with the class\u2019s server\.$/.test(document.getElementById('class-status').textContent), null, LONG);
  await eve.waitForFunction(() => document.getElementById('tour-ask-feedback').textContent === 'Right: The right answer: Row 2', null, LONG);
  await teacher.tab.waitForFunction(() => /3 of 3 answered/.test(document.querySelector('#stop-3 .tally')?.textContent), null, LONG);
  assert.deepEqual((await stopShown(teacher.tab, 3))[0].bars, ['Row 1: 1 (33%)', 'Row 2: 2 (67%), right', 'None: no row is left: 0 (0%)']);
  assert.deepEqual((await stopShown(teacher.tab, 2)).map((q) => [q.prompt, q.bars]), [
    [said.row2.asked, [`${said.taken}: 2 (67%), right`, `${said.take}: 1 (33%)`]],
    [said.left.asked, [`${said.yes}: 2 (67%), right`, `${said.no}: 1 (33%)`]]]);
  // Her page opened again: the class knows her by the token her browser
  // kept, her answers are there, and the tour is the class's.
  assert.doesNotMatch(await eve.evaluate(() => location.hash), /T=/, 'the address does not carry the class\u2019s tour');
  await eve.reload();
  await eve.waitForFunction(() => /^You are in the class as \u201c<img.*Every answer you gave is with the class\u2019s server\.$/
    .test(document.getElementById('class-status').textContent), null, LONG);
  assert.equal(await eve.isVisible('#class-join'), false);
  assert.equal(await eve.isVisible('#author'), false, 'no tour of her own to write');
  assert.deepEqual([await lineOf(eve), await eve.textContent('#tour-where')], [31, 'Stop 3 of 4, line 31']);
  await eve.waitForFunction(() => document.getElementById('tour-ask-feedback').textContent
    === 'You answered \u201cRow 2\u201d: right. The right answer: Row 2', null, LONG);
  const eves = (await log(c)).filter((e) => e.event === 'answer' && e.name === names[2]);
  assert.deepEqual(eves.map((e) => e.question), ['stop 1: rows@8', 'stop 2: rows@13', 'stop 2: left@13', 'stop 3: own'], 'each once');
}

// The exercise's answers and "you be the search"'s decisions go to the
// class too: Bob answers one of the exercise's questions, Anna makes the
// search's first decision, graded at each step.  Returns whether Bob's was
// right, as the teacher counts it.
async function exerciseAndPerform({ teacher, names, anna, bob }) {
  await bob.click('#exercise');
  await bob.selectOption('#quiz-kind', 'rows');
  await bob.locator('#quiz-choices button').first().click();
  const bobRight = (await bob.getAttribute('#quiz-feedback', 'class')) === 'right' ? '1' : '0';
  await anna.click('#perform');
  await anna.check('input[name="perform-source"][value="page"]');
  await anna.check('input[name="perform-grading"][value="each"]');
  await anna.click('#perform-begin');
  await anna.waitForSelector('#perform-table button.choice');
  await anna.keyboard.press('1');
  assert.match(await anna.textContent('#perform-feedback'), /^Right/);
  await teacher.tab.waitForFunction(() => {
    const rows = document.querySelectorAll('#scores-rows tr');
    return rows.length === 3 && rows[0].cells[3].textContent === '1 of 1' && rows[1].cells[2].textContent.endsWith(' of 1');
  }, null, LONG);
  assert.deepEqual(await teacher.tab.$$eval('#scores-rows tr', (rows) => rows.map((tr) => [...tr.children].map((c) => c.textContent))), [
    ['Anna Kov\u00e1cs', '4 of 4', '0 of 0', '1 of 1'], ['Bob', '0 of 4', `${bobRight} of 1`, '0 of 0'], [names[2], '4 of 4', '0 of 0', '0 of 0']]);
  return bobRight;
}

test('a teacher and three students: the chart, the hold, a student\u2019s answers made while the class is down, the CSV', async () => {
  const cls = await begin();
  const said = await stopsOneAndTwo(cls);
  await stopThreeAndBack(cls);
  await killedAndStartedAgain(cls, said);
  const bobRight = await exerciseAndPerform(cls);
  const { teacher, names, students, eve } = cls;
  const { take, taken, yes, no } = said;

  // The CSV, as the teacher downloads it.
  const [download] = await Promise.all([teacher.tab.waitForEvent('download'), teacher.tab.click('#export-csv')]);
  const csv = readFileSync(await download.path(), 'utf8');
  const rows = parseCsv(csv.replace(/^\ufeff/, ''));
  assert.deepEqual(rows[0].slice(0, 2), ['name', 'number']);
  const answers = (row) => [row[0], ...row.slice(3)];
  assert.deepEqual(rows.slice(1).map(answers), [
    ['Anna Kov\u00e1cs', take, 'yes', taken, 'yes', yes, 'yes', 'Row 2', 'yes', '4', '4', '0', '0', '1', '1'],
    ['Bob', taken, 'no', take, 'no', no, 'no', 'Row 1', 'no', '0', '4', '1', bobRight, '0', '0'],
    [names[2], take, 'yes', taken, 'yes', yes, 'yes', 'Row 2', 'yes', '4', '4', '0', '0', '0', '0'],
  ]);

  assert.deepEqual(await audit(teacher.tab), [], 'the teacher\u2019s page');
  assert.deepEqual(await audit(eve), [], 'a student\u2019s page in the class');
  for (const page of [teacher, ...students]) {
    assert.deepEqual(page.problems, [], 'console errors');
    assert.deepEqual(page.requests.filter((r) => !r.startsWith(net.base) && !r.startsWith('blob:')), [], 'requests other than the class\u2019s');
    await page.context.close();
  }
});
