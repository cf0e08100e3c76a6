// The page as an exercise: at the lines where the search decides something,
// the learner says what it decides before the page shows it, and the page
// says whether that was right, keeps the score, and at the end sums it up
// with each mistake's line.  What it asks about is the learner's to choose:
// what becomes of a row considered (and whether another row is considered
// after one turned down), which row takes a column, the running cost after a step,
// whether the bound cuts a row, or all but the last in turn.  No question
// is asked whose answer the page shows already, and each can be answered
// wrongly.  Pure code, no DOM (tests/page/): which lines ask, what they
// ask, what is right, where the answer shows (page/state.js decides when a
// fate is shown), the score.
'use strict';

const PageExercise = (() => {
  const State = typeof PageState !== 'undefined' ? PageState : require('./state.js');

  // What the exercise asks about, in the page's list; the first is its own.
  const KINDS = [
    { id: 'all', words: 'a bit of everything' },
    { id: 'rows', words: 'what becomes of each row' },
    { id: 'columns', words: 'which row takes each column' },
    { id: 'costs', words: 'the running cost after each step' },
    { id: 'cuts', words: 'whether the bound cuts a row' },
  ];

  // What a learner may answer of a row considered, in the order the page
  // offers it.
  const CHOICES = [
    { id: 'takes', words: 'It takes the column: the search steps forward.' },
    { id: 'completes', words: 'It takes the column, and the assignment is complete.' },
    { id: 'noCost', words: 'Turned down: it has no cost for this column.' },
    { id: 'overBound', words: 'Turned down: its cost takes the running cost past the bound.' },
    { id: 'taken', words: 'Turned down: a column before this one holds it.' },
  ];
  // What the search considers after a row turned down, or after the row a
  // column it comes back to held: another row, or none because that row
  // was the table's last.  Said of the next row alone, not of whether a
  // row will take the column, which rows after it may all fail to do.
  const leftChoices = (row, column) => [
    { id: 'yes', words: `Another row: the row after row ${row} is considered next for column ${column}.` },
    { id: 'no', words: `No other row: row ${row} is the table\u2019s last row, so the search steps back at once.` },
  ];
  const CUTS = [
    { id: 'yes', words: 'Yes: the running cost would pass the bound, and the row is turned down.' },
    { id: 'no', words: 'No: it keeps within the bound.' },
  ];
  const wordsOf = (choices, id) => choices.find((c) => c.id === id).words;
  // The rows a scan may take from row from on, or none.
  const rowChoices = (from, N) => {
    const choices = [];
    for (let r = from; r <= N; ++r) choices.push({ id: `row ${r}`, words: `Row ${r}` });
    return [...choices, { id: 'none', words: 'No row: the search steps back.' }];
  };

  // What each kind of question asks, in words.
  const PROMPTS = {
    rows: (j, i) => `Row ${j} is considered for column ${i}. What becomes of it?`,
    leftAfterRow: (j, i) => `Row ${j} is turned down for column ${i}. Is there another row for the search to consider next?`,
    leftAfterBack: (i, after) => `The search comes back to column ${i}, which held row ${after}. Is there another row for it to consider next?`,
    columns: (i, j) => `Jo_eset_kereses looks for a row for column ${i}, from row ${j}. Which row takes the column?`,
    costAfterRow: (row, i) => `Row ${row} takes column ${i}. What is the running cost now?`,
    costAfterBack: (i) => `Column ${i} has no row left: the search steps back to column ${i - 1}. What is the running cost then?`,
    costAfterComplete: (total, to) => `A complete assignment of total ${total}: the search steps back to column ${to}. What is the running cost then?`,
    cuts: (j, cost, i, running, bound) => `Row ${j} costs ${cost} for column ${i}; the running cost is ${running}, the bound ${bound}. Does the bound cut this branch?`,
  };

  // The choices that are right for the row of a " j:" line, with s the
  // state there: what becomes of it, as the data says.  A row that takes
  // the last column steps forward as well as completing the assignment.
  function rightAt(trace, s) {
    const F = trace.fate;
    switch (s.fate) {
      case F.takes: return s.i >= trace.lastColumn ? ['completes', 'takes'] : ['takes'];
      case F.noCost: return ['noCost'];
      case F.overBound: return ['overBound'];
      case F.noCostOrOverBound: return ['noCost', 'overBound'];
      default: return ['taken'];
    }
  }

  // The line that shows what became of the row of line n: the next line for
  // a row without a cost or over the bound, its last "  k:" line for a row
  // taken or free, n itself for no row left (page/state.js).
  function shownAt(trace, n) {
    const code = trace.codes[n - 1];
    const F = trace.fate;
    if (code === F.noneLeft) return n;
    if (code === F.taken || code === F.takes) {
      let m = n;
      while (m < trace.held && trace.codes[m] === trace.kinds.check) ++m;
      return m;
    }
    return Math.min(n + 1, trace.held);
  }

  // Whether the scan that line n (a " j:" line) is in looks for a row for a
  // column the search has just come to, rather than one it came back to:
  // such a scan starts at row 1, the other after the row the column held.
  function newColumn(trace, n) {
    let m = n;
    while (m > 1 && !State.startsScan(trace, m)) --m;
    return trace.values[m - 1] === 1;
  }

  // The end of the scan of line n: the "melyik" line of the row that takes
  // the column, or the " j:" line of no row left; 0 where the trace stops before.
  function scanEnd(trace, n) {
    for (let m = n; m <= trace.held; ++m) {
      const code = trace.codes[m - 1];
      if (code === trace.kinds.which || code === trace.fate.noneLeft) return m;
    }
    return 0;
  }

  // The line after n of the next row the scan considers (past the "  k:"
  // lines of row n), or 0 where the trace stops before.
  function nextCandidate(trace, n) {
    for (let m = n + 1; m <= trace.held; ++m) {
      const code = trace.codes[m - 1];
      if (trace.fateOf[code]) return m;
      if (code !== trace.kinds.check) return 0;
    }
    return 0;
  }

  // Whether the ceiling, the bound until a complete assignment improves on
  // it, turns a row down anywhere in this search.  Where it does not,
  // "does the bound cut" has one answer until then, and is not asked.
  const ceilingCutsOf = new WeakMap();
  function ceilingCuts(trace) {
    if (!ceilingCutsOf.has(trace)) {
      let cuts = false;
      for (let m = 1; m <= trace.held && !cuts; ++m) {
        const code = trace.codes[m - 1];
        if (code === trace.kinds.improves) break;
        cuts = code === trace.fate.overBound;
      }
      ceilingCutsOf.set(trace, cuts);
    }
    return ceilingCutsOf.get(trace);
  }

  // The kinds of question line n asks (s the state after it) when the
  // learner asks about kind, in the order they are asked.  None whose
  // answer the page already shows at line n: a line with no row left says
  // so itself, and the running cost, the best total and the bound are on
  // the page, so the program's answer is not asked at the end.
  function askedAt(trace, s, n, kind) {
    if (n < 1 || n > trace.held) return [];
    const K = trace.kinds;
    const code = trace.codes[n - 1];
    const next = (k) => (n + k <= trace.held ? trace.codes[n + k - 1] : '');
    const rowsAsked = (m) => kind === 'rows' || (kind === 'all' && !newColumn(trace, m));
    if (trace.fateOf[code]) {
      if (code === trace.fate.noneLeft) return [];
      if (rowsAsked(n)) {
        // A row turned down: is another left?  Asked once its fate is known.
        return State.rejects(trace, s.fate) && nextCandidate(trace, n) > 0 ? ['rows', 'left'] : ['rows'];
      }
      if (kind === 'columns' || kind === 'all') return State.startsScan(trace, n) && scanEnd(trace, n) > 0 ? ['columns'] : [];
      if (kind === 'cuts') {
        const cuts = s.i <= trace.M && State.costOf(trace, s.j, s.i) !== 0 && n < trace.held
          && (s.bound < trace.ceiling || ceilingCuts(trace));
        return cuts ? ['cuts'] : [];
      }
      return [];
    }
    // A column resumed after a step back or a complete assignment: is a
    // row left after the one it held?  Its next line says.
    if (code === K.running && trace.fateOf[next(1)] && rowsAsked(n + 1) && State.origin(trace, n) !== 'forward'
        && State.origin(trace, n) !== 'start') return ['left'];
    if (kind !== 'costs' && kind !== 'all') return [];
    if (code === K.which) return next(1) === K.running ? ['costs'] : [];
    // After a step back, or a complete assignment, the "i:" line and then
    // the running cost; a step back past column 1 ends the search.
    if (code === K.back || code === K.complete || code === K.improves) {
      return next(1) === K.column && trace.values[n] > 0 && next(2) === K.running ? ['costs'] : [];
    }
    return [];
  }

  // What identifies a question: a line asks at most one of each kind.
  const keyOf = (question) => `${question.kind}@${question.line}`;

  // The questions line n asks, with s the state after it, in their order:
  // { kind, line, key, prompt, choices (null for a number to type), right
  // (the ids that are right, or the number), rightWords (what is right, in
  // words), subject (what it is about, short), shown (the line that shows
  // the answer) }.
  function questionsAt(trace, s, n, kind) {
    return askedAt(trace, s, n, kind).map((asked) => {
      const question = questionOf(trace, s, n, asked);
      question.key = keyOf(question);
      return question;
    });
  }

  function questionOf(trace, s, n, asked) {
    const v = trace.values[n - 1];
    const base = { kind: asked, line: n };
    switch (asked) {
      case 'rows': {
        const right = rightAt(trace, s);
        return { ...base, right, choices: CHOICES, rightWords: wordsOf(CHOICES, right[0]), shown: shownAt(trace, n),
          prompt: PROMPTS.rows(s.j, s.i), subject: `row ${s.j} at column ${s.i}` };
      }
      case 'left': {
        const candidate = trace.fateOf[trace.codes[n - 1]] !== undefined;
        const at = candidate ? nextCandidate(trace, n) : n + 1;
        const none = trace.codes[at - 1] === trace.fate.noneLeft;
        const after = candidate ? s.j : trace.values[n] - 1;
        return { ...base, right: [none ? 'no' : 'yes'], choices: leftChoices(after, s.i), shown: at,
          prompt: candidate ? PROMPTS.leftAfterRow(s.j, s.i) : PROMPTS.leftAfterBack(s.i, after),
          subject: `column ${s.i}, the row considered after row ${after}`,
          rightWords: none ? `Row ${after} is the last row: nothing more is considered for column ${s.i}, and the search steps back.`
            : `Row ${after + 1} is considered next for column ${s.i}.` };
      }
      case 'columns': {
        const end = scanEnd(trace, n);
        const row = trace.codes[end - 1] === trace.kinds.which ? trace.values[end - 1] : 0;
        const right = row > 0 ? `row ${row}` : 'none';
        return { ...base, right: [right], choices: rowChoices(s.j, trace.N), shown: end,
          rightWords: row > 0 ? `Row ${row} takes column ${s.i}.` : `No row is left for column ${s.i}: the search steps back.`,
          prompt: PROMPTS.columns(s.i, s.j),
          subject: `the row for column ${s.i}` };
      }
      case 'costs': {
        const K = trace.kinds;
        const code = trace.codes[n - 1];
        const at = code === K.which ? n + 1 : n + 2;  // the running cost's line
        const right = trace.values[at - 1];
        const change = right - s.cost;
        const prompt = code === K.which ? PROMPTS.costAfterRow(v, s.i)
          : code === K.back ? PROMPTS.costAfterBack(s.i) : PROMPTS.costAfterComplete(v, trace.values[n]);
        return { ...base, right, choices: null, shown: at, prompt, subject: `the running cost at line ${at}`,
          rightWords: `The running cost is ${right} (${s.cost} ${change < 0 ? '\u2212' : '+'} ${Math.abs(change)}).` };
      }
      default: {  // cuts
        const cost = State.costOf(trace, s.j, s.i);
        const total = s.cost + cost;
        const cut = s.fate === trace.fate.overBound;
        return { ...base, right: [cut ? 'yes' : 'no'], choices: CUTS, shown: shownAt(trace, n),
          prompt: PROMPTS.cuts(s.j, cost, s.i, s.cost, s.bound),
          subject: `row ${s.j} at column ${s.i}, the bound`,
          rightWords: cut ? `${s.cost} + ${cost} = ${total} is over the bound ${s.bound}: the row is turned down.`
            : `${s.cost} + ${cost} = ${total} keeps within the bound ${s.bound}.` };
      }
    }
  }

  // The next line after n, of a trace whose states are time
  // (PageState.timeline), that asks about kind; 0 for none.
  function nextQuestion(trace, time, n, kind) {
    const s = State.stateAt(trace, time, Math.max(n, 0));
    for (let m = Math.max(n, 0) + 1; m <= trace.held; ++m) {
      State.apply(trace, s, m);
      if (askedAt(trace, s, m, kind).length > 0) return m;
    }
    return 0;
  }

  // The questions of a kind that take the most room in the exercise's box
  // in this search, { kind, prompt, choices }: the longest words it may ask
  // (its numbers as long as they come), with the most choices.  The box
  // keeps the room of the largest (page/quiz.js), so that it stays where
  // it was from one question to the next.
  function widest(trace, kind) {
    const N = Math.max(trace.N, 1), M = trace.lastColumn;
    let most = Math.abs(trace.ceiling);
    for (const row of trace.echo) for (const v of row) most = Math.max(most, Math.abs(v));
    const number = -most * (M + 1);  // as many digits as a running cost may have, and a sign
    const probes = {
      rows: [{ kind: 'rows', prompt: PROMPTS.rows(N, M), choices: CHOICES },
        { kind: 'left', prompt: PROMPTS.leftAfterBack(M, N), choices: leftChoices(N, M) }],
      columns: [{ kind: 'columns', prompt: PROMPTS.columns(M, N), choices: rowChoices(1, N) }],
      costs: [{ kind: 'costs', prompt: PROMPTS.costAfterComplete(number, M), choices: null }],
      cuts: [{ kind: 'cuts', prompt: PROMPTS.cuts(N, number, M, number, number), choices: CUTS }],
    };
    return kind === 'all' ? [...probes.rows, ...probes.columns, ...probes.costs] : probes[kind];
  }

  // The kinds of question that this search asks somewhere, as a Set of
  // their ids: a kind it never asks is not offered.  One pass over the
  // trace, ended once every kind is found; kept for the trace.
  const kindsAskedOf = new WeakMap();
  function kindsAsked(trace) {
    if (!kindsAskedOf.has(trace)) {
      const found = new Set();
      const s = State.initial(trace);
      for (let n = 1; n <= trace.held && found.size < KINDS.length; ++n) {
        State.apply(trace, s, n);
        for (const { id } of KINDS) if (!found.has(id) && askedAt(trace, s, n, id).length > 0) found.add(id);
      }
      kindsAskedOf.set(trace, found);
    }
    return kindsAskedOf.get(trace);
  }

  // Why a search asks no question of a kind, in words.
  const NONE = {
    all: 'no row is considered where the page could ask about it',
    rows: 'no row is considered where the page could ask about it',
    columns: 'no scan for a row ends within the trace',
    costs: 'the running cost never changes within the trace',
    cuts: 'the bound never cuts here',
  };
  const noneWords = (kind) => `this search has no ${kind === 'all' ? 'question to ask' : 'such question'}: ${NONE[kind]}`;
  const noneWhy = (kind) => NONE[kind];

  // The answer given to question: a choice's id, or the text of a number.
  // Returns { correct, words } (what was given, in words), or null for a
  // number that is not one.
  function grade(question, given) {
    if (question.choices === null) {
      const typed = String(given).trim();
      if (!/^[+-]?\d+$/.test(typed)) return null;
      return { correct: Number(typed) === question.right, words: String(Number(typed)) };
    }
    return { correct: question.right.includes(given), words: wordsOf(question.choices, given) };
  }

  // The score of the answers given: a map from a question's key to { correct }.
  function scoreOf(answers) {
    let right = 0;
    for (const a of answers.values()) if (a.correct) ++right;
    return { asked: answers.size, right };
  }

  // The score in words.
  const scoreText = (score) => `${score.right} of ${score.asked} right`;

  return { KINDS, CHOICES, questionsAt, keyOf, nextQuestion, kindsAsked, noneWords, noneWhy, widest, grade, scoreOf, scoreText };
})();

if (typeof module !== 'undefined') module.exports = PageExercise;
