// Text entered through an input method (a composition, then its commit) and
// inserted by an on-screen keyboard: the program gets it, and none of it is
// drawn, left in an input box, in the page or in the accessibility tree.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { exitCode, openProgram, screen, startBrowser, until, waitForRow } from './harness.mjs';

let session;
before(async () => {
  session = await startBrowser();
});
after(() => session.close());

async function atPrompt(page) {
  await until(async () => {
    const { rows, cursor } = await screen(page);
    return rows[9] === 'Podaj haslo:' && cursor.column === 14;
  }, 'the prompt');
}

// Where `text` could be found: the page's markup and text, every input box,
// the accessibility tree (ignored nodes too), the console's rows.
async function placesHolding(page, cdp, text) {
  const inPage = await page.evaluate((text) => {
    const found = [];
    if (document.documentElement.outerHTML.includes(text)) found.push('markup');
    if (document.body.innerText.includes(text)) found.push('page text');
    for (const box of document.querySelectorAll('input, textarea')) {
      if (box.value.includes(text)) found.push(`input box ${box.className}`);
    }
    return found;
  }, text);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  if (JSON.stringify(nodes).includes(text)) inPage.push('accessibility tree');
  if ((await screen(page)).rows.join('\n').includes(text)) inPage.push('console');
  return inPage;
}

test('a password composed and committed reaches vortell and is nowhere on the page', async () => {
  const page = await openProgram(session, 'vortell');
  await atPrompt(page);
  await page.focus('.xterm-helper-textarea');
  const cdp = await page.createCDPSession();
  const password = 'qzxjv';
  for (let n = 1; n <= password.length; ++n) {
    const text = password.slice(0, n);
    await cdp.send('Input.imeSetComposition', { text, selectionStart: n, selectionEnd: n });
    if (n >= 2) assert.deepEqual(await placesHolding(page, cdp, text), [], `composing "${text}"`);
  }
  await cdp.send('Input.insertText', { text: password });
  // The commit is taken once the program has it: a key after it ends the entry.
  await page.keyboard.press('Enter');
  await waitForRow(page, 12, 'Haslo przed kodowaniem: ');
  const { rows } = await screen(page);
  assert.equal(rows[11], `Haslo przed kodowaniem: ${password}`);
  assert.equal(await exitCode(page), 0);
  // The program itself shows it now; the page's own places are empty.
  const boxes = await page.$$eval('input, textarea, .composition-view', (all) =>
    all.map((e) => e.value ?? e.textContent).filter((v) => v !== ''),
  );
  assert.deepEqual(boxes, []);
  await page.close();
});

test("a composition committed with other text, a dead key and a phone's keyboard each type what they commit", async () => {
  const cases = [
    // Composed, then committed as the input method chose.
    {
      steps: [
        ['compose', 'ab'],
        ['commit', 'xy'],
      ],
      typed: 'xy',
    },
    // A dead key's tilde, composed with the next key (a space: the tilde alone).
    { steps: [['dead'], ['compose', '~'], ['commit', '~'], ['insert', 'z']], typed: '~z' },
    // A phone's keyboard: each letter's text within a key the input method takes (229).
    {
      steps: [
        ['ime key', 'k'],
        ['ime key', 'l'],
      ],
      typed: 'kl',
    },
  ];
  for (const { steps, typed } of cases) {
    const page = await openProgram(session, 'vortell');
    await atPrompt(page);
    await page.focus('.xterm-helper-textarea');
    const cdp = await page.createCDPSession();
    for (const [what, text] of steps) {
      if (what === 'dead') {
        const key = { key: 'Dead', code: 'Backquote', modifiers: 8, windowsVirtualKeyCode: 192 };
        await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key });
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
      } else if (what === 'ime key') {
        const key = { key: 'Unidentified', windowsVirtualKeyCode: 229 };
        await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key });
        await cdp.send('Input.insertText', { text });
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
      } else if (what === 'compose') {
        await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
      } else {
        await cdp.send('Input.insertText', { text });
      }
    }
    await page.keyboard.press('Enter');
    await waitForRow(page, 12, 'Haslo przed kodowaniem: ');
    assert.equal((await screen(page)).rows[11], `Haslo przed kodowaniem: ${typed}`, JSON.stringify(steps));
    assert.equal(await page.$eval('.xterm-helper-textarea', (t) => t.value), '');
    await page.close();
  }
});
