// A question of the page, whichever part asks it: the exercise (its kinds
// in page/exercise.js), a tour's stop (page/lesson.js: the exercise's kind,
// or the teacher's own) and "you be the search" (page/perform.js: each
// decision).  Each part makes its questions in this one shape, and grades,
// keeps, words, scores and reports the answers by the functions here; the
// parts that show a question with its choices draw it by page/ask.js.
// Pure code, no DOM.
//
// A question: { part ('exercise', 'tour' or 'perform': which part asks
// it, and so reports its answer), kind (what it asks: one of the
// exercise's questions, rows, left, columns, costs or cuts; 'own' for a
// teacher's own; 'decision' for one of "you be the search"), key (what
// identifies it within its part, and names it in its answer's report),
// stop (a tour's stop, from 1; 0 elsewhere), line (the trace line where it
// is asked), prompt (what it asks, in words), choices ([{ id, words }], or
// null for a number typed), right (the ids that are right, or the number;
// null where the page does not grade it: a class's server does, or the end
// of a sequence), rightWords (what is right, in words; '' where the page
// does not know) }, with what its part adds.
//
// An answer: { question, given (the id of the choice taken, or the text
// typed), words (what was given, in words), correct (null: not graded
// here) }.
'use strict';

const PageQuestion = (() => {
  // What an answer to question is kept by: its key, within its stop where
  // it is a tour's ("2:rows@14").
  const idOf = (question) => (question.stop ? `${question.stop}:${question.key}` : question.key);

  // The answer given to question: a choice's id, or the text of a number;
  // null for a number that is not one.  Where the page was not given the
  // right answer, it is not graded here.
  function answer(question, given) {
    if (question.choices === null) {
      const typed = String(given).trim();
      if (!/^[+-]?\d+$/.test(typed)) return null;
      return { question, given: String(given), words: String(Number(typed)), correct: question.right === null ? null : Number(typed) === question.right };
    }
    const choice = question.choices.find((c) => c.id === given);
    return { question, given: String(given), words: choice.words, correct: question.right === null ? null : question.right.includes(given) };
  }

  // What a part says where a number typed is not one.
  const NOT_A_NUMBER = 'Type a whole number, such as 12 or -1.';

  // The first of questions whose answer answers (a Map by idOf) does not
  // hold, or null.
  const openOf = (questions, answers) => questions.find((q) => !answers.has(idOf(q))) || null;

  // What an answer was worth, in words: right, not right, or waiting for
  // the class's server to grade it.
  const worth = (a) => (a.correct === null ? 'sent to the class, which grades it' : a.correct ? 'right' : 'not right');

  // What an answer just given is worth, and the right answer, as the part
  // that asked says it at once.
  const feedback = (a) => (a.correct === null
    ? 'Your answer is sent to the class, whose server grades it: the grade and the right answer come back here.'
    : `${a.correct ? 'Right' : 'Not this time'}: ${a.question.rightWords}`);

  // An answer given before, as the question shows it when the learner comes
  // back to it.
  const answered = (a) => `You answered \u201c${a.words}\u201d: ${worth(a)}. ${a.question.rightWords}`.trim();

  // The right answer in words, or null where the page was not given it.
  const rightOf = (q) => (q.right === null ? null : q.choices === null ? String(q.right) : q.choices.find((c) => c.id === q.right[0]).words);

  // The score of answers (an iterable): how many, and how many right.
  function scoreOf(answers) {
    let asked = 0, right = 0;
    for (const a of answers) {
      ++asked;
      if (a.correct) ++right;
    }
    return { asked, right };
  }
  const scoreText = (score) => `${score.right} of ${score.asked} right`;

  // An answer as its part reports it (page.answered: a class's page sends
  // it to its server), with what the part adds (more: the problem, the
  // start of a try).
  function report(a, more = {}) {
    const q = a.question;
    return { kind: q.part, ...(q.stop ? { stop: q.stop } : {}), key: q.key, given: a.given, words: a.words, correct: a.correct,
      line: q.line, prompt: q.prompt, ...more };
  }

  return { idOf, answer, NOT_A_NUMBER, openOf, worth, feedback, answered, rightOf, scoreOf, scoreText, report };
})();

if (typeof module !== 'undefined') module.exports = PageQuestion;
