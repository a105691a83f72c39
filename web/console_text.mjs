// The console as text for screen readers: its rows, each a line to read in
// order, in a polite live region, so that the rows that changed are announced
// and the text is met once when read. They follow the screen at most once a
// second so that a calculation's progress does not flood the speech; a row
// that did not change is left alone, and so not announced again.
//
// The widget's own screen-reader mode is not used: it announces only the
// characters written (so not the blanks a frame skips with cursor moves),
// keeps what is typed in its input box (vortell's password), and drops the
// text that on-screen keyboards and dictation insert without a key.
import { ANNOUNCE_EVERY_MS } from './pacing.mjs';

export function mirrorConsole(term, rowsElement) {
  const rows = [];
  for (let i = 0; i < term.rows; ++i) rows.push(rowsElement.appendChild(document.createElement('div')));
  let timer = null;
  let shownAt = -Infinity;

  function show() {
    timer = null;
    shownAt = performance.now();
    const buffer = term.buffer.active;
    rows.forEach((row, i) => {
      const text = buffer.getLine(i)?.translateToString(true).trimEnd() ?? '';
      if (row.textContent !== text) row.textContent = text;
    });
  }

  term.onWriteParsed(() => {
    if (timer === null) timer = setTimeout(show, Math.max(0, shownAt + ANNOUNCE_EVERY_MS - performance.now()));
  });
}
