// The exercise's box on the page (page/exercise.js decides what it asks):
// the question at the line shown, its choices or a number to type, what the
// last answer was worth, the score, and, once no question is left, a summary
// with each mistake linked to its line.  A question opens with nothing
// marked and is scored once; coming back to it shows what was answered.
// After an answer the box shows only what it was worth, until the learner
// asks for the next question: no click meant for one answers another
// (page/ask.js).  "new problem" runs a fresh small random problem and
// starts the exercise on it.  The page moves and draws; this box answers its
// own controls.
'use strict';

const PageQuiz = (() => {
  const { $, el } = PageDom;
  const IDS = { prompt: 'quiz-question', choices: 'quiz-choices', form: 'quiz-form', number: 'quiz-number', feedback: 'quiz-feedback' };

  // The list of the kinds to ask about: those that the search played asks
  // somewhere are offered; each other is in the list disabled, and the box
  // says why at once.  A kind chosen that a new search never asks gives
  // way to the first it does.  Returns whether the kind chosen is asked.
  function offerKinds(quiz, trace) {
    const kinds = PageExercise.kinds();
    const asked = PageExercise.kindsAsked(trace);
    if (quiz.kindsOf !== trace) {
      quiz.kindsOf = trace;
      for (const option of $('quiz-kind').options) {
        const kind = kinds.find((k) => k.id === option.value);
        option.disabled = !asked.has(kind.id);
        option.textContent = kind.words + (option.disabled ? ' (none in this search)' : '');
      }
      const first = kinds.find((k) => asked.has(k.id));
      if (!asked.has(quiz.kind) && first) quiz.kind = first.id;
      $('quiz-kind').value = quiz.kind;
      const none = kinds.filter((k) => !asked.has(k.id) && k !== kinds[0]);
      $('quiz-none').textContent = none.length === 0 || !first ? ''
        : `Not asked here: ${none.map((k) => `${k.words}, as ${PageExercise.noneWhy(k.id)}`).join('; ')}.`;
    }
    return asked.has(quiz.kind);
  }

  // Once no question is left: the score, and each mistake linked to its
  // line, in the order of the lines.
  function drawSummary(answers, problem) {
    const box = $('quiz-summary');
    box.replaceChildren();
    const score = PageQuestion.scoreOf(answers.values());
    if (score.asked === 0) {
      box.append(el('p', '', 'No question was answered: go back (Home) and answer them as the search comes to them.'));
      return;
    }
    box.append(el('p', '', `The exercise is done: ${PageQuestion.scoreText(score)}.`
      + (score.right === score.asked ? ' No mistake.' : ' The mistakes, each at its line:')));
    const list = el('ul');
    const mistakes = [...answers.values()].filter((a) => !a.correct).sort((a, b) => a.question.line - b.question.line);
    for (const { question, words } of mistakes) {
      const li = el('li');
      const link = el('a', '', `line ${question.line}`);
      link.href = PageProblem.fragment(problem, question.line);
      li.append(link, `, ${question.subject}: you said \u201c${words}\u201d; right: ${question.rightWords}`);
      list.append(li);
    }
    if (mistakes.length > 0) box.append(list);
  }

  // Not one question in this search: said at once, and nothing asked.
  function drawNone(ask) {
    const words = PageExercise.noneWords(PageExercise.kinds()[0].id);
    $('quiz-question').textContent = words[0].toUpperCase() + words.slice(1) + '.';
    $('quiz-answered').textContent = '';
    ask.say('', '');
    $('quiz-summary').replaceChildren();
    ask.draw(null);
    $('quiz-score').textContent = '';
  }

  // The box keeps the room of the largest question this search may ask
  // of the kind asked about (PageExercise.widest), with all its choices,
  // so that it stays where it was from one question to the next, and
  // the stage makes room for it (page/stage.js).  It draws those
  // questions to measure them: the page draws the box anew after.
  function reserve(quiz, ask, trace) {
    const box = $('quiz');
    const root = document.documentElement;
    root.classList.toggle('quizzing', quiz.on);
    box.hidden = !quiz.on;
    if (!quiz.on) return;
    root.style.setProperty('--quiz-height', '0px');  // measured from nothing, not from the room it had
    $('quiz-answered').textContent = '';
    ask.say('', '');
    $('quiz-summary').replaceChildren();
    let most = 0;
    for (const probe of PageExercise.widest(trace, quiz.kind)) {
      $('quiz-question').textContent = probe.prompt;
      ask.draw(probe);
      most = Math.max(most, box.scrollHeight);
    }
    const cs = getComputedStyle(box);
    root.style.setProperty('--quiz-height', `${Math.ceil(most + parseFloat(cs.borderTopWidth) + parseFloat(cs.borderBottomWidth))}px`);
  }

  // page: { view() → { trace, time, current, problem } (the problem's text,
  // null for the page's own trace), stateAt(line), go(line), draw(),
  // newProblem: null, or an async function that plays a new problem and
  // says whether it did, answered(a): told each answer's report
  // (page/question.js; a class's page sends it to its server), or null }.
  function create(page) {
    // kindsOf: the trace whose kinds the list shows.  The answers and the
    // feedback are the box's (page/ask.js), the feedback shown at the line
    // it took the page to (at).
    const quiz = { on: false, kind: PageExercise.kinds()[0].id, kindsOf: null };
    const ask = PageAsk.create(IDS, answer);

    // The next line that asks, after the line shown: kept, as the lines
    // before it have the same next question and a long trace is far to scan.
    let ahead = { trace: null, kind: '', from: 0, to: 0 };
    function nextQuestion() {
      const { trace, time, current } = page.view();
      const known = ahead.trace === trace && ahead.kind === quiz.kind && current >= ahead.from && (ahead.to === 0 || current < ahead.to);
      if (!known) ahead = { trace, kind: quiz.kind, from: current, to: PageExercise.nextQuestion(trace, time, current, quiz.kind) };
      return ahead.to;
    }

    // What shows of the questions of the line shown (PageAsk's here).
    function questionsHere(s = page.stateAt(page.view().current)) {
      const { trace, current } = page.view();
      return ask.here(PageExercise.questionsAt(trace, s, current, quiz.kind));
    }

    function draw(s) {
      $('quiz').hidden = !quiz.on;
      if (!quiz.on) return;
      if (!offerKinds(quiz, page.view().trace)) return drawNone(ask);
      const { current, problem } = page.view();
      // Moved away from an answer's line: its feedback has been read.
      if (ask.box.feedback && ask.box.feedback.at !== current) ask.box.feedback = null;
      const { open, waiting, asked, last, given } = questionsHere(s);
      const left = open === null ? nextQuestion() : 0;
      $('quiz-question').textContent = waiting ? ask.box.feedback.answer.question.prompt
        : asked !== null ? asked.prompt
          : given ? last.prompt
            : left > 0 ? 'Go to the next question (n), or move as you like: the search asks as it comes to what it decides.'
              : 'No question is left after this line.';
      $('quiz-answered').textContent = given ? PageQuestion.answered({ ...given, question: last }) : '';
      ask.draw(asked);
      if (open === null && left === 0) drawSummary(ask.box.answers, problem);
      else $('quiz-summary').replaceChildren();
      const feedback = ask.box.feedback;
      ask.say(waiting ? PageAsk.classOf(feedback.answer) : '', waiting ? feedback.text + (open !== null ? ' Another question waits here: n.' : '') : '');
      $('quiz-score').textContent = PageQuestion.scoreText(PageQuestion.scoreOf(ask.box.answers.values()));
    }

    // Scores an answer to the question offered (and only to it, once), and
    // shows what it was worth where the answer shows: at the line that shows
    // it, or here while another question of this line waits.
    function answer(question, given) {
      const a = ask.keep(question, given);
      if (a === null) return;
      const { current, problem } = page.view();
      if (page.answered) page.answered(PageQuestion.report(a, { problem }));
      const more = questionsHere().open !== null;
      const at = more ? current : question.shown;
      // At the last line a page holds, no line after it shows why.
      const why = at > current ? ' The line above shows why.' : '';
      ask.box.feedback = { answer: a, at, text: PageQuestion.feedback(a) + why };
      if (at === current) page.draw();
      else page.go(at);
    }

    // The next question: one that waits at this line once its feedback is
    // read, or else the next line that asks.
    function next() {
      const waited = ask.box.feedback !== null;
      ask.box.feedback = null;
      if (waited && questionsHere().open !== null) return page.draw();
      const n = nextQuestion();
      if (n > 0) page.go(n);
      else page.draw();  // none left: the summary where it stands
    }

    // Starts the exercise at the line shown, or at its next question; here
    // true stays at the line shown (a tour's stop, its note in view).
    function start(here = false) {
      quiz.on = true;
      $('exercise').setAttribute('aria-pressed', 'true');
      ask.box.feedback = null;
      if (here || questionsHere().open !== null) page.draw();
      else next();
    }

    $('exercise').addEventListener('click', () => {
      if (quiz.on) {
        quiz.on = false;
        $('exercise').setAttribute('aria-pressed', 'false');
        page.draw();
      } else {
        start();
      }
    });
    $('quiz-next').addEventListener('click', next);
    $('quiz-kind').addEventListener('change', () => {
      quiz.kind = $('quiz-kind').value;
      start();
    });
    $('quiz-new').hidden = page.newProblem === null;
    $('quiz-new').addEventListener('click', async () => {
      if (await page.newProblem()) start();
    });
    for (const kind of PageExercise.kinds()) {
      const option = el('option', '', kind.words);
      option.value = kind.id;
      $('quiz-kind').append(option);
    }

    // The box scrolls inside the table's panel: it shows the question with
    // all its choices (or the box for its number), or else what the answer
    // was worth with the way on, each from its start where the box is too
    // short for both.  On a phone, a question or an answer's feedback new on
    // the screen comes into the window; stepping on leaves the page where it
    // is.
    let shownWords = '';
    function keepInView() {
      if ($('quiz').hidden) return;
      const asked = $('quiz-choices').firstElementChild ? $('quiz-choices') : $('quiz-form').hidden ? null : $('quiz-form');
      const summed = $('quiz-summary').firstElementChild;
      const shown = asked ? [$('quiz-question'), asked]
        : [$('quiz-feedback').textContent ? $('quiz-feedback') : $('quiz-question'), summed || $('quiz-next')];
      for (const e of shown.reverse()) PageDom.keepInBox($('quiz'), e, { margin: 4 });
      const now = shown.map((e) => e.textContent).join('\n');
      if (now !== shownWords) for (const e of shown) PageDom.keepInWindow(e);
      shownWords = now;
    }

    return {
      isOn: () => quiz.on, kind: () => quiz.kind, draw, next, keepInView,
      // A new search: nothing answered of it yet.
      reset: ask.reset,
      reserve: () => reserve(quiz, ask, page.view().trace),
      startHere: () => start(true),
    };
  }

  return { create };
})();
