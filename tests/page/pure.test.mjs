// The page's pure parts under node:test, with no browser: its state
// (page/state.js), words (page/words.js), code map (page/code.js), search
// tree (page/tree.js), steps and keys (page/moves.js) and exercise
// (page/exercise.js), "you be the search" (page/perform.js) and a
// student's trace beside the search's (page/compare.js), held to the traces
// of the whole-run cases and of random problems.
//
//   node pure.test.mjs HOZZARENDELES-FA HOZZARENDELES CASES-DIR [--write]
//
// For each fixture trace a golden table (tests/page/golden/NAME.txt) holds,
// line by line, what the page says and shows: the statement that wrote the
// line, the candidate and what is known of it, the rows tried at each
// column, the search tree as drawn (with a small node limit, so that
// finished subtrees fold) and the words.  --write makes them anew from the
// page as it is, to be read before they are committed.  Beside the goldens,
// what the page counts is recounted from the trace itself and held to the
// replay's profile.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { cutOperator, functionsOf, improvesOperator } from './source.mjs';
import { pageData } from './data.mjs';

const require = createRequire(import.meta.url);
const PageState = require('../../page/state.js');
const PageWords = require('../../page/words.js');
const PageCode = require('../../page/code.js');
const PageTree = require('../../page/tree.js');
const PageMoves = require('../../page/moves.js');
const PageQuestion = require('../../page/question.js');
const PageExercise = require('../../page/exercise.js');
const PagePerform = require('../../page/perform.js');
const PageCompare = require('../../page/compare.js');

const [fa, program, cases, write] = process.argv.slice(2);
const goldenDir = join(dirname(fileURLToPath(import.meta.url)), 'golden');
const TREE_LIMIT = 8;  // small, so that the goldens show subtrees folded

const decoded = (trace) => PageState.traceOf(pageData(fa, trace));
const traceOf = (problem) => spawnSync(program, [], { input: problem, maxBuffer: 1 << 30 }).stderr;
const text = (parts) => parts.map((p) => (typeof p === 'string' ? p : `[${p.fate}]`)).join('');

// The fixtures: every whole-run case, and the worked example cut right after
// its first complete assignment.
function fixtures() {
  const list = [];
  for (const file of readdirSync(cases).filter((f) => f.endsWith('.err')).sort()) {
    const trace = readFileSync(join(cases, file));
    if (!trace.toString().includes('\ni:')) continue;  // a refused input: no search
    list.push({ name: file.replace(/\.err$/, ''), trace });
  }
  const worked = readFileSync(join(cases, 'worked.err')).toString();
  list.push({ name: 'worked_cut_after_first_complete', trace: Buffer.from(worked.slice(0, worked.indexOf('ITT7') + 5)) });
  return list;
}

// The tree as drawn at line n: labels, folded subtrees with their counts,
// later nodes (none: horizon n) and the node where the search is marked.
function drawnTree(tree, n) {
  const view = PageTree.visible(tree, n, TREE_LIMIT);
  const show = (items) => items.map((item) => {
    const label = PageTree.label(tree, item.node, n) + (item.collapsed ? ` (${PageTree.summary(tree, item.node)})` : '')
      + (item.node === view.current ? ' *' : '');
    return item.children.length > 0 ? `${label} {${show(item.children)}}` : label;
  }).join('; ');
  return show(view.children);
}

// The golden table of a trace: a line each.
function goldenOf(trace) {
  const t = decoded(trace);
  // The tree grown in the timeline's pass, as the page grows it.
  const grown = PageTree.grower(t);
  const time = PageState.timeline(t, grown.visit);
  const tree = grown.tree();
  const lines = [];
  for (let n = 1; n <= t.held; ++n) {
    const s = PageState.stateAt(t, time, n);
    const statement = PageCode.statementAt(t, n);
    const candidate = s.j === 0 ? '-' : `${s.j} ${s.status}${s.reason ? ' ' + t.fateOf[s.reason].id : ''}`;
    const tried = [];
    for (let c = 1; c <= t.lastColumn; ++c) {
      if (s.tried[c].length > 0) tried.push(`${c}:` + s.tried[c].map((r) => r.row + (r.fate === '' ? '?' : r.fate)).join(','));
    }
    lines.push([n, JSON.stringify(PageState.lineText(t, n)), `s${statement}`, candidate, tried.join(' ') || '-',
      drawnTree(tree, n) || '-', text(PageWords.step(t, s))].join('\t'));
  }
  return lines.join('\n') + '\n';
}

test('the golden table of every fixture trace', () => {
  mkdirSync(goldenDir, { recursive: true });
  for (const { name, trace } of fixtures()) {
    const got = goldenOf(trace);
    const file = join(goldenDir, `${name}.txt`);
    if (write === '--write') writeFileSync(file, got);
    const want = readFileSync(file, 'utf8').split('\n');
    const have = got.split('\n');
    for (let k = 0; k < Math.max(want.length, have.length); ++k) {
      assert.equal(have[k], want[k], `${name}, golden line ${k + 1}`);
    }
  }
});

// What the page counts per column, recounted: each row's fate where the
// page decides it, against the replay's profile.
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

