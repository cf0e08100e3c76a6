// The page for everyone, in a real browser (headless Chromium): an audit by
// axe-core (from the npm registry, beside playwright-core) of the worked
// example, the 6 x 6 problem and a 20 x 20 page, at the start, the middle and
// the end, at 1400 x 1000, 1000 x 800 and 390 x 844, with the editor open in
// text and in table mode where the page holds the programs, with the
// exercise on (a question, its summary) and while a Run goes on: no
// violation at any impact.  Besides the audit: every tree node and
// table cell is reached and named by its state, the step's sentence is
// announced, every control is reached by Tab.  The tour and the bounds
// compared, a student's (a stop asking, the exercise on beside it, the
// record offered at the end) and a teacher's, at the three sizes; a
// question open at a projector's sizes and a phone's.
//
//   node a11y.test.mjs HOZZARENDELES-FA HOZZARENDELES EXAMPLES-DIR
//
// Exit status 77 (skipped) where there is no Chromium, no playwright-core or
// no axe-core, or (after the rest has run) no tour reader in the page.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { audit, closePage, launch, needAxe, openPage } from './browser.mjs';
import { TWENTY, pageMaker } from './pages.mjs';

const [fa, program, examples] = process.argv.slice(2);
needAxe();

const browser = await launch();
const dir = mkdtempSync(join(tmpdir(), 'hozzarendeles-a11y-'));
after(async () => {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
});

const { traceOf, pageOf: pageOfTrace } = pageMaker(fa, program, dir);
// The page of a problem, and how many lines its trace has.
function pageOf(name, problem) {
  const trace = traceOf(problem);
  return { ...pageOfTrace(name, trace), lines: trace.toString().split('\n').length - 1 };
}

const pages = [
  ['worked', readFileSync(join(examples, 'worked.txt'), 'utf8')],
  ['dense6', readFileSync(join(examples, 'dense6.txt'), 'utf8')],
  ['twenty', TWENTY],
];

const counts = { audits: 0 };

for (const [name, problem] of pages) {
  test(`${name}: no violation at the start, the middle and the end, at three sizes`, async () => {
    const made = pageOf(name, problem);
    const middle = Math.ceil(Math.min(made.lines, 1000000) / 2);
    for (const [width, height] of [[1400, 1000], [1000, 800], [390, 844]]) {
      for (const line of [1, middle, made.lines]) {
        const url = `${made.url}#L${line}`;
        const page = await openPage(browser, url, width, height);
        const found = await audit(page.tab);
        ++counts.audits;
        assert.deepEqual(found, [], `${name} at line ${line}, ${width} px`);
        if (line === middle || (line === made.lines && name === 'worked')) {
          // The exercise: a question in the middle, the summary at the end.
          await page.tab.click('#exercise');
          await page.tab.waitForSelector(line === middle ? '#quiz-choices button, #quiz-form:not([hidden])' : '#quiz-summary p');
          assert.deepEqual(await audit(page.tab), [], `${name}, the exercise at line ${line}, ${width} px`);
          ++counts.audits;
          await page.tab.click('#exercise');
        }
        if (made.programs && line === middle) {
          // The editor in table mode.
          await page.tab.click('#edit-mode');
          await page.tab.waitForSelector('#grid-scroll input');
          assert.deepEqual(await audit(page.tab), [], `${name}, table mode, ${width} px`);
          ++counts.audits;
        }
        if (made.programs && name === 'twenty' && line === made.lines) {
          // A Run going on (a dense 20 x 20, whose trace is longer than the page holds): its progress and Stop.
          const row = (r) => Array.from({ length: 20 }, (_, c) => `${c + 1} ${((r * 7 + c * 13) % 50) + 1}`).join(' ');
          await page.tab.fill('#problem', `20 20\n${Array.from({ length: 20 }, (_, r) => `20 ${row(r)}`).join('\n')}\n`);
          await page.tab.click('#run');
          await page.tab.waitForSelector('#stop:not([hidden])');
          assert.deepEqual(await audit(page.tab), [], `${name}, a Run going on, ${width} px`);
          ++counts.audits;
          await page.tab.click('#stop');
        }
        await closePage(page, url);
      }
    }
  });
}

// The tour's questions need the page's tour reader, built by em++: where
// it is missing, that test is skipped, and so is the whole run (77), never
// passed.
const hasReader = pageOf('probe', pages[0][1]).reader;
process.on('exit', (code) => { if (code === 0 && !hasReader) process.exitCode = 77; });

