// The class's pure parts under node:test alone: the queue of a student's
// page (page/class/queue.js) against a server that fails in every way, and
// the teacher's board (page/class/board.js) made of a view of the class.
//
//   node class.test.mjs
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { test } from 'node:test';

const require = createRequire(import.meta.url);
const Q = require('../../page/class/queue.js');
const Board = require('../../page/class/board.js');

// localStorage as a Map; refuses every write where full.
function storage({ full = false } = {}) {
  const kept = new Map();
  return { kept, getItem: (k) => (kept.has(k) ? kept.get(k) : null), setItem: (k, v) => { if (full) throw new Error('quota'); kept.set(k, v); } };
}
// A small seeded generator, for the same faults on every run.
function random(seed) {
  let s = seed >>> 0;
  return () => ((s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 2 ** 32);
}
const answer = (n) => ({ id: Q.newId(() => Array.from({ length: 16 }, (_, k) => (n * 31 + k * 7) & 255)), kind: 'exercise', key: `rows@${n + 1}` });
const ok = (batch, status = 'recorded') => ({ status: 200, body: { results: batch.map((a) => ({ id: a.id, status })) }, retryAfter: null });

test('answers wait while the server cannot be reached, said plainly, and go once it can; a page opened again keeps them', () => {
  const store = storage();
  let q = Q.create(store, 'k');
  for (let n = 0; n < 3; ++n) q.add(answer(n));
  assert.equal(q.next().length, 3);
  const delays = [];
  for (let k = 0; k < 7; ++k) delays.push(q.settle(q.next(), { status: 0, body: '', retryAfter: null }).delay);
  assert.deepEqual(delays, [1000, 2000, 4000, 8000, 16000, 30000, 30000], 'tried again ever later, up to 30 s');
  assert.equal(Q.words(q.state()), '3 answers wait to be sent: the class\u2019s server cannot be reached. '
    + 'They are kept in this page and sent again until the server has them.');
  // The page reloaded: the same answers wait.
  q = Q.create(store, 'k');
  assert.deepEqual(q.pending().map((a) => a.key), ['rows@1', 'rows@2', 'rows@3']);
  const batch = q.next();
  assert.deepEqual(q.settle(batch, ok(batch)), { results: ok(batch).body.results, delay: 0 });
  assert.equal(q.next(), null);
  assert.equal(Q.words(q.state()), '');
  assert.deepEqual(JSON.parse(store.kept.get('k')), []);
});

test('what the server says of a send: slowed, its disk full, its failure, the student unknown, a batch too many', () => {
  const q = Q.create(storage(), 'k');
  for (let n = 0; n < 45; ++n) q.add(answer(n));
  assert.equal(q.next().length, 20, 'the server takes 20 at once');
  const cases = [
    [{ status: 429, body: 'too many answers at once\n', retryAfter: '3' }, 3000, 'slowed', '45 answers wait to be sent: the server takes a few at a time.'],
    [{ status: 507, body: 'its disk is full\n', retryAfter: null }, 1000, 'full', '45 answers wait to be sent: the class\u2019s server has no room left on its disk: tell the teacher.'],
    [{ status: 503, body: 'the class\u2019s server cannot store it now: disk I/O error (send again)\n', retryAfter: null }, 2000, 'failed',
      '45 answers wait to be sent: the class\u2019s server could not store them (the class\u2019s server cannot store it now: disk I/O error (send again)).'],
    [{ status: 502, body: 'Bad Gateway', retryAfter: null }, 4000, 'offline', '45 answers wait to be sent: the class\u2019s server cannot be reached.'],
  ];
  for (const [outcome, delay, condition, said] of cases) {
    assert.equal(q.settle(q.next(), outcome).delay, delay, condition);
    assert.equal(q.state().condition, condition);
    assert.ok(Q.words(q.state()).startsWith(said), Q.words(q.state()));
  }
  assert.equal(q.settle(q.next(), { status: 401, body: 'this token is not a student\u2019s\n', retryAfter: null }).delay, Infinity);
  assert.equal(q.next(), null, 'nothing goes until the student joins again');
  assert.match(Q.words(q.state()), /^45 answers wait to be sent: the class does not know you: join again\.$/);
  q.rejoined();
  assert.equal(q.next().length, 20);
});

test('a batch the server refuses is sent again an answer at a time: the one refused is dropped and said, the others go in', () => {
  const q = Q.create(storage(), 'k');
  for (let n = 0; n < 4; ++n) q.add(answer(n));
  const bad = q.pending()[2].id;
  const server = (batch) => (batch.some((a) => a.id === bad) ? { status: 422, body: 'answer 1: no such question: stop 9\n', retryAfter: null } : ok(batch));
  const sent = [];
  for (let batch = q.next(); batch !== null; batch = q.next()) {
    sent.push(batch.length);
    q.settle(batch, server(batch));
  }
  assert.deepEqual(sent, [4, 1, 1, 1, 1], 'the four at once, then one at a time');
  assert.deepEqual(q.state().refused.map((r) => [r.answer.id === bad, r.reason]), [[true, 'answer 1: no such question: stop 9']]);
  assert.equal(Q.words(q.state()), 'The server refused an answer: answer 1: no such question: stop 9.');
});

test('two pages of the class in one browser share what waits: each answer is sent, once', () => {
  const store = storage();
  const [one, two] = [Q.create(store, 'k'), Q.create(store, 'k')];
  one.add(answer(0));
  two.add(answer(1));
  one.add(answer(2));
  const batch = two.next();
  assert.deepEqual(batch.map((a) => a.key), ['rows@1', 'rows@2', 'rows@3']);
  two.settle(batch, ok(batch));
  assert.equal(one.next(), null, 'sent by the other page');
  assert.equal(one.state().waiting, 0);
});

test('a browser that keeps nothing: the page says to keep it open', () => {
  const q = Q.create(storage({ full: true }), 'k');
  q.add(answer(0));
  assert.equal(Q.words(q.state()), '1 answer waits to be sent: being sent. It is kept in this page and sent again until the server has it. '
    + 'Keep this page open: the browser does not keep them if it closes.');
});

test('whatever the server does, every answer is counted once: lost answers, lost replies, failures, then the server back', () => {
  for (let seed = 1; seed <= 30; ++seed) {
    const next = random(seed);
    const stored = new Map();  // the server's: each answer by its id, with the times it was sent
    const q = Q.create(storage(), 'k');
    let made = 0;
    const server = (batch) => {
      const r = next();
      if (r < 0.2) return { status: 0, body: '', retryAfter: null };  // never reached it
      if (r < 0.35) {  // stored, the reply lost
        for (const a of batch) stored.set(a.id, (stored.get(a.id) || 0) + 1);
        return { status: 0, body: '', retryAfter: null };
      }
      if (r < 0.45) return { status: [503, 507, 502][Math.floor(next() * 3)], body: 'no\n', retryAfter: null };
      if (r < 0.5) return { status: 429, body: 'slow\n', retryAfter: '1' };
      for (const a of batch) stored.set(a.id, (stored.get(a.id) || 0) + 1);
      return ok(batch);
    };
    for (let round = 0; round < 200; ++round) {
      if (next() < 0.6) q.add(answer(made++));
      const batch = q.next();
      if (batch) q.settle(batch, server(batch));
    }
    // The server back for good.
    for (let batch = q.next(); batch !== null; batch = q.next()) {
      for (const a of batch) stored.set(a.id, (stored.get(a.id) || 0) + 1);
      q.settle(batch, ok(batch));
    }
    // Sent as often as it took, each answer is one id: the server counts it once.
    assert.equal(stored.size, made, `seed ${seed}: every answer reached the server`);
    assert.equal(q.state().waiting, 0);
    assert.ok([...stored.values()].some((times) => times > 1), `seed ${seed}: some were sent more than once`);
  }
});

// The teacher's board from a view as class/views.cpp writes it.
const view = {
  commits: 9, code: 'K7QXMA', title: 'worked', lines: 42, held: 4, diskFull: false,
  stops: [
    { stop: 1, line: 8, note: 'The search begins.', question: { kind: 'rows' } },
    { stop: 2, line: 14, note: 'Taken.', question: null },
    { stop: 4, line: 31, note: 'The first complete assignment.', question: { text: 'Which row next?', choices: ['Row 1', 'Row 2', 'None'], right: 1 } },
  ],
  students: [
    { id: 1, name: '<b>Eve</b>', number: '', tour: { answered: 2, right: 1 }, exercise: { answered: 3, right: 2 }, perform: { answered: 0, right: 0 } },
    { id: 2, name: 'Anna', number: 'A-1', tour: { answered: 1, right: 1 }, exercise: { answered: 0, right: 0 }, perform: { answered: 5, right: 4 } },
    { id: 3, name: 'Bob', number: '', tour: { answered: 0, right: 0 }, exercise: { answered: 0, right: 0 }, perform: { answered: 0, right: 0 } },
  ],
  questions: [
    { question: 'stop 1: rows@8', stop: 1, key: 'rows@8', prompt: 'Row 1 is considered for column 1. What becomes of it?',
      answers: [{ given: 'taken', words: 'Turned down: taken.', correct: false, count: 1 }, { given: 'takes', words: 'It takes the column.', correct: true, count: 1 }],
      answered: [1, 2] },
    { question: 'stop 4: own', stop: 4, key: 'own', prompt: 'Which row next?', answers: [{ given: '0', words: 'Row 1', correct: false, count: 1 }], answered: [1] },
  ],
};

test('the board: each stop\u2019s answers as bars, the right one marked, who has not answered; the scores', () => {
  const b = Board.model(view);
  assert.deepEqual(b.stops.map((s) => [s.stop, s.held, s.questions.length]), [[1, false, 1], [2, false, 0], [4, true, 1]]);
  const [rows] = b.stops[0].questions;
  assert.deepEqual(rows.bars.map(Board.barText), ['It takes the column.: 1 (50%), right', 'Turned down: taken.: 1 (50%)']);
  assert.deepEqual([rows.answered, rows.right, rows.missing], [2, 1, ['Bob']]);
  const [own] = b.stops[2].questions;
  assert.deepEqual(own.bars.map(Board.barText), ['Row 1: 1 (100%)', 'Row 2: 0 (0%), right', 'None: 0 (0%)'], 'every choice, the right one marked');
  assert.deepEqual(own.missing, ['Anna (A-1)', 'Bob']);
  assert.deepEqual(b.scores.map((s) => [s.name, s.tour.right, s.tour.of, s.exercise.right, s.perform.answered]),
    [['<b>Eve</b>', 1, 2, 2, 0], ['Anna (A-1)', 1, 2, 0, 5], ['Bob', 0, 2, 0, 0]]);
  // A stop whose question nobody has answered yet: everyone is missing.
  const none = Board.model({ ...view, questions: [] });
  assert.deepEqual(none.stops[0].questions.map((q) => [q.key, q.answered, q.missing.length]), [['', 0, 3]]);
  assert.deepEqual(none.stops[2].questions[0].bars.map((x) => x.count), [0, 0, 0]);
});