test('every row is decided once, at its line, as the replay counts it', () => {
  for (const { name, trace } of fixtures()) {
    const t = decoded(trace);
    const F = t.fate;
    const s = PageState.initial(t);
    const counted = new Map();
    const lines = trace.toString().split('\n');
    for (let n = 1; n <= t.held; ++n) {
      assert.equal(PageState.lineText(t, n), lines[n - 1], `${name}, line ${n}`);
      PageState.apply(t, s, n);
      const c = counted.get(s.i) ?? { tried: 0, noCost: 0, overBound: 0, taken: 0, noCostOrOverBound: 0, takes: 0, back: 0 };
      counted.set(s.i, c);
      if (t.fateOf[t.codes[n - 1]] && t.codes[n - 1] !== F.noneLeft) ++c.tried;
      if (s.decided) ++c[t.fateOf[s.decided.fate].id];
      if (t.codes[n - 1] === t.kinds.back) ++counted.get(s.i).back;
      // No fate before its line: a row is being checked until it is decided.
      if (t.fateOf[t.codes[n - 1]] && t.codes[n - 1] !== F.noneLeft) assert.equal(s.status, 'checking', `${name}, line ${n}`);
    }
    if (!t.whole) continue;  // a row checked when the trace stops is not decided
    for (const [column, cells] of profileOf(trace)) {
      const c = counted.get(column) ?? { tried: 0, noCost: 0, overBound: 0, taken: 0, noCostOrOverBound: 0, takes: 0, back: 0 };
      const got = cells.length === 7 ? [c.tried, c.noCost, c.overBound, c.taken, c.noCostOrOverBound, c.takes, c.back]
        : [c.tried, c.noCost, c.overBound, c.taken, c.takes, c.back];
      assert.deepEqual(got, cells, `${name}, column ${column}`);
    }
  }
});

test('the statement highlighted at each line is one that writes its label', () => {
  for (const { name, trace } of fixtures()) {
    const t = decoded(trace);
    for (let n = 1; n <= t.held; ++n) {
      const statement = PageCode.STATEMENTS[PageCode.statementAt(t, n)];
      assert.ok(statement, `${name}, line ${n}: no statement`);
      assert.ok(statement.writes.includes(PageCode.kindOf(t, n)), `${name}, line ${n}: ${statement.code}`);
    }
  }
});

test('the tree counts each subtree\'s steps as the trace has them, and stays small', () => {
  let problem = '6 6\n';
  for (let r = 1; r <= 6; ++r) problem += '6 1 1 2 1 3 1 4 1 5 1 6 1\n';
  for (const trace of [...fixtures().map((f) => f.trace), traceOf(problem)]) {
    const t = decoded(trace);
    const tree = PageTree.build(t);
    // Recounted: every step forward and complete assignment counts for each
    // step forward open above it.
    const forwards = new Map(), completes = new Map();
    const open = [];  // [node, column] of the steps forward on the search's path
    let node = 0;
    for (let n = 1; n <= t.held; ++n) {
      const code = t.codes[n - 1];
      if (code === t.kinds.column) while (open.length > 0 && open[open.length - 1][1] >= t.values[n - 1]) open.pop();
      if (code === t.kinds.which || code === t.kinds.complete || code === t.kinds.improves) {
        const counts = code === t.kinds.which ? forwards : completes;
        for (const [id] of open) counts.set(id, (counts.get(id) ?? 0) + 1);
      }
      if (code === t.kinds.which) {
        while (tree.kind[++node] !== PageTree.KIND.forward || tree.line[node] !== n);
        let column = 0;
        for (let m = n - 1; m >= 1; --m) if (t.codes[m - 1] === t.kinds.column) { column = t.values[m - 1]; break; }
        open.push([node, column]);
      }
    }
    for (let id = 1; id < tree.count; ++id) {
      if (tree.kind[id] !== PageTree.KIND.forward) continue;
      assert.equal(tree.forwards[id], forwards.get(id) ?? 0, `node ${id}`);
      assert.equal(tree.completes[id], completes.get(id) ?? 0, `node ${id}`);
    }
    const count = (items) => items.reduce((k, item) => k + 1 + count(item.children), 0);
    for (const n of [1, Math.floor(t.held / 2), t.held]) {
      assert.ok(count(PageTree.visible(tree, n, 300).children) <= 400, `line ${n}`);
      // The search's own path is never folded.
      const view = PageTree.visible(tree, n, 10);
      const onPath = new Set();
      for (let p = view.current; p !== 0; p = tree.parent[p]) onPath.add(p);
      const walk = (items) => items.forEach((item) => {
        assert.ok(!(item.collapsed && onPath.has(item.node)), `line ${n}: the path is folded`);
        walk(item.children);
      });
      walk(view.children);
    }
  }
});

test('the steps a learner thinks in, and the keys', () => {
  const t = decoded(readFileSync(join(cases, 'worked.err')));
  const time = PageState.timeline(t);
  const to = (id, n) => PageMoves.target(PageMoves.byId[id], n, t.held, time.marks);
  assert.deepEqual([to('next-forward', 1), to('next-forward', 10), to('prev-forward', 22), to('prev-forward', 10)], [10, 22, 10, 10]);
  assert.deepEqual([to('next-back', 1), to('next-back', 17), to('prev-back', 17)], [17, 36, 17]);
  // A row turned down, at the line that decides it: row 1 taken at line 14
  // ("  k:1"), row 2 without a cost at line 16, when row 3 comes.
  assert.deepEqual([to('next-rejected', 1), to('next-rejected', 14), to('next-rejected', 16)], [14, 16, 35]);
  assert.deepEqual([to('next-complete', 1), to('next-improvement', 31)], [31, 31]);
  assert.deepEqual([to('start', 20), to('end', 20), to('prev', 1), to('next', 42)], [1, 42, 1, 42]);
  const key = (k, focus) => (PageMoves.moveOfKey(k, focus) || { id: null }).id;
  assert.deepEqual([key('ArrowRight', 'other'), key('ArrowRight', 'button'), key('ArrowRight', 'text'), key('ArrowRight', 'slider')],
    ['next', 'next', null, null]);
  assert.deepEqual([key(' ', 'button'), key('Enter', 'button'), key('f', 'other'), key('F', 'button'), key('i', 'select'), key('ArrowLeft', 'select')],
    [null, null, 'next-forward', 'prev-forward', null, 'prev']);
});

