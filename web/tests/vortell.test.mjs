// vortell in the page: the native tests' screen and code for a password, Esc,
// Ctrl-C, and the beep of a refused key through the page's audio.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { exitCode, expectedScreen, openProgram, screen, sleep, startBrowser, until, waitForRow } from './harness.mjs';

const SEPARATOR = '\u2500'.repeat(49);
let session;
before(async () => {
  session = await startBrowser();
});
after(() => session.close());

async function atPrompt() {
  const page = await openProgram(session, 'vortell');
  await waitForRow(page, 10, 'Podaj haslo:');
  await until(async () => {
    const { cursor } = await screen(page);
    return cursor.row === 10 && cursor.column === 14;
  }, 'the cursor after the prompt');
  return page;
}

test('a password and its code, as natively', async () => {
  const expected = await expectedScreen('vortell', 'haslo123');
  const page = await atPrompt();
  await page.keyboard.type('Haslo12x');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('3');
  await sleep(300);
  let shown = await screen(page);
  assert.equal(shown.rows[9], 'Podaj haslo:');
  assert.equal(shown.rows[10], '');
  assert.deepEqual(shown.cursor, { row: 10, column: 14 });
  await page.keyboard.press('Enter');
  assert.equal(await exitCode(page), 0);
  shown = await screen(page);
  assert.equal(shown.rows.length, 25);
  assert.equal(await page.evaluate(() => window.dosprogs.term.cols), 80);
  assert.equal(shown.rows.map((r) => `${r}\n`).join(''), expected);
  assert.deepEqual(shown.cursor, { row: 21, column: 1 });
  assert.deepEqual(page.foreign, [], 'nothing fetched from outside the site');
  assert.deepEqual(page.errors, []);
});

test('a password pasted with its Enter gives the code of all 20 characters', async () => {
  const page = await atPrompt();
  await page.evaluate(() => window.dosprogs.term.paste('zaq12wsxcde34rfvbgt5\r'));
  assert.equal(await exitCode(page), 0);
  const shown = await screen(page);
  assert.equal(shown.rows[11], 'Haslo przed kodowaniem: zaq12wsxcde34rfvbgt5');
  assert.equal(shown.rows[12], 'Haslo po kodowaniu    : l|g">}xbxo}8$wm```r!');
});

test('keys typed while the program starts are flushed when the entry begins, as natively', async () => {
  const page = await openProgram(session, 'vortell', {
    state: 'starting',
    beforeLoad: () => {
      // The program's code held back until the test lets it go.
      window.heldCode = new Promise((release) => (window.releaseCode = release));
      for (const name of ['compileStreaming', 'compile']) {
        const original = WebAssembly[name];
        WebAssembly[name] = (...args) => window.heldCode.then(() => original.apply(WebAssembly, args));
      }
    },
  });
  await page.keyboard.type('abc\r');
  await page.evaluate(() => window.releaseCode());
  await waitForRow(page, 10, 'Podaj haslo:');
  await until(async () => (await screen(page)).cursor.column === 14, 'the cursor after the prompt');
  await page.keyboard.type('xyz\r');
  assert.equal(await exitCode(page), 0);
  assert.equal((await screen(page)).rows[11], 'Haslo przed kodowaniem: xyz');
});

test('Esc abandons at once and Ctrl-C ends with 255', async () => {
  const cases = [
    {
      keys: ['a', 'b', 'c', 'Escape'],
      code: 0,
      rows: ['Podaj haslo:', SEPARATOR, 'Program przerwany!', '', ''],
      cursor: { row: 13, column: 1 },
    },
    {
      keys: ['a', 'Control+c', 'b', 'Enter'],
      code: 255,
      rows: ['Podaj haslo:', '^C', ''],
      cursor: { row: 12, column: 1 },
    },
  ];
  for (const c of cases) {
    const page = await atPrompt();
    for (const key of c.keys) {
      if (key === 'Control+c') {
        await page.keyboard.down('Control');
        await page.keyboard.press('c');
        await page.keyboard.up('Control');
        await sleep(200);
      } else {
        await page.keyboard.press(key);
      }
    }
    assert.equal(await exitCode(page, 5000), c.code, c.keys.join(' '));
    const shown = await screen(page);
    assert.deepEqual(shown.rows.slice(9, 9 + c.rows.length), c.rows, c.keys.join(' '));
    assert.deepEqual(shown.cursor, c.cursor, c.keys.join(' '));
    await page.close();
  }
});

test('a refused key beeps at 250 Hz through the page audio, the screen untouched', async () => {
  const page = await atPrompt();
  // The analyser holds the last 0.7 s of output. A watcher in the page keeps
  // the first look that holds the whole beep, silence on both sides; its sign
  // changes give the pitch.
  await page.evaluate(() => {
    const watch = setInterval(() => {
      const a = window.dosprogs.analyser;
      if (!a) return;
      const samples = new Float32Array(a.fftSize);
      a.getFloatTimeDomainData(samples);
      const loud = samples.map((s, i) => (Math.abs(s) > 0.01 ? i : -1)).filter((i) => i >= 0);
      if (loud.length < 2 || loud[0] === 0 || loud[loud.length - 1] === samples.length - 1) return;
      let changes = 0;
      for (let i = loud[0] + 1; i <= loud[loud.length - 1]; ++i) {
        if (Math.sign(samples[i]) !== Math.sign(samples[i - 1]) && samples[i] !== 0) ++changes;
      }
      const seconds = (loud[loud.length - 1] - loud[0] + 1) / a.context.sampleRate;
      window.heardBeep = { hertz: changes / 2 / seconds, seconds };
      clearInterval(watch);
    }, 50);
  });
  await page.mouse.click(5, 5); // a gesture, which lets the page play sound
  // A refused key (not printable), then the page's thread busy while the beep
  // is made: both its changes reach the page together, and the beep must
  // still last its 10 ms.
  await page.evaluate(() => {
    window.dosprogs.term.paste('\t');
    for (const end = performance.now() + 200; performance.now() < end;);
  });
  await until(() => page.evaluate(() => window.dosprogs.tones.length >= 2), 'the beep');
  const tones = await page.evaluate(() => window.dosprogs.tones);
  assert.deepEqual(
    tones.map((t) => t.hertz),
    [250, 0],
  );
  const heard = await until(() => page.evaluate(() => window.heardBeep), 'the beep in the audio output', 5000);
  assert.ok(heard.hertz > 180 && heard.hertz < 330, `heard ${heard.hertz} Hz for ${heard.seconds} s`);
  assert.ok(heard.seconds > 0.005 && heard.seconds < 0.05, `heard for ${heard.seconds} s`);
  const shown = await screen(page);
  assert.equal(shown.rows[9], 'Podaj haslo:');
  assert.deepEqual(shown.cursor, { row: 10, column: 14 });
  await page.keyboard.press('Escape');
  assert.equal(await exitCode(page), 0);
});

test('where the page may not play sound, a beep is silent and the program goes on', async () => {
  const page = await openProgram(session, 'vortell', {
    beforeLoad: () => {
      window.AudioContext = function refused() {
        throw new DOMException('audio refused', 'NotAllowedError');
      };
    },
  });
  await waitForRow(page, 10, 'Podaj haslo:');
  await page.keyboard.press('Tab');
  await until(() => page.evaluate(() => window.dosprogs.tones.length >= 2), 'the beep');
  await page.keyboard.press('Escape');
  assert.equal(await exitCode(page), 0);
  assert.equal((await screen(page)).rows[11], 'Program przerwany!');
  assert.deepEqual(page.errors, []);
});
