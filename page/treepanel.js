// The search tree up to the line shown (page/tree.js), drawn, with what the
// page has shown past it greyed: a node clicked leaves the rest in view.
// The tree is one Tab stop, its nodes a tree of the usual keys: the node
// last moved to keeps the focus and the Tab stop from one drawing to the
// next, else the node where the search is.  page/page.js creates it; the
// steps that a better bound never takes are the lesson's to say
// (page/boundspanel.js).
'use strict';

const PageTreePanel = (() => {
  const { $, el } = PageDom;
  const LIMIT = 300;  // nodes drawn whole; past it, finished subtrees are one node each

  // The tree's nodes that show, in order.
  const items = () => [...$('tree').querySelectorAll('[role="treeitem"]:not([hidden])')];

  // Hides the nodes under a node closed.
  function showOpen() {
    let closedAt = Infinity;  // the level of the closed node whose subtree this is
    for (const li of $('tree').querySelectorAll('[role="treeitem"]')) {
      const level = Number(li.getAttribute('aria-level'));
      if (level <= closedAt) closedAt = Infinity;
      li.hidden = level > closedAt;
      if (closedAt === Infinity && li.getAttribute('aria-expanded') === 'false') closedAt = level;
    }
  }

  // The node of item, at its level among items (its siblings): named by
  // what it shows, then its states in words.  at: { tree, view, s, n (the
  // line shown), upTo (the furthest line shown), lesson, closed }.
  function nodeOf(at, item, place, count, level) {
    const { tree, view, s, n, upTo, lesson } = at;
    const id = item.node;
    const kind = tree.kind[id];
    const greyed = item.collapsed ? lesson.greyedIn(id) : '';
    const text = PageTree.label(tree, id, item.future ? upTo : n) + (item.collapsed ? ` \u2014 ${PageTree.summary(tree, id)}` : '');
    const node = el('span', 'node ' + ['start', 'forward', 'complete', 'rejected'][kind], text);
    node.dataset.line = tree.line[id];
    const states = [];
    if (greyed) {
      node.append('; ', el('span', 'greyed', greyed.short));
      states.push(greyed.long);
    }
    if (item.collapsed) node.classList.add('collapsed');
    if (kind === PageTree.KIND.complete && tree.best[id] && tree.value[id] === s.bestTotal && !item.future) node.classList.add('best');
    if (kind === PageTree.KIND.forward && view.open.has(id)) { node.classList.add('open'); states.push('on the search\u2019s path'); }
    if (id === view.current) { node.classList.add('now'); states.push('where the search is'); }
    if (item.future) { node.classList.add('future'); states.push('later in the search'); }
    const unvisited = lesson.unvisited(id);
    if (unvisited) { node.classList.add('unvisited'); states.push(unvisited); }
    node.id = `tree-node-${id}`;
    const said = el('span', 'visually-hidden', `${states.length > 0 ? ', ' + states.join(', ') : ''}: go to line ${tree.line[id]}`);
    said.id = `tree-said-${id}`;
    const li = el('li');
    li.setAttribute('role', 'treeitem');
    li.setAttribute('aria-labelledby', `${node.id} ${said.id}`);
    li.setAttribute('aria-level', String(level));
    li.setAttribute('aria-setsize', String(count));
    li.setAttribute('aria-posinset', String(place + 1));
    li.style.setProperty('--level', String(level - 1));
    if (item.children.length > 0) li.setAttribute('aria-expanded', String(!at.closed.has(id)));
    if (id === view.current) li.setAttribute('aria-current', 'step');
    li.dataset.node = id;
    li.tabIndex = -1;
    li.append(node, said);
    return li;
  }

  // page: { tree(), line() (the line shown), upTo() (the furthest line the
  // tree shows: the horizon, or the line shown while a question waits),
  // lesson (treeNote, greyedIn, unvisited: page/lesson.js), go(n) (a jump
  // to line n) }.
  function create(page) {
    // The node last moved to, and the nodes closed (tree node ids).
    const state = { focus: -1, closed: new Set() };

    function draw(s) {
      const box = $('tree');
      box.replaceChildren();
      const tree = page.tree();
      const n = page.line();
      const upTo = page.upTo();
      const view = PageTree.visible(tree, n, LIMIT, upTo);
      if (!view.whole) box.append(el('p', 'note', 'Finished subtrees are drawn as one node each, with their counts.'));
      const greyNote = page.lesson.treeNote(n);
      if (greyNote) box.append(el('p', 'note', greyNote));
      if (view.children.length === 0) {
        box.append(el('p', 'note', 'No step of the search yet: the tree grows from here as rows take columns.'));
        return;
      }
      // One list, each node with its level, and its place among its siblings,
      // so that a node is named by what it shows and nothing of its subtree.
      const ul = el('ul');
      ul.setAttribute('role', 'tree');
      ul.setAttribute('aria-label', 'The search tree up to this line: the arrow keys move, Enter goes to the line of a node');
      const at = { tree, view, s, n, upTo, lesson: page.lesson, closed: state.closed };
      const add = (list, level) => list.forEach((item, place) => {
        ul.append(nodeOf(at, item, place, list.length, level));
        add(item.children, level + 1);
      });
      add(view.children, 1);
      box.append(ul);
      showOpen();
      const stop = items().find((li) => Number(li.dataset.node) === state.focus)
        || box.querySelector('li[aria-current="step"]') || items()[0];
      if (stop) stop.tabIndex = 0;
    }

    function focusItem(li) {
      if (!li) return;
      for (const other of $('tree').querySelectorAll('[role="treeitem"][tabindex="0"]')) other.tabIndex = -1;
      li.tabIndex = 0;
      state.focus = Number(li.dataset.node);
      li.focus();
      PageDom.keepInBox($('tree'), li.querySelector('.node'), { margin: 8 });
    }

    function setOpen(li, open) {
      const id = Number(li.dataset.node);
      if (open) state.closed.delete(id); else state.closed.add(id);
      li.setAttribute('aria-expanded', String(open));
      showOpen();
    }

    // The keys of a tree: up and down the nodes that show, Home and End the
    // first and last, right opens a node or goes to its first child, left
    // closes it or goes to its parent; Enter goes to the node's line and
    // leaves the focus where it is.
    function key(e) {
      const li = e.target.closest('[role="treeitem"]');
      if (!li || e.altKey || e.ctrlKey || e.metaKey) return;
      const shown = items();
      const at = shown.indexOf(li);
      const level = Number(li.getAttribute('aria-level'));
      const expanded = li.getAttribute('aria-expanded');
      let to = null;
      switch (e.key) {
        case 'ArrowDown': to = shown[at + 1]; break;
        case 'ArrowUp': to = shown[at - 1]; break;
        case 'Home': to = shown[0]; break;
        case 'End': to = shown[shown.length - 1]; break;
        case 'ArrowRight':
          if (expanded === 'false') setOpen(li, true);
          else if (expanded === 'true') to = shown[at + 1];
          break;
        case 'ArrowLeft':
          if (expanded === 'true') setOpen(li, false);
          else to = shown.slice(0, at).reverse().find((p) => Number(p.getAttribute('aria-level')) === level - 1);
          break;
        case 'Enter':
          state.focus = Number(li.dataset.node);
          page.go(Number(li.querySelector('.node').dataset.line));
          break;
        default: return;
      }
      e.preventDefault();
      e.stopPropagation();
      if (to) focusItem(to);
    }

    $('tree').addEventListener('click', (e) => {
      const node = e.target.closest('[data-line]');
      if (!node) return;
      state.focus = Number(node.closest('[role="treeitem"]').dataset.node);
      page.go(Number(node.dataset.line));
    });
    $('tree').addEventListener('keydown', key);

    return {
      draw,
      // Scrolls the tree so that the node where the search is, when it is
      // out of view, comes to the middle of the box.
      keepInView() {
        const box = $('tree');
        const now = box.querySelector('.now');
        if (now && now.offsetParent !== null) PageDom.keepInBox(box, now, { margin: box.clientHeight / 2 });
      },
      // A new trace: no node moved to, none closed.
      reset() {
        state.focus = -1;
        state.closed.clear();
      },
    };
  }

  return { create };
})();
