// The search tree of the page (page/tree.js), under node:test with no browser:
// built from the steps that hozzarendeles-fa --html hands the page, held to
// the trace line by line on the worked example and to the companion's own
// profile on random problems.
//
//   node tree.test.mjs HOZZARENDELES-FA HOZZARENDELES WORKED-TRACE
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { pageData } from './data.mjs';

const require = createRequire(import.meta.url);
const PageState = require('../../page/state.js');
const PageTree = require('../../page/tree.js');

const [fa, program, workedTrace] = process.argv.slice(2);

function treeOf(trace) {
  const { codes, values, held } = PageState.decode(pageData(fa, trace));
  return { tree: PageTree.build(codes, values, held), held };
}

const labels = (tree, items, n) => items.map((item) => [PageTree.label(tree, item.node, n), labels(tree, item.children, n)]);

test('the worked example, line by line', () => {
  const { tree, held } = treeOf(readFileSync(workedTrace));
  assert.equal(held, 42);
  const at = (n) => PageTree.label(tree, tree.at[n]);
  // Before the first step forward the search is at its start.
  assert.equal(at(9), 'start');
  assert.equal(at(11), 'column 1: row 1, running 5');
  assert.equal(at(16), 'column 1: row 1, running 5');  // row 2 turned down at column 2
  assert.equal(at(19), 'start');                        // stepped back to column 1
  assert.equal(at(29), 'column 2: row 1, running 7');
  assert.equal(at(31), 'column 2: row 1, running 7');   // ITT7
  assert.equal(at(42), 'start');
  assert.deepEqual(labels(tree, PageTree.visible(tree, 16, 300).children, 16), [
    ['column 1: row 1, running 5', [['rows 1, 2 turned down', []]]],
  ]);
  // At line 14 row 2 is not considered yet.
  assert.deepEqual(labels(tree, PageTree.visible(tree, 14, 300).children, 14), [
    ['column 1: row 1, running 5', [['row 1 turned down', []]]],
  ]);
  assert.deepEqual(labels(tree, PageTree.visible(tree, 42, 300).children, 42), [
    ['column 1: row 1, running 5', [['rows 1, 2 turned down', []]]],
    ['column 1: row 2, running 4', [
      ['column 2: row 1, running 7', [['total 7, best so far', []]]],
      ['row 2 turned down', []],
    ]],
  ]);
  // The tree up to a line holds only the nodes of lines up to it.
  assert.deepEqual(labels(tree, PageTree.visible(tree, 5, 300).children, 5), []);
  // Clicking a node goes to its line: each carries the line where it appears.
  assert.equal(tree.line[tree.at[29]], 29);
});

test('past the limit, finished subtrees are one node each, and the counts add up', () => {
  let problem = '6 6\n';
  for (let r = 1; r <= 6; ++r) problem += '6 1 1 2 1 3 1 4 1 5 1 6 1\n';
  const trace = spawnSync(program, [], { input: problem, maxBuffer: 1 << 30 }).stderr;
  const { tree, held } = treeOf(trace);
  const profile = spawnSync(fa, [], { input: trace }).stdout.toString();
  const field = (key) => Number(profile.split('\n').find((l) => l.startsWith(key)).slice(key.length).trim());
  assert.equal(tree.completes.reduce((a, b) => a + b, 0) > 0, true);
  let forwards = 0, completes = 0;
  for (let id = 1; id < tree.count; ++id) {
    forwards += tree.kind[id] === PageTree.KIND.forward;
    completes += tree.kind[id] === PageTree.KIND.complete;
  }
  assert.equal(completes, field('complete assignments'));
  const count = (items) => items.reduce((n, item) => n + 1 + count(item.children), 0);
  for (const n of [1, Math.floor(held / 2), held]) {
    const view = PageTree.visible(tree, n, 300);
    assert.ok(count(view.children) <= 400, `line ${n}: ${count(view.children)} nodes`);
    for (const item of view.children) {
      if (item.collapsed) {
        assert.equal(item.children.length, 0);
        assert.ok(tree.forwards[item.node] + tree.completes[item.node] > 0);
      }
    }
  }
  assert.ok(forwards > 300);
});
