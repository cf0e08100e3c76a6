// What the page's drawing scripts (and the class's teacher's page) share:
// an element by its id, a new element with its class and its text, the
// scroll that brings an element into the box that scrolls it, and on a
// phone into the window, a file handed to the browser to download.
'use strict';

const PageDom = (() => {
  const $ = (id) => document.getElementById(id);
  const el = (tag, className, text) => {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  };

  // Scrolls box, which holds target, so that target is inside the part of
  // the box that shows, clear of what is pinned at its top and left edges
  // (pinned.top, pinned.left, in pixels), with room pinned.margin around it
  // where it has to move.  Where target is in view already nothing moves,
  // so that the box does not jump from one step to the next.  Measured on
  // the screen, not by offsets, which count from whatever is positioned.
  function keepInBox(box, target, pinned = {}) {
    const { top = 0, left = 0, margin = 4 } = pinned;
    const b = box.getBoundingClientRect();
    const t = target.getBoundingClientRect();
    const view = {
      top: b.top + box.clientTop + top, bottom: b.top + box.clientTop + box.clientHeight,
      left: b.left + box.clientLeft + left, right: b.left + box.clientLeft + box.clientWidth,
    };
    // A target larger than the view shows its start.
    const room = (size, start, end) => Math.max(0, Math.min(margin, (end - start - size) / 2));
    const mv = room(t.height, view.top, view.bottom);
    if (t.top < view.top || t.height > view.bottom - view.top) box.scrollTop += t.top - view.top - mv;
    else if (t.bottom > view.bottom) box.scrollTop += t.bottom - view.bottom + mv;
    const mh = room(t.width, view.left, view.right);
    if (t.left < view.left || t.width > view.right - view.left) box.scrollLeft += t.left - view.left - mh;
    else if (t.right > view.right) box.scrollLeft += t.right - view.right + mh;
  }

  // On a phone the page scrolls, under its pinned strip (#glance): what
  // asks or answers the learner is brought into the window there, the
  // least way.  Wider, the page keeps still: its panels fit the window.
  function keepInWindow(target) {
    if ($('glance').offsetParent !== null) target.scrollIntoView({ block: 'nearest' });
  }

  // Hands blob to the browser as a file to download, named name.
  function download(blob, name) {
    const a = el('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }

  return { $, el, keepInBox, keepInWindow, download };
})();
