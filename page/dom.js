// What the page's drawing scripts (page/editor.js, page/page.js) share: an
// element by its id, and a new element with its class and its text.
'use strict';

const PageDom = (() => {
  const $ = (id) => document.getElementById(id);
  const el = (tag, className, text) => {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  };
  return { $, el };
})();
