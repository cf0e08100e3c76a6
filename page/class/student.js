// A class's part of the students' page (hozzarendeles-class adds it, with
// its data, to the companion's page): the student joins once with a name
// (and a number, if they like), and every answer they make, a tour's
// question, the exercise's, a decision of "you be the search", goes to the
// class's server as the page's questions report it (page/question.js): its
// question, the answer, whether it was right, its line and its time.  The
// answers wait in the page (page/class/queue.js) until the server has them;
// the page says so while they wait.  A page opened again resumes with the
// token the browser kept, not the name.  The server grades the teacher's
// own questions: their right answers come only with the grade.  The
// teacher can hold the class at a stop.  page/page.js creates it, and the
// page's parts that ask call answered().
'use strict';

const PageClassroom = (() => {
  // The page's helpers (page/dom.js), which come after this script.
  const $ = (id) => PageDom.$(id);
  const el = (tag, className, text) => PageDom.el(tag, className, text);
  const POLL = 2000;  // ms between two looks at the class (the stop held, the server there)
  const TIMEOUT = 10000;
  const FORGOTTEN = 'The class does not know you any more (was it started on another file?): join again';

  // The browser's storage, or one of the page's own where it keeps nothing.
  function storageHere() {
    const memory = new Map();
    try {
      const probe = `hozzarendeles probe ${Math.random()}`;
      localStorage.setItem(probe, '1');
      localStorage.removeItem(probe);
      return localStorage;
    } catch {
      return { getItem: (k) => (memory.has(k) ? memory.get(k) : null), setItem: (k, v) => memory.set(k, String(v)), removeItem: (k) => memory.delete(k) };
    }
  }

  // The student the browser kept for this class, or null.
  function kept(storage, key) {
    try {
      const read = JSON.parse(storage.getItem(key) || 'null');
      return read && typeof read.token === 'string' ? read : null;
    } catch {
      return null;
    }
  }

  // The panel, above the controls: its heading, the form to join, what it says.
  function panelOf(title) {
    const panel = el('section');
    panel.id = 'class-panel';
    panel.setAttribute('aria-labelledby', 'class-heading');
    const heading = el('h2', '', `The class: ${title}`);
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
    return { panel, form, status };
  }

  // ---- Talking to the server: { status (0 where it was not reached),
  // body (JSON for a 200, else the text), retryAfter }.
  async function request(cls, method, path, body) {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), TIMEOUT);
    try {
      const headers = {};
      if (cls.me) headers.Authorization = `Bearer ${cls.me.token}`;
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

  // ---- The tour's answers as the lesson shows them, by "stop:key": as the
  // server has them, or as they wait here.
  const showTour = (cls) => cls.page.lesson.restore([...cls.tourAnswers.values()]);
  const keepTour = (cls, answer) => cls.tourAnswers.set(`${answer.stop}:${answer.key}`, answer);
  const waitingTour = (a) => ({ stop: a.stop, key: a.key, given: a.given, words: a.words, correct: a.correct ?? null, right: null });

  // ---- Sending what waits.
  async function pump(cls) {
    const { queue, known } = cls;
    if (cls.sending || !cls.me) return;
    const batch = queue.next();
    if (batch === null) return draw(cls);
    cls.sending = true;
    clearTimeout(cls.retry);
    const outcome = await request(cls, 'POST', 'api/answers', { answers: batch });
    const { results, delay } = queue.settle(batch, outcome);
    cls.sending = false;
    known.reached = outcome.status !== 0;
    if (outcome.status === 200) known.diskFull = false;
    if (outcome.status === 507) known.diskFull = true;
    if (outcome.status === 401) forget(cls, `${FORGOTTEN}, and your answers go with you.`);
    let graded = false;
    for (const r of results) {
      const sent = batch.find((a) => a.id === r.id);
      if (!sent || sent.kind !== 'tour') continue;
      keepTour(cls, { stop: sent.stop, key: sent.key, given: r.given, words: r.words, correct: r.correct, right: r.right });
      graded = true;
    }
    if (graded) showTour(cls);
    draw(cls);
    if (delay === Infinity) return;
    if (delay === 0) pump(cls);
    else cls.retry = setTimeout(() => pump(cls), delay);
  }

  // An answer made: kept, then sent.  answer: its report (page/question.js:
  // { kind, stop, key, given, words, correct, line, prompt }, with the
  // problem, and the start of a try of "you be the search").
  function answered(cls, answer) {
    const made = { id: PageClassQueue.newId((n) => crypto.getRandomValues(new Uint8Array(n))), made: Date.now(), ...answer };
    if (made.correct === null) delete made.correct;
    cls.queue.add(made);
    if (made.kind === 'tour') keepTour(cls, waitingTour(made));
    draw(cls);
    pump(cls);
  }

  // ---- Joining, and coming back.
  function forget(cls, why) {
    cls.me = null;
    cls.storage.removeItem(`${cls.key} student`);
    cls.known.said = why;
    draw(cls);
  }

  async function resume(cls) {
    const { known, queue } = cls;
    const res = await request(cls, 'GET', 'api/me');
    if (res.status === 401) return forget(cls, `${FORGOTTEN}.`);
    if (res.status !== 200) {
      known.reached = false;
      draw(cls);
      return;
    }
    known.reached = true;
    known.stopHeld = res.body.held;
    known.diskFull = res.body.diskFull;
    cls.page.lesson.hold(known.stopHeld);
    for (const a of res.body.answers) if (a.kind === 'tour') keepTour(cls, a);
    // What waits here, not yet with the server, stands over it.
    for (const a of queue.pending()) if (a.kind === 'tour') keepTour(cls, waitingTour(a));
    showTour(cls);
    draw(cls);
    pump(cls);
  }

  async function join(cls) {
    const { known } = cls;
    if (known.joining) return;
    const name = $('class-name').value.trim();
    if (name === '') {
      known.said = 'Type your name first: the teacher sees it beside your answers.';
      draw(cls);
      $('class-name').focus();
      return;
    }
    known.joining = true;
    known.said = 'Joining\u2026';
    draw(cls);
    const res = await request(cls, 'POST', 'api/join', { code: cls.data.code, name, number: $('class-number').value.trim() });
    known.joining = false;
    if (res.status !== 200) {
      known.said = res.status === 0 ? 'The class\u2019s server cannot be reached: try again in a moment.' : `The class refused: ${String(res.body).trim()}`;
      draw(cls);
      return;
    }
    cls.me = { token: res.body.token, name: res.body.name, number: res.body.number };
    cls.storage.setItem(`${cls.key} student`, JSON.stringify(cls.me));
    known.said = '';
    cls.queue.rejoined();
    draw(cls);
    // The form goes: the focus to what it says now.
    cls.status.focus({ preventScroll: true });
    resume(cls);
  }

  // ---- Looking at the class: the stop held, and whether the server is there.
  async function look(cls) {
    const { known } = cls;
    if (cls.me) {
      const res = await request(cls, 'GET', 'api/class');
      const was = known.reached;
      known.reached = res.status !== 0;
      if (res.status === 200) {
        known.diskFull = res.body.diskFull;
        if (res.body.held !== known.stopHeld) {
          known.stopHeld = res.body.held;
          cls.page.lesson.hold(known.stopHeld);
        }
        if (!was || cls.queue.state().waiting > 0) pump(cls);
      } else if (res.status === 401) {
        forget(cls, `${FORGOTTEN}.`);
      }
      draw(cls);
    }
    setTimeout(() => look(cls), POLL);
  }

  // ---- What the panel says.
  function draw(cls) {
    const { me, known } = cls;
    cls.form.hidden = me !== null;
    const q = cls.queue.state();
    const waiting = PageClassQueue.words(q);
    let text;
    if (me === null) {
      text = known.said || (q.waiting > 0 ? `Join the class to send your answers. ${waiting}` : 'Join the class: the teacher sees your answers as you give them, with your name.');
    } else {
      const who = `You are in the class as \u201c${me.name}\u201d${me.number ? ` (${me.number})` : ''}.`;
      text = `${who} ${waiting || (known.diskFull ? 'The class\u2019s server has no room left on its disk: your next answers wait here, and are sent once it has room.'
        : !known.reached ? 'The class\u2019s server cannot be reached just now: your answers wait here until it can.'
          : 'Every answer you gave is with the class\u2019s server.')}`;
    }
    if (text !== cls.drawn) {
      cls.drawn = text;
      cls.status.textContent = text;
    }
    cls.panel.classList.toggle('waiting', q.waiting > 0 || known.diskFull || !known.reached);
    cls.page.lesson.student(me ? me.name : null);
  }

  // page: { lesson (page/lesson.js) }.
  function create(page) {
    const data = JSON.parse($('class-data').textContent);
    const storage = storageHere();
    const key = `hozzarendeles class ${data.code}`;
    // What the page knows of the class (known): the stop held, whether the
    // server answered the last look and whether its disk is full, whether
    // the student is joining and what the panel says of it; the tour's
    // answers as the server (or the queue) has them, by "stop:key".
    const cls = { page, data, storage, key, queue: PageClassQueue.create(storage, `${key} answers`), me: kept(storage, `${key} student`),
      known: { stopHeld: null, reached: true, diskFull: false, joining: false, said: '' }, tourAnswers: new Map(),
      sending: false, retry: null, drawn: '', ...panelOf(data.title) };
    // The tour is the teacher's: the page takes no other from its address,
    // and offers no writing of one (its teacher's own questions have no
    // right answer here, which a tour written from it would need).
    page.lesson.fixTour();
    $('author').hidden = true;
    cls.form.addEventListener('submit', (e) => {
      e.preventDefault();
      join(cls);
    });
    window.addEventListener('online', () => pump(cls));
    draw(cls);
    if (cls.me) resume(cls);
    look(cls);

    return {
      answered: (answer) => answered(cls, answer),
      // A trace is shown anew: the tour's answers as the class has them.
      shown: () => showTour(cls),
    };
  }

  return { create };
})();
