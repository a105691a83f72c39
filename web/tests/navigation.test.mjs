// The page by keyboard, screen reader and address: the way out of the console,
// the console and status as a screen reader gets them, Back, unknown names.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { answerTalumo, exitCode, openProgram, row, screen, startBrowser, until, waitForRow } from './harness.mjs';

let session;
before(async () => {
  session = await startBrowser();
});
after(() => session.close());

const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.className);
const listShown = (page) =>
  page.evaluate(() => ({
    run: window.dosprogs.run,
    runShown: !document.getElementById('run').hidden,
    about: document.querySelector('#menu .about').checkVisibility(),
    notice: document.getElementById('notice').checkVisibility() ? document.getElementById('notice').textContent : null,
  }));

const LIST_ALONE = { run: null, runShown: false, about: true, notice: null };

// Does `go`, which changes the page's address, and waits until the page's
// hashchange handler has followed it: a handler of the test's, added after
// the page's, has run.
async function navigate(page, go, what) {
  const before = await page.evaluate(() => {
    if (window.hashChanges === undefined) {
      window.hashChanges = 0;
      window.addEventListener('hashchange', () => ++window.hashChanges);
    }
    return window.hashChanges;
  });
  await go();
  await until(() => page.evaluate((n) => window.hashChanges > n, before), what);
}

// `key` pressed with `modifier` held.
async function chord(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

async function atVortellPrompt(page) {
  await until(async () => {
    const { rows, cursor } = await screen(page);
    return rows[9] === 'Podaj haslo:' && cursor.column === 14;
  }, 'the prompt');
}

test('Tab stays with the program; Ctrl+] leaves the console, and Tab does once the program ended', async () => {
  const page = await openProgram(session, 'vortell');
  await atVortellPrompt(page);
  // The page says how to leave, also as the console's description for a screen reader.
  const told = await page.$eval(
    '.xterm-helper-textarea',
    (t) => document.getElementById(t.getAttribute('aria-describedby')).textContent,
  );
  assert.match(told, /Ctrl\s*\+\s*\]/);
  await page.keyboard.press('Tab');
  await until(() => page.evaluate(() => window.dosprogs.tones.length >= 2), "the refused key's beep");
  assert.equal(await focused(page), 'xterm-helper-textarea');

  await chord(page, 'Control', ']');
  assert.equal(await focused(page), 'back');
  await chord(page, 'Shift', 'Tab');
  assert.equal(await focused(page), '', "the list's last link");
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('href')), '#stackdemo');

  await page.click('#screen');
  assert.equal(await focused(page), 'xterm-helper-textarea');
  await page.keyboard.press('Escape');
  assert.equal(await exitCode(page), 0);
  await chord(page, 'Shift', 'Tab');
  assert.equal(await focused(page), 'back');
  await chord(page, 'Shift', 'Tab');
  assert.equal(await focused(page), 'again');
  await page.keyboard.press('Enter'); // Run again, by keyboard alone
  await until(() => page.evaluate(() => window.dosprogs.run.state === 'running'), 'a new run');
  await atVortellPrompt(page);
  await page.close();
});

test("AltGr, which Windows reports as Ctrl+Alt, types the program's key: ']' of AltGr+9", async () => {
  const page = await openProgram(session, 'talumo', {
    beforeLoad: () => Object.defineProperty(navigator, 'platform', { get: () => 'Win32' }),
  });
  await waitForRow(page, 3, 'Podaj podstawe potegi  :');
  const cdp = await page.createCDPSession();
  const key = { modifiers: 3, key: ']', code: 'Digit9', windowsVirtualKeyCode: 57 }; // Alt and Ctrl
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: ']', unmodifiedText: '9', ...key });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
  await waitForRow(page, 3, 'Podaj podstawe potegi  : ]');
  assert.equal(await focused(page), 'xterm-helper-textarea');
  await page.close();
});

test("a screen reader gets the console's rows and the status line", async () => {
  const page = await openProgram(session, 'vortell');
  await atVortellPrompt(page);
  const texts = [];
  const walk = (node) => {
    if (node.name) texts.push(node.name);
    for (const child of node.children ?? []) walk(child);
  };
  await until(async () => {
    texts.length = 0;
    walk(await page.accessibility.snapshot());
    return texts.includes('Podaj haslo:');
  }, 'the prompt in the accessibility tree');
  assert.ok(texts.includes('vortell is running.'), texts.join(' | '));
  assert.equal(await page.$eval('#status', (e) => e.getAttribute('role')), 'status');
  // The rows are the live region that announces what changed: read, the text is met once.
  assert.equal(await page.$eval('#console-text', (e) => e.getAttribute('aria-live')), 'polite');
  const intro = texts.filter((t) => t.includes('Ten program demonstruje zasade dzialania kodu'));
  assert.deepEqual(intro, ['Ten program demonstruje zasade dzialania kodu'], texts.join(' | '));
  // The password typed, a capital last, is nowhere a screen reader looks.
  await page.keyboard.type('secreT');
  await until(async () => (await page.$eval('.xterm-helper-textarea', (t) => t.value)) === '', 'an empty input box');
  // Looked at once what the keys drew would be read: a refused key's beep
  // comes after it reached the page, and the rows for screen readers follow
  // the widget's.
  await page.keyboard.press('Tab');
  await until(() => page.evaluate(() => window.dosprogs.tones.length >= 2), "the refused key's beep");
  const { rows } = await screen(page);
  await until(
    () => page.$$eval('#console-text > div', (divs, rows) => divs.every((d, i) => d.textContent === rows[i]), rows),
    'the rows for screen readers to follow the screen',
  );
  assert.ok(!JSON.stringify(await page.accessibility.snapshot({ interestingOnly: false })).includes('secre'));
  await page.close();
});

