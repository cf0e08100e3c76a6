// A class's part of the students' page (hozzarendeles-class adds it, with
// its data, to the companion's page): the student joins once with a name
// (and a number, if they like), and every answer they make, a tour's
// question, the exercise's, a decision of "you be the search", goes to the
// class's server with its question, the answer, whether it was right, its
// line and its time.  The answers wait in the page (page/class/queue.js)
// until the server has them; the page says so while they wait.  A page
// opened again resumes with the token the browser kept, not the name.  The
// server grades the teacher's own questions: their right answers come
// only with the grade.  The teacher can hold the class at a stop.
// page/page.js creates it, and the page's parts that ask call answered().
'use strict';

const PageClassroom = (() => {
  const POLL = 2000;  // ms between two looks at the class (the stop held, the server there)
  const TIMEOUT = 10000;

  // page: { lesson (page/lesson.js), redraw() }.
  function create(page) {
    const { $, el } = PageDom;
    const data = JSON.parse($('class-data').textContent);
    const memory = new Map();
    const storage = (() => {
      try {
        const probe = `hozzarendeles probe ${Math.random()}`;
        localStorage.setItem(probe, '1');
        localStorage.removeItem(probe);
        return localStorage;
      } catch {
        return { getItem: (k) => (memory.has(k) ? memory.get(k) : null), setItem: (k, v) => memory.set(k, String(v)), removeItem: (k) => memory.delete(k) };
      }
    })();
    const kept = `hozzarendeles class ${data.code}`;
    const queue = PageClassQueue.create(storage, `${kept} answers`);
    let me = (() => {
      try {
        const read = JSON.parse(storage.getItem(`${kept} student`) || 'null');
        return read && typeof read.token === 'string' ? read : null;
      } catch {
        return null;
      }
    })();
    // What the page knows of the class: the stop held, whether the server
    // answered the last look and whether its disk is full; the tour's
    // answers as the server (or the queue) has them, by "stop:key".
    const room = { held: null, reached: true, diskFull: false, joining: false, said: '' };
    const tourAnswers = new Map();
    // The tour is the teacher's: the page takes no other from its address,
    // and offers no writing of one (its teacher's own questions have no
    // right answer here, which a tour written from it would need).
    page.lesson.fixTour();
    $('author').hidden = true;

    // ---- The panel, above the controls.
    const panel = el('section');
    panel.id = 'class-panel';
    panel.setAttribute('aria-labelledby', 'class-heading');
    const heading = el('h2', '', `The class: ${data.title}`);
    heading.id = 'class-heading';
    const form = el('form');
    form.id = 'class-join';
    const field = (id, words, autocomplete) => {
      const label = el('label', '', words + ' ');
      const input = el('input');
      input.id = id;
      input.autocomplete = autocomplete;
      input.maxLength = id === 'class-name' ? 80 : 40;
      label.append(input);
      return label;
    };
    const join = el('button', '', 'join the class');
    join.type = 'submit';
    form.append(field('class-name', 'your name', 'name'), ' ', field('class-number', 'your student number (if you have one)', 'off'), ' ', join);
    const status = el('p');
    status.id = 'class-status';
    status.setAttribute('role', 'status');
    status.tabIndex = -1;
    panel.append(heading, form, status);
    document.querySelector('header').after(panel);

    // ---- Talking to the server: { status (0 where it was not reached),
    // body (JSON for a 200, else the text), retryAfter }.
    async function request(method, path, body) {
      const abort = new AbortController();
      const timer = setTimeout(() => abort.abort(), TIMEOUT);
      try {
        const headers = {};
        if (me) headers.Authorization = `Bearer ${me.token}`;
        if (body !== undefined) headers['Content-Type'] = 'application/json';
        const res = await fetch(path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body), signal: abort.signal, cache: 'no-store' });
        const text = await res.text();
        let parsed = text;
        if (res.status === 200) {
          try {
            parsed = JSON.parse(text);
          } catch {
            return { status: 0, body: 'the answer was cut short', retryAfter: null };
          }
        }
        return { status: res.status, body: parsed, retryAfter: res.headers.get('Retry-After') };
      } catch {
        return { status: 0, body: '', retryAfter: null };
      } finally {
        clearTimeout(timer);
      }
    }

    // ---- The tour's answers as the lesson shows them.
    function showTour() {
      page.lesson.restore([...tourAnswers.values()]);
    }
    function keepTour(answer) {
      tourAnswers.set(`${answer.stop}:${answer.key}`, answer);
    }

    // ---- Sending what waits.
    let sending = false;
    let retry = null;
    async function pump() {
      if (sending || !me) return;
      const batch = queue.next();
      if (batch === null) return draw();
      sending = true;
      clearTimeout(retry);
      const outcome = await request('POST', 'api/answers', { answers: batch });
      const { results, delay } = queue.settle(batch, outcome);
      sending = false;
      room.reached = outcome.status !== 0;
      if (outcome.status === 200) room.diskFull = false;
      if (outcome.status === 507) room.diskFull = true;
      if (outcome.status === 401) forget('The class does not know you any more (was it started on another file?): join again, and your answers go with you.');
      let graded = false;
      for (const r of results) {
        const sent = batch.find((a) => a.id === r.id);
        if (!sent || sent.kind !== 'tour') continue;
        keepTour({ stop: sent.stop, key: sent.key, given: r.given, words: r.words, correct: r.correct, right: r.right });
        graded = true;
      }
      if (graded) showTour();
      draw();
      if (delay === Infinity) return;
      if (delay === 0) pump();
      else retry = setTimeout(pump, delay);
    }

    // An answer made: kept, then sent.  answer: { kind, stop, key, given,
    // words, correct, line, problem, began, prompt }, as the part that
    // asked gives it.
    function answered(answer) {
      const made = { id: PageClassQueue.newId((n) => crypto.getRandomValues(new Uint8Array(n))), made: Date.now(), ...answer };
      if (made.correct === null) delete made.correct;
      queue.add(made);
      if (made.kind === 'tour') keepTour({ stop: made.stop, key: made.key, given: made.given, words: made.words, correct: made.correct ?? null, right: null });
      draw();
      pump();
    }

    // ---- Joining, and coming back.
    function forget(why) {
      me = null;
      storage.removeItem(`${kept} student`);
      room.said = why;
      draw();
    }

    async function resume() {
      const res = await request('GET', 'api/me');
      if (res.status === 401) return forget('The class does not know you any more (was it started on another file?): join again.');
      if (res.status !== 200) {
        room.reached = false;
        draw();
        return;
      }
      room.reached = true;
      room.held = res.body.held;
      room.diskFull = res.body.diskFull;
      page.lesson.hold(room.held);
      for (const a of res.body.answers) if (a.kind === 'tour') keepTour(a);
      // What waits here, not yet with the server, stands over it.
      for (const a of queue.pending()) {
        if (a.kind === 'tour') keepTour({ stop: a.stop, key: a.key, given: a.given, words: a.words, correct: a.correct ?? null, right: null });
      }
      showTour();
      draw();
      pump();
    }

    form.addEventListener('submit', async (e) => {
      e.preventDefault();
      if (room.joining) return;
      const name = $('class-name').value.trim();
      if (name === '') {
        room.said = 'Type your name first: the teacher sees it beside your answers.';
        draw();
        $('class-name').focus();
        return;
      }
      room.joining = true;
      room.said = 'Joining\u2026';
      draw();
      const res = await request('POST', 'api/join', { code: data.code, name, number: $('class-number').value.trim() });
      room.joining = false;
      if (res.status !== 200) {
        room.said = res.status === 0 ? 'The class\u2019s server cannot be reached: try again in a moment.' : `The class refused: ${String(res.body).trim()}`;
        draw();
        return;
      }
      me = { token: res.body.token, name: res.body.name, number: res.body.number };
      storage.setItem(`${kept} student`, JSON.stringify(me));
      room.said = '';
      queue.rejoined();
      draw();
      // The form goes: the focus to what it says now.
      status.focus({ preventScroll: true });
      resume();
    });

    // ---- Looking at the class: the stop held, and whether the server is there.
    async function look() {
      if (me) {
        const res = await request('GET', 'api/class');
        const was = room.reached;
        room.reached = res.status !== 0;
        if (res.status === 200) {
          room.diskFull = res.body.diskFull;
          if (res.body.held !== room.held) {
            room.held = res.body.held;
            page.lesson.hold(room.held);
          }
          if (!was || queue.state().waiting > 0) pump();
        } else if (res.status === 401) {
          forget('The class does not know you any more (was it started on another file?): join again.');
        }
        draw();
      }
      setTimeout(look, POLL);
    }
    window.addEventListener('online', () => pump());

    // ---- What the panel says.
    let drawn = '';
    function draw() {
      form.hidden = me !== null;
      const q = queue.state();
      const waiting = PageClassQueue.words(q);
      let text;
      if (me === null) {
        text = room.said || (q.waiting > 0 ? `Join the class to send your answers. ${waiting}` : 'Join the class: the teacher sees your answers as you give them, with your name.');
      } else {
        const who = `You are in the class as \u201c${me.name}\u201d${me.number ? ` (${me.number})` : ''}.`;
        text = `${who} ${waiting || (room.diskFull ? 'The class\u2019s server has no room left on its disk: your next answers wait here, and are sent once it has room.'
          : !room.reached ? 'The class\u2019s server cannot be reached just now: your answers wait here until it can.'
            : 'Every answer you gave is with the class\u2019s server.')}`;
      }
      if (text !== drawn) {
        drawn = text;
        status.textContent = text;
      }
      panel.classList.toggle('waiting', q.waiting > 0 || room.diskFull || !room.reached);
      page.lesson.student(me ? me.name : null);
    }

    draw();
    if (me) resume();
    look();

    return {
      answered,
      // A trace is shown anew: the tour's answers as the class has them.
      shown: showTour,
    };
  }

  return { create };
})();
