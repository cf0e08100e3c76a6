// The bounds compared, drawn (page/bounds.js counts them): the search cut
// four ways in a table, what the two better bounds say of the node where the
// search is, and the tree's steps that a better bound never takes, greyed.
// page/lesson.js creates it beside the tour, and the page calls it where it
// draws the tree; nothing here moves through the trace.
'use strict';

const PageBoundsPanel = (() => {
  const { $, el } = PageDom;

  // The table of the four ways, built for each trace.
  function build(trace, bounds) {
    const body = $('bounds-rows');
    body.replaceChildren();
    $('bounds-none').hidden = bounds !== null;
    $('bounds-all').hidden = bounds === null;
    if (bounds === null) return;
    for (const row of PageBounds.rows(trace, bounds)) {
      const tr = body.insertRow();
      const th = el('th');
      th.scope = 'row';
      th.append(el('span', 'way', row.name), el('span', 'how', row.how));
      tr.append(th);
      for (const value of [row.forward, row.complete]) tr.insertCell().textContent = value;
      // The total, then its rows on a line of their own.
      const [total, rows] = row.result.split(': ');
      const result = tr.insertCell();
      result.className = 'answer';
      result.append(el('span', 'total', rows === undefined ? row.result : total + ':'));
      if (rows !== undefined) result.append(' ', el('span', 'rows', rows));
      result.append(el('span', 'later', 'at the end'));
      if (!row.done) tr.classList.add('unfinished');
    }
  }

  // page: { trace(), tree(), data(), line(), stateAt(n), redraw(), later()
  // (whether what the search does next is asked now, so that the results
  // wait for its end) }.
  function create(page) {
    let bounds = null;  // of the trace shown (PageBounds.decode)
    let grey = '';      // the better bound whose steps not taken the tree greys

    function draw() {
      if (bounds === null) return;
      const trace = page.trace();
      // The exercise asks what the search does: the results wait for its end.
      const later = page.later() && page.line() < trace.held;
      $('bounds-table').classList.toggle('later', later);
      $('bounds-summary').textContent = later ? 'The answers and what they say are shown at the last line while the exercise is on.'
        : PageBounds.summary(trace, bounds);
      const here = $('bounds-here');
      here.replaceChildren();
      // The node's figures hold the running cost after its step, which the
      // exercise asks.
      if (later) here.append(el('li', '', 'Shown at the last line while the exercise is on.'));
      else {
        for (const said of PageBounds.atNode(trace, bounds, page.tree(), page.line())) {
          const li = el('li', said.stops ? 'stops' : '');
          li.append(el('b', '', `${said.name}: `), said.text);
          here.append(li);
        }
        const differs = PageBounds.runningNote(page.tree(), page.line(), page.stateAt(page.line()).cost);
        if (differs) here.append(el('li', 'running', differs));
      }
      const greyed = $('bounds-greyed');
      if (grey === '') {
        greyed.textContent = 'The tree shows every step the program takes.';
      } else {
        const c = PageBounds.greyedCount(bounds, page.tree(), grey);
        greyed.textContent = `The tree greys the ${c.greyed} of the program\u2019s ${c.of} steps forward that the ${PageBounds.nameOf(grey)} never takes`
          + (c.known < c.of ? ` (of the first ${c.known}, as far as it was counted).` : '.');
      }
    }

    $('bounds-grey').addEventListener('change', (e) => {
      grey = e.target.value;
      page.redraw();
    });

    return {
      // A trace is shown: its bounds, as the page's data holds them.
      loaded() {
        bounds = PageBounds.decode(page.data().bounds, page.tree());
        build(page.trace(), bounds);
      },
      draw,
      // Why tree node id is greyed ('' where it is not).
      unvisited(id) {
        if (grey === '' || bounds === null || PageBounds.visits(bounds, page.tree(), grey, id) !== false) return '';
        return `never taken by the ${PageBounds.nameOf(grey)}`;
      },
      // What a node drawn for its whole subtree says of the steps forward
      // in it that the better bound chosen never takes: '' for none, or
      // {short, long}, what the node shows and what a screen reader hears.
      greyedIn(id) {
        if (grey === '' || bounds === null) return '';
        const c = PageBounds.greyedIn(bounds, page.tree(), grey, id);
        if (c.greyed === 0) return '';
        const counted = c.known < c.of ? ` (of the first ${c.known} counted)` : '';
        return { short: `${c.greyed} greyed${counted}`,
          long: `${c.greyed} of its ${c.of} steps forward never taken by the ${PageBounds.nameOf(grey)}${counted}` };
      },
      // The tree's note on what it greys, up to line n.
      treeNote(n) {
        if (grey === '' || bounds === null) return '';
        const c = PageBounds.greyedCount(bounds, page.tree(), grey, n);
        return `Greyed: ${c.greyed} of the ${c.of} steps forward so far, which the ${PageBounds.nameOf(grey)} never takes.`;
      },
    };
  }

  return { create };
})();
