// What of a page's parts a learner cannot see as it stands, for the tests
// of the layout (unseen, below, and stageFaults, for every part of the
// stage at once): run in the page (tab.evaluate(unseen, items)), with items
// a list of [name, selector, { optional, start }].  Each element the
// selector finds must be whole inside the window and inside every box
// around it that clips (a table's pinned headers left out of its box),
// below the controls pinned at the top (on a phone below the strip pinned
// under them, which itself must show); a trace line from its start
// (start: true), as a long one runs past its box's edge.  Wider than a
// phone the page must not have scrolled; a phone's page scrolls.  Returns
// what fails, one text each; none where all is seen.
export function unseen(items) {
  const glance = document.getElementById('glance');
  const phone = glance.offsetParent !== null;
  const performing = document.body.classList.contains('performing');
  const controls = document.getElementById('controls').getBoundingClientRect().bottom;
  const pinned = (phone ? glance : document.getElementById('controls')).getBoundingClientRect().bottom;
  const faults = [];
  if (!phone && window.scrollY !== 0) faults.push(`the page scrolled by ${Math.round(window.scrollY)}`);
  for (const [name, selector, { optional = false, start = false } = {}] of items) {
    const found = [...document.querySelectorAll(selector)];
    if (found.length === 0 && !optional) faults.push(`${name}: none`);
    for (const e of found) {
      if (e.offsetParent === null) {
        faults.push(`${name}: hidden`);
        break;
      }
      let top = performing ? 0 : e === glance ? controls : pinned;
      let bottom = innerHeight, left = 0, right = innerWidth;
      for (let box = e.parentElement; box && box !== document.body; box = box.parentElement) {
        const style = getComputedStyle(box);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        const b = box.getBoundingClientRect();
        let pinTop = 0, pinLeft = 0;
        if (box.id === 'table-scroll') {
          pinTop = box.querySelector('thead').getBoundingClientRect().height;
          pinLeft = box.querySelector('thead .pairs').getBoundingClientRect().right - b.left - box.clientLeft;
        }
        top = Math.max(top, b.top + box.clientTop + pinTop);
        bottom = Math.min(bottom, b.top + box.clientTop + box.clientHeight);
        left = Math.max(left, b.left + box.clientLeft + pinLeft);
        right = Math.min(right, b.left + box.clientLeft + box.clientWidth);
      }
      const r = e.getBoundingClientRect();
      if (r.top < top - 1 || r.bottom > bottom + 1 || r.left < left - 1 || (start ? r.left + 8 : r.right) > right + 1) {
        faults.push(`${name} at ${Math.round(r.top)}..${Math.round(r.bottom)}, seen ${Math.round(top)}..${Math.round(bottom)}`);
        break;
      }
    }
  }
  return faults;
}
// What of the page at the back of a room a class could not read as it
// stands, run in the page (tab.evaluate(stageFaults)): one text a fault,
// none where all is well.  Wider than a phone, the stage: the page not
// scrolled; the cost table, the code and the trace inside the window; the
// candidate's cell inside the table's box, clear of its pinned headers;
// every column that shows whole, none partly under the pinned columns or
// cut at the box's edge; at least 8 rows (or all) whole, the candidate's
// among them; the statement marked and the current trace line (from its
// start) inside their boxes.  On a phone, the strip pinned under the
// controls, showing the three.  At any size: no panel over another, and
// each thing a panel holds inside it, not cut off by its edge; the
// exercise's question and each choice inside its box and where a click on
// it lands.
export function stageFaults() {
  const $ = (id) => document.getElementById(id);
  const faults = [];
  const rect = (e) => e.getBoundingClientRect();
  const shown = (e) => Boolean(e) && e.offsetParent !== null && rect(e).width > 0 && rect(e).height > 0;
  const px = (n) => Math.round(n);
  const phone = shown($('glance'));
  const inside = (r, b, slack = 1) => r.top >= b.top - slack && r.bottom <= b.bottom + slack && r.left >= b.left - slack && r.right <= b.right + slack;
  // The part of a box that shows its content: inside its border, less what
  // is pinned at its top and left.
  const view = (box, pinTop = 0, pinLeft = 0) => {
    const b = rect(box);
    const top = b.top + box.clientTop, left = b.left + box.clientLeft;
    return { top: top + pinTop, left: left + pinLeft, bottom: top + box.clientHeight, right: left + box.clientWidth };
  };
  const win = { top: 0, left: 0, bottom: innerHeight, right: innerWidth };
  if (document.documentElement.scrollWidth > innerWidth + 1) faults.push('the page scrolls sideways');
  // A phone's page scrolls under its pinned bars: its boxes are held to
  // each other as it opens, and put back after.
  const scrolled = window.scrollY;
  if (phone) window.scrollTo(0, 0);

  // No panel over another: the bars above the panels, the panels.
  const boxes = ['header', '#controls', '#glance', '#options', '#tour-panel', '#perform-panel', '#compare-panel', '#table-panel', '#branch-panel',
    '#code-panel', '#trace-panel', '#tree-panel', '#bounds-panel', '#problem-panel', '#legend-panel']
    .map((s) => [s, document.querySelector(s)]).filter(([, e]) => shown(e));
  for (let a = 0; a < boxes.length; ++a) {
    for (let b = a + 1; b < boxes.length; ++b) {
      const r = rect(boxes[a][1]), q = rect(boxes[b][1]);
      const w = Math.min(r.right, q.right) - Math.max(r.left, q.left), h = Math.min(r.bottom, q.bottom) - Math.max(r.top, q.top);
      if (w > 1 && h > 1) faults.push(`${boxes[a][0]} over ${boxes[b][0]} by ${px(w)} x ${px(h)}`);
    }
  }
  // What each panel holds, inside it: nothing cut off by its edge.
  for (const [name, panel] of boxes) {
    if (!panel.matches('section')) continue;
    const p = rect(panel);
    for (const child of panel.children) {
      if (!shown(child) || getComputedStyle(child).position === 'absolute') continue;
      if (!inside(rect(child), p)) faults.push(`${name}: its ${child.id || child.tagName.toLowerCase()} cut off at ${px(rect(child).bottom)} of ${px(p.bottom)}`);
    }
  }

  const table = $('table-scroll');
  const code = $('code');
  const trace = $('trace');
  if (phone) {
    // The strip, right under the controls, with the three, in the top half
    // of the window; scrolled so that the table's pinned headers come
    // under it, the strip is what shows there.
    const strip = rect($('glance'));
    if (Math.abs(strip.top - rect($('controls')).bottom) > 1 || strip.bottom > innerHeight / 2) faults.push(`the strip at ${px(strip.top)}..${px(strip.bottom)}`);
    // Each from its start: a long line runs on past the strip's edge.
    for (const id of ['glance-line', 'glance-trace', 'glance-statement']) {
      const r = rect($(id));
      if (r.top < strip.top - 1 || r.bottom > strip.bottom + 1 || r.left < strip.left - 1 || r.left + 8 > strip.right) faults.push(`the strip's ${id} cut`);
    }
    if (shown(table)) {
      // Where the strip's bottom is once it is pinned.
      const stuck = rect($('controls')).height + strip.height;
      window.scrollTo(0, rect(table).top + window.scrollY - stuck + 4);
      const s = rect($('glance'));
      const hit = document.elementFromPoint(s.left + 12, s.bottom - 3);
      if (!hit || !$('glance').contains(hit)) faults.push(`the table's pinned corner over the strip (${hit ? hit.className || hit.tagName : 'nothing'})`);
      window.scrollTo(0, 0);
    }
  } else {
    if (window.scrollY !== 0) faults.push(`the page scrolled by ${px(window.scrollY)}`);
    for (const id of ['table-panel', 'code-panel', 'trace-panel']) if (!inside(rect($(id)), win)) faults.push(`${id} past the window (${px(rect($(id)).bottom)} of ${innerHeight})`);
    const statement = code.querySelector('li[aria-current="step"]');
    if (statement && !inside(rect(statement), view(code))) faults.push('the statement out of its box');
    const line = trace.querySelector('.tl.current');
    if (!line) faults.push('no trace line');
    else {
      const r = rect(line), v = view(trace);
      if (r.top < v.top - 1 || r.bottom > v.bottom + 1 || r.left < v.left - 1 || r.left + 8 > v.right) faults.push('the trace line out of its box');
    }
  }
  // The table: its pinned headers, its columns and rows whole.
  const head = table.querySelector('thead');
  if (head && shown(table)) {
    const pinTop = rect(head).height;
    // The headers pinned at the left: sticky, and held from the left.
    const pinned = [...head.rows[0].cells].filter((th) => getComputedStyle(th).position === 'sticky' && getComputedStyle(th).left !== 'auto');
    const pinLeft = Math.max(0, ...pinned.map((th) => rect(th).right)) - rect(table).left - table.clientLeft;
    const v = view(table, pinTop, pinLeft);
    const cell = table.querySelector('td.candidate');
    if (cell && !inside(rect(cell), v)) faults.push('the candidate out of the table\u2019s box');
    if (cell && !phone && !inside(rect(cell), win)) faults.push('the candidate out of the window');
    for (const th of head.querySelectorAll('th')) {
      if (pinned.includes(th)) continue;
      const r = rect(th);
      if ((r.left < v.left - 1 && r.right > v.left + 1) || (r.left < v.right - 1 && r.right > v.right + 1)) {
        faults.push(`column ${th.textContent} partly shown (${px(r.left)}..${px(r.right)} in ${px(v.left)}..${px(v.right)})`);
        break;
      }
    }
    const rows = [...table.querySelectorAll('tbody tr')];
    const whole = rows.filter((tr) => { const r = rect(tr); return r.top >= v.top - 1 && r.bottom <= v.bottom + 1; });
    if (whole.length < Math.min(8, rows.length)) faults.push(`${whole.length} of ${rows.length} rows whole`);
    if (cell && !whole.includes(cell.parentElement)) faults.push('the candidate\u2019s row not whole');
  }
  // The exercise: its question and every choice inside its box, and where
  // a click on it lands.
  const quiz = $('quiz');
  if (shown(quiz)) {
    for (const e of [$('quiz-question'), ...quiz.querySelectorAll('#quiz-choices button, #quiz-form:not([hidden]) input, #quiz-form:not([hidden]) button')]) {
      if (!shown(e)) continue;
      // On a phone, scrolled to the middle of the window first.
      if (phone) e.scrollIntoView({ block: 'center' });
      const r = rect(e);
      if (!inside(r, view(quiz)) || (!phone && !inside(r, win))) {
        faults.push(`the exercise's ${e.id || e.textContent.slice(0, 20)} out of its box`);
        continue;
      }
      if (e.tagName !== 'P') {
        const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (!hit || !(e === hit || e.contains(hit))) faults.push(`the exercise's ${e.textContent.slice(0, 20)} under ${hit ? hit.id || hit.tagName : 'nothing'}`);
      }
    }
  }
  if (phone) window.scrollTo(0, scrolled);
  return faults;
}
