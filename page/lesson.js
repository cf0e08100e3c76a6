// A lesson in the page of hozzarendeles-fa --html, drawn: the tour a student
// walks and a teacher writes (page/tour.js), and the bounds compared
// (page/bounds.js), with the tree's steps that a better bound never takes.
// page/page.js creates it, tells it when a trace is shown, and calls it
// where it draws, keys and writes the address; nothing here moves through
// the trace but by page.go.
'use strict';

const PageLesson = (() => {
  const { $, el } = PageDom;

  // page: what the lesson asks of the page's script: trace(), tree(),
  // data() (the data played, as given), line(), stateAt(n), problem() (the
  // text of a problem run in the page, or null), go(n, jump), readdress()
  // (writes the address anew), redraw(), quizOn(), exercise() (turns the
  // exercise on), typeStep() (the step of the panels' type, which a page
  // saved keeps), source (the page's HTML as it opened); and answered(a),
  // told each answer given at a stop (a class's page sends it to its
  // server: page/class/student.js).
  function create(page) {
    // The tour: its stops, its title ('' for none), the stop the student is
    // at, whether a teacher is writing it, why it cannot be walked ('' when
    // it can), the text it came as when that could not be read, and whether
    // it waits for the Run of the problem in the address before it is
    // checked; the answers given
    // to its stops' questions, by question, and what the last was worth
    // ({ k, question, correct, text }) until the student goes on.
    // passing: the stop whose question the student was told is not
    // answered, the next stop pressed (-1 for none).
    const tour = { stops: [], title: '', at: 0, authoring: false, refused: '', unread: '', waiting: false, answers: new Map(), feedback: null, passing: -1 };
    // In a class: the stop the teacher holds the class at (an index, or
    // null), the student's name as the class knows it (null for none), and
    // whether the tour is the class's, which the page holds and the address
    // does not carry (its teacher's own questions have no right answer in
    // the page, so that their text would not read back).
    const room = { held: null, student: null, fixed: false };
    const pageTitle = document.title;
    let bounds = null;  // of the trace shown (PageBounds.decode)
    let grey = '';      // the better bound whose steps not taken the tree greys

    // ---- The tour.
    const walkable = () => tour.stops.length > 0 && tour.refused === '' && !tour.waiting;

    // The questions stop k asks, in their order: the exercise's of its kind
    // at its line (page/exercise.js), or the teacher's own, its choices by
    // their place; each keyed by the stop and the question.
    function questionsOf(k) {
      const stop = tour.stops[k];
      const q = stop ? stop.question : null;
      if (!q || stop.line > page.trace().held) return [];
      if (q.kind) {
        return PageExercise.questionsAt(page.trace(), page.stateAt(stop.line), stop.line, q.kind)
          .map((asked) => ({ ...asked, key: `${k}:${asked.key}` }));
      }
      // A class's page is not given the right choice (null) until the
      // student has answered: the class's server grades it.
      const known = q.right !== null && q.right !== undefined;
      return [{ key: `${k}:own`, prompt: q.text, choices: q.choices.map((words, id) => ({ id: String(id), words })),
        right: known ? [String(q.right)] : null, rightWords: known ? `The right answer: ${q.choices[q.right]}` : '' }];
    }
    // The right answer in words, or null where the page was not given it.
    const rightOf = (q) => (q.right === null ? null : q.choices === null ? String(q.right) : q.choices.find((c) => c.id === q.right[0]).words);
    // What an answer was worth, in words: right, not right, or waiting for
    // the class's server to grade it.
    const worth = (a) => (a.correct === null ? 'sent to the class, which grades it' : a.correct ? 'right' : 'not right');

    function check() {
      if (tour.waiting || tour.unread !== '') return;
      const trace = page.trace();
      tour.refused = PageTour.refusal(tour.stops, trace.held, trace.whole);
      // A stop that asks the exercise's question of a kind asks one.
      const k = tour.refused === '' ? tour.stops.findIndex((s, n) => s.question && s.question.kind && questionsOf(n).length === 0) : -1;
      if (k >= 0) {
        tour.refused = `stop ${k + 1} asks the exercise's question of [${tour.stops[k].question.kind}], but line ${tour.stops[k].line} asks none of that kind`;
      }
    }

    // Takes the tour of text (from the address), or its stops as the page's
    // data holds them; a text that cannot be read is refused with the line
    // that says why.
    function take(text, stops = null, title = null) {
      const read = stops !== null ? { stops, title } : PageTour.parse(text);
      tour.unread = read.error ? text : '';
      tour.title = read.error ? '' : read.title || '';
      $('tour-title').value = tour.title;
      tour.stops = read.error ? [] : read.stops.map((s) => ({ line: s.line, note: s.note, question: s.question || null }));
      tour.refused = read.error || '';
      tour.at = 0;
      tour.answers.clear();
      tour.feedback = null;
      check();
      buildStops();
    }

    // The text the address carries ('' for no tour).
    const text = () => (room.fixed ? '' : tour.unread !== '' ? tour.unread : PageTour.text(tour.stops, tour.title));

    // The page opens: the tour of its address, or else the one it holds.
    function open(opened, waitForRun) {
      tour.waiting = waitForRun;
      if (room.fixed) {
        take('', page.data().tour || [], page.data().tourTitle);
      } else if (opened.badTour) {
        tour.refused = 'the tour in the address cannot be read';
      } else if (opened.tour !== null) {
        take(opened.tour);
      } else if (Array.isArray(page.data().tour)) {
        take('', page.data().tour, page.data().tourTitle);
      }
    }

    // The line to show first: the one asked for, else the tour's first stop.
    const startLine = (line) => (line !== null ? line : walkable() ? tour.stops[0].line : null);

    function goToStop(k) {
      if (k < 0 || k >= tour.stops.length || (room.held !== null && k > room.held)) return;
      tour.at = k;
      tour.passing = -1;
      page.go(tour.stops[k].line, true);
    }

    // The student walks to the next stop (dir 1) or the one before (-1), by
    // t and T or their buttons.  From a stop whose question waits for its
    // answer, the next stop is said to leave it unanswered, and a second
    // press passes it by.  At a stop that asks, the focus goes to its
    // question, its first choice.
    function walk(dir) {
      const k = stopHere();
      if (dir > 0 && k >= 0 && openOf(questionsOf(k)) !== null && tour.passing !== k) {
        tour.passing = k;
        tour.feedback = null;  // the question that waits is shown, with the words
        page.redraw();
        // The focus stays where it was, to press again; on the button that
        // the question replaced, it goes to the question.
        const focused = document.activeElement;
        if (!focused || focused === document.body || focused.offsetParent === null) {
          ($('tour-ask-choices').querySelector('button') || $('tour-ask-number')).focus({ preventScroll: true });
        }
        return;
      }
      const to = PageTour.stepFrom(tour.stops, tour.at, page.line(), dir);
      goToStop(to);
      if (to >= 0 && stopHere() === to && openOf(questionsOf(to)) !== null) {
        const first = $('tour-ask-choices').querySelector('button') || $('tour-ask-number');
        first.focus({ preventScroll: true });
        PageDom.keepInWindow($('tour-ask-question'));
      }
    }

    function key(k, focus) {
      if (!walkable() || focus === 'text' || focus === 'select' || focus === 'slider') return false;
      if (k === 't') walk(1);
      else if (k === 'T') walk(-1);
      else if (k === 'r') goToStop(tour.at);
      else return false;
      return true;
    }

    // The address of the tour's first stop, for a link to the whole tour.
    function link() {
      const first = walkable() ? tour.stops[0].line : page.line();
      return location.href.split('#')[0] + PageProblem.fragment(page.problem(), first, text());
    }

    // The page as it opened, playing what it plays now, with the tour
    // inside: one file for a course's site.
    function save() {
      const source = page.source;
      const open = source.indexOf('id="trace-data">');
      // Written so, as this script stands inside a script element itself.
      const close = source.indexOf('<\/script>', open);
      if (open < 0 || close < 0) return;
      const from = open + 'id="trace-data">'.length;
      // With the type's step the page shows, for the room it was made for.
      const data = Object.assign({}, page.data(), { tour: tour.stops.map((s) => ({ line: s.line, note: PageTour.noteOf(s.note), question: s.question })),
        tourTitle: PageTour.lineOf(tour.title) || null, typeStep: page.typeStep() });
      const json = JSON.stringify(data).replace(/</g, '\\u003c');
      const blob = new Blob([source.slice(0, from) + json + source.slice(close)], { type: 'text/html' });
      const a = el('a');
      a.href = URL.createObjectURL(blob);
      a.download = 'tour.html';
      document.body.append(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(a.href), 60000);
    }

    function changed() {
      check();
      buildStops();
      page.readdress();
      page.redraw();
    }

    // The teacher's list of stops: a row each, to go to, edit, move or
    // delete; built when the stops change, so that typing keeps its place.
    function buildStops() {
      const list = $('tour-stops');
      list.replaceChildren();
      tour.stops.forEach((stop, k) => {
        const li = el('li');
        const go = el('button', 'tour-go', `line ${stop.line}`);
        go.type = 'button';
        go.dataset.action = 'go';
        go.setAttribute('aria-label', `stop ${k + 1}: go to line ${stop.line}`);
        const note = el('textarea', 'tour-note-edit');
        note.rows = 2;
        note.value = stop.note;
        note.dataset.k = k;
        note.setAttribute('aria-label', `note of stop ${k + 1}, at line ${stop.line}`);
        // Its question, if any, as the tour's text has it.
        const question = el('textarea', 'tour-question-edit');
        question.rows = 2;
        question.value = PageTour.questionText(stop.question);
        question.dataset.k = k;
        // The kinds of the exercise that ask at its line, for "? [kind]".
        const kinds = stop.line <= page.trace().held ? PageExercise.KINDS.map((c) => c.id)
          .filter((id) => PageExercise.questionsAt(page.trace(), page.stateAt(stop.line), stop.line, id).length > 0) : [];
        const offered = kinds.length > 0 ? kinds.map((id) => `[${id}]`).join(', ') : 'none';
        question.placeholder = `? [${kinds[0] || 'rows'}]   or   ? a question\n+ the right choice\n- another`;
        question.title = `The exercise asks here: ${offered}.`;
        question.setAttribute('aria-label', `question of stop ${k + 1} (optional): "? [kind]" for the exercise's (here: ${offered}), `
          + 'or "? " and your own, then a choice a line, "+ " before the right one, "- " before the others');
        const buttons = [['up', '\u25B2', 'move up'], ['down', '\u25BC', 'move down'], ['delete', '\u2715', 'delete']].map(([action, symbol, words]) => {
          const b = el('button', 'tour-edit', symbol);
          b.type = 'button';
          b.dataset.action = action;
          b.setAttribute('aria-label', `${words}: stop ${k + 1}`);
          b.disabled = (action === 'up' && k === 0) || (action === 'down' && k === tour.stops.length - 1);
          return b;
        });
        li.dataset.k = k;
        li.append(go, note, question, ...buttons);
        list.append(li);
      });
    }

    $('tour-stops').addEventListener('click', (e) => {
      const button = e.target.closest('button[data-action]');
      if (!button) return;
      const k = Number(button.closest('li').dataset.k);
      const action = button.dataset.action;
      if (action === 'go') return goToStop(k);
      if (action === 'delete') tour.stops = tour.stops.filter((_, n) => n !== k);
      else tour.stops = PageTour.moved(tour.stops, k, action === 'up' ? -1 : 1);
      tour.at = Math.min(tour.at, Math.max(tour.stops.length - 1, 0));
      changed();
      // The focus stays with the stop it moved, or on the list.
      const moved = action === 'delete' ? null : $('tour-stops').querySelector(`li[data-k="${k + (action === 'up' ? -1 : 1)}"] button[data-action="${action}"]:not(:disabled)`);
      (moved || $('tour-new-note')).focus();
    });
    $('tour-stops').addEventListener('input', (e) => {
      if (!e.target.matches('textarea')) return;
      const k = Number(e.target.dataset.k);
      if (e.target.matches('.tour-question-edit')) {
        // Read by the tour's one reader, as a stop of its own with this question.
        const read = PageTour.parse(`${tour.stops[k].line}\n${e.target.value}`);
        const bad = read.error ? read.error.replace(/^line (\d+)/, (_, n) => `line ${Number(n) - 1}`)
          : read.stops.length !== 1 ? 'a question\u2019s lines start with "?", "+" or "-"' : '';
        e.target.setAttribute('aria-invalid', String(bad !== ''));
        $('tour-question-error').textContent = bad === '' ? '' : `The question of stop ${k + 1} cannot be read: ${bad}.`;
        if (bad !== '') return;
        tour.stops[k].question = read.stops[0].question;
      } else {
        tour.stops[k].note = e.target.value;
      }
      page.readdress();
      $('tour-link').value = link();
    });
    $('tour-stops').addEventListener('change', () => {
      tour.answers.clear();
      check();
      page.redraw();
    });
    $('tour-title').addEventListener('input', () => {
      tour.title = $('tour-title').value;
      page.readdress();
      $('tour-link').value = link();
      page.redraw();
    });
    $('tour-add').addEventListener('click', () => {
      tour.unread = '';
      tour.stops = tour.stops.concat([{ line: page.line(), note: $('tour-new-note').value, question: null }]);
      tour.at = tour.stops.length - 1;
      $('tour-new-note').value = '';
      changed();
    });
    $('tour-save').addEventListener('click', save);
    $('tour-prev').addEventListener('click', () => walk(-1));
    $('tour-next').addEventListener('click', () => walk(1));
    $('tour-return').addEventListener('click', () => goToStop(tour.at));
    $('tour-exercise').addEventListener('click', () => page.exercise());
    $('author').addEventListener('click', () => {
      tour.authoring = !tour.authoring;
      $('author').setAttribute('aria-pressed', String(tour.authoring));
      page.redraw();
      if (tour.authoring) $('tour-new-note').focus();
    });

    // ---- A stop's questions, as a student walks the tour.
    // The stop the student is at, at its line, or -1.
    const stopHere = () => (walkable() && tour.stops[tour.at] && tour.stops[tour.at].line === page.line() ? tour.at : -1);
    const openOf = (questions) => questions.find((q) => !tour.answers.has(q.key)) || null;

    // Whether the page hides what comes after this line: a question of the
    // stop here waits for its answer.
    function hidesAhead() {
      const k = stopHere();
      return k >= 0 && openOf(questionsOf(k)) !== null;
    }

    let askDrawn = '';  // the question whose choices are drawn, so that a redraw keeps them and their focus
    let askDrawnShown = '';  // and the last brought into a phone's window
    function drawAsk() {
      const k = stopHere();
      if (tour.feedback && tour.feedback.k !== k) tour.feedback = null;
      const questions = k >= 0 ? questionsOf(k) : [];
      $('tour-ask').hidden = questions.length === 0;
      const open = openOf(questions);
      const waiting = tour.feedback !== null;
      const asked = waiting ? null : open;
      const drawn = asked ? asked.key : '';
      if (drawn !== askDrawn) {
        askDrawn = drawn;
        const choices = $('tour-ask-choices');
        choices.replaceChildren();
        $('tour-ask-form').hidden = !asked || asked.choices !== null;
        $('tour-ask-number').value = '';
        if (asked && asked.choices !== null) {
          for (const choice of asked.choices) {
            const button = el('button', '', choice.words);
            button.type = 'button';
            // The second click of a double click is not an answer of its own.
            button.addEventListener('click', (e) => { if (e.detail <= 1) answer(asked, choice.id); });
            choices.append(button);
          }
        }
      }
      if (questions.length === 0) return;
      if (drawn !== '' && drawn !== askDrawnShown) {
        askDrawnShown = drawn;
        PageDom.keepInWindow($('tour-ask-choices'));
        PageDom.keepInWindow($('tour-ask-question'));
      }
      const last = questions[questions.length - 1];
      const given = !waiting && open === null ? tour.answers.get(last.key) : null;
      $('tour-ask-question').textContent = `The question at this stop: ${(waiting ? tour.feedback.question : asked || last).prompt}`;
      const feedback = $('tour-ask-feedback');
      const passing = asked !== null && tour.passing === k;
      feedback.className = waiting && tour.feedback.correct !== null ? (tour.feedback.correct ? 'right' : 'wrong') : passing ? 'wrong' : '';
      feedback.textContent = waiting ? tour.feedback.text
        : given ? `You answered \u201c${given.words}\u201d: ${worth(given)}. ${last.rightWords}`.trim()
          : passing ? 'This stop\u2019s question is not answered yet: answer it, or press next stop (t) again to pass it by, unanswered.' : '';
      $('tour-ask-next').hidden = !(waiting && open !== null);
    }

    function answer(question, given) {
      const k = stopHere();
      if (k < 0 || tour.answers.has(question.key) || tour.feedback !== null) return;
      // A teacher's own question whose right choice the page was not given
      // is graded by the class's server (gradeOf, once it says).
      const graded = question.right === null ? { correct: null, words: question.choices.find((c) => c.id === given).words }
        : PageExercise.grade(question, given);
      if (graded === null) {
        $('tour-ask-feedback').className = 'wrong';
        $('tour-ask-feedback').textContent = 'Type a whole number, such as 12 or -1.';
        return;
      }
      tour.answers.set(question.key, { question, words: graded.words, correct: graded.correct, given: String(given) });
      tour.passing = -1;
      tour.feedback = { k, question, correct: graded.correct, text: feedbackOf(question, graded.correct) };
      if (page.answered) {
        const colon = question.key.indexOf(':');
        page.answered({ kind: 'tour', stop: k + 1, key: question.key.slice(colon + 1), given: String(given), words: graded.words,
          correct: graded.correct, line: tour.stops[k].line, prompt: question.prompt });
      }
      page.redraw();
      // The focus goes on to what comes next: another question here, the
      // next stop, or the record at the last.
      const next = [$('tour-ask-next'), $('tour-next'), $('tour-record')].find((b) => !b.hidden && !b.disabled && !b.closest('[hidden]'));
      if (next) {
        next.focus({ preventScroll: true });
        PageDom.keepInWindow(next);
        PageDom.keepInWindow($('tour-ask-feedback'));
      }
    }

    function feedbackOf(question, correct) {
      return correct === null ? 'Your answer is sent to the class, whose server grades it: the grade and the right answer come back here.'
        : `${correct ? 'Right' : 'Not this time'}: ${question.rightWords}`;
    }

    // ---- In a class (page/class/student.js): the answers as its server
    // has them, its grades of the teacher's own questions, the stop held.
    // answers: [{ stop (from 1), key, given, words, correct (null: not
    // graded yet), right (the right choice of a teacher's own, once
    // answered, or null) }].
    function restore(answers) {
      for (const a of answers) {
        const k = a.stop - 1;
        const stop = tour.stops[k];
        if (!stop || !stop.question) continue;
        if (a.right !== null && a.right !== undefined && !stop.question.kind) stop.question.right = a.right;
        const question = questionsOf(k).find((q) => q.key === `${k}:${a.key}`);
        if (!question) continue;
        tour.answers.set(question.key, { question, words: a.words, correct: a.correct, given: a.given });
        if (tour.feedback && tour.feedback.question.key === question.key) {
          tour.feedback = { ...tour.feedback, question, correct: a.correct, text: feedbackOf(question, a.correct) };
        }
      }
      page.redraw();
    }

    // The teacher holds the class at stop (from 1), or lets it go on (null):
    // a student past it comes back to it.
    function hold(stop) {
      room.held = stop === null || !walkable() || stop > tour.stops.length ? null : stop - 1;
      if (room.held !== null && page.problem() === null && page.line() > tour.stops[room.held].line) goToStop(room.held);
      page.redraw();
    }

    $('tour-ask-next').addEventListener('click', () => {
      tour.feedback = null;
      page.redraw();
      const first = $('tour-ask-choices').querySelector('button') || $('tour-ask-number');
      first.focus({ preventScroll: true });
    });
    $('tour-ask-form').addEventListener('submit', (e) => {
      e.preventDefault();
      const k = stopHere();
      const open = k >= 0 && tour.feedback === null ? openOf(questionsOf(k)) : null;
      if (open && open.choices === null) answer(open, $('tour-ask-number').value);
    });

    // The record of the session: who and when, the tour and the problem,
    // each question with the answer given and, where it was answered, the
    // right one; the score.  Plain text that the student keeps; without a
    // class's server, nothing vouches for it.
    const recordNote = () => (room.student !== null
      ? 'This record was written by the page in your browser. What counts is what the class\u2019s server keeps of your answers.'
      : 'This record was written by the page in your browser. It proves nothing: there is no server, so anyone can edit such a file or write one.');
    // The date and time as the record gives it: 2026-11-05 10:15, the browser's clock.
    const dateOf = (d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')} `
      + `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
    function recordText(name, when) {
      const trace = page.trace();
      const own = page.problem() === null ? PageProblem.fromTrace(trace) : null;
      const problem = own === null ? page.problem() : own.text;
      const lines = ['hozzarendeles: the questions of a tour of its search, and the answers given', '',
        `Student: ${name}`, `Date:    ${dateOf(when)} (this computer's clock)`, `Tour:    ${PageTour.lineOf(tour.title) || '(a tour without a title)'}`, '',
        own === null || own.exact ? 'The problem, as the program reads it:' : `The problem as the trace's echo gives it (${own.why}):`,
        ...problem.trimEnd().split('\n').map((l) => `  ${l}`), ''];
      let asked = 0, right = 0;
      tour.stops.forEach((stop, k) => {
        for (const q of questionsOf(k)) {
          const a = tour.answers.get(q.key);
          ++asked;
          if (a && a.correct) ++right;
          lines.push(`Stop ${k + 1}, line ${stop.line}: ${q.prompt}`);
          // The right answer of a question left unanswered stays out: the
          // record is not a way to read them.
          if (a) lines.push(`  answered: ${a.words}`, `  right:    ${rightOf(q) ?? '(the class\u2019s server grades it)'}`, `  ${worth(a)}`, '');
          else lines.push('  not answered', '');
        }
      });
      lines.push(`Score: ${right} of ${asked} right.`, '', recordNote());
      return lines.join('\n') + '\n';
    }
    // A name as a file's name holds it: letters and digits, the rest a dash.
    const fileWord = (text) => text.normalize('NFKD').replace(/[\u0300-\u036f]/g, '').replace(/[^A-Za-z0-9]+/g, '-')
      .replace(/^-+|-+$/g, '').slice(0, 40).toLowerCase() || 'student';
    $('tour-record').addEventListener('click', () => {
      const name = $('tour-record-name').value.trim();
      if (name === '') {
        $('tour-record-said').textContent = 'Type your name first: the record names you.';
        $('tour-record-name').focus();
        return;
      }
      $('tour-record-said').textContent = '';
      const when = new Date();
      const a = el('a');
      a.href = URL.createObjectURL(new Blob([recordText(name, when)], { type: 'text/plain' }));
      a.download = `tour-answers-${fileWord(name)}-${dateOf(when).slice(0, 10)}.txt`;
      document.body.append(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(a.href), 60000);
    });

    function drawRecord() {
      const bar = $('tour-record-bar');
      let asked = 0, answered = 0;
      tour.stops.forEach((_, k) => {
        for (const q of questionsOf(k)) {
          ++asked;
          if (tour.answers.has(q.key)) ++answered;
        }
      });
      // At the end of the tour, once it has asked something.
      bar.hidden = !walkable() || asked === 0 || tour.at !== tour.stops.length - 1;
      if (bar.hidden) return;
      const right = [...tour.answers.values()].filter((a) => a.correct).length;
      $('tour-record-note').textContent = `${answered} of the tour's ${asked} questions answered, ${right} right: a plain text file with your name, `
        + `the date, the problem, each question, your answer and, where you answered, the right one, and the score, to hand in. ${recordNote()}`;
      if (room.student !== null && $('tour-record-name').value === '') $('tour-record-name').value = room.student;
    }

    function drawTour() {
      const n = page.line();
      const panel = $('tour-panel');
      panel.hidden = !tour.authoring && tour.stops.length === 0 && tour.refused === '';
      if (panel.hidden) return;
      $('tour-author').hidden = !tour.authoring;
      // The tour's title names the page (its tab, and what a screen reader
      // says of it): the panel keeps its size.
      const titled = PageTour.lineOf(tour.title);
      document.title = titled ? `${titled}: ${pageTitle}` : pageTitle;
      $('tour-refused').hidden = tour.refused === '' && !tour.waiting;
      $('tour-refused').textContent = tour.waiting ? 'This tour waits for the Run of the problem in the address.'
        : tour.refused === '' ? '' : `This tour cannot be walked: ${tour.refused}.`;
      $('tour-walk').hidden = !walkable();
      if (walkable()) {
        const here = PageTour.stopAt(tour.stops, n);
        if (here >= 0 && tour.stops[tour.at].line !== n) tour.at = here;
        const stop = tour.stops[tour.at];
        const away = stop.line !== n;
        $('tour-where').textContent = PageTour.where(tour.at, tour.stops.length, stop.line)
          + (away ? ` \u2014 you are at line ${n}; r returns to it` : '');
        const note = $('tour-note');
        note.textContent = PageTour.noteOf(stop.note) || '(no note)';
        // A note longer than its box scrolls, by the keys too.
        if (note.scrollHeight > note.clientHeight + 1) note.tabIndex = 0; else note.removeAttribute('tabindex');
        $('tour-prev').disabled = PageTour.stepFrom(tour.stops, tour.at, n, -1) < 0;
        const onward = PageTour.stepFrom(tour.stops, tour.at, n, 1);
        $('tour-next').disabled = onward < 0 || (room.held !== null && onward > room.held);
        const held = $('tour-held');
        held.hidden = room.held === null;
        held.textContent = room.held === null ? ''
          : `Your teacher holds the class at stop ${room.held + 1}: the tour goes on past it once they let it go on.`;
        $('tour-return').disabled = !away;
        $('tour-exercise').disabled = page.quizOn();
      }
      drawAsk();
      drawRecord();
      if (tour.authoring) {
        $('tour-new-line').textContent = String(n);
        for (const li of $('tour-stops').children) {
          const at = tour.stops[Number(li.dataset.k)].line === n;
          li.classList.toggle('here', at);
          if (at) li.setAttribute('aria-current', 'step'); else li.removeAttribute('aria-current');
        }
        $('tour-link').value = link();
        $('tour-save').disabled = tour.stops.length === 0;
      }
    }

    // ---- The bounds compared.
    function buildBounds() {
      const trace = page.trace();
      const body = $('bounds-rows');
      body.replaceChildren();
      $('bounds-none').hidden = bounds !== null;
      $('bounds-all').hidden = bounds === null;
      if (bounds === null) return;
      for (const row of PageBounds.rows(trace, bounds)) {
        const tr = body.insertRow();
        const th = el('th');
        th.scope = 'row';
        th.append(el('span', 'way', row.name), el('span', 'how', row.how));
        tr.append(th);
        for (const value of [row.forward, row.complete]) tr.insertCell().textContent = value;
        // The total, then its rows on a line of their own.
        const [total, rows] = row.answer.split(': ');
        const answer = tr.insertCell();
        answer.className = 'answer';
        answer.append(el('span', 'total', rows === undefined ? row.answer : total + ':'));
        if (rows !== undefined) answer.append(' ', el('span', 'rows', rows));
        answer.append(el('span', 'later', 'at the end'));
        if (!row.done) tr.classList.add('unfinished');
      }
    }

    function drawBounds() {
      if (bounds === null) return;
      const trace = page.trace();
      // The exercise asks what the search does: the answers wait for its end.
      const later = (page.quizOn() || hidesAhead()) && page.line() < trace.held;
      $('bounds-table').classList.toggle('later', later);
      $('bounds-summary').textContent = later ? 'The answers and what they say are shown at the last line while the exercise is on.'
        : PageBounds.summary(trace, bounds);
      const here = $('bounds-here');
      here.replaceChildren();
      // The node's figures hold the running cost after its step, which the
      // exercise asks.
      if (later) here.append(el('li', '', 'Shown at the last line while the exercise is on.'));
      else {
        for (const said of PageBounds.atNode(trace, bounds, page.tree(), page.line())) {
          const li = el('li', said.stops ? 'stops' : '');
          li.append(el('b', '', `${said.name}: `), said.text);
          here.append(li);
        }
        const differs = PageBounds.runningNote(page.tree(), page.line(), page.stateAt(page.line()).cost);
        if (differs) here.append(el('li', 'running', differs));
      }
      const greyed = $('bounds-greyed');
      if (grey === '') {
        greyed.textContent = 'The tree shows every step the program takes.';
      } else {
        const c = PageBounds.greyedCount(bounds, page.tree(), grey);
        greyed.textContent = `The tree greys the ${c.greyed} of the program\u2019s ${c.of} steps forward that the ${PageBounds.nameOf(grey)} never takes`
          + (c.known < c.of ? ` (of the first ${c.known}, as far as it was counted).` : '.');
      }
    }

    $('bounds-grey').addEventListener('change', (e) => {
      grey = e.target.value;
      page.redraw();
    });

    // ---- What page.js calls.
    return {
      open,
      // The address changed (Back, or typed): a tour there that is not the
      // one shown is taken, unless one is being written.
      follow(wanted) {
        if (!room.fixed && !tour.authoring && wanted.tour !== null && wanted.tour !== text()) {
          take(wanted.tour);
          page.redraw();
        }
      },
      startLine,
      key,
      text,
      // A trace is shown (the page's own, or a Run's: the one a tour that
      // came with a problem waits for).
      loaded() {
        if (page.problem() !== null) tour.waiting = false;
        tour.answers.clear();
        tour.feedback = null;
        bounds = PageBounds.decode(page.data().bounds, page.tree());
        check();
        buildBounds();
      },
      draw() {
        drawTour();
        drawBounds();
      },
      hidesAhead,
      restore,
      hold,
      // The student's name as the class knows it (null: no class).
      student(name) { room.student = name; },
      // The tour is the class's: the page's own, never the address's.
      fixTour() { room.fixed = true; },
      // The last line the student may see of the page's own trace: the
      // stop the class is held at, where it is.
      furthest: () => (room.held !== null && walkable() && tour.stops[room.held] ? tour.stops[room.held].line : Infinity),
      // Why tree node id is greyed ('' where it is not).
      unvisited(id) {
        if (grey === '' || bounds === null || PageBounds.visits(bounds, page.tree(), grey, id) !== false) return '';
        return `never taken by the ${PageBounds.nameOf(grey)}`;
      },
      // What a node drawn for its whole subtree says of the steps forward
      // in it that the better bound chosen never takes: '' for none, or
      // {short, long}, what the node shows and what a screen reader hears.
      greyedIn(id) {
        if (grey === '' || bounds === null) return '';
        const c = PageBounds.greyedIn(bounds, page.tree(), grey, id);
        if (c.greyed === 0) return '';
        const counted = c.known < c.of ? ` (of the first ${c.known} counted)` : '';
        return { short: `${c.greyed} greyed${counted}`,
          long: `${c.greyed} of its ${c.of} steps forward never taken by the ${PageBounds.nameOf(grey)}${counted}` };
      },
      // The tree's note on what it greys, up to line n.
      treeNote(n) {
        if (grey === '' || bounds === null) return '';
        const c = PageBounds.greyedCount(bounds, page.tree(), grey, n);
        return `Greyed: ${c.greyed} of the ${c.of} steps forward so far, which the ${PageBounds.nameOf(grey)} never takes.`;
      },
    };
  }

  return { create };
})();
