// The page's problem text and address (page/problem.js) under node:test: the
// problem written out from a trace's echo is read by the program into the
// same table and searched the same way (the whole trace and result the
// same), for every whole-run case and for rows whose count a pair for column
// 0 changed; a problem survives the address byte for byte; the address is
// read back, and one that cannot be read says so.
//
//   node problem.test.mjs HOZZARENDELES HOZZARENDELES-FA CASES-DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';

import { pageData } from './data.mjs';

const require = createRequire(import.meta.url);
const PageProblem = require('../../page/problem.js');
const PageState = require('../../page/state.js');

const [program, fa, cases] = process.argv.slice(2);

const run = (input) => {
  const r = spawnSync(program, [], { input, maxBuffer: 1 << 30 });
  return { status: r.status, out: r.stdout.toString(), err: r.stderr.toString() };
};

// Holds the problem written out from the trace of input to input itself:
// the same trace and result, byte for byte.
function sameSearch(name, input) {
  const original = run(input);
  assert.equal(original.status, 0, name);
  const own = PageProblem.fromTrace(PageState.traceOf(pageData(fa, original.err)));
  assert.ok(own.exact, `${name}: ${own.why}`);
  assert.deepEqual(run(own.text), original, `${name}: written out as\n${own.text}`);
  return own.text;
}

test('the problem written out from the trace of every whole-run case searches the same', () => {
  let checked = 0;
  for (const name of readdirSync(cases).filter((f) => f.endsWith('.in'))) {
    const input = readFileSync(join(cases, name));
    if (run(input).status !== 0) continue;
    sameSearch(name, input);
    ++checked;
  }
  assert.ok(checked >= 14, String(checked));
});

// With M = 0 the search still tries column 1, which the echo does not show:
// the rows that take it show their costs in the running cost after them.
test('a problem with no columns is written back from its trace, or said not to be', () => {
  assert.equal(sameSearch('M = 0, two rows that take column 1', '2 0\n1 1 5\n1 1 4\n'), '2 0\n1 1 5\n1 1 4\n');
  sameSearch('M = 0, one row over the bound', '3 0\n1 1 7\n1 1 200000\n2 1 3 5 9\n');
  const trace = run('2 0\n1 1 5\n1 1 4\n').err;
  const cut = trace.slice(0, trace.indexOf('ITT5') + 5);
  const own = PageProblem.fromTrace(PageState.traceOf(pageData(fa, cut)));
  assert.equal(own.exact, false);
  assert.match(own.why, /M = 0/);
});

test('a message of the program about a table names its cell', () => {
  const cells = [[], ['', '5', 'x'], ['', '', '4']];
  const text = PageProblem.fromCells(2, 2, cells);
  const message = run(text).err.split('\n')[1];
  assert.match(message, /row 1, pair 2/);
  assert.deepEqual(PageProblem.cellOfMessage(message, 2, 2, cells), { row: 1, column: 2 });
  assert.deepEqual(PageProblem.cellOfMessage('hozzarendeles: line 1: expected the number of columns (0 to 20), found 21', 2, 2, cells),
    { field: 'm' });
  assert.equal(PageProblem.cellOfMessage('something else', 2, 2, cells), null);
});

test('rows whose count a pair for column 0 changed are written so that they read the same', () => {
  const inputs = {
    'count raised past the pairs': '2 2\n2 1 5 0 4\n0 0 0 2 3 1 1\n1 2 2\n',
    'count lowered': '2 2\n3 0 1 1 5 2 3\n1 1 4\n',
    'count made negative': '2 2\n2 1 5 0 -7\n1 1 4\n',
    'negative count, no pairs': '2 1\n-3\n1 1 4\n',
    'zero count': '2 1\n0\n1 1 4\n',
    'a pair for a column with cost 0': '2 2\n2 1 0 2 3\n1 1 4\n',
    'no rows': '0 3\n',
    'a negative number of rows': '-2 2\n',
    'no columns': '2 0\n0\n0\n',
    'no columns, column 1 given': '2 0\n2 1 6 3 1\n1 1 4\n',
  };
  for (const [name, input] of Object.entries(inputs)) sameSearch(name, input);
  assert.equal(PageProblem.fromEcho([[0, 0]], -1, -1), '', 'an echo cut short');
});

