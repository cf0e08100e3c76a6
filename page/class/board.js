// What the teacher's page of a class shows, made from the server's view of
// the class (GET api/teacher/state, class/views.cpp): for each stop of the
// tour, each question's answers counted as bars, the right one marked, and
// who has not answered yet; the score of each question and of each
// student.  Pure: no DOM (tests/page/class.test.mjs).
'use strict';

const PageBoard = (() => {
  const percent = (count, of) => (of === 0 ? 0 : Math.round((100 * count) / of));

  // The questions asked at a stop, as bars: a teacher's own question has a
  // bar for each of its choices, even one nobody chose, the right one
  // marked; the exercise's, a bar for each answer given, those the pages
  // graded right marked.
  function questionsAt(view, stop, names) {
    const asked = view.questions.filter((q) => q.stop === stop.stop);
    const missing = (answered) => {
      const has = new Set(answered);
      return view.students.filter((s) => !has.has(s.id)).map((s) => names(s));
    };
    const counted = (q) => ({
      prompt: q.prompt,
      answered: q.answered.length,
      right: q.answers.filter((a) => a.correct).reduce((n, a) => n + a.count, 0),
      missing: missing(q.answered),
    });
    const q = stop.question;
    if (q === null) return [];
    if (q.text !== undefined) {
      const given = asked.find((a) => a.key === 'own') || { prompt: q.text, answers: [], answered: [] };
      const total = given.answered.length;
      const bars = q.choices.map((words, id) => {
        const found = given.answers.find((a) => a.given === String(id));
        const count = found ? found.count : 0;
        return { words, count, share: percent(count, total), right: id === q.right };
      });
      return [{ ...counted(given), prompt: q.text, key: 'own', bars }];
    }
    if (asked.length === 0) {
      return [{ prompt: `The exercise's question of [${q.kind}] at line ${stop.line}`, key: '', answered: 0, right: 0, bars: [],
        missing: missing([]) }];
    }
    return asked.map((a) => {
      const total = a.answered.length;
      const bars = a.answers.map((b) => ({ words: b.words, count: b.count, share: percent(b.count, total), right: b.correct }))
        .sort((x, y) => y.count - x.count || x.words.localeCompare(y.words));
      return { ...counted(a), key: a.key, bars };
    });
  }

  // A student as the page names them: their name, and their number where
  // they gave one.
  const nameOf = (s) => (s.number ? `${s.name} (${s.number})` : s.name);

  // The board: { title, code, held, diskFull, students [{ id, name }],
  // stops [{ stop, line, note, held, questions [{ prompt, key, answered,
  // right, bars [{ words, count, share, right }], missing [names] }] }],
  // scores [{ name, tour: { right, of }, exercise: { right, answered },
  // perform: { right, answered } }] }.
  function model(view) {
    const stops = view.stops.map((s) => ({ stop: s.stop, line: s.line, note: s.note, held: view.held === s.stop,
      questions: questionsAt(view, s, nameOf) }));
    // A student's score over the tour's questions that were asked.
    const of = stops.reduce((n, s) => n + s.questions.filter((q) => q.key !== '').length, 0);
    const scores = view.students.map((s) => ({ id: s.id, name: nameOf(s), tour: { right: s.tour.right, answered: s.tour.answered, of },
      exercise: s.exercise, perform: s.perform }));
    return { title: view.title, code: view.code, held: view.held, diskFull: view.diskFull,
      students: view.students.map((s) => ({ id: s.id, name: nameOf(s) })), stops, scores };
  }

  // The bar's words for a screen reader and for the eye alike.
  const barText = (bar) => `${bar.words}: ${bar.count} (${bar.share}%)${bar.right ? ', right' : ''}`;

  return { model, nameOf, barText, percent };
})();

if (typeof module !== 'undefined') module.exports = PageBoard;
