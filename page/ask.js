// A box that asks the page's questions (page/question.js), as the exercise
// (page/quiz.js) and a tour's stop (page/lesson.js) each have one: the
// question's words, its choices as buttons or a box for a number, what an
// answer was worth; the answers given, by question, and the feedback on the
// last until the learner goes on.  A question is answered once: while its
// feedback shows, no other is offered, so that no click meant for one
// answers the next, unseen.  The part that owns the box says what is asked
// where, and what follows an answer.
'use strict';

const PageAsk = (() => {
  const { $, el } = PageDom;

  // ids: { prompt, choices, form, number, feedback }, the box's elements;
  // answer(question, given), the part's, called with the id of a choice
  // clicked or the number typed in the box.
  function create(ids, answer) {
    const box = {
      answers: new Map(),  // by PageQuestion.idOf
      // What the last answer was worth, shown until the learner goes on:
      // { answer, text, at (the part's: where it is shown) }, or null.
      feedback: null,
    };
    let drawn = null;  // the question whose choices are drawn

    // What shows of questions, those asked at one place: the first not
    // answered (open), the one offered (asked: open, unless a feedback
    // waits to be read), the last, and its answer once all are answered
    // (given).
    function here(questions) {
      const open = PageQuestion.openOf(questions, box.answers);
      const waiting = box.feedback !== null;
      const last = questions.length > 0 ? questions[questions.length - 1] : null;
      const given = !waiting && open === null && last !== null ? box.answers.get(PageQuestion.idOf(last)) || null : null;
      return { open, waiting, asked: waiting ? null : open, last, given };
    }

    // Draws the choices of question as buttons, or the box for its number;
    // nothing for null.  Row choices lie in a row.
    function draw(question) {
      drawn = question;
      const choices = $(ids.choices);
      choices.replaceChildren();
      choices.classList.toggle('rows', question !== null && question.kind === 'columns');
      $(ids.form).hidden = question === null || question.choices !== null;
      $(ids.number).value = '';
      if (question === null || question.choices === null) return;
      for (const choice of question.choices) {
        const button = el('button', '', choice.words);
        button.type = 'button';
        // The second click of a double click is not an answer of its own.
        button.addEventListener('click', (e) => { if (e.detail <= 1) answer(question, choice.id); });
        choices.append(button);
      }
    }
    $(ids.form).addEventListener('submit', (e) => {
      e.preventDefault();
      if (drawn !== null && drawn.choices === null) answer(drawn, $(ids.number).value);
    });

    // Says what the feedback says: its class ('right', 'wrong' or '') and text.
    function say(className, text) {
      $(ids.feedback).className = className;
      $(ids.feedback).textContent = text;
    }

    // Grades and keeps an answer to question, unless it has one or a
    // feedback waits; a number that is not one is said so.  Returns the
    // answer kept, or null.
    function keep(question, given) {
      if (box.answers.has(PageQuestion.idOf(question)) || box.feedback !== null) return null;
      const a = PageQuestion.answer(question, given);
      if (a === null) {
        say('wrong', PageQuestion.NOT_A_NUMBER);
        return null;
      }
      box.answers.set(PageQuestion.idOf(question), a);
      return a;
    }

    // The first of what the learner may answer: a choice, or the number's box.
    const first = () => $(ids.choices).querySelector('button') || $(ids.number);

    function reset() {
      box.answers.clear();
      box.feedback = null;
    }

    return { box, here, draw, drawn: () => drawn, say, keep, first, reset };
  }

  // The class of a feedback: right, wrong, or none while the class grades it.
  const classOf = (a) => (a.correct === null ? '' : a.correct ? 'right' : 'wrong');

  return { create, classOf };
})();
