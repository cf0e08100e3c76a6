// The record of a tour's answers, which a student downloads at its last
// stop: who and when, the tour and the problem, each question with the
// answer given and, where it was answered, the right one; the score.  Plain
// text that the student keeps; without a class's server, nothing vouches
// for it.  page/lesson.js creates it and draws it with the tour.
'use strict';

const PageTourRecord = (() => {
  const { $, el } = PageDom;

  // The date and time as the record gives it: 2026-11-05 10:15, the browser's clock.
  const dateOf = (d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')} `
    + `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
  // A name as a file's name holds it: letters and digits, the rest a dash.
  const fileWord = (text) => text.normalize('NFKD').replace(/[\u0300-\u036f]/g, '').replace(/[^A-Za-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '').slice(0, 40).toLowerCase() || 'student';

  // lesson: { page, tour, inClass, ask, questionsOf(k), walkable() }
  // (page/lesson.js).
  function create(lesson) {
    const { page, tour, inClass, ask } = lesson;
    const note = () => (inClass.student !== null
      ? 'This record was written by the page in your browser. What counts is what the class\u2019s server keeps of your answers.'
      : 'This record was written by the page in your browser. It proves nothing: there is no server, so anyone can edit such a file or write one.');

    // Each stop's questions, with their answers (undefined where none).
    const asked = () => tour.stops.flatMap((stop, k) => lesson.questionsOf(k)
      .map((q) => ({ stop, k, q, a: ask.box.answers.get(PageQuestion.idOf(q)) })));

    function text(name, when) {
      const trace = page.trace();
      const own = page.problem() === null ? PageProblem.fromTrace(trace) : null;
      const problem = own === null ? page.problem() : own.text;
      const lines = ['hozzarendeles: the questions of a tour of its search, and the answers given', '',
        `Student: ${name}`, `Date:    ${dateOf(when)} (this computer's clock)`, `Tour:    ${PageTour.titleOf(tour.title) || '(a tour without a title)'}`, '',
        own === null || own.exact ? 'The problem, as the program reads it:' : `The problem as the trace's echo gives it (${own.why}):`,
        ...problem.trimEnd().split('\n').map((l) => `  ${l}`), ''];
      const all = asked();
      for (const { stop, k, q, a } of all) {
        lines.push(`Stop ${k + 1}, line ${stop.line}: ${q.prompt}`);
        // The right answer of a question left unanswered stays out: the
        // record is not a way to read them.
        if (a) {
          lines.push(`  answered: ${a.words}`, `  right:    ${PageQuestion.rightOf(q) ?? '(the class\u2019s server grades it)'}`,
            `  ${PageQuestion.worth(a)}`, '');
        } else lines.push('  not answered', '');
      }
      const right = all.filter(({ a }) => a && a.correct).length;
      lines.push(`Score: ${right} of ${all.length} right.`, '', note());
      return lines.join('\n') + '\n';
    }

    $('tour-record').addEventListener('click', () => {
      const name = $('tour-record-name').value.trim();
      if (name === '') {
        $('tour-record-said').textContent = 'Type your name first: the record names you.';
        $('tour-record-name').focus();
        return;
      }
      $('tour-record-said').textContent = '';
      const when = new Date();
      PageDom.download(new Blob([text(name, when)], { type: 'text/plain' }), `tour-answers-${fileWord(name)}-${dateOf(when).slice(0, 10)}.txt`);
    });

    // At the end of the tour, once it has asked something.
    function draw() {
      const bar = $('tour-record-bar');
      const all = asked();
      bar.hidden = !lesson.walkable() || all.length === 0 || tour.at !== tour.stops.length - 1;
      if (bar.hidden) return;
      const answered = all.filter(({ a }) => a).length;
      const right = [...ask.box.answers.values()].filter((a) => a.correct).length;
      $('tour-record-note').textContent = `${answered} of the tour's ${all.length} questions answered, ${right} right: a plain text file with your name, `
        + `the date, the problem, each question, your answer and, where you answered, the right one, and the score, to hand in. ${note()}`;
      if (inClass.student !== null && $('tour-record-name').value === '') $('tour-record-name').value = inClass.student;
    }

    return { draw, text };
  }

  return { create };
})();
