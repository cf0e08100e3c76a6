// The teacher's page of a class, drawn: it looks at the class every second
// (GET api/teacher/state, with the key the teacher's link carries after
// its #) and draws what page/class/board.js makes of it, anew only when it
// changed; holds the class at a stop and lets it go on; downloads the
// exports.  Every name and answer is put in as text.  page/dom.js, the
// page's helpers, comes before it.
'use strict';

(function () {
  const POLL = 1000;
  const { $, el } = PageDom;
  const data = JSON.parse($('class-data').textContent);
  const key = decodeURIComponent(location.hash.replace(/^#/, ''));

  $('title').textContent = `The class: ${data.title}`;
  // The students' link: the room's addresses the server found, or the
  // address this page came from where that is not this computer's own.
  const own = /^(127\.|\[::1\]|localhost)/.test(location.host) ? [] : [`${location.origin}${location.pathname.replace(/teacher$/, '')}${data.code}`];
  const links = [...new Set([...own, ...data.links])];
  $('join').replaceChildren();
  if (links.length > 0) {
    $('join').append('Students join at ', ...links.flatMap((l, k) => [k > 0 ? ' or ' : '', el('strong', 'link', l)]), ` (the class's code: ${data.code}).`);
  } else {
    $('join').append(`The class's code is ${data.code}. This computer alone can open the class: for the students' computers, `
      + 'start the class with --listen 0.0.0.0, which prints their link.');
  }

  async function call(method, path, body) {
    const headers = { Authorization: `Bearer ${key}` };
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    try {
      const res = await fetch(path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body), cache: 'no-store' });
      return { status: res.status, res, text: await res.clone().text() };
    } catch {
      return { status: 0, res: null, text: '' };
    }
  }

  // ---- Drawing, with the focus kept on the element of the same id.
  function drawStudents(board) {
    $('joined').textContent = board.students.length === 0 ? 'Nobody yet.'
      : `${board.students.length} student${board.students.length === 1 ? '' : 's'}:`;
    $('students').replaceChildren(...board.students.map((s) => el('li', '', s.name)));
  }

  function bars(q) {
    const list = el('ul', 'bars');
    for (const bar of q.bars) {
      const li = el('li', bar.right ? 'bar right' : 'bar');
      const track = el('span', 'track');
      const fill = el('span', 'fill');
      fill.style.width = `${bar.share}%`;
      track.append(fill);
      track.setAttribute('aria-hidden', 'true');
      li.append(el('span', 'words', bar.words), track, el('span', 'count', `${bar.count} (${bar.share}%)${bar.right ? ' \u2714 right' : ''}`));
      li.setAttribute('aria-label', PageBoard.barText(bar));
      list.append(li);
    }
    return list;
  }

  function drawStops(board) {
    $('stops-none').hidden = board.stops.length > 0;
    $('stops').replaceChildren(...board.stops.map((s) => {
      const li = el('li', s.held ? 'stop held' : 'stop');
      li.id = `stop-${s.stop}`;
      const head = el('div', 'stop-head');
      const h = el('h3', '', `Stop ${s.stop}, line ${s.line}`);
      h.id = `stop-heading-${s.stop}`;
      li.setAttribute('aria-labelledby', h.id);
      const words = s.held ? 'let the class go on' : 'hold the class here';
      const hold = el('button', 'hold', words);
      hold.type = 'button';
      hold.id = `hold-${s.stop}`;
      hold.dataset.stop = String(s.stop);
      hold.setAttribute('aria-pressed', String(s.held));
      hold.setAttribute('aria-label', `${words}: stop ${s.stop}`);
      head.append(h, hold);
      li.append(head, el('p', 'note', s.note || '(no note)'));
      if (s.held) li.append(el('p', 'held-note', 'The class is held here: no student walks past this stop.'));
      for (const q of s.questions) {
        const figure = el('figure', 'question');
        const caption = el('figcaption');
        caption.append(el('span', 'prompt', q.prompt), el('span', 'tally',
          ` \u2014 ${q.answered} of ${board.students.length} answered${q.answered > 0 ? `, ${q.right} right` : ''}`));
        figure.append(caption);
        if (q.bars.length > 0) figure.append(bars(q));
        figure.append(el('p', 'missing', q.missing.length === 0 ? (board.students.length > 0 ? 'Everyone has answered.' : '')
          : `Not answered yet: ${q.missing.join(', ')}`));
        li.append(figure);
      }
      return li;
    }));
  }

  function drawScores(board) {
    const ratio = (right, of) => `${right} of ${of}`;
    $('scores-rows').replaceChildren(...board.scores.map((s) => {
      const tr = el('tr');
      const th = el('th', '', s.name);
      th.scope = 'row';
      tr.append(th, el('td', '', ratio(s.tour.right, s.tour.of)), el('td', '', ratio(s.exercise.right, s.exercise.answered)),
        el('td', '', ratio(s.perform.right, s.perform.answered)));
      return tr;
    }));
  }

  let drawnText = '';
  function draw(text) {
    if (text === drawnText) return;
    drawnText = text;
    const focused = document.activeElement && document.activeElement.id;
    const board = PageBoard.model(JSON.parse(text));
    drawStudents(board);
    drawStops(board);
    drawScores(board);
    const disk = $('disk');
    disk.hidden = !board.diskFull;
    disk.textContent = board.diskFull ? 'The server\u2019s disk is full: it stores no more answers until it has room. '
      + 'The students\u2019 pages keep theirs and send them again; nothing the server acknowledged is lost.' : '';
    if (focused && $(focused) && document.activeElement !== $(focused)) $(focused).focus({ preventScroll: true });
  }

  // ---- Looking at the class, every second.
  let said = '';
  function say(text) {
    if (text === said) return;
    said = text;
    $('connection').textContent = text;
  }
  async function look() {
    const got = await call('GET', 'api/teacher/state');
    if (got.status === 200) {
      say('Live: the page looks at the class every second.');
      draw(got.text);
    } else if (got.status === 401 || got.status === 403) {
      say(key === '' ? 'This page needs the teacher\u2019s link, with the key after its #, as the class printed it.'
        : 'This is not the teacher\u2019s key of this class: open the teacher\u2019s link the class printed.');
      return;
    } else {
      say(got.status === 0 ? 'The class\u2019s server cannot be reached: the page tries again every second.'
        : `The class\u2019s server says: ${got.text.trim()}`);
    }
    setTimeout(look, POLL);
  }

  $('stops').addEventListener('click', async (e) => {
    const button = e.target.closest('button.hold');
    if (!button) return;
    const stop = Number(button.dataset.stop);
    const held = button.getAttribute('aria-pressed') === 'true';
    const got = await call('POST', 'api/teacher/hold', { stop: held ? null : stop });
    if (got.status !== 200) say(`The class could not be ${held ? 'let go on' : 'held'}: ${got.text.trim() || 'the server cannot be reached'}`);
    const again = await call('GET', 'api/teacher/state');
    if (again.status === 200) draw(again.text);
  });

  async function download(path, fallback) {
    $('export-said').textContent = '';
    const got = await call('GET', path);
    if (got.status !== 200) {
      $('export-said').textContent = `Not downloaded: ${got.text.trim() || 'the class\u2019s server cannot be reached'}`;
      return;
    }
    const named = /filename="([^"]+)"/.exec(got.res.headers.get('Content-Disposition') || '');
    PageDom.download(await got.res.blob(), named ? named[1] : fallback);
  }
  $('export-csv').addEventListener('click', () => download('api/teacher/export.csv', 'class.csv'));
  $('export-log').addEventListener('click', () => download('api/teacher/log.jsonl', 'class.jsonl'));

  look();
})();
