// The page of hozzarendeles-fa --html in a real browser (headless Chromium):
// the worked example at a line, with its code panel; no fate before its
// line; the steps and keys, the buttons that can do nothing disabled; Back
// after a jump; the tree kept whole after a click; the ending and a cheaper
// assignment lost; the tree as one Tab stop with the keys of a tree; play;
// the echo filling the table; a 7 x 7 enumeration that opens and reaches
// its end.  No console error and no request but the page itself.  The
// exercise is exercise.test.mjs's, the layout at every size layout.test.mjs's.
//
//   node page.test.mjs HOZZARENDELES-FA HOZZARENDELES WORKED-TRACE
//
// Exit status 0 when every test passes, 1 when one fails, 77 (skipped) when
// there is no Chromium or no playwright-core.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { pageData } from './data.mjs';
import { browserTest, lineShown, shown, treeNodes, variables } from './pages.mjs';

const { fa, program, workedTrace, browser, pageOf, traceOf, worked, SIZES, open, close } = await browserTest('page');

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
