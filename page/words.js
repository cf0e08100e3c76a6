// What the page of hozzarendeles-fa --html says of a trace line, in words:
// pure code (no DOM), tested under node:test (tests/page/state.test.mjs).
// A text is a list of parts: strings, and {fate, good} for what becomes of a
// row, which the page shows in colour.
'use strict';

const PageWords = (() => {
  // In the page page/state.js comes first in the same script; under node it is required.
  const State = typeof PageState !== 'undefined' ? PageState : require('./state.js');
  const fate = (text, good) => ({ fate: text, good });

  // The words for the line s stands at (after PageState.apply), in a trace
  // decoded by PageState.decode (page/state.js, which comes first in the page).
  function step(trace, s) {
    const { codes, values, N, M, lastColumn } = trace;
    const costOf = (row, column) => State.costOf(trace, row, column);
    const parts = [];
    const add = (...more) => parts.push(...more);
    const code = codes[s.line - 1];
    const v = values[s.line - 1];
    const i = s.i;
    const j = s.j;
    const cost = costOf(j, i);
    switch (code) {
      case 'F': add('The banner: a trace of hozzarendeles begins.'); break;
      case 'E':
        add(v === 0 ? 'The table echo begins with row 0, all zeros.'
          : `The table echo: row ${v}, with its pair count (${costOf(v, 0)}) and its costs.`);
        break;
      case 'e': add(`The echo ends: ${N} rows, ${M} columns. The search begins.`); break;
      case 'i':
        if (v === 0) add('The search has stepped back past column 1: it is over.');
        else if (v > lastColumn) add(`Column position ${v}: every column has a row, an assignment is complete.`);
        else add(`The search is at column ${v}.`);
        break;
      case 'c':
        // After a step forward this line comes before the column moves on:
        // it already counts the row just taken.
        if (s.afterStep) {
          add(`With row ${s.X[i]} at column ${i}, the running cost of ${i === 1 ? 'column 1' : `columns 1 to ${i}`} is ${v}.`);
        } else if (i === 0) {
          add(`The search is over: the running cost is back to ${v}.`);
        } else {
          add(`The running cost of the columns before column ${i} is ${v}.`);
        }
        break;
      case 'n': add(`Row ${j} has no cost for column ${i}: `, fate('turned down', false), ', no k lines.'); break;
      case 'o':
        add(`Row ${j} costs ${cost} for column ${i}: the running cost would be ${s.cost + cost}, over the bound ${s.bound}: `,
          fate('turned down', false), ', no k lines.');
        break;
      case 'u': add(`Row ${j} has no cost for column 1 or is over the bound (column 1 is not in the echo): `,
        fate('turned down', false), '.'); break;
      case 't': add(`Row ${j} costs ${cost} and keeps within the bound; is it free? An earlier column holds it: `,
        fate('row taken', false), '.'); break;
      case 'a': add(`Row ${j} costs ${cost}, keeps within the bound, and no earlier column holds it: it `,
        fate('takes the column', true), '.'); break;
      case 'x': add(`No row is left for column ${i} (row ${v} is past the last): the search steps back.`); break;
      case 'k':
        if (v < i && s.X[v] === j) add(`Column ${v} holds row ${j}: row ${j} is `, fate('taken', false), '.');
        else if (v < i) add(`Column ${v} holds row ${s.X[v]}, not row ${j}.`);
        else add(`No column before column ${i} holds row ${j}: it is `, fate('free', true), '.');
        break;
      case 'm': add(`Row ${v} `, fate(`takes column ${i}`, true), ': the search steps forward.'); break;
      case 'v': add(`Column ${i} has no row left: it is cleared, and the search steps back to the column before, which resumes after its row.`); break;
      case 'I': add(`A complete assignment of total ${v}: not below the best total ${s.bound}, so the best stays.`); break;
      case 'B': add(`A complete assignment of total ${v}: `, fate('the best so far', true), `; ${v} is the bound from now on.`); break;
      default: break;
    }
    return parts;
  }

  return { step };
})();

if (typeof module !== 'undefined') module.exports = PageWords;
