// vortell in the page: the native tests' screen and code for a password, Esc,
// Ctrl-C, and the beep of a refused key through the page's audio.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  countKeys,
  exitCode,
  expectedScreen,
  keysTaken,
  openProgram,
  screen,
  startBrowser,
  until,
  waitForRow,
} from './harness.mjs';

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
  // A refused key last: the screen is sent to the page before its beep, so
  // once the beep is heard whatever the keys before it drew is shown.
  await page.keyboard.press('Tab');
  await until(() => page.evaluate(() => window.dosprogs.tones.length >= 2), "the refused key's beep");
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
    await countKeys(page);
    for (const [i, key] of c.keys.entries()) {
      if (key === 'Control+c') {
        await page.keyboard.down('Control');
        await page.keyboard.press('c');
        await page.keyboard.up('Control');
        await keysTaken(page, i + 1); // the break, taken as the program waits, before the next key
      } else {
        await page.keyboard.press(key);
      }
    }
    assert.equal(await exitCode(page), c.code, c.keys.join(' '));
    const shown = await screen(page);
    assert.deepEqual(shown.rows.slice(9, 9 + c.rows.length), c.rows, c.keys.join(' '));
    assert.deepEqual(shown.cursor, c.cursor, c.keys.join(' '));
    await page.close();
  }
});

// Heard in the page's audio output: every sample after the analyser, through
// a worklet on the audio thread. Each sound, once a 20 ms silence ends it, is
// posted: when it began (the context's seconds), its length and, from its sign
// changes, its pitch.
const BEEP_RECORDER = `
registerProcessor('beep-recorder', class extends AudioWorkletProcessor {
  first = -1; last = -1; previous = 0; changes = 0; changesToLast = 0;
  process([input]) {
    const samples = input[0] ?? [];
    for (let i = 0; i < samples.length; ++i) {
      const s = samples[i];
      const frame = currentFrame + i;
      const loud = Math.abs(s) > 0.01;
      if (this.first < 0) {
        if (!loud) continue;
        this.first = frame;
        this.changes = 0;
      }
      if (Math.sign(s) !== Math.sign(this.previous) && s !== 0) ++this.changes;
      this.previous = s;
      if (loud) {
        this.last = frame;
        this.changesToLast = this.changes - 1;
      } else if (frame - this.last > sampleRate / 50) {
        const seconds = (this.last - this.first + 1) / sampleRate;
        this.port.postMessage({ start: this.first / sampleRate, hertz: this.changesToLast / 2 / seconds, seconds });
        this.first = -1;
      }
    }
    return true;
  }
});`;

test('a refused key beeps at 250 Hz through the page audio, the screen untouched', async () => {
  const page = await atPrompt();
  await page.mouse.click(5, 5); // a gesture, which lets the page play sound
  await until(() => page.evaluate(() => window.dosprogs.analyser !== undefined), 'the page audio');
  // The sounds heard, and the audio clock as the page took each tone change.
  await page.evaluate(async (code) => {
    const a = window.dosprogs.analyser;
    const module = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
    await a.context.audioWorklet.addModule(module);
    const recorder = new AudioWorkletNode(a.context, 'beep-recorder');
    window.heard = [];
    recorder.port.onmessage = (e) => window.heard.push(e.data);
    a.connect(recorder).connect(a.context.destination);
    const { tones } = window.dosprogs;
    window.toneTakenAt = [];
    tones.push = (...changes) => {
      window.toneTakenAt.push(a.context.currentTime);
      return Array.prototype.push.apply(tones, changes);
    };
  }, BEEP_RECORDER);
  // A refused key (not printable), then the page's thread busy while the beep
  // is made: both its changes reach the page together, and the beep must
  // still last its 10 ms. That holds where the page took the second change
  // before the beep began to sound; where the machine held the page up past
  // that, the length says nothing, and another refused key is tried.
  const beep = await until(async () => {
    const count = await page.evaluate(() => {
      window.dosprogs.term.paste('\t');
      for (const end = performance.now() + 200; performance.now() < end;);
      return window.heard.length;
    });
    await until(() => page.evaluate((n) => window.heard.length > n, count), 'the beep in the audio output');
    const { tones, takenAt, heard } = await page.evaluate(() => ({
      tones: window.dosprogs.tones.slice(-2),
      takenAt: window.toneTakenAt.at(-1),
      heard: window.heard.at(-1),
    }));
    assert.deepEqual(
      tones.map((t) => t.hertz),
      [250, 0],
    );
    return takenAt < heard.start && heard;
  }, 'a beep whose changes the page took in time');
  assert.ok(beep.hertz > 180 && beep.hertz < 330, `heard ${beep.hertz} Hz for ${beep.seconds} s`);
  assert.ok(beep.seconds > 0.005 && beep.seconds < 0.05, `heard for ${beep.seconds} s`);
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
