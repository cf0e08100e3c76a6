// What of a page's parts a learner cannot see as it stands, for the tests
// of the layout: run in the page (tab.evaluate(unseen, items)), with items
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
