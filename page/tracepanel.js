// The trace, drawn only where it is in view: a long trace has a million
// lines.  The height of a line is measured, not assumed; the lines after the
// one shown are hidden while a question waits for its answer.  page/page.js
// creates it and draws it at each line.
'use strict';

const PageTracePanel = (() => {
  const { $, el } = PageDom;

  // page: { trace(), line() (the line shown), lastShown() (the last line
  // the trace shows), hidesAhead(), go(n) (a jump to line n) }.
  function create(page) {
    const box = $('trace');
    const lines = $('trace-lines');
    const measure = () => {
      const probe = el('div', 'tl', 'x');
      probe.style.visibility = 'hidden';
      lines.append(probe);
      const h = probe.getBoundingClientRect().height || 20;
      probe.remove();
      return h;
    };
    let height = measure();  // anew when the window's width changes the layout

    function draw() {
      const trace = page.trace();
      const n = page.line();
      const last = Math.min(page.lastShown(), Math.ceil((box.scrollTop + box.clientHeight) / height) + 10);
      const first = Math.max(1, Math.floor(box.scrollTop / height) - 10);
      lines.replaceChildren();
      const lost = PageWords.missed(trace) ? trace.cheapest.lostAt : 0;
      for (let m = first; m <= last; ++m) {
        const div = el('div', 'tl');
        div.dataset.line = m;
        div.style.top = (m - 1) * height + 'px';
        div.append(el('span', 'no', String(m)), PageState.lineText(trace, m));
        if (m === n) { div.classList.add('current'); div.setAttribute('aria-current', 'true'); }
        const code = trace.codes[m - 1];
        if (code === trace.kinds.complete || code === trace.kinds.improves) div.classList.add('itt');
        if (m === lost && (!page.hidesAhead() || m <= n)) div.classList.add('lost');
        lines.append(div);
      }
    }

    // Scrolls the trace so that line n is in view, the trace's height first
    // set to the lines it shows.
    function keepInView(n) {
      lines.style.height = page.lastShown() * height + 'px';
      lines.style.setProperty('--number-width', `${String(page.trace().held).length}ch`);
      const top = (n - 1) * height;
      if (top < box.scrollTop || top + height > box.scrollTop + box.clientHeight) {
        box.scrollTop = Math.max(0, top - Math.max(0, box.clientHeight - height) / 2);
      }
    }

    box.addEventListener('scroll', draw);
    lines.addEventListener('click', (e) => {
      const line = e.target.closest('.tl');
      if (line) page.go(Number(line.dataset.line));
    });

    return { draw, keepInView, measure() { height = measure(); } };
  }

  return { create };
})();
