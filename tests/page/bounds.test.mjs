// The bounds compared (fa/bounds.cpp, page/bounds.js), under node:test
// with no browser.  The four
// ways' counts of the worked example, dense6, the negative example and
// random small problems against the program's row recounted from the trace
// and the others from a brute-force search written here, whose bounds are
// found by trying every completion; each step of the program's tree that
// the page greys for a better bound is one that bound's search does not
// visit, with its bound as the brute force finds it, and a subtree drawn
// as one node counts as many greyed as its steps are; the node's running
// cost is the variable's, or the words say why not; a search too long to
// count says how far it came.
//
//   node bounds.test.mjs HOZZARENDELES-FA HOZZARENDELES EXAMPLES-DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';

import { overTheBound } from './source.mjs';
import { pageData } from './data.mjs';

const require = createRequire(import.meta.url);
const PageState = require('../../page/state.js');
const PageTree = require('../../page/tree.js');
const PageBounds = require('../../page/bounds.js');

const [fa, program, examples] = process.argv.slice(2);
const CEILING = 100000;

const traceOf = (input) => spawnSync(program, [], { input, maxBuffer: 1 << 30 }).stderr;

// The problem of an input as the program reads it, for the brute force:
// cost[r][c], 0 for none.
function problemOf(input) {
  const numbers = input.trim().split(/\s+/).map(Number);
  let at = 0;
  const n = numbers[at++], m = numbers[at++];
  const cost = Array.from({ length: Math.max(n, 0) + 1 }, () => new Array(21).fill(0));
  for (let r = 1; r <= n; ++r) {
    const pairs = numbers[at++];
    for (let p = 0; p < pairs; ++p) { const c = numbers[at++]; cost[r][c] = numbers[at++]; }
  }
  return { n: Math.max(n, 0), m, cost };
}

// The least that columns from..m cost with distinct rows not in used, by
// trying every way; Infinity where there is none.
function cheapestCompletion(p, from, used) {
  if (from > p.m) return 0;
  let best = Infinity;
  for (let r = 1; r <= p.n; ++r) {
    if (used.has(r) || p.cost[r][from] === 0) continue;
    used.add(r);
    best = Math.min(best, p.cost[r][from] + cheapestCompletion(p, from + 1, used));
    used.delete(r);
  }
  return best;
}

// Each column from..m at its cheapest row not in used; Infinity where one
// has none.
function cheapestColumns(p, from, used) {
  let sum = 0;
  for (let c = from; c <= p.m; ++c) {
    let least = Infinity;
    for (let r = 1; r <= p.n; ++r) if (!used.has(r) && p.cost[r][c] !== 0) least = Math.min(least, p.cost[r][c]);
    sum += least;
  }
  return sum;
}

const restOf = { columns: cheapestColumns, assignment: cheapestCompletion, none: () => 0 };

// The search cut as cut says, by brute force: its counts, its answer, and
// the paths it steps into.
function bruteForce(p, cut) {
  const found = { forward: 0, complete: 0, total: null, rows: [], visited: new Set() };
  let best = CEILING;
  const x = [];
  const used = new Set();
  const visit = (i, running) => {
    if (i > p.m) {
      ++found.complete;
      if (running < best) { best = running; found.total = running; found.rows = x.slice(); }
      return;
    }
    for (let j = 1; j <= p.n; ++j) {
      const cost = p.cost[j][i];
      if (cost === 0 || used.has(j)) continue;
      used.add(j);
      if (cut === 'none' || !overTheBound(running + cost, restOf[cut](p, i + 1, used), best)) {
        ++found.forward;
        x[i - 1] = j;
        found.visited.add(x.slice(0, i).join(' '));
        visit(i + 1, running + cost);
      }
      used.delete(j);
    }
  };
  visit(1, 0);
  return found;
}

