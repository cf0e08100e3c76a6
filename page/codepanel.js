// The code panel (page/code.js holds it to main.cpp): the search's
// statements, drawn once, the one that wrote the line shown marked at each
// line, and the variables as they stand there.  page/page.js creates it.
'use strict';

const PageCodePanel = (() => {
  const { $, el } = PageDom;

  // The statements under their functions, in the trace's labels.
  function build(trace) {
    const box = $('code');
    box.replaceChildren();
    for (const f of PageCode.FUNCTIONS) {
      const heading = el('p', 'fn');
      heading.append(el('b', '', f.fn), ` \u2014 ${f.gloss}`);
      box.append(heading);
      const list = el('ol');
      PageCode.STATEMENTS.forEach((st, index) => {
        if (st.fn !== f.fn) return;
        const li = el('li');
        li.dataset.statement = index;
        li.append(el('span', 'stmt', '  '.repeat(st.depth) + PageCode.codeOf(st, trace.labels)), el('span', 'gloss', st.gloss));
        list.append(li);
      });
      box.append(list);
    }
  }

  function fillVariables(trace, s) {
    const vars = $('variables');
    vars.replaceChildren();
    for (const v of PageCode.variables(trace, s)) {
      vars.append(el('dt', '', v.name), el('dd', '', v.value === '' ? '\u2013' : v.value), el('dd', 'gloss', v.gloss));
    }
  }

  // The statement that wrote line n marked, and the variables at state s.
  function draw(trace, s, n) {
    const box = $('code');
    const at = n >= 1 && trace.held > 0 ? PageCode.statementAt(trace, n) : -1;
    for (const li of box.querySelectorAll('li[aria-current]')) li.removeAttribute('aria-current');
    const li = box.querySelector(`li[data-statement="${at}"]`);
    if (li) li.setAttribute('aria-current', 'step');
    fillVariables(trace, s);
  }

  // The variables keep the height of the most they can show, every column
  // holding the widest row, so that the code above them keeps its box from
  // one line to the next: s is a state of the trace, to take the rest from.
  function holdVariables(trace, s) {
    const vars = $('variables');
    const rows = trace.N >= 1 ? trace.N : 1;
    const last = trace.lastColumn;
    vars.style.minHeight = '';
    fillVariables(trace, Object.assign({}, s, { phase: 'search', i: last, j: rows, k: last,
      cost: trace.ceiling, bound: trace.ceiling, X: Array.from({ length: last + 2 }, () => rows) }));
    vars.style.minHeight = vars.offsetHeight + 'px';
  }

  // Scrolls the code so that the statement marked is in view, with a
  // statement's height of room around it for what comes before and after.
  function keepInView() {
    const li = $('code').querySelector('li[aria-current]');
    if (li) PageDom.keepInBox($('code'), li, { margin: li.getBoundingClientRect().height });
  }

  return { build, draw, holdVariables, keepInView };
})();