test('the exercise asks what the search decides, of each kind, and scores each answer once', () => {
  const t = decoded(readFileSync(join(cases, 'worked.err')));
  const time = PageState.timeline(t);
  const questions = (kind) => {
    const found = [];
    for (let n = 1; n <= t.held; ++n) {
      for (const q of PageExercise.questionsAt(t, PageState.stateAt(t, time, n), n, kind)) found.push([n, q.kind, q.right, q.shown]);
    }
    return found;
  };
  const lines = (kind) => questions(kind).map(([n, asked]) => `${asked}@${n}`);
  // The rows considered; a row that takes the last column steps forward too.
  // After a row turned down, and where a column resumes after its row,
  // whether another row is considered: the line with no row left says it itself.
  assert.deepEqual(questions('rows'), [
    [8, 'rows', ['takes'], 9], [13, 'rows', ['taken'], 14], [13, 'left', ['yes'], 15], [15, 'rows', ['noCost'], 16],
    [15, 'left', ['no'], 16], [19, 'left', ['yes'], 20], [20, 'rows', ['takes'], 21], [25, 'rows', ['completes', 'takes'], 27],
    [33, 'left', ['yes'], 34], [34, 'rows', ['noCost'], 35], [34, 'left', ['no'], 35], [38, 'left', ['no'], 39]]);
  // Which row takes a column, at the start of each scan that has a row to
  // offer; the running cost after each step forward, step back and complete
  // assignment.  Not the program's answer at the end: the best so far shows it.
  assert.deepEqual(questions('columns'), [[8, 'columns', ['row 1'], 10], [13, 'columns', ['none'], 16], [20, 'columns', ['row 2'], 22],
    [25, 'columns', ['row 1'], 28], [34, 'columns', ['none'], 35]]);
  assert.deepEqual(questions('costs'), [[10, 'costs', 5, 11], [17, 'costs', 0, 19], [22, 'costs', 4, 23], [28, 'costs', 7, 29],
    [31, 'costs', 4, 33], [36, 'costs', 0, 38]]);
  // Before the first complete assignment the bound is the ceiling, which
  // these costs cannot pass: nothing to ask; after it, no row with a cost.
  assert.deepEqual(questions('cuts'), []);
  // All of them in turn: a column the search comes to asks which row takes
  // it; one it comes back to, what becomes of each row.
  assert.deepEqual(lines('all'), ['columns@8', 'costs@10', 'columns@13', 'costs@17', 'left@19', 'rows@20', 'costs@22', 'columns@25',
    'costs@28', 'costs@31', 'left@33', 'rows@34', 'left@34', 'costs@36', 'left@38']);
  // The bound cuts a row over it, in a search where it does.
  const dense = decoded(traceOf(readFileSync(new URL('../../examples/dense6.txt', import.meta.url))));
  const denseTime = PageState.timeline(dense);
  const [cut] = PageExercise.questionsAt(dense, PageState.stateAt(dense, denseTime, 145), 145, 'cuts');
  assert.deepEqual([cut.right, cut.rightWords], [['yes'], '227 + 40 = 267 is over the bound 251: the row is turned down.']);
  // Graded: a choice by its id, a number typed as text; what is not a number is not graded.
  const at = (n, kind) => PageExercise.questionsAt(t, PageState.stateAt(t, time, n), n, kind)[0];
  const graded = (q, given) => {
    const a = PageQuestion.answer(q, given);
    return a && { correct: a.correct, words: a.words };
  };
  assert.deepEqual(graded(at(25, 'rows'), 'takes'), { correct: true, words: PageExercise.CHOICES[0].words });
  assert.deepEqual(graded(at(13, 'columns'), 'row 2'), { correct: false, words: 'Row 2' });
  assert.deepEqual(graded(at(10, 'costs'), ' +5 '), { correct: true, words: '5' });
  assert.equal(graded(at(10, 'costs'), 'seven'), null);
  // An answer as the exercise reports it to a class, as every part does.
  assert.deepEqual(PageQuestion.report(PageQuestion.answer(at(10, 'costs'), ' +5 '), { problem: null }), { kind: 'exercise', key: 'costs@10',
    given: ' +5 ', words: '5', correct: true, line: 10, prompt: 'Row 1 takes column 1. What is the running cost now?', problem: null });
  const answers = new Map([['rows@8', { correct: true }], ['rows@13', { correct: false }], ['costs@10', { correct: true }]]);
  assert.equal(PageQuestion.scoreText(PageQuestion.scoreOf(answers.values())), '2 of 3 right');
  assert.deepEqual([PageExercise.nextQuestion(t, time, 16, 'all'), PageExercise.nextQuestion(t, time, 38, 'all'),
    PageExercise.nextQuestion(t, time, 0, 'costs')], [17, 0, 10]);
  // With no columns the echo shows no cost of column 1, which the search
  // still tries: row 2 costs 9 there against the bound 5, and the page
  // cannot tell that from having no cost: either answer is right.
  const noColumns = decoded(traceOf('2 0\n1 1 5\n1 1 9\n'));
  const [unseen] = PageExercise.questionsAt(noColumns, PageState.stateAt(noColumns, PageState.timeline(noColumns), 16), 16, 'rows');
  assert.equal(unseen.prompt, 'Row 2 is considered for column 1. What becomes of it?');
  assert.deepEqual(['overBound', 'noCost', 'takes'].map((id) => PageQuestion.answer(unseen, id).correct), [true, true, false]);
  const cutTrace = decoded(Buffer.from(readFileSync(join(cases, 'worked.err')).toString().slice(0, 160)));
  assert.equal(PageExercise.nextQuestion(cutTrace, PageState.timeline(cutTrace), 30, 'costs'), 0);
});

