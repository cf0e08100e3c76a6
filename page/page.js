// The script of the page of hozzarendeles-fa --html: the search played and
// the line shown, what moves them (the steps, play, the keys, the address),
// and the drawing of every panel at each line.  The pure parts come before
// it in the page (CMakeLists.txt lists them in their order): page/state.js
// (the state at a line), page/words.js (what a line says), page/code.js
// (the statement that wrote it), page/tree.js (the search tree),
// page/moves.js (the steps and the keys), page/question.js and
// page/exercise.js (the page's questions), page/problem.js (the problem
// and the address), page/tour.js (tours), page/bounds.js (the bounds
// compared), page/perform.js ("you be the search") and page/compare.js (a
// student's trace beside the search's); then those that draw: page/dom.js
// (their helpers), page/stage.js (the stage fitted to the window at the
// type's size), the panels of the cost table (page/costs.js), the code
// (page/codepanel.js), the tree (page/treepanel.js) and the trace
// (page/tracepanel.js), page/editor.js and page/tryout.js (a problem typed
// in and run by page/runner.js's Worker), page/quiz.js (the exercise),
// page/lesson.js (the tour and the bounds), page/performer.js and
// page/comparer.js.  Nothing here searches: every decision was made by the
// replay, and is shown when its line comes.
'use strict';

