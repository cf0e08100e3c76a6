// The page as an exercise: at the lines where the search decides something,
// the learner says what it decides before the page shows it, and the page
// says whether that was right, keeps the score, and at the end sums it up
// with each mistake's line.  What it asks about is the learner's to choose,
// of the kinds lib/questions.hpp lists (PageFormat.kinds), each asking some
// of the questions here: what becomes of a row considered (rows), whether
// another row is considered after one turned down (left), which row takes a
// column (columns), the running cost after a step (costs), whether the
// bound cuts a row (cuts).  No question is asked whose answer the page shows
// already, and each can be answered wrongly.  Pure code, no DOM
// (tests/page/): which lines ask, what they ask, what is right, where the
// answer shows (page/state.js decides when a fate is shown); a question is
// page/question.js's.
//
// A new question is an entry of QUESTIONS below (where it is asked, its
// words, choices and right answer, the most room it takes, why a search
// asks none), and its name in a kind's list in lib/questions.hpp, which a
// tour's stop then names and a class's server takes.
'use strict';

const PageExercise = (() => {
  const State = typeof PageState !== 'undefined' ? PageState : require('./state.js');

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

  // What each question asks, in words.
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

  // Where a question may be asked: line n of trace, s the state after it,
  // asks the names of the questions of the kind asked about.  A kind that
  // asks both what becomes of each row and which row takes a column asks
  // the first where the search comes back to a column, the second where it
  // comes to one.
  function placeOf(trace, s, n, asks) {
    const code = trace.codes[n - 1];
    const at = { trace, s, n, code, asks, candidate: trace.fateOf[code] !== undefined && code !== trace.fate.noneLeft };
    at.next = (k) => (n + k <= trace.held ? trace.codes[n + k - 1] : '');
    // Whether the rows are asked of the scan of line m.
    at.rowsOf = (m) => !asks.includes('columns') || !newColumn(trace, m);
    return at;
  }

  // The questions, by the names their keys have: for each, whether it is
  // asked at a place (placeOf); the question asked there (page/question.js,
  // with the exercise's subject, what it is about, short, and shown, the
  // line that shows its answer); the questions of it that take the most room
  // in this search, { kind, prompt, choices } (widest, below); and why a
  // search asks none.  None is asked where the page already shows its
  // answer: a line with no row left says so itself, and the running cost,
  // the best total and the bound are on the page, so the program's answer
  // is not asked at the end.
  const QUESTIONS = {
    rows: {
      asked: (at) => at.candidate && at.rowsOf(at.n),
      make(at) {
        const { trace, s, n } = at;
        const right = rightAt(trace, s);
        return { right, choices: CHOICES, rightWords: wordsOf(CHOICES, right[0]), shown: shownAt(trace, n),
          prompt: PROMPTS.rows(s.j, s.i), subject: `row ${s.j} at column ${s.i}` };
      },
      widest: (trace, N, M) => [{ prompt: PROMPTS.rows(N, M), choices: CHOICES }],
      none: 'no row is considered where the page could ask about it',
    },
    // A row turned down: is another left?  Asked once its fate is known.  A
    // column resumed after a step back or a complete assignment: is a row
    // left after the one it held?  Its next line says.
    left: {
      asked(at) {
        const { trace, s, n, code } = at;
        if (at.candidate) return at.rowsOf(n) && State.rejects(trace, s.fate) && nextCandidate(trace, n) > 0;
        const origin = State.origin(trace, n);
        return code === trace.kinds.running && trace.fateOf[at.next(1)] !== undefined && at.rowsOf(n + 1)
          && origin !== 'forward' && origin !== 'start';
      },
      make(at) {
        const { trace, s, n } = at;
        const candidate = trace.fateOf[at.code] !== undefined;
        const shown = candidate ? nextCandidate(trace, n) : n + 1;
        const none = trace.codes[shown - 1] === trace.fate.noneLeft;
        const after = candidate ? s.j : trace.values[n] - 1;
        return { right: [none ? 'no' : 'yes'], choices: leftChoices(after, s.i), shown,
          prompt: candidate ? PROMPTS.leftAfterRow(s.j, s.i) : PROMPTS.leftAfterBack(s.i, after),
          subject: `column ${s.i}, the row considered after row ${after}`,
          rightWords: none ? `Row ${after} is the last row: nothing more is considered for column ${s.i}, and the search steps back.`
            : `Row ${after + 1} is considered next for column ${s.i}.` };
      },
      widest: (trace, N, M) => [{ prompt: PROMPTS.leftAfterBack(M, N), choices: leftChoices(N, M) }],
      none: 'no row is considered where the page could ask about it',
    },
    columns: {
      asked: (at) => at.candidate && (!at.asks.includes('rows') || !at.rowsOf(at.n))
        && State.startsScan(at.trace, at.n) && scanEnd(at.trace, at.n) > 0,
      make(at) {
        const { trace, s, n } = at;
        const end = scanEnd(trace, n);
        const row = trace.codes[end - 1] === trace.kinds.which ? trace.values[end - 1] : 0;
        return { right: [row > 0 ? `row ${row}` : 'none'], choices: rowChoices(s.j, trace.N), shown: end,
          rightWords: row > 0 ? `Row ${row} takes column ${s.i}.` : `No row is left for column ${s.i}: the search steps back.`,
          prompt: PROMPTS.columns(s.i, s.j), subject: `the row for column ${s.i}` };
      },
      widest: (trace, N, M) => [{ prompt: PROMPTS.columns(M, N), choices: rowChoices(1, N) }],
      none: 'no scan for a row ends within the trace',
    },
    // After a step forward, the running cost's line; after a step back, or
    // a complete assignment, the "i:" line and then the running cost; a
    // step back past column 1 ends the search.
    costs: {
      asked(at) {
        const K = at.trace.kinds;
        if (at.code === K.which) return at.next(1) === K.running;
        return (at.code === K.back || at.code === K.complete || at.code === K.improves)
          && at.next(1) === K.column && at.trace.values[at.n] > 0 && at.next(2) === K.running;
      },
      make(at) {
        const { trace, s, n, code } = at;
        const K = trace.kinds;
        const v = trace.values[n - 1];
        const shown = code === K.which ? n + 1 : n + 2;  // the running cost's line
        const right = trace.values[shown - 1];
        const change = right - s.cost;
        const prompt = code === K.which ? PROMPTS.costAfterRow(v, s.i)
          : code === K.back ? PROMPTS.costAfterBack(s.i) : PROMPTS.costAfterComplete(v, trace.values[n]);
        return { right, choices: null, shown, prompt, subject: `the running cost at line ${shown}`,
          rightWords: `The running cost is ${right} (${s.cost} ${change < 0 ? '\u2212' : '+'} ${Math.abs(change)}).` };
      },
      widest: (trace, N, M, number) => [{ prompt: PROMPTS.costAfterComplete(number, M), choices: null }],
      none: 'the running cost never changes within the trace',
    },
    cuts: {
      asked(at) {
        const { trace, s, n } = at;
        return at.candidate && s.i <= trace.M && State.costOf(trace, s.j, s.i) !== 0 && n < trace.held
          && (s.bound < trace.ceiling || ceilingCuts(trace));
      },
      make(at) {
        const { trace, s, n } = at;
        const cost = State.costOf(trace, s.j, s.i);
        const total = s.cost + cost;
        const cut = s.fate === trace.fate.overBound;
        return { right: [cut ? 'yes' : 'no'], choices: CUTS, shown: shownAt(trace, n),
          prompt: PROMPTS.cuts(s.j, cost, s.i, s.cost, s.bound),
          subject: `row ${s.j} at column ${s.i}, the bound`,
          rightWords: cut ? `${s.cost} + ${cost} = ${total} is over the bound ${s.bound}: the row is turned down.`
            : `${s.cost} + ${cost} = ${total} keeps within the bound ${s.bound}.` };
      },
      widest: (trace, N, M, number) => [{ prompt: PROMPTS.cuts(N, number, M, number, number), choices: CUTS }],
      none: 'the bound never cuts here',
    },
  };

  // The kinds a learner may ask about, as lib/questions.hpp lists them
  // (PageFormat.kinds), in the page's order: { id, words, asks }.  Each
  // question a kind asks is one of QUESTIONS.
  let kindList = null;
  function kinds() {
    if (kindList === null) {
      for (const kind of PageFormat.kinds) {
        const missing = kind.asks.find((name) => !QUESTIONS[name]);
        if (missing) throw new Error(`the exercise has no question "${missing}", which the kind "${kind.id}" asks`);
      }
      kindList = PageFormat.kinds;
    }
    return kindList;
  }
  const asksOf = (kind) => kinds().find((k) => k.id === kind).asks;

  // The names of the questions line n asks (s the state after it) when the
  // learner asks about kind, in the order they are asked.
  function askedAt(trace, s, n, kind) {
    if (n < 1 || n > trace.held) return [];
    const asks = asksOf(kind);
    const at = placeOf(trace, s, n, asks);
    return asks.filter((name) => QUESTIONS[name].asked(at));
  }

  // What identifies a question: a line asks at most one of each kind.
  const keyOf = (question) => `${question.kind}@${question.line}`;

  // The questions line n asks, with s the state after it, in their order
  // (page/question.js's, with subject and shown).
  function questionsAt(trace, s, n, kind) {
    const asks = asksOf(kind);
    return askedAt(trace, s, n, kind).map((name) => {
      const question = { part: 'exercise', kind: name, line: n, stop: 0, ...QUESTIONS[name].make(placeOf(trace, s, n, asks)) };
      question.key = keyOf(question);
      return question;
    });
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
    return asksOf(kind).flatMap((name) => QUESTIONS[name].widest(trace, N, M, number).map((probe) => ({ kind: name, ...probe })));
  }

  // The kinds of question that this search asks somewhere, as a Set of
  // their ids: a kind it never asks is not offered.  One pass over the
  // trace, ended once every kind is found; kept for the trace.
  const kindsAskedOf = new WeakMap();
  function kindsAsked(trace) {
    if (!kindsAskedOf.has(trace)) {
      const found = new Set();
      const s = State.initial(trace);
      for (let n = 1; n <= trace.held && found.size < kinds().length; ++n) {
        State.apply(trace, s, n);
        for (const { id } of kinds()) if (!found.has(id) && askedAt(trace, s, n, id).length > 0) found.add(id);
      }
      kindsAskedOf.set(trace, found);
    }
    return kindsAskedOf.get(trace);
  }

  // Why a search asks no question of a kind, in words: as its first
  // question says.
  const noneWhy = (kind) => QUESTIONS[asksOf(kind)[0]].none;
  const noneWords = (kind) => `this search has no ${kind === kinds()[0].id ? 'question to ask' : 'such question'}: ${noneWhy(kind)}`;

  // The names of the questions the exercise knows how to ask.
  const questionNames = () => Object.keys(QUESTIONS);

  return { kinds, questionNames, CHOICES, questionsAt, keyOf, nextQuestion, kindsAsked, noneWords, noneWhy, widest };
})();

if (typeof module !== 'undefined') module.exports = PageExercise;