// The program's own search, recounted from its trace: the steps forward
// (with the path each makes), the complete assignments, the answer.
function fromTrace(trace, m) {
  const found = { forward: 0, complete: 0, total: null, rows: [], paths: [], running: [] };
  const x = [];
  let i = 0, best = CEILING;
  const lines = trace.toString().split('\n');
  for (let n = 0; n < lines.length; ++n) {
    const line = lines[n];
    if (line.startsWith('i:')) i = Number(line.slice(2));
    if (line.startsWith('melyik: ')) {
      x[i - 1] = Number(line.slice(8));
      x.length = i;
      ++found.forward;
      found.paths.push(x.join(' '));
      found.running.push(Number(lines[n + 1].slice('koltsegLehetoseg:'.length)));
    }
    if (line.startsWith('ITT')) {
      ++found.complete;
      const total = Number(line.slice(3));
      if (total < best) { best = total; found.total = total; found.rows = x.slice(0, m); }
    }
  }
  return found;
}

const worked = readFileSync(join(examples, 'worked.txt'), 'utf8');
const dense6 = readFileSync(join(examples, 'dense6.txt'), 'utf8');
const negative = '3 2\n2 1 5 2 -5\n1 2 5\n1 1 11\n';

// Small problems of every kind: ties, spread costs, negative ones, costs
// near the ceiling, more columns than rows, no rows.
function randomProblems(count) {
  let seed = 12345;
  const next = (lo, hi) => { seed = (seed * 1103515245 + 12345) % 2147483648; return lo + (seed % (hi - lo + 1)); };
  const ranges = [[1, 3], [1, 100], [-20, 30], [30000, 60000]];
  const list = [];
  for (let k = 0; k < count; ++k) {
    const n = next(0, 5), m = next(1, 5);
    const [lo, hi] = ranges[k % ranges.length];
    let text = `${n} ${m}\n`;
    for (let r = 1; r <= n; ++r) {
      const pairs = [];
      for (let c = 1; c <= m; ++c) if (next(1, 100) <= 75) pairs.push(`${c} ${next(lo, hi) || 1}`);
      text += `${pairs.length} ${pairs.join(' ')}\n`;
    }
    list.push(text);
  }
  return list;
}

// The page's view of an input: the data, the decoded trace, its tree and
// its bounds.
function pageOf(input) {
  const trace = traceOf(input);
  const data = pageData(fa, trace);
  const t = PageState.traceOf(data);
  const grown = PageTree.grower(t);
  const time = PageState.timeline(t, grown.visit);
  const tree = grown.tree();
  return { trace, data, t, time, tree, b: PageBounds.decode(data.bounds, tree) };
}

// The steps forward below tree node id, found by walking its subtree.
function forwardsBelow(tree, id) {
  const found = [];
  for (let c = tree.firstChild[id]; c >= 0; c = tree.next[c]) {
    if (tree.kind[c] === PageTree.KIND.forward) found.push(c);
    found.push(...forwardsBelow(tree, c));
  }
  return found;
}

const same = (a, b) => (a === Infinity ? Number.isNaN(b) : a === b);

