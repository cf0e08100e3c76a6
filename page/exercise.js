// The page as an exercise: at each row the search considers (a " j:" line),
// the learner says what becomes of it before the page shows it, and the page
// says whether that was right and keeps a score.  Pure code, no DOM
// (tests/page/): which lines ask, what may be answered, what is right, where
// the answer shows (page/state.js decides when a fate is shown), the score.
'use strict';

const PageExercise = (() => {
  // What a learner may answer, in the order the page offers it.
  const CHOICES = [
    { id: 'takes', words: 'It takes the column: the search steps forward.' },
    { id: 'completes', words: 'It takes the column, and the assignment is complete.' },
    { id: 'noCost', words: 'Turned down: it has no cost for this column.' },
    { id: 'overBound', words: 'Turned down: its cost takes the running cost past the bound.' },
    { id: 'taken', words: 'Turned down: a column before this one holds it.' },
    { id: 'back', words: 'No row is left: the search steps back.' },
  ];

  // Whether line n asks: a row considered for a column.
  const asks = (trace, n) => n >= 1 && n <= trace.held && trace.fateOf[trace.codes[n - 1]] !== undefined;

  // The choices that are right at line n (a " j:" line), with s the state
  // there: what becomes of the row, as the data says.
  function rightAt(trace, s) {
    const F = trace.fate;
    switch (s.fate) {
      case F.takes: return [s.i >= trace.lastColumn ? 'completes' : 'takes'];
      case F.noCost: return ['noCost'];
      case F.overBound: return ['overBound'];
      case F.noCostOrOverBound: return ['noCost', 'overBound'];
      case F.taken: return ['taken'];
      default: return ['back'];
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

  // The next line that asks after n, or 0.
  function nextQuestion(trace, n) {
    for (let m = n + 1; m <= trace.held; ++m) if (asks(trace, m)) return m;
    return 0;
  }

  // The score after answering choice at a line whose right choices are right.
  function grade(score, right, choice) {
    const correct = right.includes(choice);
    return { correct, score: { asked: score.asked + 1, right: score.right + (correct ? 1 : 0) } };
  }

  // The score in words.
  const scoreText = (score) => `${score.right} of ${score.asked} right`;

  return { CHOICES, asks, rightAt, shownAt, nextQuestion, grade, scoreText };
})();

if (typeof module !== 'undefined') module.exports = PageExercise;