// What would give a question away, over every fixture and dense6: its
// answer shown at the line that asks it, one choice only or none wrong, two
// questions under one key, a cut asked where nothing can cut.
test('no question gives itself away, and each can be answered wrongly', () => {
  const traces = [...fixtures(), { name: 'dense6', trace: traceOf(readFileSync(new URL('../../examples/dense6.txt', import.meta.url))) },
    { name: 'dear', trace: traceOf('2 2\n2 1 99990 2 5\n2 1 20 2 99990\n') }];
  let cutsAtCeiling = 0;
  for (const { name, trace } of traces) {
    const t = decoded(trace);
    const time = PageState.timeline(t);
    // Whether the ceiling turns a row down somewhere in this search.
    let ceilingCuts = false;
    for (let n = 1; n <= t.held; ++n) {
      const s = PageState.stateAt(t, time, n);
      ceilingCuts = ceilingCuts || (s.bound === t.ceiling && s.fate === t.fate.overBound);
    }
    for (let n = 1; n <= t.held; ++n) {
      const s = PageState.stateAt(t, time, n);
      for (const { id: kind } of PageExercise.kinds()) {
        const asked = PageExercise.questionsAt(t, s, n, kind);
        assert.equal(new Set(asked.map((q) => q.key)).size, asked.length, `${name} line ${n} ${kind}: one key a question`);
        for (const q of asked) {
          const where = `${name} line ${n}, ${kind}: ${q.kind}`;
          assert.equal(q.key, PageExercise.keyOf(q), where);
          assert.ok(q.shown > n, `${where}: the answer shows at line ${q.shown}`);
          assert.notEqual(t.codes[n - 1], t.fate.noneLeft, `${where}: asked where no row is left`);
          if (q.choices !== null) {
            assert.ok(q.choices.length >= 2 && q.choices.some((c) => !q.right.includes(c.id)), `${where}: cannot be wrong`);
          }
          if (q.kind === 'cuts' && s.bound === t.ceiling) {
            ++cutsAtCeiling;
            assert.ok(ceilingCuts, `${where}: asked against the ceiling, which cuts nothing here`);
          }
        }
      }
    }
  }
  // Where the costs pass the ceiling (dear), it is asked there too.
  assert.ok(cutsAtCeiling > 0);
});

// The kinds of question are one list, lib/questions.hpp's, which the
// companion writes into the page (PageFormat.kinds) as the tour reader and
// the class's server read it: each question the exercise knows is asked by
// one of them, and a kind added to the list alone, made of the exercise's
// questions, is offered and asked, each of its questions where the kind of
// that question alone asks it.
test('the kinds of question are one list, and a kind added to it alone is asked', () => {
  const listed = PageExercise.kinds();
  assert.deepEqual(listed.map((k) => k.id), ['all', 'rows', 'columns', 'costs', 'cuts']);
  assert.deepEqual([...new Set(listed.flatMap((k) => k.asks))].sort(), PageExercise.questionNames().sort());
  const format = globalThis.PageFormat;
  const path = require.resolve('../../page/exercise.js');
  globalThis.PageFormat = { ...format, kinds: [...format.kinds, { id: 'turns', words: 'whether another row is left, and the cuts', asks: ['left', 'cuts'] }] };
  delete require.cache[path];
  try {
    const Widened = require(path);
    const t = decoded(traceOf(readFileSync(new URL('../../examples/dense6.txt', import.meta.url))));
    const time = PageState.timeline(t);
    const keys = (kind, s, n, only = null) => Widened.questionsAt(t, s, n, kind).filter((q) => !only || q.kind === only).map((q) => q.key);
    let asked = 0;
    for (let n = 1; n <= t.held; ++n) {
      const s = PageState.stateAt(t, time, n);
      const turns = keys('turns', s, n);
      assert.deepEqual(turns, [...keys('rows', s, n, 'left'), ...keys('cuts', s, n)], `line ${n}`);
      asked += turns.length;
    }
    assert.ok(asked > 0 && Widened.kindsAsked(t).has('turns'));
    assert.deepEqual(Widened.widest(t, 'turns').map((q) => q.kind), ['left', 'cuts']);
    assert.equal(Widened.noneWhy('turns'), Widened.noneWhy('rows'));
  } finally {
    globalThis.PageFormat = format;
    delete require.cache[path];
  }
});