(function () {
  // The page as it opened, before anything here changes it: what a tour
  // saved with the page is written into (page/lesson.js).
  const pageSource = '<!DOCTYPE html>\n' + document.documentElement.outerHTML;
  const { $, el } = PageDom;

  // ---- The search the page plays, its own or that of a problem run in the
  // page, and where the page is in it.
  //   trace, time, tree: the search played (PageState.traceOf, timeline,
  //     PageTree's tree);
  //   problem: the text of the problem run in the page, null for the page's
  //     own trace; ending: how that problem's run ended, 'whole', 'capped'
  //     (longer than the page holds) or 'stopped';
  //   searches: how many were played (a new one is fitted to the stage anew);
  //   line: the line shown; horizon: the furthest line seen since the last
  //     new trace (the tree shows it, greyed);
  //   playing: while the page plays, the frame asked for and the time owed;
  //   typeStep: the step of the panels' type (page/stage.js).
  const view = { trace: null, time: null, tree: null, problem: null, ending: 'whole', searches: 0, line: 1, horizon: 1, playing: null,
    typeStep: 0 };

  // The address of the line shown: the problem, the tour, the settings of
  // "you be the search" where given, the type's step (page/problem.js).
  const address = (perform = '') => PageProblem.fragment(view.problem, view.line, lesson.text(), perform, view.typeStep);

  // The search the page plays: { trace, time, tree }.
  function use(searched) {
    Object.assign(view, { trace: searched.trace, time: searched.time, tree: searched.tree, horizon: 1 });
    ++view.searches;
  }

  // The page's own trace, read once.
  const ownData = JSON.parse(document.getElementById('trace-data').textContent);
  const own = (() => {
    const ownTrace = PageState.traceOf(ownData);
    const grown = PageTree.grower(ownTrace);
    return { trace: ownTrace, time: PageState.timeline(ownTrace, grown.visit), tree: grown.tree() };
  })();
  use(own);
  const stateAt = (n) => PageState.stateAt(view.trace, view.time, n);

  // ---- What happens at this line, in words (page/words.js); announced to
  // a screen reader as it changes, but not while the page plays.
  function drawStep(s) {
    const p = $('step-text');
    p.setAttribute('aria-live', view.playing === null ? 'polite' : 'off');
    p.replaceChildren();
    for (const part of PageWords.step(view.trace, s)) {
      p.append(typeof part === 'string' ? part : el('span', 'fate ' + (part.good ? 'yes' : 'no'), part.fate));
    }
  }

  function drawFigures(s) {
    $('running').textContent = s.cost === null ? '\u2013' : String(s.cost);
    $('bound').textContent = String(s.bound);
    $('best').textContent = s.best ? `total ${s.bestTotal}: ${PageWords.assignmentShort(s.best)}` : 'none yet';
  }

  // The variables and the figures keep the height of the most they can
  // show (the longest best assignment), so that the panels keep their boxes
  // from one line to the next; the stage holds them so as it fits (below).
  function holdFigures() {
    const { trace } = view;
    PageCodePanel.holdVariables(trace, stateAt(view.line >= 1 ? view.line : 1));
    const figures = $('figures');
    figures.style.minHeight = '';
    const rows = trace.N >= 1 ? trace.N : 1;
    const total = -Math.abs(trace.ceiling) * (trace.lastColumn + 1);
    $('best').textContent = `total ${total}: ${PageWords.assignmentShort(Array.from({ length: trace.lastColumn }, () => rows))}`;
    figures.style.minHeight = figures.offsetHeight + 'px';
  }

  // The rows tried at each column up to the current one, and what became
  // of each.
  function drawBranch(s) {
    const { trace } = view;
    const list = $('branch');
    list.replaceChildren();
    const upTo = Math.min(s.i, trace.lastColumn);
    for (let c = 1; c <= upTo; ++c) {
      const li = el('li');
      li.append(`column ${c}: `);
      if (s.tried[c].length === 0) li.append(el('span', 'empty', 'no row tried yet'));
      for (const t of s.tried[c]) {
        // Green only for a row that holds its column (as in the table) or
        // takes the current one now; a row that took the column earlier in
        // this scan was stepped back from.
        const takingNow = c === s.i && t.row === s.j && s.status === 'takes';
        const state = t.fate === '' ? 'checking' : PageState.rejects(trace, t.fate) ? 'no'
          : (c < s.i && t.row === s.X[c]) || takingNow ? 'yes' : 'past';
        const why = { checking: 'being checked', past: 'took the column, stepped back from',
          yes: takingNow ? 'takes the column' : 'holds the column' }[state] || `turned down: ${trace.fateOf[t.fate].name}`;
        // The number shows; a screen reader hears the row and why.
        const span = el('span', 'row ' + state);
        span.append(el('span', 'visually-hidden', 'row '), String(t.row), el('span', 'visually-hidden', `, ${why}; `));
        span.title = why;
        li.append(span);
      }
      list.append(li);
    }
    if (upTo === 0) list.append(el('li', 'empty', s.phase === 'over' ? 'The search is over.' : 'The search has not begun: it starts at column 1 once the echo has ended.'));
  }

  function drawWhere() {
    $('line-number').textContent = String(view.line);
    $('line-count').textContent = String(view.trace.held);
    $('line-text').textContent = view.trace.held > 0 ? PageState.lineText(view.trace, view.line) : '';
  }

  function drawNotice() {
    const { trace, ending } = view;
    const notes = [];
    if (ending === 'capped') {
      notes.push(`This search is longer than the page holds: it is played as far as line ${trace.held}; the program went on without the rest of its trace, and its result is whole.`);
    } else if (ending === 'stopped') {
      notes.push(`This run was stopped: its trace is played as far as line ${trace.held}, where it had come.`);
    } else if (trace.ending === 'capped') {
      notes.push(`This page holds the first ${trace.held} lines of the trace (hozzarendeles-fa --max-lines) and read no further: it stops at line ${trace.held}.`);
    }
    // The program's result where the page read no further, from the
    // companion, as the program's --json gives it; a Run shows its own.
    const result = trace.cappedResult;
    if (result && ending === 'whole') {
      notes.push(result.status === 'found'
        ? `The program's answer: ${result.total}, rows ${result.rows.join(', ')} for columns 1 to ${result.rows.length}.`
        : result.status === 'none' ? 'The program\'s answer: -1, no assignment exists.'
          : 'The program\'s answer: -1, no assignment below the ceiling.');
    }
    if (trace.ending === 'cut' && ending === 'whole') notes.push(`The trace stops at line ${trace.lines}, before the search ended.`);
    if (trace.ending === 'cut in echo') notes.push(`The trace stops inside the table echo, at line ${trace.lines}.`);
    $('notice').textContent = notes.join(' ');
    $('notice').hidden = notes.length === 0;
  }

  // The strip a phone pins under its controls: what the panels say of this
  // line, at a glance (the panels themselves are what a screen reader hears).
  function drawGlance() {
    if (getComputedStyle($('glance')).display === 'none') return;
    $('glance-line').textContent = `line ${view.line}`;
    $('glance-trace').textContent = view.trace.held > 0 ? PageState.lineText(view.trace, view.line) : '';
    const cell = $('costs').querySelector('td.candidate');
    $('glance-cell').textContent = cell ? cell.getAttribute('aria-label') : '';
    const statement = $('code').querySelector('li[aria-current] .stmt');
    $('glance-statement').textContent = statement ? statement.textContent.trim() : '';
    $('glance-step').textContent = $('step-text').textContent;
  }

  // A button that can do nothing now is disabled.
  function drawButtons() {
    for (const move of PageMoves.MOVES) {
      const to = PageMoves.target(move, view.line, view.trace.held, view.time.marks);
      $(move.id).disabled = to === view.line;
    }
    $('play').disabled = view.trace.held <= 1;
  }

  function draw() {
    // A redraw replaces the tree's nodes and the exercise's choices; the
    // focus, if it was on one, stays in its panel (below).
    const focused = document.activeElement;
    const focusIn = focused ? focused.closest('#tree, #quiz') : null;
    const s = stateAt(view.line);
    drawWhere();
    costs.draw(view.trace, s, view.line);
    fitStage();
    drawStep(s);
    drawFigures(s);
    PageCodePanel.draw(view.trace, s, view.line);
    drawBranch(s);
    tree.draw(s);
    drawButtons();
    exercise.draw(s);
    lesson.draw();
    drawGlance();
    $('slider').value = view.line;
    // Once every panel is drawn and its boxes have the sizes they keep, the
    // boxes scroll (a layout, once) and the trace draws the lines in view.
    costs.keepInView(stage);
    PageCodePanel.keepInView();
    tree.keepInView();
    traceLines.keepInView(view.line);
    exercise.keepInView();
    traceLines.draw();
    // In the exercise the focus goes on to what asks next from an answer
    // given, the next question or a new problem, not from the list of what
    // it asks about.
    const answered = focusIn && focusIn.id === 'quiz' && (['quiz-next', 'quiz-new'].includes(focused.id) || focused.closest('#quiz-form'));
    if (focusIn && (answered || !focusIn.contains(document.activeElement))) keepFocusIn(focusIn);
    if (focused && focused.tagName === 'BUTTON' && focused.disabled) handOnFocus(focused);
  }

  // A button that the line drawn disabled (a step that can go no further,
  // the tour's last stop, its exercise started) hands the focus to the
  // nearest button of its group that still works, so that the focus is not
  // dropped on the page, unseen and out of the keys' order.
  function handOnFocus(button) {
    const group = button.closest('[role="group"], .tour-buttons');
    const buttons = group ? [...group.querySelectorAll('button')] : [];
    const at = buttons.indexOf(button);
    for (let d = 1; d < buttons.length; ++d) {
      const near = [buttons[at - d], buttons[at + d]].find((b) => b && !b.disabled && !b.hidden);
      if (near) {
        near.focus({ preventScroll: true });
        return;
      }
    }
  }

  // Gives the focus back to the panel whose focused element a redraw
  // replaced: to the tree's node where the search now is; in the exercise,
  // to the first choice of a question asked, or else its next question.
  function keepFocusIn(panel) {
    const target = panel.id === 'tree' ? panel.querySelector('[role="treeitem"][tabindex="0"]') || panel
      : panel.querySelector('#quiz-choices button, #quiz-form:not([hidden]) input, #quiz-summary a') || $('quiz-next');
    target.focus({ preventScroll: true });
    // The exercise's box scrolls inside its panel: what has the focus is in
    // its view.
    if (panel.id === 'quiz') PageDom.keepInBox(panel, target, { margin: 4 });
  }

  // ---- Moving.  A jump goes into the browser's history, so that Back
  // returns to where it came from; a step replaces the address.
  function go(n, jump = false) {
    if (view.trace.held === 0) return;
    // A class held at a stop shows no line of its own trace past it.
    const to = Math.min(Math.max(1, Math.round(n) || 1), view.trace.held, view.problem === null ? lesson.furthest() : Infinity);
    const moved = to !== view.line;
    view.line = to;
    view.horizon = Math.max(view.horizon, view.line);
    draw();
    const here = address();
    if (location.hash !== here) {
      if (jump && moved) history.pushState(null, '', here);
      else history.replaceState(null, '', here);
    }
  }
  // A jump made by the learner: the page stops playing.
  const jumpTo = (n) => {
    pause();
    go(n, true);
  };

  function move(m) {
    pause();
    go(PageMoves.target(m, view.line, view.trace.held, view.time.marks), Boolean(m.jump));
  }

  function pause() {
    if (view.playing === null) return;
    cancelAnimationFrame(view.playing.frame);
    view.playing = null;
    $('play-symbol').textContent = '\u25B6';
    $('play-word').textContent = 'play';
    $('play').setAttribute('aria-pressed', 'false');
    draw();
  }
  function play() {
    if (view.playing !== null) return pause();
    if (view.line >= view.trace.held) go(1);
    view.playing = { last: performance.now(), owed: 0, frame: 0 };
    $('play-symbol').textContent = '\u23F8';
    $('play-word').textContent = 'pause';
    $('play').setAttribute('aria-pressed', 'true');
    const tick = (now) => {
      const playing = view.playing;
      playing.owed += (now - playing.last) / 1000 * Number($('speed').value);
      playing.last = now;
      const lines = Math.floor(playing.owed);
      if (lines > 0) {
        playing.owed -= lines;
        const from = view.line;
        go(view.line + lines);
        if (view.line === from) return pause();
      }
      if (view.line >= view.trace.held) return pause();
      playing.frame = requestAnimationFrame(tick);
    };
    view.playing.frame = requestAnimationFrame(tick);
  }

  // The steps' buttons, named by what they do in the trace's words, and
  // the rest of the controls.
  function listenToControls() {
    for (const m of PageMoves.MOVES) {
      const button = $(m.id);
      const words = PageMoves.wordsOf(m, view.trace.labels);
      // The name says in words what the button does, after what it shows.
      const visible = button.textContent.replace(/[^\p{L}\p{N}\u2190\u2192 ]/gu, ' ').replace(/\s+/g, ' ').trim();
      button.setAttribute('aria-label', visible ? `${visible}: ${words}` : words);
      button.setAttribute('aria-keyshortcuts', m.key.length === 1 && m.key !== m.key.toLowerCase() ? `Shift+${m.key}` : m.key);
      button.title = `${words} (${m.key})`;
      button.addEventListener('click', () => move(m));
    }
    $('play').setAttribute('aria-keyshortcuts', 'Space');
    $('play').addEventListener('click', play);
    $('slider').addEventListener('input', (e) => { pause(); go(Number(e.target.value)); });
    $('slider').addEventListener('change', (e) => go(Number(e.target.value), true));
    // The line box starts empty each time it is used: a number typed after
    // one gone to is a line of its own, not digits added to it.
    $('goto-form').addEventListener('submit', (e) => {
      e.preventDefault();
      pause();
      const typed = $('goto').value;
      if (typed === '') return;
      go(Number(typed), true);
      $('goto').value = '';
    });
    $('goto').addEventListener('focus', (e) => e.target.select());
    $('larger').addEventListener('click', () => setType(view.typeStep + 1));
    $('smaller').addEventListener('click', () => setType(view.typeStep - 1));
    document.addEventListener('keydown', keyDown);
    window.addEventListener('popstate', followAddress);
    window.addEventListener('hashchange', followAddress);
  }

  // What has the focus, as the keys see it (page/moves.js).
  function focusKind(target) {
    const tag = target.tagName;
    if (tag === 'TEXTAREA' || (tag === 'INPUT' && target.type !== 'range')) return 'text';
    if (tag === 'INPUT') return 'slider';
    if (tag === 'SELECT') return 'select';
    if (tag === 'BUTTON' || target.getAttribute('role') === 'button') return 'button';
    return 'other';
  }

  function keyDown(e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const focus = focusKind(e.target);
    // While the learner performs, the keys are theirs, but for the type's size.
    if (perform.isOn() && e.key !== '+' && e.key !== '-') {
      if (perform.key(e.key, focus)) e.preventDefault();
      return;
    }
    const typing = ['text', 'select', 'slider'].includes(focus);
    if (exercise.isOn() && (e.key === 'n' || e.key === 'N') && !typing) {
      e.preventDefault();
      exercise.next();
      return;
    }
    if ((e.key === '+' || e.key === '-') && !typing) {
      e.preventDefault();
      setType(view.typeStep + (e.key === '+' ? 1 : -1));
      return;
    }
    if (lesson.key(e.key, focus)) {
      e.preventDefault();
      return;
    }
    const m = PageMoves.moveOfKey(e.key, focus);
    if (m) {
      e.preventDefault();
      move(m);
    } else if (e.key === ' ' && focus === 'other') {
      e.preventDefault();
      play();
    }
  }

  // The address changed (Back, Forward, a link): the page plays the search
  // and the line it names, its own trace where it names no problem.
  function followAddress() {
    const wanted = PageProblem.parse(location.hash);
    lesson.follow(wanted);
    pause();
    if (wanted.type !== null && wanted.type !== view.typeStep) {
      view.typeStep = wanted.type;
      setHeights();
    }
    // An address without the settings of "you be the search" leaves it.
    if (wanted.perform === null && perform.isOn()) perform.leave();
    let ran = null;
    if (wanted.problem !== null && wanted.problem !== view.problem && tryout) {
      $('problem').value = wanted.problem;
      ran = tryout.run(wanted.problem, wanted.line);
    } else if (wanted.problem === null && view.problem !== null) {
      playOwn(wanted.line);
    } else if (wanted.line !== null) {
      go(wanted.line);
    }
    if (wanted.perform !== null && !perform.isOn()) perform.openFrom(wanted.perform, ran);
  }

  // ---- The panels that draw the search played (page/costs.js,
  // page/treepanel.js, page/tracepanel.js), and what asks and hides what
  // comes after the line meanwhile: the exercise, or a tour stop's question.
  const hidesAhead = () => exercise.isOn() || lesson.hidesAhead();
  const costs = PageCosts.create();
  const tree = PageTreePanel.create({ tree: () => view.tree, line: () => view.line, upTo: () => (hidesAhead() ? view.line : view.horizon),
    get lesson() { return lesson; }, go: jumpTo });
  const traceLines = PageTracePanel.create({ trace: () => view.trace, line: () => view.line, hidesAhead,
    lastShown: () => (hidesAhead() ? view.line : view.trace.held), go: jumpTo });

  // ---- Running a problem typed in (page/tryout.js): the programs built for
  // WebAssembly, where the page holds them, run by its Worker.
  function readPrograms() {
    const block = (id) => document.getElementById(id);
    const bytes = (id) => Uint8Array.from(atob(block(id).textContent.trim()), (c) => c.charCodeAt(0));
    if (!block('page-worker') || !block('wasm-hozzarendeles') || !block('wasm-companion') || typeof Worker === 'undefined') return null;
    return PageRunner.create(block('page-worker').textContent, { hozzarendeles: bytes('wasm-hozzarendeles'), companion: bytes('wasm-companion') });
  }
  const runner = readPrograms();
  const tryout = runner && PageTry.create({ runner, maxLines: ownData.maxLines, play: playRun });
  const runText = tryout && ((text) => {
    $('problem').value = text;
    return tryout.run(text, null);
  });

  // ---- The page as an exercise (page/quiz.js, page/exercise.js): the
  // learner says what the search decides before the page shows it; a new
  // problem, where the page runs problems, starts it afresh.
  // A class's part of the page (page/class/student.js), where the page is
  // a class's: the parts that ask tell it each answer.
  let classroom = null;
  const answered = typeof PageClassroom === 'undefined' ? null : (a) => classroom && classroom.answered(a);
  const exercise = PageQuiz.create({
    view: () => ({ trace: view.trace, time: view.time, current: view.line, problem: view.problem }),
    stateAt, go, draw, answered,
    newProblem: runText && (() => runText(PageProblem.random())),
  });

  // ---- "You be the search" (page/perform.js, page/performer.js): the
  // learner makes the search's decisions, the playback hidden meanwhile.
  const perform = PagePerformer.create({
    trace: () => view.trace,
    run: runText,
    watch: (line) => {
      go(line, true);
      play();
    },
    shown: (on) => {
      document.body.classList.toggle('performing', !on);
      if (on) draw();
    },
    address: (settings) => history.replaceState(null, '', address(settings || '')),
    problem: () => view.problem,
    answered,
  });

  // A student's trace beside the search's (page/compare.js, page/comparer.js).
  PageComparer.create({ trace: () => view.trace, stateAt, go: jumpTo });

  // Plays the search of a problem run in the page.
  function playRun(prepared, how) {
    use(prepared);
    view.problem = how.problem;
    view.ending = how.ending;
    show(how.line, true);
  }

  // Plays the page's own trace again (Back from a run), at line.
  // What the Run said is of a run no longer played: the panel says again
  // what it said of the page's own problem.
  function playOwn(line) {
    use(own);
    view.problem = null;
    view.ending = 'whole';
    if (tryout) {
      tryout.playsOwn(ownText);
      tryout.say(ownSaid.text, ownSaid.error);
    }
    show(line);
  }

  // Draws the trace just loaded, from line.
  function show(line, jump = false) {
    $('slider').max = Math.max(view.trace.held, 1);
    $('goto').max = Math.max(view.trace.held, 1);
    drawNotice();
    exercise.reset();
    lesson.loaded();
    if (classroom && view.problem === null) classroom.shown();
    tree.reset();
    view.line = 0;
    go(lesson.startLine(line) ?? 1, jump);
  }

  // The problem of the page's own trace, as the box offers it: written
  // back from the echo where that is exact, and said to be otherwise.
  function ownProblem() {
    const written = PageProblem.fromTrace(view.trace);
    if (!written.exact) {
      ownSaid = { text: `This problem cannot be edited from its trace exactly: ${written.why}. The box holds what the echo gives, which searches differently.`, error: true };
      tryout.say(ownSaid.text, true);
    }
    return written.text;
  }

  // ---- The lesson (page/lesson.js): the tour and the bounds compared.
  const lesson = PageLesson.create({
    trace: () => view.trace, tree: () => view.tree, data: () => view.trace.data, line: () => view.line, stateAt,
    problem: () => view.problem,
    go: (n, jump) => { pause(); go(n, jump); },
    readdress: () => history.replaceState(null, '', address()),
    typeStep: () => view.typeStep,
    redraw: () => draw(),
    quizOn: () => exercise.isOn(),
    exercise: () => { if (!exercise.isOn()) exercise.startHere(); },
    source: pageSource,
    answered,
  });
  if (answered) classroom = PageClassroom.create({ lesson });

  // ---- The stage.  The controls stay at the top: the panels below keep
  // out from under them.  The stage (page/stage.js) is the height that the
  // window leaves under what comes before the panels, fitted at the type's
  // size to what the panels hold: the search played, the exercise's box;
  // the panels that scroll bring what they mark into view anew when it
  // changes.
  const stage = PageStage.create({ hold: () => { holdFigures(); exercise.reserve(); } });
  function fitStage(force = false) {
    const key = `${view.searches} ${exercise.isOn() ? exercise.kind() : 'off'}`;
    if (!stage.fit(view.typeStep, key, force)) return false;
    traceLines.measure();
    return true;
  }
  function setHeights() {
    if (fitStage(true) && view.line >= 1) draw();
  }

  // The panels' type a step larger for the back of the room (the button,
  // or +) or smaller (-), up to twice its size: the panels' sizes follow
  // it, and the address keeps it.
  function setType(step) {
    const to = Math.min(Math.max(step, 0), PageStage.STEPS.length - 1);
    if (to === view.typeStep) return;
    view.typeStep = to;
    setHeights();
    if (view.line >= 1) history.replaceState(null, '', address(perform.isOn() ? perform.settings() : ''));
  }

  // ---- The page opens.
  // The trace's words where the page names them (data-label: a label as
  // written, data-word too: its word alone), from the trace's labels, and
  // the ceiling (data-ceiling), from its data too.
  for (const e of document.querySelectorAll('[data-label]')) {
    const label = view.trace.labels[e.dataset.label];
    e.textContent = e.dataset.word !== undefined ? label.trim().replace(/:$/, '') : label.replace(/ /g, '\u00a0');
  }
  for (const e of document.querySelectorAll('[data-ceiling]')) e.textContent = String(view.trace.ceiling);
  PageCodePanel.build(view.trace);
  listenToControls();
  window.addEventListener('resize', setHeights);
  // What comes before the panels changes its height with the width, the
  // type, a tour or a panel opened, or a notice.
  const above = new ResizeObserver(setHeights);
  for (const e of document.body.children) {
    if (e.tagName === 'MAIN') break;
    above.observe(e);
  }
  view.line = 0;  // nothing drawn before the line to open at is known
  const opened = PageProblem.parse(location.hash);
  // The type's step of the address, or else of a page saved with it.
  view.typeStep = opened.type
    ?? (Number.isInteger(ownData.typeStep) ? Math.min(Math.max(ownData.typeStep, 0), PageStage.STEPS.length - 1) : 0);
  setHeights();
  lesson.open(opened, Boolean(tryout) && opened.problem !== null);
  let ownText = '';  // the problem of the page's own trace, in the box
  let ownSaid = { text: $('run-status').textContent, error: false };  // and what the panel says of it
  if (tryout) {
    $('problem-panel').hidden = false;
    ownText = ownProblem();
    tryout.playsOwn(ownText);
    if (opened.problem !== null) $('problem').value = opened.problem;
  }
  show(opened.line);
  if (opened.bad && tryout) tryout.say('The problem in the address cannot be read: the page plays its own trace.', true);
  const ran = tryout && opened.problem !== null ? tryout.run(opened.problem, opened.line) : null;
  if (opened.perform !== null) perform.openFrom(opened.perform, ran);
})();