test('a key that changes one row changes that row alone for a screen reader', async () => {
  const page = await openProgram(session, 'talumo');
  await waitForRow(page, 3, 'Podaj podstawe potegi  :');
  await until(
    () => page.$eval('#console-text', (e) => e.textContent.includes('Podaj podstawe potegi  :')),
    'the prompt in the rows for screen readers',
  );
  // Each row rewritten, its text before and after: a row rewritten unchanged would be announced again.
  await page.evaluate(() => {
    const rows = [...document.querySelectorAll('#console-text > div')];
    window.rewritten = [];
    new MutationObserver((records) => {
      for (const r of records) {
        const text = (nodes) => [...nodes].map((n) => n.textContent).join('');
        window.rewritten.push({ row: rows.indexOf(r.target), from: text(r.removedNodes), to: text(r.addedNodes) });
      }
    }).observe(document.getElementById('console-text'), { childList: true, subtree: true, characterData: true });
  });
  await page.keyboard.type('7');
  await until(
    () => page.$eval('#console-text', (e) => e.textContent.includes('Podaj podstawe potegi  : 7')),
    'the key in the rows for screen readers',
  );
  const rewritten = await page.evaluate(() => window.rewritten);
  assert.deepEqual(rewritten, [{ row: 2, from: 'Podaj podstawe potegi  :', to: 'Podaj podstawe potegi  : 7' }]);
  await page.close();
});

test('text an on-screen keyboard inserts without a key reaches the program', async () => {
  const page = await openProgram(session, 'talumo');
  await waitForRow(page, 3, 'Podaj podstawe potegi  :');
  await page.focus('.xterm-helper-textarea');
  const cdp = await page.createCDPSession();
  await cdp.send('Input.insertText', { text: '5' });
  await waitForRow(page, 3, 'Podaj podstawe potegi  : 5');
  await page.close();
});

test('Back ends the run and shows the list; the list alone shows no console', async () => {
  const page = await session.browser.newPage();
  await page.goto(session.url);
  await until(() => page.evaluate(() => window.dosprogs.loaded), 'the programs to load');
  assert.deepEqual(await listShown(page), LIST_ALONE);
  await page.click('#menu a[href="#talumo"]');
  await waitForRow(page, 3, 'Podaj podstawe potegi');
  await page.keyboard.type('2');
  await navigate(page, () => page.goBack(), "the browser's Back");
  assert.deepEqual(await listShown(page), LIST_ALONE);
  await page.keyboard.press('Enter'); // reaches no program
  await page.click('#menu a[href="#talumo"]');
  await until(async () => (await screen(page)).rows[2] === 'Podaj podstawe potegi  :', 'a fresh prompt');
  // "Back to the list" leaves no run behind it in the history.
  await navigate(page, () => page.click('#back'), '"Back to the list"');
  assert.deepEqual(await listShown(page), LIST_ALONE);
  await navigate(page, () => page.goBack(), "the browser's Back from the list");
  assert.deepEqual(await listShown(page), LIST_ALONE);
  await page.close();
});

test('a run left while it calculates stops; the page answers meanwhile', async () => {
  const page = await openProgram(session, 'talumo');
  await answerTalumo(page, 1, 100000000);
  await page.keyboard.press('Enter');
  await until(async () => (await row(page, 2)).includes('%'), 'progress');
  assert.equal(page.workers().length, 1, 'the run works in a worker of its own');
  // The page's thread is free while the program works: the list's link answers at once.
  await page.click('#menu a[href="#kevrid"]');
  await waitForRow(page, 3, 'Podaj argument :');
  await until(() => page.workers().length === 1, "the left run's worker stopped");
  await page.goBack(); // to talumo's address: a fresh run
  await waitForRow(page, 3, 'Podaj podstawe potegi');
  await page.goBack();
  await until(() => page.workers().length === 0, 'no worker once the list shows');
  await page.close();
});

test('an unknown name shows the list with a line saying so', async () => {
  for (const name of ['foo', 'TALUMO', '%E0']) {
    const page = await session.browser.newPage();
    await page.goto(`${session.url}#${name}`);
    const shown = await listShown(page);
    assert.equal(shown.run, null, name);
    assert.equal(shown.runShown, false, name);
    assert.equal(shown.about, true, name);
    assert.ok(shown.notice?.includes(`"${name}"`), `${name}: ${shown.notice}`);
    await page.close();
  }
});
