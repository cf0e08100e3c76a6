// The page's "you be the search" panel: the learner makes the search's
// decisions on the page's problem or on a fresh random one, by a cell of the
// cost table or a key, and is graded at each step or at the end against the
// real search's decisions (page/perform.js reads them from its trace, and
// asks each as a question of the page's, page/question.js).  The panel
// (built by page/performpanel.js) draws the learner's state and answers its
// own controls and keys; the page around it hides its playback meanwhile,
// and after the grading plays the search itself from the first departure
// (watch).
'use strict';

const PagePerformer = (() => {
  const { $, el } = PageDom;
  const P = PagePerform;

  // The panel's parts share this (made by create): { page, panel, parts
  // (its elements, page/performpanel.js), on, settings, work (the try going
  // on, begin below), watchFrom (the line that watch plays from) }.

  function showSettings(perf) {
    const { panel, settings } = perf;
    for (const input of panel.querySelectorAll('input[name="perform-source"]')) input.checked = input.value === settings.source;
    for (const input of panel.querySelectorAll('input[name="perform-grading"]')) input.checked = input.value === settings.grading;
    $('perform-n').value = String(settings.n);
    $('perform-m').value = String(settings.m);
    $('perform-negative').checked = settings.negative;
    $('perform-forbidden').checked = settings.forbidden;
    $('perform-ceiling').checked = settings.ceiling;
    const random = settings.source === 'random';
    for (const id of ['perform-n', 'perform-m', 'perform-negative', 'perform-forbidden', 'perform-ceiling']) $(id).disabled = !random;
  }
  function readSettings(perf) {
    const picked = (name) => perf.panel.querySelector(`input[name="${name}"]:checked`).value;
    perf.settings = {
      grading: picked('perform-grading'), source: picked('perform-source'),
      n: Number($('perform-n').value), m: Number($('perform-m').value),
      negative: $('perform-negative').checked, forbidden: $('perform-forbidden').checked, ceiling: $('perform-ceiling').checked,
    };
  }

  function phase(perf, name) {
    perf.parts.setup.hidden = name !== 'setup';
    perf.parts.area.hidden = name === 'setup';
    perf.parts.result.hidden = name !== 'result';
  }

  // The cell of row r, column c, with the learner's state: its cost, and
  // what it holds; in the current column, a button that decides.
  function cell(td, trace, state, r, c, asking) {
    const cost = PageState.costOf(trace, r, c);
    const shown = cost === 0 ? '\u2013' : String(cost);
    const states = [];
    if (c < state.column && state.X[c] === r) { td.classList.add('held'); states.push('held'); }
    if (c === state.column && c <= trace.M && state.X[c] === r) { td.classList.add('held-last'); states.push('held last'); }
    if (state.best && state.best[c - 1] === r) { td.classList.add('best'); states.push('in the best so far'); }
    if (cost === 0) td.classList.add('none');
    if (!asking || c !== state.column) {
      td.append(shown);
      if (states.length) td.append(el('span', 'visually-hidden', ', ' + states.join(', ')));
      return;
    }
    // Its name says the decision; the cost shows.
    const b = el('button', 'choice');
    b.type = 'button';
    b.dataset.row = r;
    b.append(el('span', 'visually-hidden', `row ${r} takes column ${c}, `));
    if (cost === 0) {
      const dash = el('span', '', shown);
      dash.setAttribute('aria-hidden', 'true');
      b.append(dash, el('span', 'visually-hidden', 'no cost'));
    } else b.append(el('span', 'visually-hidden', 'cost '), shown);
    if (states.length) b.append(el('span', 'visually-hidden', ', ' + states.join(', ')));
    td.append(b);
  }

  function drawTable(perf) {
    const { trace, state, done } = perf.work;
    const table = perf.parts.table;
    const asking = !done && P.asked(trace, state) === 'row';
    table.replaceChildren();
    const head = table.createTHead().insertRow();
    const corner = el('th', '', 'row');
    corner.scope = 'col';
    head.append(corner);
    for (let c = 1; c <= trace.M; ++c) {
      const th = el('th', c === state.column ? 'current' : '', String(c));
      th.scope = 'col';
      if (c === state.column) th.append(el('span', 'visually-hidden', ', the current column'));
      head.append(th);
    }
    const body = table.createTBody();
    for (let r = 1; r <= trace.N; ++r) {
      const tr = body.insertRow();
      const th = el('th', '', String(r));
      th.scope = 'row';
      tr.append(th);
      for (let c = 1; c <= trace.M; ++c) cell(tr.insertCell(), trace, state, r, c, asking);
    }
  }

  // What is asked, as the decision's question says it, with how to answer.
  function askWords(work) {
    const { trace, state } = work;
    const kind = P.asked(trace, state);
    if (kind === 'over') return 'The search is over.';
    const { prompt } = P.questionOf(trace, state, 0, null);
    return kind === 'complete' ? prompt : `${prompt} Choose its cell or press its number, or say that no row is left (x).`;
  }

  function draw(perf) {
    const { work, parts, settings, page } = perf;
    const { trace, state } = work;
    const kind = work.done ? 'over' : P.asked(trace, state);
    const focused = document.activeElement;
    const focusLost = focused && focused.closest('#perform-table');
    drawTable(perf);
    parts.ask.textContent = work.done ? '' : askWords(work);
    $('perform-back').disabled = kind !== 'row';
    $('perform-improves').disabled = kind !== 'complete';
    $('perform-no-better').disabled = kind !== 'complete';
    $('perform-sums').disabled = kind === 'over';
    $('perform-grade').hidden = settings.grading !== 'end';
    $('perform-grade').disabled = work.done;
    $('perform-again').hidden = !page.run;
    parts.sums.textContent = work.showSums && kind !== 'over' ? P.sums(trace, state) : '';
    work.showSums = false;
    parts.best.textContent = state.best ? `Best so far: rows ${state.best.join(', ')}.` : 'Best so far: none.';
    if (focusLost || (focused && focused.disabled)) {
      const target = parts.table.querySelector('button.choice') || [...parts.decide.querySelectorAll('button')].find((b) => !b.disabled && !b.hidden);
      if (target) target.focus({ preventScroll: true });
    }
  }

  function logAction(perf, action, mark) {
    const log = perf.parts.log;
    const li = el('li', mark ? (mark.ok ? 'right' : 'wrong') : '', P.actionWords(action));
    if (mark && !mark.ok) li.append(` \u2014 not so (${mark.rule}): the search: ${mark.right}`);
    log.append(li);
    // The log scrolls inside its own box: the page stays where the
    // table, the decisions and the feedback are.
    log.scrollTop = log.scrollHeight;
  }

  // An answer's report, for a class (page.answered).
  function tell(perf, a) {
    if (perf.page.answered) perf.page.answered(PageQuestion.report(a, { began: perf.work.began, problem: perf.page.problem() }));
  }

  // ---- The learner decides: a decision graded at once, or kept for the
  // end's grading.
  function decideAs(perf, action) {
    const { work, parts, settings } = perf;
    if (!work || work.done) return;
    const { trace } = work;
    const full = P.made(trace, work.state, action);
    const kind = P.asked(trace, work.state);
    if ((full.kind === 'complete') !== (kind === 'complete') || kind === 'over') return;
    work.actions.push(full);
    if (settings.grading === 'each') {
      const step = work.steps[work.k];
      const a = PageQuestion.answer(P.questionOf(trace, work.state, work.k, step), P.choiceOf(full));
      const wrong = a.correct ? null : P.judge(trace, step, full);
      work.marks.push(a);
      tell(perf, a);
      logAction(perf, full, wrong ? { ok: false, rule: P.RULES[wrong.rule], right: wrong.right } : { ok: true });
      parts.feedback.textContent = wrong
        ? `Not so (${P.RULES[wrong.rule]}): ${wrong.why}. The search: ${wrong.right}; the page goes on from there.`
        : `Right: ${P.words(step)}.`;
      parts.feedback.className = wrong ? 'wrong' : 'right';
      work.state = P.act(trace, work.state, P.actionOf(step));
      work.k += 1;
      if (work.k >= work.steps.length) return finish(perf);
    } else {
      logAction(perf, full, null);
      parts.feedback.textContent = `You said: ${P.actionWords(full)}.`;
      parts.feedback.className = '';
      work.state = P.act(trace, work.state, full);
      if (P.asked(trace, work.state) === 'over') return finish(perf);
      if (work.actions.length >= P.mostActions(work.steps)) {
        parts.feedback.textContent = 'That is many more decisions than the search makes: the page grades what you have done.';
        return finish(perf);
      }
    }
    draw(perf);
  }

  // The score of a try, and its first departure from the search (-1: none).
  function graded(perf) {
    const { work, parts } = perf;
    const { steps, actions } = work;
    if (perf.settings.grading === 'each') {
      const { right } = PageQuestion.scoreOf(work.marks);
      return { first: work.marks.findIndex((a) => !a.correct),
        text: `${right} of ${steps.length} steps right at the first go.${right === steps.length ? ' Full marks.' : ''}` };
    }
    const g = P.grade(steps, actions);
    // The decisions before the departure were the search's.
    [...parts.log.children].forEach((li, k) => {
      if (k < g.first || g.first === -1) li.classList.add('right');
      if (k === g.first) {
        li.classList.add('wrong');
        li.append(' \u2014 the first departure');
      }
    });
    const whole = { part: 'perform', key: 'end', stop: 0, line: steps.length > 0 ? steps[steps.length - 1].line : 1,
      prompt: 'The whole sequence of decisions, graded at the end', choices: null, right: null, rightWords: '' };
    tell(perf, { question: whole, given: `${g.matched} of ${g.total}`, words: `${g.matched} of ${g.total}`, correct: g.first === -1 });
    return { first: g.first, text: `${g.matched} of ${g.total} steps of the search matched, in order; `
      + (g.first === -1 ? 'your whole sequence is the search\u2019s. Full marks.' : `the first ${g.first} as the search made them.`) };
  }

  // ---- Grading, and what follows it.
  function finish(perf) {
    const { work, parts } = perf;
    work.done = true;
    draw(perf);
    const { trace, steps, actions } = work;
    const { first, text } = graded(perf);
    parts.score.textContent = text;
    parts.departure.replaceChildren();
    if (first === -1) {
      perf.watchFrom = steps.length > 0 ? steps[0].start : 1;
      parts.departure.textContent = 'No departure from the search: watch it play from its first decision.';
    } else if (first >= steps.length) {
      perf.watchFrom = steps.length > 0 ? steps[steps.length - 1].line : 1;
      parts.departure.textContent = `The search ends after ${steps.length} decisions, where you made more.`;
    } else {
      const step = steps[first];
      perf.watchFrom = step.start;
      const action = actions[first];
      const wrong = action ? P.judge(trace, step, action) : null;
      parts.departure.textContent = `The first departure is decision ${first + 1}: `
        + (wrong ? `you said ${P.actionWords(action)}, but ${wrong.why} (${P.RULES[wrong.rule]}); the search: ${wrong.right}.`
          : `you stopped there; the search: ${P.words(step)}.`)
        + ` The search plays it from line ${step.start}.`;
    }
    phase(perf, 'result');
    $('perform-watch').focus({ preventScroll: true });
  }

  // Starts a try on the trace the page plays: { trace, steps (the
  // search's decisions), state (the learner's), actions (theirs, in
  // order), marks (the answer to each graded at once), k (the search's
  // decision next, graded at each step), done, showSums, began }.
  function begin(perf) {
    const { page, parts } = perf;
    const trace = page.trace();
    const can = P.performable(trace);
    if (!can.ok) {
      parts.note.textContent = `This problem cannot be performed: ${can.why}.`;
      return false;
    }
    perf.work = { trace, steps: P.steps(trace), state: P.start(trace), actions: [], marks: [], k: 0, done: false, showSums: false,
      began: Date.now() };
    parts.log.replaceChildren();
    parts.feedback.textContent = perf.settings.grading === 'each'
      ? 'Graded at each step: a wrong step is said at once, with the rule it broke.'
      : 'Graded at the end: make every decision of the search, then see how far you went with it.';
    parts.feedback.className = '';
    phase(perf, 'work');
    draw(perf);
    const first = parts.table.querySelector('button.choice');
    if (first) first.focus({ preventScroll: true });
    return true;
  }

  // Begins with the settings: on the page's problem, or on a fresh one
  // that the page runs first.
  async function beginWithSettings(perf) {
    const { page, parts } = perf;
    page.address(P.settingsText(perf.settings));
    if (perf.settings.source === 'page') return begin(perf);
    if (!page.run) {
      parts.note.textContent = 'This page runs no problem of its own (it was made without its programs): perform the page\u2019s problem.';
      return false;
    }
    parts.note.textContent = 'A fresh problem is being searched\u2026';
    const played = await page.run(P.randomProblem(perf.settings));
    if (!perf.on) return false;
    page.address(P.settingsText(perf.settings));
    parts.note.textContent = '';
    return played ? begin(perf) : false;
  }

  // ---- Opening and leaving.
  function open(perf, text = null) {
    const { page, panel, parts } = perf;
    if (text !== null) perf.settings = P.parseSettings(text);
    perf.on = true;
    panel.hidden = false;
    page.shown(false);
    showSettings(perf);
    parts.note.textContent = page.run ? '' : 'This page runs no problem of its own: perform the page\u2019s problem.';
    phase(perf, 'setup');
    page.address(P.settingsText(perf.settings));
    $('perform-begin').focus({ preventScroll: true });
  }

  function leave(perf) {
    const { page, panel } = perf;
    const focused = panel.contains(document.activeElement);
    perf.on = false;
    perf.work = null;
    panel.hidden = true;
    page.shown(true);
    page.address(null);
    if (focused) $('perform').focus({ preventScroll: true });
  }

  // A key while the panel is open: a row's number takes the column, x
  // says no row is left, y and n answer a complete assignment, s asks for
  // the sums.  Returns whether the key was the panel's; the page's other
  // keys do nothing meanwhile.
  function key(perf, k, focus) {
    const { work, parts } = perf;
    if (!work || work.done || parts.area.hidden || focus === 'text' || focus === 'select') return false;
    if (focus === 'button' && (k === ' ' || k === 'Enter')) return false;
    if (/^[1-9]$/.test(k)) {
      const row = Number(k);
      if (row > work.trace.N || P.asked(work.trace, work.state) !== 'row') return true;
      decideAs(perf, { kind: 'take', row });
      return true;
    }
    const acts = { x: { kind: 'back' }, y: { kind: 'complete', improves: true }, n: { kind: 'complete', improves: false } };
    if (acts[k]) {
      decideAs(perf, acts[k]);
      return true;
    }
    if (k === 's') {
      $('perform-sums').click();
      return true;
    }
    return false;
  }

  // The panel's controls.
  function listen(perf) {
    const { panel, parts } = perf;
    panel.addEventListener('change', (e) => {
      if (e.target.closest('#perform-setup')) {
        readSettings(perf);
        showSettings(perf);
        perf.page.address(P.settingsText(perf.settings));
      }
    });
    $('perform-begin').addEventListener('click', () => {
      readSettings(perf);
      beginWithSettings(perf);
    });
    for (const id of ['perform-leave', 'perform-done']) $(id).addEventListener('click', () => leave(perf));
    for (const id of ['perform-stop', 'perform-settings']) {
      $(id).addEventListener('click', () => {
        phase(perf, 'setup');
        $('perform-begin').focus({ preventScroll: true });
      });
    }
    $('perform-again').addEventListener('click', () => {
      // Fresh data of the size just performed.
      const { trace } = perf.work;
      const size = (v) => Math.min(P.SIZES.most, Math.max(P.SIZES.least, v));
      perf.settings = { ...perf.settings, source: 'random', n: size(trace.N), m: size(trace.M) };
      showSettings(perf);
      beginWithSettings(perf);
    });
    $('perform-watch').addEventListener('click', () => {
      const line = perf.watchFrom;
      leave(perf);
      perf.page.watch(line);
    });
    parts.table.addEventListener('click', (e) => {
      const b = e.target.closest('button.choice');
      if (b) decideAs(perf, { kind: 'take', row: Number(b.dataset.row) });
    });
    $('perform-back').addEventListener('click', () => decideAs(perf, { kind: 'back' }));
    $('perform-improves').addEventListener('click', () => decideAs(perf, { kind: 'complete', improves: true }));
    $('perform-no-better').addEventListener('click', () => decideAs(perf, { kind: 'complete', improves: false }));
    $('perform-sums').addEventListener('click', () => {
      if (!perf.work || perf.work.done) return;
      perf.work.showSums = true;
      draw(perf);
    });
    $('perform-grade').addEventListener('click', () => {
      if (perf.work && !perf.work.done) finish(perf);
    });
    $('perform').addEventListener('click', () => open(perf));
  }

  // page: { trace() (the decoded trace played), run(text) (plays a
  // problem; resolves to whether it did) or null where the page runs no
  // problems, watch(line) (plays the search from line), shown(on) (hides
  // or shows the playback), address(settings text or null), problem() (the
  // text of the problem played, null for the page's own), answered(a):
  // told each decision's report graded at once and the grade at the end
  // (page/question.js; a class's page sends them to its server), or null }.
  function create(page) {
    const panel = $('perform-panel');
    const perf = { page, panel, parts: PagePerformPanel.build(panel, P.SIZES), on: false, settings: P.parseSettings(''), work: null,
      watchFrom: 1 };
    listen(perf);

    // Opens the panel from the address (#S=...) and begins a try, once the
    // problem the address names, if any, is played (ready resolves then).
    async function openFrom(text, ready) {
      open(perf, text);
      // A problem the address names is the one performed.
      const named = ready ? await ready : false;
      if (!perf.on) return;
      if (named || perf.settings.source === 'page') begin(perf);
      else beginWithSettings(perf);
    }

    return { isOn: () => perf.on, open: (text = null) => open(perf, text), openFrom, leave: () => leave(perf), key: (k, focus) => key(perf, k, focus),
      settings: () => P.settingsText(perf.settings) };
  }

  return { create };
})();
