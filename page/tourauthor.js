// A tour written in the page (author mode): the teacher's list of stops, a
// row each to go to, edit (its note, its question as a tour's text has it),
// move or delete; a stop added at the line shown; the tour's title, its
// link, and the page saved with the tour inside, one file for a course's
// site.  page/lesson.js creates it; each change goes through the lesson,
// which checks the tour anew and writes the address.
'use strict';

const PageTourAuthor = (() => {
  const { $, el } = PageDom;

  // The row of stop k in the teacher's list.
  function stopRow(lesson, stop, k) {
    const { page, tour } = lesson;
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
    const kinds = stop.line <= page.trace().held ? PageExercise.kinds().map((c) => c.id)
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
    return li;
  }

  // The page as it opened, playing what it plays now, with the tour
  // inside: one file for a course's site.
  function save(lesson) {
    const { page, tour } = lesson;
    const source = page.source;
    const open = source.indexOf('id="trace-data">');
    // Written so, as this script stands inside a script element itself.
    const close = source.indexOf('<\/script>', open);
    if (open < 0 || close < 0) return;
    const from = open + 'id="trace-data">'.length;
    // With the type's step the page shows, for the room it was made for.
    const data = Object.assign({}, page.data(), { tour: tour.stops.map((s) => ({ line: s.line, note: PageTour.noteOf(s.note), question: s.question })),
      tourTitle: PageTour.titleOf(tour.title) || null, typeStep: page.typeStep() });
    const json = JSON.stringify(data).replace(/</g, '\\u003c');
    PageDom.download(new Blob([source.slice(0, from) + json + source.slice(close)], { type: 'text/html' }), 'tour.html');
  }

  // A question typed for stop k, read by the tour's one reader as a stop
  // of its own with this question: the question, or null where it cannot
  // be read, said so.
  function readQuestion(lesson, k, text) {
    const read = PageTour.parse(`${lesson.tour.stops[k].line}\n${text}`);
    const bad = read.error ? read.error.replace(/^line (\d+)/, (_, n) => `line ${Number(n) - 1}`)
      : read.stops.length !== 1 ? 'a question\u2019s lines start with "?", "+" or "-"' : '';
    $('tour-question-error').textContent = bad === '' ? '' : `The question of stop ${k + 1} cannot be read: ${bad}.`;
    return bad === '' ? { question: read.stops[0].question } : null;
  }

  // The list's buttons: go to a stop, move it, delete it.
  function listClicked(lesson, e) {
    const { tour } = lesson;
    const button = e.target.closest('button[data-action]');
    if (!button) return;
    const k = Number(button.closest('li').dataset.k);
    const action = button.dataset.action;
    if (action === 'go') return lesson.goToStop(k);
    if (action === 'delete') tour.stops = tour.stops.filter((_, n) => n !== k);
    else tour.stops = PageTour.moved(tour.stops, k, action === 'up' ? -1 : 1);
    tour.at = Math.min(tour.at, Math.max(tour.stops.length - 1, 0));
    lesson.changed();
    // The focus stays with the stop it moved, or on the list.
    const moved = action === 'delete' ? null : $('tour-stops').querySelector(`li[data-k="${k + (action === 'up' ? -1 : 1)}"] button[data-action="${action}"]:not(:disabled)`);
    (moved || $('tour-new-note')).focus();
  }

  // lesson: { page, tour, ask, goToStop(k), changed(), check(), link() }
  // (page/lesson.js).
  function create(lesson) {
    const { page, tour } = lesson;

    // Built when the stops change, so that typing keeps its place.
    function build() {
      $('tour-stops').replaceChildren(...tour.stops.map((stop, k) => stopRow(lesson, stop, k)));
    }

    $('tour-stops').addEventListener('click', (e) => listClicked(lesson, e));
    $('tour-stops').addEventListener('input', (e) => {
      if (!e.target.matches('textarea')) return;
      const k = Number(e.target.dataset.k);
      if (e.target.matches('.tour-question-edit')) {
        const read = readQuestion(lesson, k, e.target.value);
        e.target.setAttribute('aria-invalid', String(read === null));
        if (read === null) return;
        tour.stops[k].question = read.question;
      } else {
        tour.stops[k].note = e.target.value;
      }
      page.readdress();
      $('tour-link').value = lesson.link();
    });
    $('tour-stops').addEventListener('change', () => {
      lesson.ask.box.answers.clear();
      lesson.check();
      page.redraw();
    });
    $('tour-title').addEventListener('input', () => {
      tour.title = $('tour-title').value;
      page.readdress();
      $('tour-link').value = lesson.link();
      page.redraw();
    });
    $('tour-add').addEventListener('click', () => {
      tour.unread = '';
      tour.stops = tour.stops.concat([{ line: page.line(), note: $('tour-new-note').value, question: null }]);
      tour.at = tour.stops.length - 1;
      $('tour-new-note').value = '';
      lesson.changed();
    });
    $('tour-save').addEventListener('click', () => save(lesson));
    $('author').addEventListener('click', () => {
      tour.authoring = !tour.authoring;
      $('author').setAttribute('aria-pressed', String(tour.authoring));
      page.redraw();
      if (tour.authoring) $('tour-new-note').focus();
    });

    // In author mode: the line a stop would be added at, the stops at the
    // line shown marked, the link and the page to save.
    function draw(n) {
      $('tour-author').hidden = !tour.authoring;
      if (!tour.authoring) return;
      $('tour-new-line').textContent = String(n);
      for (const li of $('tour-stops').children) {
        const at = tour.stops[Number(li.dataset.k)].line === n;
        li.classList.toggle('here', at);
        if (at) li.setAttribute('aria-current', 'step'); else li.removeAttribute('aria-current');
      }
      $('tour-link').value = lesson.link();
      $('tour-save').disabled = tour.stops.length === 0;
    }

    return { build, draw };
  }

  return { create };
})();
