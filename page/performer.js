// The page's "you be the search" panel: the learner makes the search's
// decisions on the page's problem or on a fresh random one, by a cell of the
// cost table or a key, and is graded at each step or at the end against the
// real search's decisions (page/perform.js reads them from its trace).  The
// panel draws the learner's state and answers its own controls and keys;
// the page around it hides its playback meanwhile, and after the grading
// plays the search itself from the first departure (watch).
'use strict';

const PagePerformer = (() => {
  const { $, el } = PageDom;
  const P = PagePerform;

  // page: { trace() (the decoded trace played), run(text) (plays a
  // problem; resolves to whether it did) or null where the page runs no
  // problems, watch(line) (plays the search from line), shown(on) (hides
  // or shows the playback), address(settings text or null), problem() (the
  // text of the problem played, null for the page's own), answered(a):
  // told each decision graded and each grade at the end (a class's page
  // sends them to its server), or null }.
  function create(page) {
    const panel = $('perform-panel');
    let on = false;
    let settings = P.parseSettings('');
    // The try going on: { trace, steps, state, actions, log, k (the search's
    // step next, at each step's grading), done, showSums }.
    let work = null;

    // ---- The panel, built once.
    const option = (value, text) => {
      const o = el('option', '', text);
      o.value = value;
      return o;
    };
    const radio = (name, value, text) => {
      const label = el('label');
      const input = el('input');
      input.type = 'radio';
      input.name = name;
      input.value = value;
      label.append(input, ' ' + text);
      return label;
    };
    const check = (id, text) => {
      const label = el('label');
      const input = el('input');
      input.type = 'checkbox';
      input.id = id;
      label.append(input, ' ' + text);
      return label;
    };
    const button = (id, text, key) => {
      const b = el('button', '', text);
      b.id = id;
      b.type = 'button';
      if (key) {
        b.append(' ', el('kbd', '', key));
        b.setAttribute('aria-keyshortcuts', key);
      }
      return b;
    };

    const heading = el('h2', '', 'You be the search');
    heading.id = 'perform-heading';
    panel.setAttribute('aria-labelledby', 'perform-heading');
    // The page's main part while it is open: the playback's is hidden.
    panel.setAttribute('role', 'main');

    const setup = el('div');
    setup.id = 'perform-setup';
    const source = el('fieldset');
    source.append(el('legend', '', 'The problem'), radio('perform-source', 'page', 'the page\u2019s problem'),
      radio('perform-source', 'random', 'a fresh random one'));
    const sizes = el('p', 'perform-sizes');
    for (const [id, words] of [['perform-n', 'rows'], ['perform-m', 'columns']]) {
      const label = el('label', '', words + ' ');
      const select = el('select');
      select.id = id;
      for (let v = P.SIZES.least; v <= P.SIZES.most; ++v) select.append(option(String(v), String(v)));
      label.append(select);
      sizes.append(label, ' ');
    }
    source.append(sizes, check('perform-negative', 'negative costs'), check('perform-forbidden', 'pairs without a cost'),
      check('perform-ceiling', 'costs that reach the ceiling'));
    const grading = el('fieldset');
    grading.append(el('legend', '', 'Grading'), radio('perform-grading', 'each', 'at each step'),
      radio('perform-grading', 'end', 'at the end'));
    const setupButtons = el('p', 'perform-buttons');
    setupButtons.append(button('perform-begin', 'begin'), ' ', button('perform-leave', 'back to the search played'));
    const note = el('p');
    note.id = 'perform-note';
    note.setAttribute('role', 'status');
    setup.append(source, grading, setupButtons, note);

    const area = el('div');
    area.id = 'perform-work';
    const said = el('p');
    said.id = 'perform-said';
    said.setAttribute('role', 'status');
    const feedback = el('span');
    feedback.id = 'perform-feedback';
    const ask = el('span');
    ask.id = 'perform-ask';
    said.append(feedback, ' ', ask);
    const scroll = el('div', 'perform-scroll');
    scroll.id = 'perform-scroll';
    scroll.setAttribute('role', 'region');
    scroll.setAttribute('aria-label', 'The cost table: a cell of the current column says that its row takes it');
    scroll.tabIndex = 0;
    const table = el('table');
    table.id = 'perform-table';
    scroll.append(table);
    const decide = el('p', 'perform-buttons');
    decide.setAttribute('role', 'group');
    decide.setAttribute('aria-label', 'Your decision');
    decide.append(button('perform-back', 'no row left: step back', 'x'), ' ',
      button('perform-improves', 'it improves the best', 'y'), ' ',
      button('perform-no-better', 'it does not improve the best', 'n'), ' ',
      button('perform-sums', 'the sums, please', 's'), ' ', button('perform-grade', 'grade what I have done'), ' ',
      button('perform-stop', 'other settings'));
    const colours = el('p', 'perform-key');
    colours.append(el('span', 'swatch held', 'green'), ' the rows the columns before hold; ', el('span', 'swatch held-last', 'framed'),
      ' the row the current column held last; ', el('span', 'swatch best', 'gold'), ' the best so far.');
    const sums = el('p');
    sums.id = 'perform-sums-text';
    sums.setAttribute('aria-live', 'polite');
    const best = el('p');
    best.id = 'perform-best';
    const logHeading = el('h3', '', 'Your decisions');
    logHeading.id = 'perform-log-heading';
    const log = el('ol');
    log.id = 'perform-log';
    log.setAttribute('aria-labelledby', 'perform-log-heading');
    log.tabIndex = 0;  // it scrolls
    area.append(said, scroll, colours, decide, sums, best, logHeading, log);

    const result = el('div');
    result.id = 'perform-result';
    const score = el('p');
    score.id = 'perform-score';
    score.setAttribute('role', 'status');
    const departure = el('p');
    departure.id = 'perform-departure';
    const resultButtons = el('p', 'perform-buttons');
    resultButtons.append(button('perform-watch', 'watch the search from there'), ' ',
      button('perform-again', 'a new try: fresh data of the same size'), ' ', button('perform-settings', 'other settings'), ' ',
      button('perform-done', 'back to the search played'));
    result.append(score, departure, resultButtons);
    panel.append(heading, setup, result, area);

    // ---- Settings to the form and back.
    function showSettings() {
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
    function readSettings() {
      const picked = (name) => panel.querySelector(`input[name="${name}"]:checked`).value;
      settings = {
        grading: picked('perform-grading'), source: picked('perform-source'),
        n: Number($('perform-n').value), m: Number($('perform-m').value),
        negative: $('perform-negative').checked, forbidden: $('perform-forbidden').checked, ceiling: $('perform-ceiling').checked,
      };
    }
    panel.addEventListener('change', (e) => {
      if (e.target.closest('#perform-setup')) {
        readSettings();
        showSettings();
        page.address(P.settingsText(settings));
      }
    });

    function phase(name) {
      setup.hidden = name !== 'setup';
      area.hidden = name === 'setup';
      result.hidden = name !== 'result';
    }

    // ---- Drawing the learner's state.
    function drawTable() {
      const { trace, state } = work;
      const asking = !work.done && P.asked(trace, state) === 'row';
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
        for (let c = 1; c <= trace.M; ++c) {
          const td = tr.insertCell();
          const cost = PageState.costOf(trace, r, c);
          const shown = cost === 0 ? '\u2013' : String(cost);
          const states = [];
          if (c < state.column && state.X[c] === r) { td.classList.add('held'); states.push('held'); }
          if (c === state.column && c <= trace.M && state.X[c] === r) { td.classList.add('held-last'); states.push('held last'); }
          if (state.best && state.best[c - 1] === r) { td.classList.add('best'); states.push('in the best so far'); }
          if (cost === 0) td.classList.add('none');
          if (asking && c === state.column) {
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
          } else {
            td.append(shown);
            if (states.length) td.append(el('span', 'visually-hidden', ', ' + states.join(', ')));
          }
        }
      }
    }

    function askWords() {
      const { trace, state } = work;
      const kind = P.asked(trace, state);
      if (kind === 'over') return 'The search is over.';
      if (kind === 'complete') {
        const rows = state.X.slice(1, trace.M + 1);
        return `Every column has a row (rows ${rows.join(', ')}): does this assignment improve the best (y), or not (n)?`;
      }
      const held = state.X[state.column];
      return `Column ${state.column}${held > 0 ? `, which held row ${held} before` : ''}: which row takes it? `
        + 'Choose its cell or press its number, or say that no row is left (x).';
    }

    function sumsWords() {
      const { trace, state } = work;
      const columns = Math.min(state.column - 1, trace.M);
      const parts = [];
      for (let c = 1; c <= columns; ++c) parts.push(String(PageState.costOf(trace, state.X[c], c)));
      const run = P.running(trace, state);
      const bound = state.bestTotal === null ? `${state.bound} (the ceiling: no best yet)` : String(state.bound);
      let text = `Running cost: ${parts.length > 1 ? parts.join(' + ') + ' = ' : ''}${run}. The bound, the best total: ${bound}.`;
      if (P.asked(trace, state) === 'row') {
        const rows = [];
        for (let r = 1; r <= trace.N; ++r) {
          const cost = PageState.costOf(trace, r, state.column);
          rows.push(cost === 0 ? `row ${r}: no cost` : `row ${r}: ${run} + ${cost} = ${run + cost}`);
        }
        text += ` For column ${state.column}: ${rows.join('; ')}.`;
      }
      return text;
    }

    function drawBest() {
      const { state } = work;
      best.textContent = state.best ? `Best so far: rows ${state.best.join(', ')}.` : 'Best so far: none.';
    }

    function draw() {
      const { trace, state } = work;
      const kind = work.done ? 'over' : P.asked(trace, state);
      const focused = document.activeElement;
      const focusLost = focused && focused.closest('#perform-table');
      drawTable();
      ask.textContent = work.done ? '' : askWords();
      $('perform-back').disabled = kind !== 'row';
      $('perform-improves').disabled = kind !== 'complete';
      $('perform-no-better').disabled = kind !== 'complete';
      $('perform-sums').disabled = kind === 'over';
      $('perform-grade').hidden = settings.grading !== 'end';
      $('perform-grade').disabled = work.done;
      $('perform-again').hidden = !page.run;
      sums.textContent = work.showSums && kind !== 'over' ? sumsWords() : '';
      work.showSums = false;
      drawBest();
      if (focusLost || (focused && focused.disabled)) {
        const target = table.querySelector('button.choice') || [...decide.querySelectorAll('button')].find((b) => !b.disabled && !b.hidden);
        if (target) target.focus({ preventScroll: true });
      }
    }

    function logAction(action, mark) {
      const li = el('li', mark ? (mark.ok ? 'right' : 'wrong') : '', P.actionWords(action));
      if (mark && !mark.ok) li.append(` \u2014 not so (${mark.rule}): the search: ${mark.right}`);
      log.append(li);
      // The log scrolls inside its own box: the page stays where the
      // table, the decisions and the feedback are.
      log.scrollTop = log.scrollHeight;
    }

    // ---- The learner decides.
    function decideAs(action) {
      if (!work || work.done) return;
      const { trace } = work;
      const full = P.made(trace, work.state, action);
      const kind = P.asked(trace, work.state);
      if ((full.kind === 'complete') !== (kind === 'complete') || kind === 'over') return;
      work.actions.push(full);
      if (settings.grading === 'each') {
        const step = work.steps[work.k];
        const wrong = P.judge(trace, step, full);
        work.marks.push(wrong);
        tell(`step ${work.k + 1}`, P.actionWords(full), !wrong, step.line, `Decision ${work.k + 1}: ${P.words(step)}`);
        logAction(full, wrong ? { ok: false, rule: P.RULES[wrong.rule], right: wrong.right } : { ok: true });
        feedback.textContent = wrong
          ? `Not so (${P.RULES[wrong.rule]}): ${wrong.why}. The search: ${wrong.right}; the page goes on from there.`
          : `Right: ${P.words(step)}.`;
        feedback.className = wrong ? 'wrong' : 'right';
        work.state = P.act(trace, work.state, P.actionOf(step));
        work.k += 1;
        if (work.k >= work.steps.length) return finish();
      } else {
        logAction(full, null);
        feedback.textContent = `You said: ${P.actionWords(full)}.`;
        feedback.className = '';
        work.state = P.act(trace, work.state, full);
        if (P.asked(trace, work.state) === 'over') return finish();
        if (work.actions.length >= P.mostActions(work.steps)) {
          feedback.textContent = 'That is many more decisions than the search makes: the page grades what you have done.';
          return finish();
        }
      }
      draw();
    }

    // A decision graded, or the grade at the end, for a class (page.answered).
    function tell(key, given, correct, line, prompt) {
      if (!page.answered) return;
      page.answered({ kind: 'perform', key, began: work.began, given, words: given, correct, line, prompt, problem: page.problem() });
    }

    // ---- Grading, and what follows it.
    let watchFrom = 1;
    function finish() {
      work.done = true;
      draw();
      const { trace, steps, actions } = work;
      let first = -1;
      let text;
      if (settings.grading === 'each') {
        const right = work.marks.filter((m) => m === null).length;
        first = work.marks.findIndex((m) => m !== null);
        text = `${right} of ${steps.length} steps right at the first go.${right === steps.length ? ' Full marks.' : ''}`;
      } else {
        const g = P.grade(steps, actions);
        first = g.first;
        // The decisions before the departure were the search's.
        [...log.children].forEach((li, k) => {
          if (k < first || first === -1) li.classList.add('right');
          if (k === first) {
            li.classList.add('wrong');
            li.append(' \u2014 the first departure');
          }
        });
        text = `${g.matched} of ${g.total} steps of the search matched, in order; `
          + (g.first === -1 ? 'your whole sequence is the search\u2019s. Full marks.' : `the first ${g.first} as the search made them.`);
        tell('end', `${g.matched} of ${g.total}`, g.first === -1, steps.length > 0 ? steps[steps.length - 1].line : 1,
          'The whole sequence of decisions, graded at the end');
      }
      score.textContent = text;
      departure.replaceChildren();
      if (first === -1) {
        watchFrom = steps.length > 0 ? steps[0].start : 1;
        departure.textContent = 'No departure from the search: watch it play from its first decision.';
      } else if (first >= steps.length) {
        watchFrom = steps.length > 0 ? steps[steps.length - 1].line : 1;
        departure.textContent = `The search ends after ${steps.length} decisions, where you made more.`;
      } else {
        const step = steps[first];
        watchFrom = step.start;
        const action = actions[first];
        const wrong = action ? P.judge(trace, step, action) : null;
        departure.textContent = `The first departure is decision ${first + 1}: `
          + (wrong ? `you said ${P.actionWords(action)}, but ${wrong.why} (${P.RULES[wrong.rule]}); the search: ${wrong.right}.`
            : `you stopped there; the search: ${P.words(step)}.`)
          + ` The search plays it from line ${step.start}.`;
      }
      phase('result');
      $('perform-watch').focus({ preventScroll: true });
    }

    // Starts a try on the trace the page plays.
    function begin() {
      const trace = page.trace();
      const can = P.performable(trace);
      if (!can.ok) {
        note.textContent = `This problem cannot be performed: ${can.why}.`;
        return false;
      }
      work = { trace, steps: P.steps(trace), state: P.start(trace), actions: [], marks: [], k: 0, done: false, showSums: false,
        began: Date.now() };
      log.replaceChildren();
      feedback.textContent = settings.grading === 'each'
        ? 'Graded at each step: a wrong step is said at once, with the rule it broke.'
        : 'Graded at the end: make every decision of the search, then see how far you went with it.';
      feedback.className = '';
      phase('work');
      draw();
      const first = table.querySelector('button.choice');
      if (first) first.focus({ preventScroll: true });
      return true;
    }

    // Begins with the settings: on the page's problem, or on a fresh one
    // that the page runs first.
    async function beginWithSettings() {
      page.address(P.settingsText(settings));
      if (settings.source === 'page') return begin();
      if (!page.run) {
        note.textContent = 'This page runs no problem of its own (it was made without its programs): perform the page\u2019s problem.';
        return false;
      }
      note.textContent = 'A fresh problem is being searched\u2026';
      const played = await page.run(P.randomProblem(settings));
      if (!on) return false;
      page.address(P.settingsText(settings));
      note.textContent = '';
      return played ? begin() : false;
    }

    // ---- Opening and leaving.
    function open(text = null) {
      if (text !== null) settings = P.parseSettings(text);
      on = true;
      panel.hidden = false;
      page.shown(false);
      showSettings();
      note.textContent = page.run ? '' : 'This page runs no problem of its own: perform the page\u2019s problem.';
      phase('setup');
      page.address(P.settingsText(settings));
      $('perform-begin').focus({ preventScroll: true });
    }

    function leave() {
      const focused = panel.contains(document.activeElement);
      on = false;
      work = null;
      panel.hidden = true;
      page.shown(true);
      page.address(null);
      if (focused) $('perform').focus({ preventScroll: true });
    }

    $('perform-begin').addEventListener('click', () => {
      readSettings();
      beginWithSettings();
    });
    $('perform-leave').addEventListener('click', leave);
    $('perform-done').addEventListener('click', leave);
    const toSettings = () => {
      phase('setup');
      $('perform-begin').focus({ preventScroll: true });
    };
    $('perform-stop').addEventListener('click', toSettings);
    $('perform-settings').addEventListener('click', toSettings);
    $('perform-again').addEventListener('click', () => {
      // Fresh data of the size just performed.
      const { trace } = work;
      settings = { ...settings, source: 'random', n: Math.min(P.SIZES.most, Math.max(P.SIZES.least, trace.N)),
        m: Math.min(P.SIZES.most, Math.max(P.SIZES.least, trace.M)) };
      showSettings();
      beginWithSettings();
    });
    $('perform-watch').addEventListener('click', () => {
      const line = watchFrom;
      leave();
      page.watch(line);
    });
    table.addEventListener('click', (e) => {
      const b = e.target.closest('button.choice');
      if (b) decideAs({ kind: 'take', row: Number(b.dataset.row) });
    });
    $('perform-back').addEventListener('click', () => decideAs({ kind: 'back' }));
    $('perform-improves').addEventListener('click', () => decideAs({ kind: 'complete', improves: true }));
    $('perform-no-better').addEventListener('click', () => decideAs({ kind: 'complete', improves: false }));
    $('perform-sums').addEventListener('click', () => {
      if (!work || work.done) return;
      work.showSums = true;
      draw();
    });
    $('perform-grade').addEventListener('click', () => {
      if (work && !work.done) finish();
    });

    // A key while the panel is open: a row's number takes the column, x
    // says no row is left, y and n answer a complete assignment, s asks for
    // the sums.  Returns whether the key was the panel's; the page's other
    // keys do nothing meanwhile.
    function key(k, focus) {
      if (!work || work.done || area.hidden || focus === 'text' || focus === 'select') return false;
      if (focus === 'button' && (k === ' ' || k === 'Enter')) return false;
      if (/^[1-9]$/.test(k)) {
        const row = Number(k);
        if (row > work.trace.N || P.asked(work.trace, work.state) !== 'row') return true;
        decideAs({ kind: 'take', row });
        return true;
      }
      const acts = { x: { kind: 'back' }, y: { kind: 'complete', improves: true }, n: { kind: 'complete', improves: false } };
      if (acts[k]) {
        decideAs(acts[k]);
        return true;
      }
      if (k === 's') {
        $('perform-sums').click();
        return true;
      }
      return false;
    }

    // Opens the panel from the address (#S=...) and begins a try, once the
    // problem the address names, if any, is played (ready resolves then).
    async function openFrom(text, ready) {
      open(text);
      // A problem the address names is the one performed.
      const named = ready ? await ready : false;
      if (!on) return;
      if (named || settings.source === 'page') begin();
      else beginWithSettings();
    }

    $('perform').addEventListener('click', () => open());

    return { isOn: () => on, open, openFrom, leave, key, settings: () => P.settingsText(settings) };
  }

  return { create };
})();
