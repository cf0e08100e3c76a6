// The exercise's box on the page (page/exercise.js decides what it asks):
// the question at the line shown, its choices or a number to type, what the
// last answer was worth, the score, and, once no question is left, a summary
// with each mistake linked to its line.  A question opens with nothing
// marked and is scored once; coming back to it shows what was answered.
// After an answer the box shows only what it was worth, until the learner
// asks for the next question: no click meant for one answers another.
// "new problem" runs a fresh small random problem and starts the exercise
// on it.  The page moves and draws; this box answers its own controls.
'use strict';

const PageQuiz = (() => {
  const { $, el } = PageDom;

  // page: { view() → { trace, time, current, problem } (the problem's text,
  // null for the page's own trace), stateAt(line), go(line), draw(),
  // newProblem: null, or an async function that plays a new problem and
  // says whether it did, answered(a): told each answer (a class's page
  // sends it to its server), or null }.
  function create(page) {
    // feedback: what the last answer was worth, shown at the line it took
    // the page to ({ correct, text, question, at }) until the learner goes
    // on: meanwhile no question is offered, so that no click meant for one
    // answers the next, unseen.
    const quiz = { on: false, kind: PageExercise.KINDS[0].id, answers: new Map(), feedback: null };

    for (const kind of PageExercise.KINDS) {
      const option = el('option', '', kind.words);
      option.value = kind.id;
      $('quiz-kind').append(option);
    }

    // The kinds that the search played asks somewhere are offered; each
    // other is in the list disabled, and the box says why at once.  A kind
    // chosen that a new search never asks gives way to the first it does.
    let kindsOf = null;  // the trace whose kinds the list shows
    function offerKinds() {
      const { trace } = page.view();
      const asked = PageExercise.kindsAsked(trace);
      if (kindsOf !== trace) {
        kindsOf = trace;
        for (const option of $('quiz-kind').options) {
          const kind = PageExercise.KINDS.find((k) => k.id === option.value);
          option.disabled = !asked.has(kind.id);
          option.textContent = kind.words + (option.disabled ? ' (none in this search)' : '');
        }
        const first = PageExercise.KINDS.find((k) => asked.has(k.id));
        if (!asked.has(quiz.kind) && first) quiz.kind = first.id;
        $('quiz-kind').value = quiz.kind;
        const none = PageExercise.KINDS.filter((k) => !asked.has(k.id) && k.id !== 'all');
        $('quiz-none').textContent = none.length === 0 || !first ? ''
          : `Not asked here: ${none.map((k) => `${k.words}, as ${PageExercise.noneWhy(k.id)}`).join('; ')}.`;
      }
      return asked.has(quiz.kind);
    }

    // The next line that asks, after the line shown: kept, as the lines
    // before it have the same next question and a long trace is far to scan.
    let ahead = { trace: null, kind: '', from: 0, to: 0 };
    function nextQuestion() {
      const { trace, time, current } = page.view();
      const known = ahead.trace === trace && ahead.kind === quiz.kind && current >= ahead.from && (ahead.to === 0 || current < ahead.to);
      if (!known) ahead = { trace, kind: quiz.kind, from: current, to: PageExercise.nextQuestion(trace, time, current, quiz.kind) };
      return ahead.to;
    }

    // The questions of the line shown, and the first of them not answered
    // (null where all are).
    function questionsHere(s) {
      const { trace, current } = page.view();
      const all = PageExercise.questionsAt(trace, s, current, quiz.kind);
      return { all, open: all.find((q) => !quiz.answers.has(q.key)) || null };
    }

    function drawChoices(question) {
      const choices = $('quiz-choices');
      choices.replaceChildren();
      choices.classList.toggle('rows', question !== null && question.kind === 'columns');
      $('quiz-form').hidden = question === null || question.choices !== null;
      if (question === null) return;
      if (question.choices === null) {
        $('quiz-number').value = '';
        return;
      }
      for (const choice of question.choices) {
        const button = el('button', '', choice.words);
        button.type = 'button';
        // The second click of a double click is not an answer of its own.
        button.addEventListener('click', (e) => { if (e.detail <= 1) answer(question, choice.id); });
        choices.append(button);
      }
    }

    // Once no question is left: the score, and each mistake linked to its line.
    function drawSummary() {
      const box = $('quiz-summary');
      box.replaceChildren();
      const { problem } = page.view();
      const score = PageExercise.scoreOf(quiz.answers);
      if (score.asked === 0) {
        box.append(el('p', '', 'No question was answered: go back (Home) and answer them as the search comes to them.'));
        return;
      }
      box.append(el('p', '', `The exercise is done: ${PageExercise.scoreText(score)}.`
        + (score.right === score.asked ? ' No mistake.' : ' The mistakes, each at its line:')));
      const list = el('ul');
      const mistakes = [...quiz.answers.values()].filter((a) => !a.correct).sort((a, b) => a.question.line - b.question.line);
      for (const { question, words } of mistakes) {
        const li = el('li');
        const link = el('a', '', `line ${question.line}`);
        link.href = PageProblem.fragment(problem, question.line);
        li.append(link, `, ${question.subject}: you said \u201c${words}\u201d; right: ${question.rightWords}`);
        list.append(li);
      }
      if (mistakes.length > 0) box.append(list);
    }

    function draw(s) {
      $('quiz').hidden = !quiz.on;
      if (!quiz.on) return;
      if (!offerKinds()) {
        // Not one question in this search: said at once, and nothing asked.
        const words = PageExercise.noneWords('all');
        $('quiz-question').textContent = words[0].toUpperCase() + words.slice(1) + '.';
        for (const id of ['quiz-answered', 'quiz-feedback']) $(id).textContent = '';
        $('quiz-feedback').className = '';
        $('quiz-summary').replaceChildren();
        drawChoices(null);
        $('quiz-score').textContent = '';
        return;
      }
      const { current } = page.view();
      // Moved away from an answer's line: its feedback has been read.
      if (quiz.feedback && quiz.feedback.at !== current) quiz.feedback = null;
      const { all, open } = questionsHere(s);
      const waiting = quiz.feedback !== null;
      const asked = waiting ? null : open;
      const last = all.length > 0 ? all[all.length - 1] : null;
      const given = !waiting && open === null && last !== null ? quiz.answers.get(last.key) : null;
      const left = open === null ? nextQuestion() : 0;
      $('quiz-question').textContent = waiting ? quiz.feedback.question.prompt
        : asked !== null ? asked.prompt
          : given ? last.prompt
            : left > 0 ? 'Go to the next question (n), or move as you like: the search asks as it comes to what it decides.'
              : 'No question is left after this line.';
      $('quiz-answered').textContent = given
        ? `You answered \u201c${given.words}\u201d: ${given.correct ? 'right' : 'not right'}. ${last.rightWords}` : '';
      drawChoices(asked);
      if (open === null && left === 0) drawSummary();
      else $('quiz-summary').replaceChildren();
      const feedback = $('quiz-feedback');
      feedback.className = waiting ? (quiz.feedback.correct ? 'right' : 'wrong') : '';
      feedback.textContent = waiting ? quiz.feedback.text + (open !== null ? ' Another question waits here: n.' : '') : '';
      $('quiz-score').textContent = PageExercise.scoreText(PageExercise.scoreOf(quiz.answers));
    }

    // Scores an answer to the question offered (and only to it, once), and
    // shows what it was worth where the answer shows: at the line that shows
    // it, or here while another question of this line waits.
    function answer(question, given) {
      if (quiz.answers.has(question.key) || quiz.feedback !== null) return;
      const graded = PageExercise.grade(question, given);
      if (graded === null) {
        $('quiz-feedback').className = 'wrong';
        $('quiz-feedback').textContent = 'Type a whole number, such as 12 or -1.';
        return;
      }
      quiz.answers.set(question.key, { question, words: graded.words, correct: graded.correct });
      const { trace, current, problem } = page.view();
      if (page.answered) {
        page.answered({ kind: 'exercise', key: question.key, given: String(given), words: graded.words, correct: graded.correct,
          line: question.line, prompt: question.prompt, problem });
      }
      const more = PageExercise.questionsAt(trace, page.stateAt(current), current, quiz.kind).some((q) => !quiz.answers.has(q.key));
      const at = more ? current : question.shown;
      // At the last line a page holds, no line after it shows why.
      const why = at > current ? ' The line above shows why.' : '';
      quiz.feedback = { correct: graded.correct, question, at,
        text: `${graded.correct ? 'Right' : 'Not this time'}: ${question.rightWords}${why}` };
      if (at === current) page.draw();
      else page.go(at);
    }

    // The next question: one that waits at this line once its feedback is
    // read, or else the next line that asks.
    function next() {
      const waited = quiz.feedback !== null;
      quiz.feedback = null;
      if (waited && questionsHere(page.stateAt(page.view().current)).open !== null) return page.draw();
      const n = nextQuestion();
      if (n > 0) page.go(n);
      else page.draw();  // none left: the summary where it stands
    }

    // Starts the exercise at the line shown, or at its next question; here
    // true stays at the line shown (a tour's stop, its note in view).
    function start(here = false) {
      quiz.on = true;
      $('exercise').setAttribute('aria-pressed', 'true');
      quiz.feedback = null;
      if (here || questionsHere(page.stateAt(page.view().current)).open !== null) page.draw();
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
    $('quiz-form').addEventListener('submit', (e) => {
      e.preventDefault();
      const question = quiz.feedback === null ? questionsHere(page.stateAt(page.view().current)).open : null;
      if (question !== null && question.choices === null) answer(question, $('quiz-number').value);
    });
    $('quiz-new').hidden = page.newProblem === null;
    $('quiz-new').addEventListener('click', async () => {
      if (await page.newProblem()) start();
    });

    // A new search: nothing answered of it yet.
    function reset() {
      quiz.answers.clear();
      quiz.feedback = null;
    }

    // The box keeps the room of the largest question this search may ask
    // of the kind asked about (PageExercise.widest), with all its choices,
    // so that it stays where it was from one question to the next, and
    // the stage makes room for it (page/stage.js).  It draws those
    // questions to measure them: the page draws the box anew after.
    function reserve() {
      const box = $('quiz');
      const root = document.documentElement;
      root.classList.toggle('quizzing', quiz.on);
      box.hidden = !quiz.on;
      if (!quiz.on) return;
      root.style.setProperty('--quiz-height', '0px');  // measured from nothing, not from the room it had
      const { trace } = page.view();
      for (const id of ['quiz-answered', 'quiz-feedback']) $(id).textContent = '';
      $('quiz-summary').replaceChildren();
      let most = 0;
      for (const probe of PageExercise.widest(trace, quiz.kind)) {
        $('quiz-question').textContent = probe.prompt;
        drawChoices(probe);
        most = Math.max(most, box.scrollHeight);
      }
      const cs = getComputedStyle(box);
      root.style.setProperty('--quiz-height', `${Math.ceil(most + parseFloat(cs.borderTopWidth) + parseFloat(cs.borderBottomWidth))}px`);
    }

    return { isOn: () => quiz.on, kind: () => quiz.kind, draw, next, reset, reserve, startHere: () => start(true) };
  }

  return { create };
})();