test('the four ways against the trace and a brute force: the worked example, dense6, the negative example, 200 small problems', () => {
  for (const input of [worked, dense6, negative, ...randomProblems(200)]) {
    const { trace, data, tree, b } = pageOf(input);
    const p = problemOf(input);
    const [program, ...others] = data.bounds.ways;
    const own = fromTrace(trace, p.m);
    assert.deepEqual({ forward: program.forward, complete: program.complete, total: program.total, rows: program.rows },
      { forward: own.forward, complete: own.complete, total: own.total, rows: own.rows }, input);
    assert.equal(data.bounds.agrees, true, input);
    const forwardIds = [];
    for (let id = 1; id < tree.count; ++id) if (tree.kind[id] === PageTree.KIND.forward) forwardIds.push(id);
    for (const way of others) {
      const brute = bruteForce(p, way.cut);
      assert.deepEqual({ forward: way.forward, complete: way.complete, total: way.total, rows: way.rows, done: way.done },
        { forward: brute.forward, complete: brute.complete, total: brute.total, rows: brute.rows, done: true }, `${way.cut}: ${input}`);
      if (way.cut === 'none') continue;
      // Each step of the program's tree: greyed exactly where this search
      // does not step, with the bound the brute force finds there.
      assert.equal(b.count, own.forward, input);
      own.paths.forEach((path, k) => {
        const rows = path.split(' ').map(Number);
        const greyed = PageBounds.visits(b, tree, way.cut, forwardIds[k]) === false;
        assert.equal(greyed, !brute.visited.has(path), `${way.cut}, step ${k + 1} (${path}): ${input}`);
        const rest = restOf[way.cut](p, rows.length + 1, new Set(rows));
        assert.ok(same(rest, b.steps[way.cut].rest[k]), `${way.cut}, step ${k + 1}: ${rest} and ${b.steps[way.cut].rest[k]}: ${input}`);
      });
      const root = restOf[way.cut](p, 1, new Set());
      assert.equal(b.steps[way.cut].root, root === Infinity ? null : root, input);
      assert.equal(PageBounds.greyedCount(b, tree, way.cut).greyed, own.paths.filter((path) => !brute.visited.has(path)).length);
      // What a node drawn for its subtree counts greyed in it.
      for (const id of forwardIds) {
        const below = forwardsBelow(tree, id);
        assert.deepEqual(PageBounds.greyedIn(b, tree, way.cut, id),
          { greyed: below.filter((c) => PageBounds.visits(b, tree, way.cut, c) === false).length, of: below.length, known: below.length },
          `${way.cut}, node ${id}: ${input}`);
      }
    }
  }
});

test('the table as the page shows it, and what it says of the node where the search is', () => {
  const table = (input) => {
    const { t, b } = pageOf(input);
    return PageBounds.rows(t, b).map((r) => `${r.name}: ${r.forward} forward, ${r.complete} complete, ${r.result}`);
  };
  assert.deepEqual(table(worked), [
    'the program\u2019s bound: 3 forward, 1 complete, 7: rows 2 1',
    'cheapest free costs: 2 forward, 1 complete, 7: rows 2 1',
    'assignment bound: 2 forward, 1 complete, 7: rows 2 1',
    'no cut: 3 forward, 1 complete, 7: rows 2 1',
  ]);
  assert.deepEqual(table(dense6), [
    'the program\u2019s bound: 77 forward, 6 complete, 82: rows 2 5 6 1 3 4',
    'cheapest free costs: 36 forward, 6 complete, 82: rows 2 5 6 1 3 4',
    'assignment bound: 27 forward, 6 complete, 82: rows 2 5 6 1 3 4',
    'no cut: 1,956 forward, 720 complete, 82: rows 2 5 6 1 3 4',
  ]);
  assert.deepEqual(table(negative), [
    'the program\u2019s bound: 2 forward, 1 complete, 10: rows 1 2',
    'cheapest free costs: 4 forward, 2 complete, 6: rows 3 1',
    'assignment bound: 4 forward, 2 complete, 6: rows 3 1',
    'no cut: 5 forward, 3 complete, 6: rows 3 1',
  ]);
  const neg = pageOf(negative);
  assert.match(PageBounds.summary(neg.t, neg.b), /the program\u2019s bound is the one that is not a bound at all.*Its search answers 10 \(rows 1 2\), while they find the cheapest assignment, 6: rows 3 1\./);
  const d = pageOf(dense6);
  assert.match(PageBounds.summary(d.t, d.b), /^The same search, cut four ways: a row is turned down where its bound is above the best total so far\. No cost is negative/);
  const atOf = (p) => (n) => PageBounds.atNode(p.t, p.b, p.tree, n).map((s) => `${s.name}: ${s.text}`);
  const at = atOf(d);
  // Line 142: column 3 holds row 2 for a running cost of 227, and the best
  // so far is 251; both better bounds stop here.
  assert.deepEqual(at(142), ['cheapest free costs: 227 + 60 = 287 > 251: a better bound stops here.',
    'assignment bound: 227 + 60 = 287 > 251: a better bound stops here.']);
  assert.deepEqual(at(291), ['cheapest free costs: 113 + 25 = 138, not above its best so far, 174: its search comes here too.',
    'assignment bound: 113 + 83 = 196 > 174: a better bound stops here.']);
  assert.deepEqual(at(1), ['cheapest free costs: Before any row is chosen, the columns at their cheapest rows cost at least 49.',
    'assignment bound: Before any row is chosen, the cheapest assignment of all the columns costs 82.']);
  // Rows 1 and 2 alike, row 3 dearer for column 1.  Line 32: the best, 2,
  // came just before this step forward.  Line 53: a step of the first
  // column, which a better bound stops at itself.
  const alike = atOf(pageOf('3 2\n2 1 1 2 1\n2 1 1 2 1\n1 1 2\n'));
  assert.deepEqual(alike(32), ['cheapest free costs: 1 + 1 = 2, not above its best so far, 2: its search comes here too.',
    'assignment bound: 1 + 1 = 2, not above its best so far, 2: its search comes here too.']);
  assert.deepEqual(alike(53), ['cheapest free costs: 2 + 1 = 3 > 2: a better bound stops here.',
    'assignment bound: 2 + 1 = 3 > 2: a better bound stops here.']);
  // The node's running cost and the variable's, at every line: the same,
  // or the words say why not (the line of a step forward, before the next
  // adds its row's cost; the line that steps back, before the next takes
  // it off), and the next line agrees.
  for (const p of [pageOf(worked), d]) {
    const said = new Set();
    for (let n = 1; n <= p.t.held; ++n) {
      const shown = PageState.stateAt(p.t, p.time, n).cost;
      const node = p.tree.at[n];
      const words = PageBounds.runningNote(p.tree, n, shown);
      if (node === 0 || shown === null || p.tree.value[node] === shown) {
        assert.equal(words, '', `line ${n}`);
        continue;
      }
      assert.ok(words.includes(`${p.tree.value[node]}`) && words.includes(`koltsegLehetoseg, ${shown} at this line`), `line ${n}: ${words}`);
      assert.equal(PageState.stateAt(p.t, p.time, n + 1).cost, p.tree.value[node], `line ${n + 1}`);
      said.add(words.replace(/\d+/g, '#'));
    }
    assert.equal(said.size, 2, [...said].join(' | '));
  }
  assert.equal(PageBounds.runningNote(d.tree, 545, 38), 'The node\'s running cost, 48, holds the cost of its row, 10: koltsegLehetoseg, 38 at this line, adds it at the next.');
  // No column echoed: nothing to compare.
  assert.equal(pageOf('2 0\n1 1 7\n1 1 4\n').b, null);
});