test('a table edited cell by cell is written so that the program reads those costs', () => {
  const cells = [[], ['', '5', ' 3 '], ['', '', '-4'], ['', '0', '']];
  const text = PageProblem.fromCells(3, 2, cells);
  assert.equal(text, '3 2\n2 1 5 2 3\n1 2 -4\n0\n');
  assert.deepEqual(pageData(fa, run(text).err).echo, [[0, 0, 0], [2, 5, 3], [1, 0, -4], [0, 0, 0]]);
  // A cell that is not a number reaches the program, which says so.
  assert.match(run(PageProblem.fromCells(1, 1, [[], ['', 'x']])).err, /found "x"/);
});

test('a problem and a tour survive the address byte for byte', () => {
  const tour = '14 Row 1 is "taken" & 50% <b>no markup</b>: column 1 holds it.\n31 The first total, 7.\n';
  for (const text of ['2 2\n2 1 5 2 3\n1 1 4\n', ' \t\r\n+-&=%#?/\\', 'sz\u00e1m \u00e9s \ud83d\ude00', '']) {
    const hash = PageProblem.fragment(text, 25);
    assert.match(hash, /^#P=[^ \n#]*&L=25$/);
    assert.deepEqual(PageProblem.parse(hash), { problem: text, line: 25, tour: null, perform: null, type: null, bad: false, badTour: false });
    const toured = PageProblem.fragment(text, 25, tour);
    assert.match(toured, /^#P=[^ \n#&]*&T=[^ \n#&]*&L=25$/);
    assert.deepEqual(PageProblem.parse(toured), { problem: text, line: 25, tour, perform: null, type: null, bad: false, badTour: false });
  }
  assert.equal(PageProblem.fragment('2 2\n1 1 5\n', 3), '#P=2+2%0A1+1+5%0A&L=3');
  assert.equal(PageProblem.fragment(null, 3, '3 x\n'), '#T=3+x%0A&L=3');
  // The settings of "you be the search" beside the problem, or alone.
  const performing = PageProblem.fragment('1 1\n1 1 5\n', 3, '', 'end,4x4,neg');
  assert.equal(performing, '#P=1+1%0A1+1+5%0A&S=end,4x4,neg&L=3');
  assert.equal(PageProblem.parse(performing).perform, 'end,4x4,neg');
  assert.equal(PageProblem.fragment(null, 1, '', 'each,page'), '#S=each,page&L=1');
  // The type's step, beside the rest or alone.
  assert.equal(PageProblem.fragment(null, 9, '', '', 2), '#Z=2&L=9');
  assert.equal(PageProblem.fragment('1 1\n1 1 5\n', 3, '', 'each,page', 3), '#P=1+1%0A1+1+5%0A&S=each,page&Z=3&L=3');
  assert.equal(PageProblem.parse('#P=1+1%0A1+1+5%0A&S=each,page&Z=3&L=3').type, 3);
});

test('the address is read back: a line alone, a problem alone, a tour, and ones that cannot be read', () => {
  const none = { problem: null, line: null, tour: null, perform: null, type: null, bad: false, badTour: false };
  const cases = [
    ['#L25', { ...none, line: 25 }],
    ['#L', none],
    ['#P=1+1%0A', { ...none, problem: '1 1\n' }],
    ['#L=7&P=1+1', { ...none, problem: '1 1', line: 7 }],
    ['#T=14+a+note%0A&L=14', { ...none, tour: '14 a note\n', line: 14 }],
    ['#P=%E0%A4%A&L=2', { ...none, line: 2, bad: true }],
    ['#T=%E0%A4%A&L=2', { ...none, line: 2, badTour: true }],
    ['#S=each,5x5,gaps&L=1', { ...none, perform: 'each,5x5,gaps', line: 1 }],
    ['#S=<b>&L=1', { ...none, line: 1 }],
    ['#Z=1&L=4', { ...none, type: 1, line: 4 }],
    ['#Z=4&L=4', { ...none, line: 4 }],
    ['#Z=12&L=4', { ...none, line: 4 }],
    ['', none],
  ];
  for (const [hash, wanted] of cases) assert.deepEqual(PageProblem.parse(hash), wanted, hash);
});