test('the ending says the answer and why', () => {
  const endOf = (trace) => {
    const t = decoded(trace);
    const time = PageState.timeline(t);
    return text(PageWords.step(t, PageState.stateAt(t, time, t.held)));
  };
  const read = (name) => readFileSync(join(cases, `${name}.err`));
  // The answer first, at the start of the last line's words.
  const cases_ = [
    ['worked', 'The program writes 7 and the rows 2 1: column 1 takes row 2 (cost 4), column 2 takes row 1 (cost 3).'],
    ['no_rows', 'The program writes -1: no assignment exists at all, as there is no row to give a column.'],
    ['ceiling_exact_is_no_result', 'The program writes -1: the only total the search reached is exactly the ceiling 100000, '
      + 'and a total of 100000 or more counts as none.'],
    ['no_columns_still_searches_column_1', 'The program writes 4 and an empty line of rows: there is no column to give a row to (M is 0, yet column 1 was searched).'],
    ['negative_cost_misses_cheaper', 'The program writes 10 and the rows 1 2: column 1 takes row 1 (cost 5), column 2 takes row 2 (cost 5). '
      + 'Yet the cheapest assignment costs 6: column 1 takes row 3 (cost 11), column 2 takes row 1 (cost -5). '
      + 'The search lost it at line 32, where its cut turned row 3 down for column 1. The cut is safe only when no cost is negative.'],
  ];
  for (const [name, words] of cases_) assert.ok(endOf(read(name)).startsWith(words), `${name}: ${endOf(read(name))}`);
  // No result, for each of its reasons.
  const none = [
    ['2 2\n1 1 5\n1 1 4\n', 'no assignment exists at all, as no row has a cost for column 2.'],
    ['1 2\n2 1 5 2 3\n', 'no assignment exists at all, as 1 row cannot give 2 columns a row each.'],
    ['3 3\n1 1 1\n1 1 1\n3 1 1 2 1 3 1\n', 'no assignment exists at all, as the rows with a cost cannot give every column a row of its own.'],
    ['2 2\n1 1 60000\n1 2 60000\n', 'no assignment came within the bound, which stays at the ceiling 100000 until one does, '
      + 'so the search cut every one on its way.'],
    ['2 1\n1 1 100000\n1 1 100000\n', 'each of the 2 totals the search reached is exactly the ceiling 100000'],
    ['2 0\n1 1 200000\n0\n', 'no row has a cost of at most 100000 for column 1, which the search tries although M is 0.'],
  ];
  for (const [problem, why] of none) {
    const words = endOf(traceOf(problem));
    assert.ok(words.startsWith(`The program writes -1: ${why}`), `${JSON.stringify(problem)}: ${words}`);
  }
  const worked = read('worked').toString();
  const cut = endOf(Buffer.from(worked.slice(0, worked.indexOf('ITT7') + 5)));
  assert.ok(cut.includes('The trace stops here, at line 31, before the search ended: the best so far is total 7'), cut);
  assert.ok(!cut.includes('program writes'), cut);
  // The ceiling is named for what it is, never as the best total.
  const ceiling = read('ceiling_exact_is_no_result').toString();
  const t = decoded(Buffer.from(ceiling));
  const time = PageState.timeline(t);
  for (let n = 1; n <= t.held; ++n) {
    if (t.codes[n - 1] !== t.kinds.complete) continue;
    const words = text(PageWords.step(t, PageState.stateAt(t, time, n)));
    assert.ok(words.includes('not below the ceiling 100000'), words);
  }
  // The line where the cut lost the cheaper assignment says so.
  const negative = decoded(read('negative_cost_misses_cheaper'));
  const negTime = PageState.timeline(negative);
  assert.ok(text(PageWords.step(negative, PageState.stateAt(negative, negTime, 32))).includes('Here the search loses the cheapest assignment, of total 6'));
});

// The code panel quotes the cut and the improvement as the program makes
// them: the comparisons in lib/problem.hpp's overTheBound and improves,
// which every part of the program and the companion asks, are the ones the
// page shows.
test('the code panel quotes the cut and the improvement of lib/problem.hpp', () => {
  const quoted = (gloss) => PageCode.STATEMENTS.filter((s) => s.gloss.startsWith(gloss)).map((s) => s.code);
  assert.deepEqual(quoted('over the bound'), [`    || koltsegLehetoseg + tabla[j][i] ${cutOperator} minKoltseg`]);
  assert.deepEqual(quoted('below the best'),
    [`if (koltsegLehetoseg ${improvesOperator} minKoltseg) { minKoltseg = koltsegLehetoseg; masolForrasCel(X, Y) }`]);
});

