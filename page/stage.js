// The stage of the page of hozzarendeles-fa --html: the cost table, the code
// and the trace that a class watches together (page/page.css lays them
// out), fitted to the window at the size of the panels' type.  The type
// grows a step at a time up to twice its size; where a window is short for
// the stage at a step, the panels first give up what the class can do
// without (the levels of page.css), and only where that is
// not enough is the type as large as fits, and said to be.  The cost
// table's box is sized to whole rows and columns, every column as wide as
// the widest, so that no column is ever half under the pinned ones or cut
// at the box's edge, and it scrolls a whole column or row at a time to keep
// the candidate in view.  On a phone the page scrolls: only the table's box
// is fitted there.
'use strict';

const PageStage = (() => {
  const { $ } = PageDom;
  const STEPS = [1, 1.3, 1.6, 2];  // the type's sizes, a step each
  const LEVELS = 4;                // what each panel gives up, up to level 4 (page.css)
  const ROWS = 8;                  // the rows of the table shown whole, or all it has

  const px = (value) => parseFloat(value) || 0;
  const box = (e) => e.getBoundingClientRect();
  const shown = (e) => e.offsetParent !== null || getComputedStyle(e).position === 'fixed';
  // The height an element takes in its flex column, its margins too.
  const taken = (e, height = e.offsetHeight) => {
    const cs = getComputedStyle(e);
    return height + px(cs.marginTop) + px(cs.marginBottom);
  };

  // The thickness of a scroll bar, once.
  let bar = null;
  function scrollBar() {
    if (bar === null) {
      const probe = document.createElement('div');
      probe.style.cssText = 'position:absolute;top:0;left:0;visibility:hidden;overflow:scroll;width:100px;height:100px';
      document.body.append(probe);
      bar = probe.offsetWidth - probe.clientWidth;
      probe.remove();
    }
    return bar;
  }

  // The table's box: as many whole columns and rows as the panel leaves
  // it, every column as wide as the widest.  Returns what it shows, the
  // table as fitted: { columns, rows, width (of a column), height (of a
  // row), count (the columns that scroll), first (the first of them), M, N },
  // or null where it shows no table.
  function fitTable(phone) {
    const scroll = $('table-scroll');
    const costs = $('costs');
    const words = $('step-text');
    scroll.classList.remove('fitted', 'loose');
    scroll.style.width = '';
    scroll.style.height = '';
    words.style.height = '';
    words.style.flex = '';
      if (!costs.tHead || !costs.tBodies[0] || !shown(scroll)) return null;
    const heads = [...costs.tHead.rows[0].cells];
    const M = heads.length - 2, N = costs.tBodies[0].rows.length;
    // The row numbers as wide as the widest, the pair counts pinned right after them.
    let rowhead = 0;
    for (const row of [costs.tHead.rows[0], ...costs.tBodies[0].rows]) rowhead = Math.max(rowhead, box(row.cells[0]).width);
    rowhead = Math.ceil(rowhead);
    const pairs = box(heads[1]).width;
    let natural = 0;
    for (const th of heads.slice(2)) natural = Math.max(natural, box(th).width);
    natural = Math.ceil(natural);
    const headHeight = box(costs.tHead).height;
    const rowHeight = N > 0 ? box(costs.tBodies[0].rows[0]).height : 0;
    const cs = getComputedStyle(scroll);
    const across = px(cs.borderLeftWidth) + px(cs.borderRightWidth), down = px(cs.borderTopWidth) + px(cs.borderBottomWidth);
    // The room: the panel's width, and its height less what else it
    // holds (the words at their least); on a phone, the box's own bound.
    const panel = $('table-panel');
    const ps = getComputedStyle(panel);
    const width = panel.clientWidth - px(ps.paddingLeft) - px(ps.paddingRight);
    let height;
    if (phone) {
      // Its own bound, or 8 rows where that is less: the page scrolls.
      height = Math.max(px(cs.maxHeight) || Infinity, headHeight + Math.min(ROWS, N) * rowHeight + down + scrollBar());
    } else {
      height = panel.clientHeight - px(ps.paddingTop) - px(ps.paddingBottom);
      for (const child of panel.children) {
        if (child === scroll || !shown(child) || getComputedStyle(child).position === 'absolute') continue;
        height -= child.id === 'step-text' ? taken(child, px(getComputedStyle(child).minHeight)) : taken(child);
      }
    }
    // The pair counts pinned too where a column still fits beside them;
    // else they scroll, a column like the others (loose).
    const loose = M > 0 && width - across - scrollBar() - rowhead - pairs < Math.max(natural, pairs);
    const pinned = loose ? rowhead : rowhead + pairs;
    const count = loose ? M + 1 : M;  // the columns that scroll
    const widest = loose ? Math.ceil(Math.max(natural, pairs)) : natural;
    // Whole columns and rows, less the scroll bars that showing fewer
    // than all of them brings.
    let columns = count, rows = N, sideways = false, upright = false;
    for (let pass = 0; pass < 2; ++pass) {
      columns = Math.max(Math.min(count, 1), Math.min(count, Math.floor((width - across - (upright ? scrollBar() : 0) - pinned) / widest)));
      sideways = columns < count;
      rows = rowHeight > 0 ? Math.max(0, Math.min(N, Math.floor((height - down - (sideways ? scrollBar() : 0) - headHeight) / rowHeight))) : 0;
      upright = rows < N;
    }
    const column = sideways ? Math.floor((width - across - (upright ? scrollBar() : 0) - pinned) / columns) : widest;
    scroll.classList.add('fitted');
    scroll.classList.toggle('loose', loose);
    scroll.style.setProperty('--column-width', `${column}px`);
    scroll.style.setProperty('--pinned-top', `${headHeight}px`);
    scroll.style.setProperty('--pinned-left', `${pinned}px`);
    scroll.style.setProperty('--rowhead-width', `${rowhead}px`);
    if (sideways) scroll.style.width = `${pinned + columns * column + across + (upright ? scrollBar() : 0)}px`;
    scroll.style.height = `${headHeight + Math.max(rows, Math.min(N, 1)) * rowHeight + down + (sideways ? scrollBar() : 0)}px`;
    const table = { columns, rows, width: column, height: rowHeight, count, first: loose ? 0 : 1, M, N };
    // The words have what is left, in whole lines.
    const line = px(getComputedStyle(words).lineHeight);
    if (!phone && shown(words) && line > 0) {
      let room = panel.clientHeight - px(ps.paddingTop) - px(ps.paddingBottom) - taken(words, 0);
      for (const child of panel.children) {
        if (child !== words && shown(child) && getComputedStyle(child).position !== 'absolute') room -= taken(child);
      }
      words.style.flex = 'none';
      words.style.height = `${Math.max(1, Math.floor(room / line + 0.01)) * line}px`;
    }
    return table;
  }

  // Sets the type's size and what the panels give up (levels: { table,
  // code }, 0 to LEVELS each; 1 at either gives up what both do at 1),
  // and the stage's height: what the window leaves under what comes
  // before the panels; then the page holds what it holds (hold).
  function apply(size, levels, hold) {
    const root = document.documentElement;
    root.style.setProperty('--type', String(size));
    root.classList.toggle('larger', size > 1);
    root.classList.toggle('fit-1', levels.table + levels.code > 0);
    for (let l = 2; l <= LEVELS; ++l) {
      root.classList.toggle(`table-${l}`, levels.table >= l);
      root.classList.toggle(`code-${l}`, levels.code >= l);
    }
    root.style.setProperty('--controls-height', `${$('controls').offsetHeight}px`);
    root.style.setProperty('--pinned-height', `${$('controls').offsetHeight + $('glance').offsetHeight}px`);
    const rem = px(getComputedStyle(root).fontSize);
    const top = document.querySelector('main').getBoundingClientRect().top + window.scrollY;
    root.style.setProperty('--stage-height', `${Math.floor(Math.max(window.innerHeight - top - 0.6 * rem, 10 * rem))}px`);
    hold();
  }

  // What of the stage as it stands does not show what the class watches,
  // whole: 'table' (its rows, 8 or all, and a column; the words and
  // figures inside its panel), 'code' (the longest statement, the
  // variables inside the panel; or the trace's line, where the trace
  // shares the code's column), 'window' (the panels or the exercise's box
  // past the window).  None where all shows.
  function faults(fitted) {
    const found = new Set();
    const overflows = (panel) => {
      const p = box(panel);
      if (p.bottom > window.innerHeight + 0.5) found.add('window');
      const edge = p.bottom - px(getComputedStyle(panel).paddingBottom) + 0.5;
      return [...panel.children].some((child) => shown(child) && getComputedStyle(child).position !== 'absolute' && box(child).bottom > edge);
    };
    if (fitted && (fitted.rows < Math.min(ROWS, fitted.N) || fitted.columns < Math.min(1, fitted.count))) found.add('table');
    if (overflows($('table-panel'))) found.add('table');
    const code = $('code');
    let statement = 0;
    for (const li of code.querySelectorAll('li')) statement = Math.max(statement, li.offsetHeight);
    if (overflows($('code-panel')) || code.clientHeight < statement) found.add('code');
    const trace = $('trace');
    const line = trace.querySelector('.tl');
    if (overflows($('trace-panel')) || (line && trace.clientHeight < line.offsetHeight)) found.add('code');
    const quiz = $('quiz');
    if (!quiz.hidden && (box(quiz).bottom > window.innerHeight + 0.5 || quiz.scrollHeight > quiz.clientHeight + 1)) found.add('window');
    return found;
  }

  // The least each panel gives up for the stage to show whole at a
  // type's size, raised a level at a time where its panel does not;
  // null where even the most does not do.  Each table fitted on the way
  // goes to fitted.table.
  function levelsAt(size, hold, fitted) {
    const levels = { table: 0, code: 0 };
    for (;;) {
      apply(size, levels, hold);
      fitted.table = fitTable(false);
      const found = faults(fitted.table);
      if (found.size === 0) return levels;
      if (found.has('window') && found.size === 1) return null;
      let raised = false;
      for (const part of ['table', 'code']) {
        if (found.has(part) && levels[part] < LEVELS) {
          ++levels[part];
          raised = true;
        }
      }
      // A panel that cannot give more: the other gives what it can, as
      // they share the stage's height.
      if (!raised) {
        const other = levels.table < LEVELS ? 'table' : levels.code < LEVELS ? 'code' : null;
        if (other === null) return null;
        ++levels[other];
      }
    }
  }

  // Scrolls the table's box, a whole column or row at a time, so that
  // the candidate's cell (or else the current column) is in view, with a
  // column and a row of room beyond it where the box shows three or more;
  // where it is in view already nothing moves.  table: as fitted.
  function keepCandidateInView(table) {
    const scroll = $('table-scroll');
    const target = scroll.querySelector('td.candidate') || scroll.querySelector('th.current');
    if (!target || !table) return;
    const along = (at, first, shows, count) => {
      if (shows >= count) return 1;
      const room = shows >= 3 ? 1 : 0;
      if (at < first) return Math.max(1, at - room);
      if (at > first + shows - 1) return Math.min(count - shows + 1, at - shows + 1 + room);
      return first;
    };
    // The columns that scroll, counted from 1: the pair counts first where they do.
    const column = (target.tagName === 'TD' ? Number(target.dataset.column) : target.cellIndex - 1) - table.first + 1;
    const first = Math.round(scroll.scrollLeft / table.width) + 1;
    const left = (along(column, first, table.columns, table.count) - 1) * table.width;
    if (Math.abs(scroll.scrollLeft - left) >= 1) scroll.scrollLeft = left;
    if (target.tagName !== 'TD' || table.height === 0) return;
    const top = (along(Number(target.dataset.row), Math.round(scroll.scrollTop / table.height) + 1, table.rows, table.N) - 1) * table.height;
    if (Math.abs(scroll.scrollTop - top) >= 1) scroll.scrollTop = top;
  }

  // page: { hold() (the panels keep the size of the most they show: the
  // variables, the exercise's box; called once the type and the level are
  // set) }.
  function create(page) {
    // The table as fitted (fitTable) or null, the type's size as shown, and
    // what the stage was fitted for.
    const fitted = { table: null, factor: 1, key: '' };

    // Fits the stage to the window at the type's step, where what it was
    // fitted for (key) has changed, or always when force; returns whether
    // it did (the page then draws anew what page.hold drew to measure).
    function fit(step, key, force = false) {
      const wanted = STEPS[step];
      const now = `${key} ${step} ${window.innerWidth}x${window.innerHeight}`;
      if (!force && now === fitted.key) return false;
      fitted.key = now;
      const phone = getComputedStyle($('glance')).display !== 'none';
      fitted.factor = wanted;
      if (phone) {
        apply(wanted, { table: 0, code: 0 }, page.hold);
        fitted.table = fitTable(true);
      } else if (levelsAt(wanted, page.hold, fitted) === null) {
        // The largest type, in tenths, at which the stage shows whole;
        // the type as normal, giving up the most, where none does.
        let low = 10, high = Math.round(wanted * 10) - 1;
        while (low < high) {
          const mid = Math.ceil((low + high) / 2);
          if (levelsAt(mid / 10, page.hold, fitted) !== null) low = mid; else high = mid - 1;
        }
        fitted.factor = low / 10;
        if (levelsAt(fitted.factor, page.hold, fitted) === null) {
          apply(fitted.factor, { table: LEVELS, code: LEVELS }, page.hold);
          fitted.table = fitTable(false);
        }
      }
      // Shorter where the options are narrow (page.css: .more, .less).
      const said = [['more', 'type '], ['', `${fitted.factor}\u00d7`], ...(fitted.factor < wanted ? [['more', ' (as large as fits)'], ['less', ' (fits)']] : [])];
      const size = $('type-size');
      if (size.textContent !== said.map(([, text]) => text).join('')) {
        size.replaceChildren(...said.map(([kind, text]) => (kind ? PageDom.el('span', kind, text) : text)));
      }
      $('smaller').disabled = step === 0;
      $('larger').disabled = step === STEPS.length - 1;
      return true;
    }

    return { fit, keepCandidateInView: () => keepCandidateInView(fitted.table), fitted: () => fitted.table !== null, factor: () => fitted.factor };
  }

  return { STEPS, create };
})();
