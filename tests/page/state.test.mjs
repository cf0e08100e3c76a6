// The page's state (page/state.js) and its words (page/words.js) under
// node:test, with no browser: over
// traces that hold every fate of a row (no cost, over the bound, taken, takes
// the column, none left), steps back, complete assignments that improve and
// one that does not, a column that is not echoed, and a cut trace, line by
// line against the trace itself, and per column against what the C++ replay
// counts (the companion's profile).
//
//   node state.test.mjs HOZZARENDELES-FA CASES-DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';

import { pageData } from './data.mjs';

const require = createRequire(import.meta.url);
const PageState = require('../../page/state.js');
const PageWords = require('../../page/words.js');

const [fa, cases] = process.argv.slice(2);

// The profile's table: column -> [candidates, no cost, over bound, taken, (no cost or over bound,) forward, back].
function profileOf(trace) {
  const out = spawnSync(fa, [], { input: trace }).stdout.toString().split('\n');
  const rows = new Map();
  const head = out.findIndex((l) => l.trim().startsWith('column'));
  for (let n = head + 1; n < out.length && out[n].trim() !== ''; ++n) {
    const cells = out[n].trim().split(/\s+/);
    if (cells[0] !== 'all') rows.set(Number(cells[0]), cells.slice(1).map(Number));
  }
  return rows;
}

const fixtures = {
  'worked example: no cost, taken, takes, none left, an improvement': 'worked.err',
  'ties: a complete assignment that does not improve': 'tie_keeps_first.err',
  'a negative cost: over the bound': 'negative_cost_misses_cheaper.err',
  'M = 0: column 1 is searched but not echoed': 'no_columns_still_searches_column_1.err',
  'M = 0: rows turned down on a column that is not echoed': 'no_columns_turns_rows_down.err',
};

for (const [name, file] of Object.entries(fixtures)) {
  test(name, () => check(readFileSync(join(cases, file)), true));
}

test('a trace cut right after its first complete assignment', () => {
  const whole = readFileSync(join(cases, 'worked.err')).toString();
  check(Buffer.from(whole.slice(0, whole.indexOf('ITT7') + 5)), false);
});

function check(text, complete) {
  const lines = text.toString().split('\n');
  const trace = PageState.decode(pageData(fa, text));
  const s = PageState.initial(trace);
  let bound = trace.ceiling;
  const counted = new Map();  // column -> counts in the profile's order
  const said = new Map();     // line -> the words, as text
  for (let n = 1; n <= trace.held; ++n) {
    assert.equal(PageState.lineText(trace, n), lines[n - 1], `line ${n}`);
    const before = PageState.copy(s);
    PageState.apply(trace, s, n);
    const code = trace.codes[n - 1];
    const v = trace.values[n - 1];
    assert.equal(s.line, n);
    if (code === 'i') assert.equal(s.i, v, `line ${n}`);
    if (code === 'c') {
      assert.equal(s.cost, v, `line ${n}`);
      assert.equal(s.afterStep, trace.codes[n - 2] === 'm', `line ${n}`);
    }
    if (code === 'm') assert.equal(s.X[s.i], v, `line ${n}`);
    if (code === 'B') {
      assert.ok(v < bound, `line ${n}: an improvement must be below the bound`);
      bound = v;
      assert.deepEqual(s.best, s.X.slice(1, trace.M + 1));
    }
    if (code === 'I') assert.ok(v >= bound, `line ${n}: a complete assignment that does not improve`);
    assert.equal(s.bound, bound, `line ${n}`);
    if (PageState.CANDIDATE.includes(code)) {
      const c = counted.get(s.i) ?? { tried: 0, n: 0, o: 0, t: 0, u: 0, a: 0, back: 0 };
      if (code !== 'x') { ++c.tried; ++c[code]; }
      counted.set(s.i, c);
    }
    if (code === 'v') counted.get(before.i).back++;
    if (code === 'e') assert.equal(s.phase, 'search');
    const words = PageWords.step(trace, s);
    assert.ok(words.length > 0, `line ${n}: no words`);
    said.set(n, words.map((p) => (typeof p === 'string' ? p : p.fate)).join(''));
  }
  assert.equal(s.phase, complete ? 'over' : 'search');
  // Per column, what the page counted is what the replay counted.
  for (const [column, cells] of profileOf(text)) {
    const c = counted.get(column) ?? { tried: 0, n: 0, o: 0, t: 0, u: 0, a: 0, back: 0 };
    const expected = cells.length === 7 ? [c.tried, c.n, c.o, c.t, c.u, c.a, c.back] : [c.tried, c.n, c.o, c.t, c.a, c.back];
    assert.deepEqual(expected, cells, `column ${column}`);
  }
  return said;
}

// The words where the column or the phase changes around a line, and those
// of each fate.
test('the words of the lines that are easy to get wrong', () => {
  const worked = check(readFileSync(join(cases, 'worked.err')), true);
  assert.equal(worked.get(5), 'The echo ends: 2 rows, 2 columns. The search begins.');
  assert.equal(worked.get(11), 'With row 1 at column 1, the running cost of column 1 is 5.');
  assert.equal(worked.get(13), 'Row 1 costs 3 and keeps within the bound; is it free? An earlier column holds it: row taken.');
  assert.equal(worked.get(15), 'Row 2 has no cost for column 2: turned down, no k lines.');
  assert.equal(worked.get(29), 'With row 1 at column 2, the running cost of columns 1 to 2 is 7.');
  assert.equal(worked.get(31), 'A complete assignment of total 7: the best so far; 7 is the bound from now on.');
  assert.equal(worked.get(42), 'The search is over: the running cost is back to 0.');
  const ties = check(readFileSync(join(cases, 'tie_keeps_first.err')), true);
  assert.ok([...ties.values()].includes('A complete assignment of total 5: not below the best total 5, so the best stays.'));
  const negative = check(readFileSync(join(cases, 'negative_cost_misses_cheaper.err')), true);
  assert.ok([...negative.values()].some((w) => w.includes('over the bound 10: turned down')));
});
