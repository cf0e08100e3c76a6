// "You be the search": the learner makes the search's decisions, and this is
// what they are graded against.  The decisions are read from the real
// search's trace (its page data, page/state.js), never worked out here, so
// that what a learner is held to is what the program did: for each pass of
// the search's loop, the row that takes the column ("melyik") or that no row
// is left ("vissza"), with why each row passed over on the way was turned
// down; for each complete assignment ("ITT"), whether it improved the best.
// Besides: the learner's own state as their decisions leave it, each
// decision asked as a question of the page's (page/question.js), what a
// wrong decision broke, the score of a whole sequence, a fresh random
// problem, and the settings as the address holds them (#S=...).  Pure code,
// no DOM: tests/page/pure.test.mjs holds it to the program's traces.
'use strict';

const PagePerform = (() => {
  const State = typeof PageState !== 'undefined' ? PageState : require('./state.js');

  const SIZES = { least: 2, most: 6 };

  // The search's decisions, in order, from a decoded trace: each
  //   { kind: 'take', column, row }, { kind: 'back', column } or
  //   { kind: 'complete', column: M + 1, total, improves },
  // with what the learner sees when it is to be made (assigned: the rows of
  // columns 1..column-1, bound, best) and what explains it: from, the first
  // row the scan tries (after the row the column held last); scan, the rows
  // it turned down before the decision, { row, fate (its id), by (the
  // column that holds a row taken) }; cost, the running cost; line, the
  // trace line of the decision and start, the line where the page's
  // playback of it begins (the scan's first " j:", or the "ITT").
  function steps(trace) {
    const K = trace.kinds;
    const s = State.initial(trace);
    const list = [];
    let scan = null;
    for (let n = 1; n <= trace.held; ++n) {
      const before = State.copy(s);
      State.apply(trace, s, n);
      const code = trace.codes[n - 1];
      const v = trace.values[n - 1];
      const fate = trace.fateOf[code];
      if (fate) {
        if (State.startsScan(trace, n)) {
          scan = { column: s.i, from: v, start: n, cost: s.cost, bound: s.bound, assigned: s.X.slice(1, s.i),
            best: s.best, bestTotal: s.bestTotal, scan: [] };
        }
        if (fate.rejects) {
          const by = fate.id === 'taken' ? s.X.slice(1, s.i).indexOf(v) + 1 : 0;
          scan.scan.push({ row: v, fate: fate.id, by });
        }
      } else if (code === K.which && scan) {
        list.push({ kind: 'take', row: v, line: n, ...scan });
        scan = null;
      } else if (code === K.back && scan) {
        list.push({ kind: 'back', line: n, ...scan });
        scan = null;
      } else if (code === K.complete || code === K.improves) {
        list.push({ kind: 'complete', column: trace.M + 1, total: v, improves: code === K.improves, line: n, start: n,
          cost: v, bound: before.bound, assigned: s.X.slice(1, trace.M + 1), best: before.best, bestTotal: before.bestTotal,
          from: 0, scan: [] });
      }
    }
    return list;
  }

  // Whether the search's decisions can be performed: a trace read whole, of
  // a search with rows and columns.
  function performable(trace) {
    if (!trace.whole) return { ok: false, why: 'the page holds only part of its trace' };
    if (trace.N < 1 || trace.M < 1) return { ok: false, why: 'it has no rows or no columns to search' };
    return { ok: true, why: '' };
  }

  const costOf = (trace, row, column) => State.costOf(trace, row, column);

  // The learner's state: column (M + 1: an assignment is complete, 0: the
  // search is over), X[c] the row column c holds (or held last), bound and
  // best as the learner's own decisions left them.
  function start(trace) {
    return { column: 1, X: new Array(trace.M + 2).fill(0), bound: trace.ceiling, best: null, bestTotal: null };
  }

  // The running cost of the columns before column, as X holds them.
  function running(trace, state, upTo = state.column - 1) {
    let sum = 0;
    for (let c = 1; c <= Math.min(upTo, trace.M); ++c) sum += costOf(trace, state.X[c], c);
    return sum;
  }

  // What the learner is asked at state: 'row' (which row takes the column,
  // or none), 'complete' (does it improve the best) or 'over'.
  function asked(trace, state) {
    if (state.column === 0) return 'over';
    return state.column > trace.M ? 'complete' : 'row';
  }

  // The state after an action, as the search's loop would step: a row
  // taken moves on to the next column, a step back returns to the column
  // before (whose scan resumes after the row it holds), a complete
  // assignment, improving or not, returns to the last column.
  function act(trace, state, action) {
    const next = { ...state, X: state.X.slice() };
    if (action.kind === 'take') {
      next.X[next.column] = action.row;
      next.column += 1;
    } else if (action.kind === 'back') {
      next.X[next.column] = 0;
      next.column -= 1;
    } else {
      if (action.improves) {
        next.bound = running(trace, state, trace.M);
        next.best = state.X.slice(1, trace.M + 1);
        next.bestTotal = next.bound;
      }
      next.column = trace.M;
    }
    return next;
  }

  // Where a decision is made: the rows the columns before hold, the running
  // cost and the bound, as the learner's state has them.
  function placeOf(trace, state) {
    return { assigned: state.X.slice(1, Math.min(state.column, trace.M + 1)), cost: running(trace, state), bound: state.bound };
  }

  // A learner's action as made at state: what it decides, and where.
  const made = (trace, state, action) => ({ ...action, column: state.column, ...placeOf(trace, state) });

  // A decision of the search as an action, made where the search made it.
  function actionOf(step) {
    const place = { column: step.column, assigned: step.assigned, cost: step.cost, bound: step.bound };
    if (step.kind === 'take') return { kind: 'take', row: step.row, ...place };
    if (step.kind === 'back') return { kind: 'back', ...place };
    return { kind: 'complete', improves: step.improves, ...place };
  }

  // Whether an action is the search's decision step: the same decision
  // (its kind, column, row, or whether it improves the best) made in the
  // same place (the rows assigned before it, the running cost and the bound),
  // so that it writes what the search writes.  A decision alike in kind,
  // column and row but made after other choices is another decision.
  function same(step, action) {
    if (!action || action.kind !== step.kind || action.column !== step.column) return false;
    if (action.cost !== step.cost || action.bound !== step.bound || action.assigned.length !== step.assigned.length
        || action.assigned.some((row, c) => row !== step.assigned[c])) return false;
    if (step.kind === 'take') return action.row === step.row;
    return step.kind === 'back' || action.improves === step.improves;
  }

  // The rules a decision follows, by the name the learner is told.
  const RULES = {
    noCost: 'no cost',
    overBound: 'over the bound',
    taken: 'taken',
    noCostOrOverBound: 'no cost or over the bound',
    first: 'the first row that passes takes the column',
    after: 'a column\'s scan goes on after the row it held',
    improves: 'a total below the best improves it',
    tie: 'only a total below the best improves it',
  };

  // The search's decision in words.
  function words(step) {
    if (step.kind === 'take') return `row ${step.row} takes column ${step.column}`;
    if (step.kind === 'back') return `no row is left for column ${step.column}: the search steps back`;
    return step.improves ? `the total ${step.total} improves the best` : `the total ${step.total} does not improve the best ${step.bound}`;
  }

  // The learner's action in words.
  function actionWords(action) {
    if (action.kind === 'take') return `row ${action.row} takes column ${action.column}`;
    if (action.kind === 'back') return `no row is left for column ${action.column}`;
    return action.improves ? 'it improves the best' : 'it does not improve the best';
  }

  // The choice that an action is, by its id: a row taken, none left, or
  // whether a complete assignment improves the best.
  const choiceOf = (action) => (action.kind === 'take' ? `row ${action.row}` : action.kind === 'back' ? 'none'
    : action.improves ? 'yes' : 'no');

  // The decision asked at state, as the page's questions are
  // (page/question.js): which row takes the column, or none; or whether the
  // complete assignment improves the best; each choice is an action, in
  // its words.  step: the search's decision k (from 0) where the learner's
  // state is the search's, graded at each step; null where the decisions
  // are graded at the end, as a whole.
  function questionOf(trace, state, k, step) {
    const complete = asked(trace, state) === 'complete';
    const actions = complete ? [{ kind: 'complete', improves: true }, { kind: 'complete', improves: false }]
      : [...Array.from({ length: trace.N }, (_, r) => ({ kind: 'take', row: r + 1 })), { kind: 'back' }];
    const last = state.X[state.column];  // the row the column held last
    const prompt = complete
      ? `Every column has a row (rows ${state.X.slice(1, trace.M + 1).join(', ')}): does this assignment improve the best (y), or not (n)?`
      : `Column ${state.column}${last > 0 ? `, which held row ${last} before` : ''}: which row takes it?`;
    return { part: 'perform', kind: 'decision', key: `step ${k + 1}`, stop: 0, line: step ? step.line : 0, prompt,
      choices: actions.map((a) => ({ id: choiceOf(a), words: actionWords({ ...a, column: state.column }) })),
      right: step ? [choiceOf(actionOf(step))] : null, rightWords: step ? words(step) : '' };
  }

  // The sums that a learner may ask for at state: the running cost, the
  // bound, and for a column to fill, what each row would bring it to.
  function sums(trace, state) {
    const columns = Math.min(state.column - 1, trace.M);
    const parts = [];
    for (let c = 1; c <= columns; ++c) parts.push(String(costOf(trace, state.X[c], c)));
    const run = running(trace, state);
    const bound = state.bestTotal === null ? `${state.bound} (the ceiling: no best yet)` : String(state.bound);
    let text = `Running cost: ${parts.length > 1 ? parts.join(' + ') + ' = ' : ''}${run}. The bound, the best total: ${bound}.`;
    if (asked(trace, state) === 'row') {
      const rows = [];
      for (let r = 1; r <= trace.N; ++r) {
        const cost = costOf(trace, r, state.column);
        rows.push(cost === 0 ? `row ${r}: no cost` : `row ${r}: ${run} + ${cost} = ${run + cost}`);
      }
      text += ` For column ${state.column}: ${rows.join('; ')}.`;
    }
    return text;
  }

  // Why a row passes at step: its sum against the bound.
  function passes(trace, step, row) {
    const cell = costOf(trace, row, step.column);
    return `${step.cost} + ${cell} = ${step.cost + cell} is not above the bound ${step.bound}, and no earlier column holds it`;
  }

  // What a wrong action broke at the search's step, from the state that the
  // step was made in: { rule (a key of RULES), why, right (the step in
  // words) }; null for the search's own decision.
  function judge(trace, step, action) {
    if (same(step, action)) return null;
    const right = words(step);
    const say = (rule, why) => ({ rule, why, right });
    if (step.kind === 'complete') {
      return step.improves
        ? say('improves', `${step.total} is below the best total ${step.bound}`)
        : say('tie', `${step.total} equals the best total ${step.bound}`);
    }
    if (action.kind === 'back') {
      return say('first', `row ${step.row} passes: ${passes(trace, step, step.row)}`);
    }
    const r = action.row;
    if (r < step.from) {
      // A scan that resumes after the last row has none to go on with.
      return say('after', step.from > trace.N
        ? `column ${step.column} held row ${step.from - 1}, the last row, so no row is left after it`
        : `column ${step.column} held row ${step.from - 1}, so its scan goes on from row ${step.from}`);
    }
    const turned = step.scan.find((t) => t.row === r);
    if (turned) {
      const cell = costOf(trace, r, step.column);
      const why = {
        noCost: `row ${r} has no cost for column ${step.column}`,
        overBound: `running cost ${step.cost} + ${cell} = ${step.cost + cell} is above the bound ${step.bound}`,
        taken: `column ${turned.by} holds row ${r}`,
        noCostOrOverBound: `row ${r} has no cost for column ${step.column}, or one above the bound`,
      }[turned.fate];
      return say(turned.fate, why);
    }
    return say('first', `row ${step.row} comes first and passes: ${passes(trace, step, step.row)}`);
  }

  // A whole sequence of actions against the search's steps: first, the
  // index of the first departure (-1: none); matched, the steps of the
  // search that the actions match in order (their longest common
  // subsequence), of total.
  function grade(list, actions) {
    let first = -1;
    for (let k = 0; k < Math.max(list.length, actions.length); ++k) {
      if (k >= list.length || !same(list[k], actions[k])) {
        first = k;
        break;
      }
    }
    const rowsBefore = new Array(actions.length + 1).fill(0);
    for (let a = 1; a <= list.length; ++a) {
      let diagonal = 0;
      for (let b = 1; b <= actions.length; ++b) {
        const kept = rowsBefore[b];
        rowsBefore[b] = same(list[a - 1], actions[b - 1]) ? diagonal + 1 : Math.max(rowsBefore[b], rowsBefore[b - 1]);
        diagonal = kept;
      }
    }
    return { first, matched: rowsBefore[actions.length], total: list.length };
  }

  // The most actions a learner may make at the end's grading before the
  // page grades what is there: a search's decisions can be made again and
  // again, going back to rows tried before.
  const mostActions = (list) => 3 * list.length + 20;

  // A fresh random problem of n rows and m columns: costs 1 to 9; with
  // negative, about one in four negative (-1 to -5); with forbidden, about
  // one cell in five without a cost; with ceiling, about one in three from
  // 30000 to 60000, so that some assignments reach the ceiling.  rand:
  // numbers in [0, 1), as Math.random gives them.
  function randomProblem({ n, m, negative = false, forbidden = false, ceiling = false }, rand = Math.random) {
    const pick = (least, most) => least + Math.floor(rand() * (most - least + 1));
    const lines = [`${n} ${m}`];
    for (let r = 1; r <= n; ++r) {
      const pairs = [];
      for (let c = 1; c <= m; ++c) {
        if (forbidden && rand() < 0.2) continue;
        let cost = pick(1, 9);
        if (ceiling && rand() < 0.34) cost = pick(30000, 60000);
        else if (negative && rand() < 0.25) cost = -pick(1, 5);
        pairs.push(`${c} ${cost}`);
      }
      lines.push([pairs.length, ...pairs].join(' '));
    }
    return lines.join('\n') + '\n';
  }

  // The settings, as the address holds them after #S=: the grading
  // ('each' or 'end'), the problem ('page', or a size such as 4x4) and the
  // kinds of cost ('neg', 'gaps', 'ceil'), joined by commas.
  const DEFAULTS = { grading: 'each', source: 'random', n: 4, m: 4, negative: false, forbidden: false, ceiling: false };

  function settingsText(settings) {
    const parts = [settings.grading, settings.source === 'page' ? 'page' : `${settings.n}x${settings.m}`];
    if (settings.negative) parts.push('neg');
    if (settings.forbidden) parts.push('gaps');
    if (settings.ceiling) parts.push('ceil');
    return parts.join(',');
  }

  function parseSettings(text) {
    const settings = { ...DEFAULTS };
    const size = (v) => Math.min(SIZES.most, Math.max(SIZES.least, Number(v)));
    for (const part of String(text).split(',')) {
      const shape = /^(\d+)x(\d+)$/.exec(part);
      if (part === 'each' || part === 'end') settings.grading = part;
      else if (part === 'page') settings.source = 'page';
      else if (shape) Object.assign(settings, { source: 'random', n: size(shape[1]), m: size(shape[2]) });
      else if (part === 'neg') settings.negative = true;
      else if (part === 'gaps') settings.forbidden = true;
      else if (part === 'ceil') settings.ceiling = true;
    }
    return settings;
  }

  return {
    SIZES, RULES, steps, performable, start, running, asked, act, made, actionOf, same, words, actionWords, choiceOf, questionOf,
    sums, judge, grade, mostActions, randomProblem, settingsText, parseSettings,
  };
})();

if (typeof module !== 'undefined') module.exports = PagePerform;
