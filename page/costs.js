// The page's cost table, drawn: built once for each trace (and each row the
// echo adds), its cells' classes and names set at each line, so that a step
// changes what it shows and no more; the row being checked, the rows held,
// the best so far and the cheaper assignment a cut lost marked.  page/page.js
// creates it and draws it at each line.
'use strict';

const PageCosts = (() => {
  const { $, el } = PageDom;

  function build(trace, s) {
    const table = $('costs');
    table.replaceChildren();
    if (trace.width === 0) return;
    const head = table.createTHead().insertRow();
    head.append(el('th', 'rowhead', 'row'));
    for (let c = 0; c < trace.width; ++c) {
      const th = el('th', c === 0 ? 'pairs' : '', c === 0 ? 'pairs' : String(c));
      th.scope = 'col';
      head.append(th);
    }
    const body = table.createTBody();
    const rows = trace.N >= 0 ? trace.N : trace.echo.length - 1;
    for (let r = 1; r <= rows; ++r) {
      const tr = body.insertRow();
      const th = el('th', 'rowhead', String(r));
      th.scope = 'row';
      tr.append(th);
      for (let c = 0; c < trace.width; ++c) {
        const td = tr.insertCell();
        td.dataset.row = r;
        td.dataset.column = c;
        // A cost the echo has not come to yet holds its place unseen, so
        // that the table keeps its widths from the first line.
        const cost = PageState.costOf(trace, r, c);
        const text = c === 0 ? String(cost) : cost === 0 ? '\u2013' : String(cost);
        if (r >= s.echoRows) td.append(el('span', 'unread', text));
        else td.textContent = text;
      }
    }
  }

  // Sets what an element says, where it says something else.
  function setClass(e, className) { if (e.className !== className) e.className = className; }
  function setLabel(e, label) { if (e.getAttribute('aria-label') !== label) e.setAttribute('aria-label', label); }

  // A cost's cell of row r, column c (from 1) at state s: its classes and
  // its name, what it shows in words.  cheaper: the rows of the cheaper
  // assignment the cut lost, where it is marked, or null.
  function drawCell(td, trace, s, r, c, cheaper) {
    const cost = PageState.costOf(trace, r, c);
    const assigned = Math.min(s.i - 1, trace.M);  // columns 1..i-1 hold their rows
    const classes = [];
    const states = [];
    if (cost === 0) classes.push('none');
    if (c <= assigned && s.X[c] === r) { classes.push('held'); states.push('held'); }
    if (s.best && s.best[c - 1] === r) { classes.push('best'); states.push('in the best so far'); }
    if (cheaper && cheaper[c - 1] === r) { classes.push('cheaper'); states.push('in the cheaper assignment the search lost'); }
    if (s.j === r && s.i === c && s.status !== '' && s.status !== 'none') {
      classes.push('candidate');
      if (s.status === 'rejected') { classes.push('rejected'); states.push('turned down'); }
      else if (s.status === 'takes') { classes.push('takes'); states.push('takes the column'); }
      else states.push('being checked');
    }
    setClass(td, classes.join(' '));
    setLabel(td, `row ${r}, column ${c}: ${cost === 0 ? 'no cost' : String(cost)}${states.length > 0 ? ', ' + states.join(', ') : ''}`);
  }

  // The table at state s of line n.
  function draw(trace, s, n) {
    const table = $('costs');
    if (trace.width === 0) return;
    const assigned = Math.min(s.i - 1, trace.M);
    // The cheaper assignment that the cut lost, where the words name it:
    // at the line where it is lost and at the end.
    const cheaper = PageWords.missed(trace) && (n === trace.held || n === trace.cheapest.lostAt) ? trace.cheapest.rows : null;
    const heads = table.tHead.rows[0].cells;
    for (let c = 1; c < trace.width; ++c) setClass(heads[c + 1], c === s.i && s.i <= trace.M ? 'current' : '');
    const rows = table.tBodies[0].rows;
    for (let r = 1; r <= rows.length; ++r) {
      const cells = rows[r - 1].cells;
      let taken = false;
      for (let c = 1; c <= assigned; ++c) taken = taken || s.X[c] === r;
      setClass(cells[0], taken ? 'rowhead taken' : 'rowhead');
      for (let c = 0; c < trace.width; ++c) {
        const td = cells[c + 1];
        if (r >= s.echoRows) {
          setClass(td, 'pending' + (c === 0 ? ' pairs' : ''));
          setLabel(td, `row ${r}, column ${c}: not read yet`);
        } else if (c === 0) {
          setClass(td, 'pairs');
          setLabel(td, `row ${r}: ${PageState.costOf(trace, r, c)} pairs`);
        } else {
          drawCell(td, trace, s, r, c, cheaper);
        }
      }
    }
  }

  // Scrolls the table inside its box so that the candidate's cell, or the
  // current column, is in view beside the row and pair headers and below
  // the column headers, which stay: by whole columns and rows where the
  // stage fitted the box to them (page/stage.js).
  function keepInView(stage) {
    if (stage.fitted()) return stage.keepCandidateInView();
    const box = $('table-scroll');
    const target = box.querySelector('td.candidate') || box.querySelector('th.current');
    if (!target) return;
    const sticky = box.querySelector('thead .pairs');
    const head = box.querySelector('thead');
    const edge = box.getBoundingClientRect().left + box.clientLeft;
    PageDom.keepInBox(box, target, {
      left: sticky ? sticky.getBoundingClientRect().right - edge : 0,
      top: target.tagName === 'TD' && head ? head.getBoundingClientRect().height : 0,
      margin: 8,
    });
  }

  // The table of the trace shown, built anew for each trace and each row the
  // echo adds.
  function create() {
    let built = { trace: null, echoRows: -1 };
    return {
      draw(trace, s, n) {
        if (built.trace !== trace || built.echoRows !== s.echoRows) {
          built = { trace, echoRows: s.echoRows };
          build(trace, s);
        }
        draw(trace, s, n);
      },
      keepInView,
    };
  }

  return { create };
})();