test('the tour and the bounds compared: no violation, a student\'s (asked, with the exercise, the record) and a teacher\'s, at three sizes',
  { skip: !hasReader && 'the page holds no tour reader (no em++)' }, async () => {
  const made = pageOf('lesson', pages[1][1]);
  // The first stop's note longer than its box, which scrolls.
  const tour = encodeURIComponent('142 Here a better bound stops: 227 + 60 = 287 > 251.\\n' + 'Its search never comes here. '.repeat(12)
    + '\n? [costs]\n899 Row 6 is the last row.\n? [cuts]\n'
    + '900 Column 6 has no row left.\n? What does the search do now?\n+ It steps back to column 5.\n- It stops.\n').replace(/%20/g, '+');
  for (const [width, height] of [[1400, 1000], [1000, 800], [390, 844]]) {
    const url = `${made.url}#T=${tour}&L=142`;
    const page = await openPage(browser, url, width, height);
    const { tab } = page;
    assert.equal(await tab.isVisible('#tour-panel'), true);
    assert.equal(await tab.evaluate(() => document.getElementById('tour-note').scrollHeight > document.getElementById('tour-note').clientHeight), true);
    await tab.check('#bounds-grey input[value="assignment"]');
    // The stop's question asked, then the exercise on beside it.
    assert.equal(await tab.isVisible('#tour-ask-number'), true);
    assert.deepEqual(await audit(tab), [], `a student's tour, its stop asking, ${width} px`);
    await tab.click('#tour-exercise');
    assert.equal(await tab.isVisible('#quiz'), true);
    assert.deepEqual(await audit(tab), [], `a student's tour with the exercise, ${width} px`);
    // Answered, and on to the last stop, which asks and offers the record;
    // stop 2's question passed by, unanswered, at the second press.
    await tab.fill('#tour-ask-number', '227');
    await tab.press('#tour-ask-number', 'Enter');
    await tab.click('#tour-next');
    await tab.click('#tour-next');
    assert.match(await tab.textContent('#tour-ask-feedback'), /not answered yet/);
    await tab.click('#tour-next');
    await tab.click('#tour-ask-choices button >> nth=0');
    assert.equal(await tab.isVisible('#tour-record'), true);
    assert.deepEqual(await audit(tab), [], `a student's tour at its end, its record offered, ${width} px`);
    counts.audits += 2;
    await tab.click('#author');
    assert.deepEqual(await audit(tab), [], `a teacher's tour, ${width} px`);
    counts.audits += 2;
    const sideways = await tab.evaluate(() => document.documentElement.scrollWidth > document.documentElement.clientWidth);
    assert.equal(sideways, false, `${width} px: the page scrolls sideways`);
    await closePage(page, url);
  }
});

// At a projector's sizes and a phone's, the worked tour at its stop that
// asks, answered, and the exercise at a question of five choices, answered:
// in their compact layouts, no violation.
test('a question open at a projector\'s sizes and a phone\'s: the tour\'s stop and the exercise, asked and answered, no violation',
  { skip: !hasReader && 'the page holds no tour reader (no em++)' }, async () => {
  const made = pageOf('asked', pages[0][1]);
  const tour = encodeURIComponent(readFileSync(join(examples, 'worked.tour'), 'utf8'));
  for (const [width, height] of [[1024, 768], [1280, 720], [1366, 768], [390, 844]]) {
    for (const [url, choices] of [[`${made.url}#T=${tour}&L=8`, '#tour-ask-choices button'], [`${made.url}#L20`, '#quiz-choices button']]) {
      const page = await openPage(browser, url, width, height);
      const { tab } = page;
      if (choices.startsWith('#quiz')) await tab.click('#exercise');
      await tab.waitForSelector(choices);
      assert.deepEqual(await audit(tab), [], `${url.split('#')[1].slice(0, 12)} asked, ${width} x ${height}`);
      await tab.evaluate((c) => document.querySelector(c).click(), choices);
      assert.deepEqual(await audit(tab), [], `${url.split('#')[1].slice(0, 12)} answered, ${width} x ${height}`);
      counts.audits += 2;
      await closePage(page, url);
    }
  }
});

test('every tree node and table cell is reached and named by its state; the step is announced', async () => {
  const made = pageOf('worked-names', pages[0][1]);
  const url = made.url + '#L27';
  const page = await openPage(browser, url);
  const { tab } = page;
  const names = await tab.evaluate(() => ({
    cells: [...document.querySelectorAll('#costs td')].map((td) => td.getAttribute('aria-label')),
    // A node's name: what it shows, then its states.
    nodes: [...document.querySelectorAll('#tree [role="treeitem"]')].map((li) => [li.tagName,
      li.getAttribute('aria-labelledby').split(' ').map((id) => document.getElementById(id).textContent).join('')]),
    live: document.getElementById('step-text').getAttribute('aria-live'),
    current: document.querySelectorAll('#code [aria-current="step"]').length,
  }));
  assert.ok(names.cells.includes('row 2, column 1: 4, held'), JSON.stringify(names.cells));
  assert.ok(names.cells.includes('row 1, column 2: 3, takes the column'), JSON.stringify(names.cells));
  assert.ok(names.cells.includes('row 2, column 2: no cost'), JSON.stringify(names.cells));
  assert.ok(names.nodes.length > 0 && names.nodes.every(([tag, label]) => tag === 'LI' && /line \d+$/.test(label)), JSON.stringify(names.nodes));
  assert.ok(names.nodes.some(([, label]) => label.startsWith('column 1: row 2, running 4, on the search\u2019s path')), JSON.stringify(names.nodes));
  assert.equal(names.live, 'polite');
  assert.equal(names.current, 1);
  // Tab reaches the controls, the panels that scroll and the tree, whose
  // nodes are one Tab stop.
  const reached = new Set();
  for (let k = 0; k < 60; ++k) {
    await tab.keyboard.press('Tab');
    reached.add(await tab.evaluate(() => (document.activeElement.getAttribute('role') === 'treeitem' ? 'treeitem' : document.activeElement.id || document.activeElement.className)));
  }
  for (const id of ['next', 'play', 'next-forward', 'speed', 'slider', 'goto', 'exercise', 'author', 'larger', 'table-scroll', 'code', 'trace', 'treeitem', 'bounds-scroll']) {
    assert.ok(reached.has(id), `Tab does not reach #${id}: ${[...reached].join(' ')}`);
  }
  await closePage(page, url);
  console.log(`# ${counts.audits} audits`);
});
