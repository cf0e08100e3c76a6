// The answers a student's page of a class has made and the server has not
// yet acknowledged: kept in the browser's storage (a page reloaded, or the
// browser started again, keeps them), sent a batch at a time, and sent
// again until the server says it has stored them.  An answer keeps the id
// the page gave it when it was made, so that however often it is sent the
// server counts it once.  What the last send found (the server not reached,
// its disk full, the student slowed) is said plainly while answers wait.
// Pure: no DOM and no timer; the page (page/class/student.js) sends, and
// waits as long as settle() says.  tests/page/class.test.mjs holds it to a
// server that fails in every way.
'use strict';

const PageClassQueue = (() => {
  const BATCH = 20;           // the server takes at most 20 answers at once
  const LONGEST = 30000;      // the longest wait between two tries, in ms

  // An id for an answer: 32 hex digits, 128 bits from random(n) (n random
  // bytes, as crypto.getRandomValues gives them).
  function newId(random) {
    return Array.from(random(16), (b) => b.toString(16).padStart(2, '0')).join('');
  }

  // The wait before the next try after `failures` tries in a row that did
  // not reach the server, in ms: 1 s, then twice as long each time, up to
  // 30 s.
  const backoff = (failures) => Math.min(LONGEST, 1000 * 2 ** Math.max(0, failures - 1));

  // storage: { getItem(key), setItem(key, text) } (the browser's
  // localStorage, which may refuse), key: where the queue is kept.  The
  // storage is read anew each time: two pages of the same class in one
  // browser share what waits (whichever sends an answer, the server counts
  // it once); where the storage refuses, the page keeps its own.
  function create(storage, key) {
    const load = () => {
      try {
        const kept = JSON.parse(storage.getItem(key) || '[]');
        return Array.isArray(kept) ? kept.filter((a) => a && typeof a.id === 'string') : [];
      } catch {
        return null;
      }
    };
    let kept = true;        // whether the storage took the last change
    let own = load() || []; // what waits, oldest first, as this page last knew it
    const waiting = () => {
      const read = kept ? load() : null;
      if (read !== null) own = read;
      return own;
    };
    let failures = 0;       // tries in a row that did not reach the server, or that it could not store
    let singles = 0;        // after a batch refused: answers sent one at a time, to find the one refused
    let condition = '';     // what the last try found: '', 'offline', 'full', 'failed', 'slowed', 'unknown'
    let said = '';          // and what the server said of it
    const refused = [];     // answers the server refused, each { answer, reason }: a fault of the page's

    function save(list) {
      own = list;
      try {
        storage.setItem(key, JSON.stringify(list));
        kept = true;
      } catch {
        kept = false;
      }
    }

    function add(answer) {
      save([...waiting(), answer]);
    }

    // What to send now: the oldest answers, as many as the server takes, or
    // one while a refused batch is looked through; null for none.
    function next() {
      const list = waiting();
      if (list.length === 0 || condition === 'unknown') return null;
      return list.slice(0, singles > 0 ? 1 : BATCH);
    }

    function drop(ids) {
      save(waiting().filter((a) => !ids.has(a.id)));
    }

    // What the try of batch found: outcome { status (0 where the server was
    // not reached), body (the parsed JSON of a 200, else the text),
    // retryAfter (seconds, or null) }.  Returns { results (what the server
    // said of each answer, for a 200, else []), delay (ms before the next
    // try; Infinity: none until the student joins again) }.
    function settle(batch, outcome) {
      const { status, body, retryAfter } = outcome;
      said = status === 200 || typeof body !== 'string' ? '' : body.trim().split('\n')[0];
      if (status === 200) {
        const results = body && Array.isArray(body.results) ? body.results : [];
        const stored = new Set(results.filter((r) => batch.some((a) => a.id === r.id)).map((r) => r.id));
        drop(stored);
        failures = 0;
        condition = '';
        if (singles > 0) singles -= 1;
        return { results, delay: 0 };
      }
      if (status === 429) {
        condition = 'slowed';
        return { results: [], delay: 1000 * Math.max(1, Number(retryAfter) || 1) };
      }
      if (status === 401) {
        condition = 'unknown';
        return { results: [], delay: Infinity };
      }
      if (status >= 400 && status < 500) {
        // A batch the server refuses holds an answer that it will never
        // take: one at a time, the others go in and that one is dropped.
        if (batch.length > 1) {
          singles = batch.length;
          return { results: [], delay: 0 };
        }
        refused.push({ answer: batch[0], reason: said });
        drop(new Set([batch[0].id]));
        if (singles > 0) singles -= 1;
        return { results: [], delay: 0 };
      }
      failures += 1;
      condition = status === 507 ? 'full' : status === 0 || status === 502 || status === 504 ? 'offline' : 'failed';
      return { results: [], delay: backoff(failures) };
    }

    // The student joined again: what waits goes with their new token.
    function rejoined() {
      if (condition === 'unknown') condition = '';
    }

    // What the page says of the queue.
    function state() {
      return { waiting: waiting().length, condition, said, kept, refused: refused.slice() };
    }

    return { add, next, settle, rejoined, state, pending: () => waiting().slice() };
  }

  // What the page says of the queue's state, in words: '' where nothing
  // waits and nothing went wrong.
  function words(s) {
    const n = s.waiting;
    const answers = `${n} answer${n === 1 ? '' : 's'}`;
    const wait = n === 1 ? 'waits' : 'wait';
    const why = {
      offline: 'the class\u2019s server cannot be reached',
      full: 'the class\u2019s server has no room left on its disk: tell the teacher',
      failed: `the class\u2019s server could not store ${n === 1 ? 'it' : 'them'}${s.said ? ` (${s.said})` : ''}`,
      slowed: 'the server takes a few at a time',
      unknown: 'the class does not know you: join again',
      '': 'being sent',
    }[s.condition];
    let text = n === 0 ? '' : `${answers} ${wait} to be sent: ${why}. `
      + (s.condition === 'unknown' ? '' : `${n === 1 ? 'It is' : 'They are'} kept in this page and sent again until the server has ${n === 1 ? 'it' : 'them'}.`);
    if (n > 0 && !s.kept) text += ' Keep this page open: the browser does not keep them if it closes.';
    if (s.refused.length > 0) {
      text += `${text ? ' ' : ''}The server refused ${s.refused.length === 1 ? 'an answer' : `${s.refused.length} answers`}: ${s.refused[s.refused.length - 1].reason}.`;
    }
    return text.trim();
  }

  return { BATCH, newId, backoff, create, words };
})();

if (typeof module !== 'undefined') module.exports = PageClassQueue;