test('a search too long to count in a second is counted as far as its work, and says so', () => {
  let problem = '20 20\n';
  for (let r = 1; r <= 20; ++r) {
    const pairs = [];
    for (let c = 1; c <= 20; ++c) pairs.push(`${c} ${1 + ((r * 7 + c * 13) % 50)}`);
    problem += `20 ${pairs.join(' ')}\n`;
  }
  // The trace's first 20000 lines: the traced search is endless (the
  // program, its trace cut, answers without it).
  const trace = spawnSync('sh', ['-c', '"$0" 2>&1 >/dev/null | head -n 20000', program], { input: problem, maxBuffer: 1 << 30 }).stdout;
  const data = pageData(fa, trace);
  const t = PageState.traceOf(data);
  const b = PageBounds.decode(data.bounds, PageTree.build(t));
  const none = data.bounds.ways[3];
  assert.equal(none.done, false);
  assert.ok(none.forward > 100000, String(none.forward));
  const rows = PageBounds.rows(t, b);
  assert.match(rows[3].forward, /^at least [\d,]+$/);
  assert.match(rows[3].result, / so far$/);
  assert.match(PageBounds.summary(t, b), /no cut were counted as far as the figures marked \u201cat least\u201d/);
  // The program's row: the trace stops, so it is the recount's, unfinished.
  assert.equal(data.bounds.ways[0].from, 'recount');
  assert.equal(data.bounds.agrees, null);
  // Beside the program's steps, the better bounds reach the last that the
  // page holds, and stop there: as far as was asked, so done.
  assert.deepEqual([data.bounds.steps.count, data.bounds.steps.done], [b.forwards, true]);
});
