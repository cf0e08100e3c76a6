// The exercise's box on the page (page/exercise.js decides what it asks):
// the question at the line shown, its choices or a number to type, what the
// last answer was worth, the score, and, once no question is left, a summary
// with each mistake linked to its line.  A question opens with nothing
// marked and is scored once; coming back to it shows what was answered.
// "new problem" runs a fresh small random problem and starts the exercise
// on it.  The page moves and draws; this box answers its own controls.
'use strict';

const PageQuiz = (() => {
  const { $, el } = PageDom;

  // page: { view() → { trace, time, current, problem } (the problem's text,
  // null for the page's own trace), stateAt(line), go(line), draw(),
  // newProblem: null, or an async function that plays a new problem and
  // says whether it did }.
  function create(page) {
    const quiz = { on: false, kind: PageExercise.KINDS[0].id, answers: new Map(), feedback: null };
    // An answer is kept by its question's kind and line: a line may ask
    // about a row and about the bound.
    const keyOf = (question) => `${question.kind}@${question.line}`;

    for (const kind of PageExercise.KINDS) {
      const option = el('option', '', kind.words);
      option.value = kind.id;
      $('quiz-kind').append(option);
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

    function questionHere(s) {
      const { trace, current } = page.view();
      return PageExercise.questionAt(trace, s, current, quiz.kind);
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
        button.addEventListener('click', () => answer(question, choice.id));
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
        li.append(link, `, ${question.subject}: you said \u201c${words}\u201d ${question.rightWords}`);
        list.append(li);
      }
      if (mistakes.length > 0) box.append(list);
    }

    function draw(s) {
      $('quiz').hidden = !quiz.on;
      if (!quiz.on) return;
      const question = questionHere(s);
      const given = question && quiz.answers.get(keyOf(question));
      const left = question === null ? nextQuestion() : 0;
      $('quiz-question').textContent = question !== null ? question.prompt
        : left > 0 ? 'Go to the next question (n), or move as you like: the search asks as it comes to what it decides.'
          : 'No question is left after this line.';
      $('quiz-answered').textContent = given
        ? `You answered \u201c${given.words}\u201d: ${given.correct ? 'right' : 'not right'}. ${question.rightWords}` : '';
      drawChoices(question !== null && !given ? question : null);
      if (question === null && left === 0) drawSummary();
      else $('quiz-summary').replaceChildren();
      const feedback = $('quiz-feedback');
      feedback.className = quiz.feedback ? (quiz.feedback.correct ? 'right' : 'wrong') : '';
      feedback.textContent = quiz.feedback ? quiz.feedback.text : '';
      $('quiz-score').textContent = PageExercise.scoreText(PageExercise.scoreOf(quiz.answers));
    }

    function answer(question, given) {
      if (quiz.answers.has(keyOf(question))) return;
      const graded = PageExercise.grade(question, given);
      if (graded === null) {
        quiz.feedback = { correct: false, text: 'Type a whole number, such as 12 or -1.' };
        page.draw();
        return;
      }
      quiz.answers.set(keyOf(question), { question, words: graded.words, correct: graded.correct });
      quiz.feedback = { correct: graded.correct,
        text: `${graded.correct ? 'Right' : 'Not this time'}: ${question.rightWords} The line above shows why.` };
      if (question.shown === page.view().current) page.draw();
      else page.go(question.shown);
    }

    function next() {
      const n = nextQuestion();
      quiz.feedback = null;
      if (n > 0) page.go(n);
      else page.draw();  // none left: the summary where it stands
    }

    // Starts the exercise at the line shown, or at its next question.
    function start() {
      quiz.on = true;
      $('exercise').setAttribute('aria-pressed', 'true');
      quiz.feedback = null;
      const { trace, current } = page.view();
      if (PageExercise.questionAt(trace, page.stateAt(current), current, quiz.kind) === null) next();
      else page.draw();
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
      const question = questionHere(page.stateAt(page.view().current));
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

    return { isOn: () => quiz.on, draw, next, reset };
  }

  return { create };
})();
