// How the page moves through a trace, a line or a step at a time, and which
// key does what: pure code, no DOM (tests/page/).  A step is what a learner
// thinks in: a step forward ("melyik"), a step back ("vissza"), a row turned
// down (at the line that decides it, page/state.js), a complete assignment
// ("ITT"), an improvement of the best.  Steps of a line or of one of these
// replace the page's address; the others are jumps, which the browser's
// Back undoes.
'use strict';

const PageMoves = (() => {
  const State = typeof PageState !== 'undefined' ? PageState : require('./state.js');

  // Each move: its button's id, what it finds (a mark of page/state.js, or
  // a line of its own), its direction, whether it is a jump, its key and its
  // button's words ({which}: the word of a trace line, see wordsOf).
  const MOVES = [
    { id: 'start', to: 'start', jump: true, key: 'Home', words: 'go to the first line' },
    { id: 'prev', to: 'line', dir: -1, key: 'ArrowLeft', words: 'previous line' },
    { id: 'next', to: 'line', dir: 1, key: 'ArrowRight', words: 'next line' },
    { id: 'end', to: 'end', jump: true, key: 'End', words: 'go to the last line' },
    { id: 'prev-forward', mark: 'forward', dir: -1, key: 'F', words: 'previous step forward ({which})' },
    { id: 'next-forward', mark: 'forward', dir: 1, key: 'f', words: 'next step forward ({which})' },
    { id: 'prev-back', mark: 'back', dir: -1, key: 'B', words: 'previous step back ({back})' },
    { id: 'next-back', mark: 'back', dir: 1, key: 'b', words: 'next step back ({back})' },
    { id: 'prev-rejected', mark: 'rejected', dir: -1, key: 'D', words: 'previous row turned down' },
    { id: 'next-rejected', mark: 'rejected', dir: 1, key: 'd', words: 'next row turned down' },
    { id: 'prev-complete', mark: 'complete', dir: -1, key: 'C', jump: true, words: 'previous complete assignment ({complete})' },
    { id: 'next-complete', mark: 'complete', dir: 1, key: 'c', jump: true, words: 'next complete assignment ({complete})' },
    { id: 'prev-improvement', mark: 'improves', dir: -1, key: 'I', jump: true, words: 'previous improvement of the best' },
    { id: 'next-improvement', mark: 'improves', dir: 1, key: 'i', jump: true, words: 'next improvement of the best' },
  ];
  const byId = Object.fromEntries(MOVES.map((m) => [m.id, m]));

  // A move's words, with the word of each trace line it names as the
  // trace's labels (the page data's) write it: "melyik" of "melyik: ".
  const wordsOf = (move, labels) => move.words.replace(/\{(\w+)\}/g, (_, kind) => labels[kind].trim().replace(/:$/, ''));

  // The line that move takes the page to from line n, of held lines, with
  // marks those of page/state.js's timeline; n itself where it goes nowhere.
  function target(move, n, held, marks) {
    if (held === 0) return n;
    if (move.to === 'start') return 1;
    if (move.to === 'end') return held;
    if (move.to === 'line') return Math.min(Math.max(1, n + move.dir), held);
    const bit = State.MARK[move.mark];
    for (let m = n + move.dir; m >= 1 && m <= held; m += move.dir) if (marks[m] & bit) return m;
    return n;
  }

  // The move of a key, or null.  The keys are a text field's or the
  // slider's own where one has the focus; on a list to choose from (the
  // speed) the arrows left and right still step, and the others are the
  // list's; on a button, Space and Enter press it.
  function moveOfKey(key, focus) {
    if (focus === 'text' || focus === 'slider') return null;
    if (focus === 'select' && key !== 'ArrowLeft' && key !== 'ArrowRight') return null;
    if (focus === 'button' && (key === ' ' || key === 'Enter')) return null;
    return MOVES.find((m) => m.key === key) || null;
  }

  return { MOVES, byId, wordsOf, target, moveOfKey };
})();

if (typeof module !== 'undefined') module.exports = PageMoves;