// The code panel is main.cpp's search: each statement stands for lines of
// main.cpp (its cpp), which come in main.cpp's order within each of its
// functions (a call starts the function it calls afresh: the panel shows
// stepBack in both its places); every line of the search is one that some
// statement stands for; and a statement writes the trace lines that its
// lines of main.cpp write.
test('the code panel stands for main.cpp\'s search line by line, in its order, writing what it writes', () => {
  const functions = functionsOf();
  const search = ['search', 'searchOn', 'stepBack', 'Jo_eset_kereses', 'turnDownOrSettle', 'Rossz_eset'];
  for (const name of [...search, 'main']) assert.ok(functions.has(name), `main.cpp defines ${name}`);
  const writesOf = (line) => {
    const kinds = [];
    for (const [, call] of line.matchAll(/\bwatch\.(\w+)\(/g)) {
      if (call === 'complete') kinds.push('complete', 'improves');
      else if (['column', 'running', 'candidate', 'check', 'which', 'back'].includes(call)) kinds.push(call);
    }
    if (line.includes('trace(traceformat::Banner)')) kinds.push('banner');
    if (line.startsWith('echoTable(')) kinds.push('echoRow', 'echoEnd');
    return kinds;
  };
  const shown = new Set();
  for (const { fn } of PageCode.FUNCTIONS) {
    const at = new Map();  // by function of main.cpp: the index of the line last matched
    let current = null;    // the function of the line last matched, looked in first
    for (const statement of PageCode.STATEMENTS.filter((st) => st.fn === fn)) {
      const writes = [];
      for (const line of statement.cpp) {
        let found = null;
        for (const name of [current, ...search, 'main']) {
          if (name === null) continue;
          const index = functions.get(name).indexOf(line, at.has(name) ? at.get(name) + 1 : 0);
          if (index < 0) continue;
          found = current = name;
          at.set(name, index);
          shown.add(`${name}: ${index}`);
          break;
        }
        assert.ok(found, `${fn}: "${line}" (for ${statement.code}) is not in main.cpp's search there, after the lines before it`);
        for (const [, called] of line.matchAll(/\b(\w+)\(/g)) if (called !== found) at.delete(called);
        writes.push(...writesOf(line));
      }
      assert.deepEqual(writes.sort(), [...statement.writes].sort(), `${fn}: what ${statement.code} writes`);
    }
  }
  for (const name of search) {
    functions.get(name).forEach((line, index) => assert.ok(shown.has(`${name}: ${index}`), `main.cpp's ${name}: "${line}" is in no statement of the code panel`));
  }
});

// Numbers in [0, 1) from a seed, the same on every run.
function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// An action of the learner's, as a choice of a decision's question names it.
const actionOfChoice = (id) => (id === 'none' ? { kind: 'back' } : id === 'yes' || id === 'no' ? { kind: 'complete', improves: id === 'yes' }
  : { kind: 'take', row: Number(id.slice(4)) });

test('you be the search: the decisions are the program\'s, a learner who makes them is where the search is, and each, asked as a question, is graded as the search decided', () => {
  const rand = seeded(39);
  let problems = 0, decisions = 0;
  const kinds = new Set();
  for (let n = 2; n <= 6; ++n) {
    for (let m = 2; m <= 6; ++m) {
      for (let flags = 0; flags < 8; ++flags) {
        const options = { n, m, negative: Boolean(flags & 1), forbidden: Boolean(flags & 2), ceiling: Boolean(flags & 4) };
        const problem = PagePerform.randomProblem(options, rand);
        const run = spawnSync(program, [], { input: problem, maxBuffer: 1 << 30 });
        assert.equal(run.status, 0, problem);
        const t = decoded(run.stderr);
        assert.ok(PagePerform.performable(t).ok);
        const steps = PagePerform.steps(t);
        // The learner's state, fed the search's own decisions, is the
        // search's at each of them: column, rows held, running cost, bound.
        let state = PagePerform.start(t);
        for (const [k, step] of steps.entries()) {
          kinds.add(step.kind);
          assert.equal(PagePerform.asked(t, state), step.kind === 'complete' ? 'complete' : 'row', problem);
          assert.equal(state.column, step.column, problem);
          assert.deepEqual(state.X.slice(1, step.column), step.assigned, problem);
          assert.equal(state.bound, step.bound, problem);
          assert.equal(PagePerform.running(t, state), step.kind === 'complete' ? step.total : step.cost, problem);
          assert.equal(step.from, step.kind === 'complete' ? 0 : state.X[step.column] + 1);
          assert.equal(PagePerform.judge(t, step, PagePerform.actionOf(step)), null);
          // Asked as the page asks its questions (page/question.js), graded
          // at each step: the search's decision is its one right choice, and
          // each other is wrong as judge says of it, in the words of the log.
          const q = PagePerform.questionOf(t, state, k, step);
          assert.deepEqual(q.choices.filter((c) => q.right.includes(c.id)).map((c) => c.id), [PagePerform.choiceOf(step)], problem);
          for (const c of q.choices) {
            const action = PagePerform.made(t, state, actionOfChoice(c.id));
            const a = PageQuestion.answer(q, c.id);
            assert.equal(a.correct, PagePerform.judge(t, step, action) === null, `${problem}: decision ${k + 1}, ${c.id}`);
            assert.equal(a.words, PagePerform.actionWords(action));
          }
          const { kind, key, line } = PageQuestion.report(PageQuestion.answer(q, q.right[0]));
          assert.deepEqual([kind, key, line], ['perform', `step ${k + 1}`, step.line]);
          state = PagePerform.act(t, state, PagePerform.actionOf(step));
        }
        assert.equal(PagePerform.asked(t, state), 'over', problem);
        // Its best is the program's answer.
        const out = run.stdout.toString().split('\n');
        assert.equal(state.bestTotal === null ? '-1' : String(state.bestTotal), out[0], problem);
        if (state.best) assert.equal(state.best.map((r) => `${r} `).join(''), out[1], problem);
        assert.deepEqual(PagePerform.grade(steps, steps.map(PagePerform.actionOf)), { first: -1, matched: steps.length, total: steps.length });
        ++problems;
        decisions += steps.length;
      }
    }
  }
  assert.deepEqual([...kinds].sort(), ['back', 'complete', 'take']);
  assert.ok(decisions > problems * 5, `${decisions} decisions in ${problems} problems`);
});

test('you be the search: a wrong decision is said with the rule it breaks, and a sequence scored', () => {
  const stepsOf = (problem) => {
    const t = decoded(traceOf(problem));
    return { t, steps: PagePerform.steps(t) };
  };
  const worked = stepsOf('2 2\n2 1 5 2 3\n1 1 4\n');
  assert.deepEqual(worked.steps.map((s) => [s.kind, s.column, s.row ?? s.total ?? '', s.from, s.start, s.line]), [
    ['take', 1, 1, 1, 8, 10], ['back', 2, '', 1, 13, 17], ['take', 1, 2, 2, 20, 22], ['take', 2, 1, 1, 25, 28],
    ['complete', 3, 7, 0, 31, 31], ['back', 2, '', 2, 34, 36], ['back', 1, '', 3, 39, 40]]);
  // 3 rows: row 2 ties the best at column 2 and row 3 is over the bound at column 1 in the end.
  const cut = stepsOf('3 2\n2 1 1 2 1\n2 1 1 2 9\n2 1 20 2 1\n');
  // An action made where the search's step k is made.
  const rule = ({ t, steps }, k, action) => {
    const { column, assigned, cost, bound } = PagePerform.actionOf(steps[k]);
    const wrong = PagePerform.judge(t, steps[k], { column, assigned, cost, bound, ...action });
    return wrong && [wrong.rule, wrong.why, wrong.right];
  };
  const cases = [
    [worked, 1, { kind: 'take', row: 1 }, ['taken', 'column 1 holds row 1', 'no row is left for column 2: the search steps back']],
    [worked, 1, { kind: 'take', row: 2 }, ['noCost', 'row 2 has no cost for column 2', 'no row is left for column 2: the search steps back']],
    [worked, 0, { kind: 'back' }, ['first', 'row 1 passes: 0 + 5 = 5 is not above the bound 100000, and no earlier column holds it', 'row 1 takes column 1']],
    [worked, 0, { kind: 'take', row: 2 }, ['first', 'row 1 comes first and passes: 0 + 5 = 5 is not above the bound 100000, and no earlier column holds it', 'row 1 takes column 1']],
    // Column 1 held row 2, the last: the words name no row 3.
    [worked, 6, { kind: 'take', row: 2 }, ['after', 'column 1 held row 2, the last row, so no row is left after it', 'no row is left for column 1: the search steps back']],
    [cut, 3, { kind: 'take', row: 1 }, ['after', 'column 2 held row 2, so its scan goes on from row 3', 'row 3 takes column 2']],
    [cut, 5, { kind: 'take', row: 2 }, ['after', 'column 2 held row 3, the last row, so no row is left after it', 'no row is left for column 2: the search steps back']],
    [worked, 4, { kind: 'complete', improves: false }, ['improves', '7 is below the best total 100000', 'the total 7 improves the best']],
    [cut, cut.steps.length - 1, { kind: 'take', row: 3 }, ['overBound', 'running cost 0 + 20 = 20 is above the bound 2', 'no row is left for column 1: the search steps back']],
    [worked, 0, { kind: 'take', row: 1 }, null],
  ];
  for (const [problem, k, action, wanted] of cases) assert.deepEqual(rule(problem, k, action), wanted, JSON.stringify(action));
  const tie = cut.steps.findIndex((s) => s.kind === 'complete' && !s.improves);
  assert.deepEqual(rule(cut, tie, { kind: 'complete', improves: true }),
    ['tie', '2 equals the best total 2', 'the total 2 does not improve the best 2']);
  // A whole sequence: the first departure, and the steps matched in order.
  const actions = worked.steps.map(PagePerform.actionOf);
  const said = actions.map((a, k) => (k === 4 ? { ...a, improves: false } : a));
  assert.deepEqual(PagePerform.grade(worked.steps, said), { first: 4, matched: 6, total: 7 });
  assert.deepEqual(PagePerform.grade(worked.steps, actions.slice(0, 3)), { first: 3, matched: 3, total: 7 });
  assert.deepEqual(PagePerform.grade(worked.steps, [...actions, actions[0]]), { first: 7, matched: 7, total: 7 });
  // A decision matches only where it is made as the search made it: in
  // dense6, four right, then "no row is left" at column 5, which the search
  // also says at column 5, but after other rows and under another bound.
  const dense = stepsOf(readFileSync(new URL('../../examples/dense6.txt', import.meta.url), 'utf8'));
  let state = PagePerform.start(dense.t);
  const learner = [];
  for (const step of dense.steps.slice(0, 4)) {
    learner.push(PagePerform.made(dense.t, state, { kind: 'take', row: step.row }));
    state = PagePerform.act(dense.t, state, learner.at(-1));
  }
  learner.push(PagePerform.made(dense.t, state, { kind: 'back' }));
  assert.ok(dense.steps.slice(5).some((s) => s.kind === 'back' && s.column === 5));
  assert.deepEqual(PagePerform.grade(dense.steps, learner), { first: 4, matched: 4, total: dense.steps.length });
  // Made again from the learner's own state after the departure, the
  // search's next decision in kind, column and row is not the search's.
  const after = PagePerform.act(dense.t, state, learner.at(-1));
  const again = PagePerform.made(dense.t, after, { kind: 'take', row: dense.steps[3].row + 1 });
  assert.equal(dense.steps.some((s) => PagePerform.same(s, again)), false);
  // The settings in the address, and the problems they ask for.
  const settings = PagePerform.parseSettings('end,5x3,neg,ceil');
  assert.deepEqual(settings, { grading: 'end', source: 'random', n: 5, m: 3, negative: true, forbidden: false, ceiling: true });
  assert.equal(PagePerform.settingsText(settings), 'end,5x3,neg,ceil');
  assert.deepEqual(PagePerform.parseSettings('page,9x1,what'), { ...PagePerform.parseSettings(''), source: 'random', n: 6, m: 2 });
  assert.equal(PagePerform.parseSettings('each,page').source, 'page');
  const costs = (options) => PagePerform.randomProblem(options, seeded(7)).split('\n').slice(1, -1)
    .flatMap((line) => line.split(' ').slice(1).filter((_, k) => k % 2 === 1).map(Number));
  assert.ok(costs({ n: 6, m: 6 }).every((c) => c >= 1 && c <= 9) && costs({ n: 6, m: 6 }).length === 36);
  assert.ok(costs({ n: 6, m: 6, negative: true }).some((c) => c < 0));
  assert.ok(costs({ n: 6, m: 6, ceiling: true }).some((c) => c >= 30000));
  assert.ok(costs({ n: 6, m: 6, forbidden: true }).length < 36);
});

test('a student\'s trace beside the search\'s: the first difference, the lines around it, the trees', () => {
  const worked = readFileSync(join(cases, 'worked.err'), 'utf8');
  const search = PageCompare.linesOf(worked);
  assert.equal(search.length, 42);
  const mutated = (k, line) => search.map((l, n) => (n === k ? line : l));
  const cases_ = [
    [search, -1, 42],
    [mutated(0, 'Feloz '), 0, 0],
    [mutated(28, 'melyik: 3'), 28, 28],
    [search.slice(0, 30), 30, 30],
    [[...search, 'i:0'], 42, 42],
    [[], 0, 0],
  ];
  for (const [student, first, same] of cases_) assert.deepEqual(PageCompare.firstDifference(search, student), { first, same });
  assert.deepEqual(PageCompare.linesOf('a\nb\n'), ['a', 'b']);
  assert.deepEqual(PageCompare.linesOf('a\nb'), ['a', 'b']);
  // A line end of the other kind is a difference, as the bytes differ.
  assert.equal(PageCompare.firstDifference(search, PageCompare.linesOf(worked.replace(/\n/g, '\r\n'))).first, 0);
  const side = PageCompare.sideBySide(search, search.slice(0, 30), 30, 2, 3);
  assert.deepEqual(side.rows.map((r) => [r.line, r.search, r.student]),
    [[29, 'koltsegLehetoseg:7', 'koltsegLehetoseg:7'], [30, 'i:3', 'i:3'], [31, 'ITT7', null], [32, 'i:2', null], [33, 'koltsegLehetoseg:4', null],
      [34, ' j:2', null]]);
  // The tree of the lines is the search's: a node for each step forward and
  // each complete assignment, at its line, under the column before.
  const show = (node) => node.children.map((c) => `${c.kind === 'take' ? `${c.column}:${c.row}` : `ITT${c.total}`}@${c.line}`
    + (c.children.length ? `{${show(c)}}` : '')).join(' ');
  const { labels } = decoded(readFileSync(join(cases, 'worked.err')));
  const tree = PageCompare.treeOf(search, labels);
  assert.equal(show(tree.root), '1:1@10 1:2@22{2:1@28{ITT7@31}}');
  assert.equal(PageCompare.nodeAt(tree, 29).line, 28);
  assert.equal(PageCompare.nodeAt(tree, 5), null);
  const rand = seeded(41);
  for (let k = 0; k < 40; ++k) {
    const n = 2 + Math.floor(rand() * 5);
    const problem = PagePerform.randomProblem({ n, m: Math.min(n, 2 + Math.floor(rand() * 5)), forbidden: true, negative: k % 2 === 0 }, rand);
    const trace = traceOf(problem);
    const steps = PagePerform.steps(decoded(trace));
    const lines = [];
    const walk = (node) => node.children.forEach((c) => { lines.push([c.kind, c.line, c.column]); walk(c); });
    walk(PageCompare.treeOf(PageCompare.linesOf(trace.toString()), labels, Infinity).root);
    assert.deepEqual(lines.sort((a, b) => a[1] - b[1]),
      steps.filter((s) => s.kind !== 'back').map((s) => [s.kind, s.line, s.column]), problem);
  }
  // Any text draws some tree, and none larger than asked.
  const odd = PageCompare.treeOf(['i:99999', 'melyik: 1', 'i:-4', 'melyik: 2', 'ITT5', 'i:2', 'melyik: 3', 'melyik: 4'], labels);
  // Without a node of column 1, a column-2 step hangs from the root.
  assert.equal(show(odd.root), '99999:1@2 -4:2@4 ITT5@5 2:3@7 2:4@8');
  assert.equal(PageCompare.treeOf(search, labels, 2).whole, false);
  // The lines are read by the labels the data gives, whatever they are,
  // as written: a label's own characters match only themselves.
  const other = { column: 'col.', which: 'take(', complete: '$' };
  assert.equal(show(PageCompare.treeOf(['col.1', 'take(2', 'col.2', 'take(1', 'col.3', '$7', 'colx3', 'i:2', 'melyik: 3'], other).root),
    '1:2@2{2:1@4{ITT7@6}}');
});
