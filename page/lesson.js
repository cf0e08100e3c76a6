// A lesson in the page of hozzarendeles-fa --html, drawn: the tour a student
// walks (page/tour.js), with its stops' questions (page/question.js, asked by
// page/ask.js) and, in a class, the stop the teacher holds it at; the tour a
// teacher writes (page/tourauthor.js); the record of the answers
// (page/tourrecord.js); and the bounds compared (page/boundspanel.js).
// page/page.js creates it, tells it when a trace is shown, and calls it
// where it draws, keys and writes the address; nothing here moves through
// the trace but by page.go.
'use strict';

const PageLesson = (() => {
  const { $ } = PageDom;
  const ASK = { prompt: 'tour-ask-question', choices: 'tour-ask-choices', form: 'tour-ask-form', number: 'tour-ask-number',
    feedback: 'tour-ask-feedback' };

  // The lesson's parts share this (made by create): { page, tour, inClass,
  // ask, author, record, bounds, pageTitle, shown }.
  //   tour: its stops, its title ('' for none), the stop the student is at,
  //     whether a teacher is writing it, why it cannot be walked ('' when it
  //     can), the text it came as when that could not be read, whether it
  //     waits for the Run of the problem in the address before it is
  //     checked, and passing: the stop whose question the student was told
  //     is not answered, the next stop pressed (-1 for none).
  //   inClass: the stop the teacher holds the class at (an index, or null),
  //     the student's name as the class knows it (null for none), and
  //     whether the tour is the class's, which the page holds and the
  //     address does not carry (its teacher's own questions have no right
  //     answer in the page, so that their text would not read back).
  //   ask: the box of a stop's questions, with their answers and the
  //     feedback on the last, shown at its stop (at: the stop's index).
  //   shown: the question last brought into a phone's window.

  const walkable = (lesson) => lesson.tour.stops.length > 0 && lesson.tour.refused === '' && !lesson.tour.waiting;

  // The questions stop k asks, in their order: the exercise's of its kind
  // at its line (page/exercise.js), or the teacher's own, its choices by
  // their place.
  function questionsOf(lesson, k) {
    const { page, tour } = lesson;
    const stop = tour.stops[k];
    const q = stop ? stop.question : null;
    if (!q || stop.line > page.trace().held) return [];
    const where = { part: 'tour', stop: k + 1, line: stop.line };
    if (q.kind) {
      return PageExercise.questionsAt(page.trace(), page.stateAt(stop.line), stop.line, q.kind).map((asked) => ({ ...asked, ...where }));
    }
    // A class's page is not given the right choice (null) until the
    // student has answered: the class's server grades it.
    const known = q.right !== null && q.right !== undefined;
    return [{ ...where, kind: 'own', key: 'own', prompt: q.text, choices: q.choices.map((words, id) => ({ id: String(id), words })),
      right: known ? [String(q.right)] : null, rightWords: known ? `The right answer: ${q.choices[q.right]}` : '' }];
  }

  function check(lesson) {
    const { page, tour } = lesson;
    if (tour.waiting || tour.unread !== '') return;
    const trace = page.trace();
    tour.refused = PageTour.refusal(tour.stops, trace.held, trace.whole);
    // A stop that asks the exercise's question of a kind asks one.
    const k = tour.refused === '' ? tour.stops.findIndex((s, n) => s.question && s.question.kind && questionsOf(lesson, n).length === 0) : -1;
    if (k >= 0) {
      tour.refused = `stop ${k + 1} asks the exercise's question of [${tour.stops[k].question.kind}], but line ${tour.stops[k].line} asks none of that kind`;
    }
  }

  // Takes the tour of text (from the address), or its stops as the page's
  // data holds them; a text that cannot be read is refused with the line
  // that says why.
  function take(lesson, text, stops = null, title = null) {
    const { tour } = lesson;
    const read = stops !== null ? { stops, title } : PageTour.parse(text);
    tour.unread = read.error ? text : '';
    tour.title = read.error ? '' : read.title || '';
    $('tour-title').value = tour.title;
    tour.stops = read.error ? [] : read.stops.map((s) => ({ line: s.line, note: s.note, question: s.question || null }));
    tour.refused = read.error || '';
    tour.at = 0;
    lesson.ask.reset();
    check(lesson);
    lesson.author.build();
  }

  // The text the address carries ('' for no tour).
  const text = (lesson) => (lesson.inClass.fixed ? '' : lesson.tour.unread !== '' ? lesson.tour.unread
    : PageTour.text(lesson.tour.stops, lesson.tour.title));

  // The page opens: the tour of its address, or else the one it holds.
  function open(lesson, opened, waitForRun) {
    const { page, tour } = lesson;
    tour.waiting = waitForRun;
    if (lesson.inClass.fixed) {
      take(lesson, '', page.data().tour || [], page.data().tourTitle);
    } else if (opened.badTour) {
      tour.refused = 'the tour in the address cannot be read';
    } else if (opened.tour !== null) {
      take(lesson, opened.tour);
    } else if (Array.isArray(page.data().tour)) {
      take(lesson, '', page.data().tour, page.data().tourTitle);
    }
  }

  function goToStop(lesson, k) {
    const { tour, inClass } = lesson;
    if (k < 0 || k >= tour.stops.length || (inClass.stopHeld !== null && k > inClass.stopHeld)) return;
    tour.at = k;
    tour.passing = -1;
    lesson.page.go(tour.stops[k].line, true);
  }

  // The stop the student is at, at its line, or -1.
  const stopHere = (lesson) => {
    const { tour } = lesson;
    return walkable(lesson) && tour.stops[tour.at] && tour.stops[tour.at].line === lesson.page.line() ? tour.at : -1;
  };
  const openAt = (lesson, k) => PageQuestion.openOf(questionsOf(lesson, k), lesson.ask.box.answers);

  // Whether the page hides what comes after this line: a question of the
  // stop here waits for its answer.
  function hidesAhead(lesson) {
    const k = stopHere(lesson);
    return k >= 0 && openAt(lesson, k) !== null;
  }

  // The student walks to the next stop (dir 1) or the one before (-1), by
  // t and T or their buttons.  From a stop whose question waits for its
  // answer, the next stop is said to leave it unanswered, and a second
  // press passes it by.  At a stop that asks, the focus goes to its
  // question, its first choice.
  function walk(lesson, dir) {
    const { page, tour, ask } = lesson;
    const k = stopHere(lesson);
    if (dir > 0 && k >= 0 && openAt(lesson, k) !== null && tour.passing !== k) {
      tour.passing = k;
      ask.box.feedback = null;  // the question that waits is shown, with the words
      page.redraw();
      // The focus stays where it was, to press again; on the button that
      // the question replaced, it goes to the question.
      const focused = document.activeElement;
      if (!focused || focused === document.body || focused.offsetParent === null) ask.first().focus({ preventScroll: true });
      return;
    }
    const to = PageTour.stepFrom(tour.stops, tour.at, page.line(), dir);
    goToStop(lesson, to);
    if (to >= 0 && stopHere(lesson) === to && openAt(lesson, to) !== null) {
      ask.first().focus({ preventScroll: true });
      PageDom.keepInWindow($('tour-ask-question'));
    }
  }

  function key(lesson, k, focus) {
    if (!walkable(lesson) || focus === 'text' || focus === 'select' || focus === 'slider') return false;
    if (k === 't') walk(lesson, 1);
    else if (k === 'T') walk(lesson, -1);
    else if (k === 'r') goToStop(lesson, lesson.tour.at);
    else return false;
    return true;
  }

  // The address of the tour's first stop, for a link to the whole tour.
  function link(lesson) {
    const first = walkable(lesson) ? lesson.tour.stops[0].line : lesson.page.line();
    return location.href.split('#')[0] + PageProblem.fragment(lesson.page.problem(), first, text(lesson));
  }

  // A stop's questions, as a student walks the tour: the question open,
  // else the feedback on the answer just given, or the answer given before.
  function drawAsk(lesson) {
    const { tour, ask } = lesson;
    const k = stopHere(lesson);
    if (ask.box.feedback && ask.box.feedback.at !== k) ask.box.feedback = null;
    const questions = k >= 0 ? questionsOf(lesson, k) : [];
    $('tour-ask').hidden = questions.length === 0;
    const { open, waiting, asked, last, given } = ask.here(questions);
    // The choices drawn are kept, and their focus, while the question is.
    const drawn = asked ? PageQuestion.idOf(asked) : '';
    if (drawn !== (ask.drawn() ? PageQuestion.idOf(ask.drawn()) : '')) ask.draw(asked);
    if (questions.length === 0) return;
    if (drawn !== '' && drawn !== lesson.shown) {
      lesson.shown = drawn;
      PageDom.keepInWindow($('tour-ask-choices'));
      PageDom.keepInWindow($('tour-ask-question'));
    }
    const feedback = ask.box.feedback;
    $('tour-ask-question').textContent = `The question at this stop: ${(waiting ? feedback.answer.question : asked || last).prompt}`;
    const passing = asked !== null && tour.passing === k;
    ask.say(waiting ? PageAsk.classOf(feedback.answer) : passing ? 'wrong' : '',
      waiting ? feedback.text : given ? PageQuestion.answered({ ...given, question: last })
        : passing ? 'This stop\u2019s question is not answered yet: answer it, or press next stop (t) again to pass it by, unanswered.' : '');
    $('tour-ask-next').hidden = !(waiting && open !== null);
  }

  function answer(lesson, question, given) {
    const { page, tour, ask } = lesson;
    const k = stopHere(lesson);
    if (k < 0) return;
    // A teacher's own question whose right choice the page was not given
    // is graded by the class's server (restore, once it says).
    const a = ask.keep(question, given);
    if (a === null) return;
    tour.passing = -1;
    ask.box.feedback = { answer: a, at: k, text: PageQuestion.feedback(a) };
    if (page.answered) page.answered(PageQuestion.report(a));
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

  // The tour at the line shown: where the student is in it, the note, the
  // buttons, the question, the record; the teacher's list in author mode.
  function drawTour(lesson) {
    const { page, tour, inClass } = lesson;
    const n = page.line();
    const panel = $('tour-panel');
    panel.hidden = !tour.authoring && tour.stops.length === 0 && tour.refused === '';
    if (panel.hidden) return;
    // The tour's title names the page (its tab, and what a screen reader
    // says of it): the panel keeps its size.
    const titled = PageTour.titleOf(tour.title);
    document.title = titled ? `${titled}: ${lesson.pageTitle}` : lesson.pageTitle;
    $('tour-refused').hidden = tour.refused === '' && !tour.waiting;
    $('tour-refused').textContent = tour.waiting ? 'This tour waits for the Run of the problem in the address.'
      : tour.refused === '' ? '' : `This tour cannot be walked: ${tour.refused}.`;
    $('tour-walk').hidden = !walkable(lesson);
    if (walkable(lesson)) {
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
      $('tour-next').disabled = onward < 0 || (inClass.stopHeld !== null && onward > inClass.stopHeld);
      const heldNote = $('tour-held');
      heldNote.hidden = inClass.stopHeld === null;
      heldNote.textContent = inClass.stopHeld === null ? ''
        : `Your teacher holds the class at stop ${inClass.stopHeld + 1}: the tour goes on past it once they let it go on.`;
      $('tour-return').disabled = !away;
      $('tour-exercise').disabled = page.quizOn();
    }
    drawAsk(lesson);
    lesson.record.draw();
    lesson.author.draw(n);
  }

  // In a class (page/class/student.js): the answers as its server has them,
  // its grades of the teacher's own questions.  answers: [{ stop (from 1),
  // key, given, words, correct (null: not graded yet), right (the right
  // choice of a teacher's own, once answered, or null) }].
  function restore(lesson, answers) {
    const { tour, ask } = lesson;
    for (const a of answers) {
      const k = a.stop - 1;
      const stop = tour.stops[k];
      if (!stop || !stop.question) continue;
      if (a.right !== null && a.right !== undefined && !stop.question.kind) stop.question.right = a.right;
      const question = questionsOf(lesson, k).find((q) => q.key === a.key);
      if (!question) continue;
      const kept = { question, given: a.given, words: a.words, correct: a.correct };
      ask.box.answers.set(PageQuestion.idOf(question), kept);
      const feedback = ask.box.feedback;
      if (feedback && PageQuestion.idOf(feedback.answer.question) === PageQuestion.idOf(question)) {
        ask.box.feedback = { ...feedback, answer: kept, text: PageQuestion.feedback(kept) };
      }
    }
    lesson.page.redraw();
  }

  // The teacher holds the class at stop (from 1), or lets it go on (null):
  // a student past it comes back to it.
  function hold(lesson, stop) {
    const { page, tour, inClass } = lesson;
    inClass.stopHeld = stop === null || !walkable(lesson) || stop > tour.stops.length ? null : stop - 1;
    if (inClass.stopHeld !== null && page.problem() === null && page.line() > tour.stops[inClass.stopHeld].line) goToStop(lesson, inClass.stopHeld);
    page.redraw();
  }

  // page: what the lesson asks of the page's script: trace(), tree(),
  // data() (the data played, as given), line(), stateAt(n), problem() (the
  // text of a problem run in the page, or null), go(n, jump), readdress()
  // (writes the address anew), redraw(), quizOn(), exercise() (turns the
  // exercise on), typeStep() (the step of the panels' type, which a page
  // saved keeps), source (the page's HTML as it opened); and answered(a),
  // told each answer's report given at a stop (page/question.js; a class's
  // page sends it to its server: page/class/student.js).
  function create(page) {
    const lesson = {
      page, pageTitle: document.title, shown: '',
      tour: { stops: [], title: '', at: 0, authoring: false, refused: '', unread: '', waiting: false, passing: -1 },
      inClass: { stopHeld: null, student: null, fixed: false },
    };
    lesson.ask = PageAsk.create(ASK, (question, given) => answer(lesson, question, given));
    Object.assign(lesson, {
      walkable: () => walkable(lesson), questionsOf: (k) => questionsOf(lesson, k), check: () => check(lesson),
      goToStop: (k) => goToStop(lesson, k), link: () => link(lesson),
      changed() {
        check(lesson);
        lesson.author.build();
        page.readdress();
        page.redraw();
      },
    });
    lesson.author = PageTourAuthor.create(lesson);
    lesson.record = PageTourRecord.create(lesson);
    const bounds = PageBoundsPanel.create({ ...page, later: () => page.quizOn() || hidesAhead(lesson) });

    $('tour-prev').addEventListener('click', () => walk(lesson, -1));
    $('tour-next').addEventListener('click', () => walk(lesson, 1));
    $('tour-return').addEventListener('click', () => goToStop(lesson, lesson.tour.at));
    $('tour-exercise').addEventListener('click', () => page.exercise());
    $('tour-ask-next').addEventListener('click', () => {
      lesson.ask.box.feedback = null;
      page.redraw();
      lesson.ask.first().focus({ preventScroll: true });
    });

    // ---- What page.js calls.
    return {
      open: (opened, waitForRun) => open(lesson, opened, waitForRun),
      // The address changed (Back, or typed): a tour there that is not the
      // one shown is taken, unless one is being written.
      follow(wanted) {
        if (!lesson.inClass.fixed && !lesson.tour.authoring && wanted.tour !== null && wanted.tour !== text(lesson)) {
          take(lesson, wanted.tour);
          page.redraw();
        }
      },
      // The line to show first: the one asked for, else the tour's first stop.
      startLine: (line) => (line !== null ? line : walkable(lesson) ? lesson.tour.stops[0].line : null),
      key: (k, focus) => key(lesson, k, focus),
      text: () => text(lesson),
      // A trace is shown (the page's own, or a Run's: the one a tour that
      // came with a problem waits for).
      loaded() {
        if (page.problem() !== null) lesson.tour.waiting = false;
        lesson.ask.reset();
        bounds.loaded();
        check(lesson);
      },
      draw() {
        drawTour(lesson);
        bounds.draw();
      },
      hidesAhead: () => hidesAhead(lesson),
      restore: (answers) => restore(lesson, answers),
      hold: (stop) => hold(lesson, stop),
      // The student's name as the class knows it (null: no class).
      student(name) { lesson.inClass.student = name; },
      // The tour is the class's: the page's own, never the address's.
      fixTour() { lesson.inClass.fixed = true; },
      // The last line the student may see of the page's own trace: the
      // stop the class is held at, where it is.
      furthest: () => {
        const { tour, inClass } = lesson;
        return inClass.stopHeld !== null && walkable(lesson) && tour.stops[inClass.stopHeld] ? tour.stops[inClass.stopHeld].line : Infinity;
      },
      unvisited: bounds.unvisited,
      greyedIn: bounds.greyedIn,
      treeNote: bounds.treeNote,
    };
  }

  return { create };
})();
