// The page itself: its program list and #name start, the graphics files as the
// native build makes them, the largest factorial's file as natively, a new run
// from scratch after an ended one, no trace kept unless asked for.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  NATIVE_BIN,
  SITE,
  canvas,
  download,
  exitCode,
  openProgram,
  row,
  runNative,
  screen,
  startBrowser,
  until,
  waitForRow,
} from './harness.mjs';

let session;
before(async () => {
  session = await startBrowser();
});
after(() => session.close());

test("the graphics files of the site are the native build's, byte for byte", async () => {
  for (const name of ['EGAVGA.BGI', 'LITT.CHR']) {
    assert.deepEqual(await readFile(join(SITE, name)), await readFile(join(NATIVE_BIN, name)), name);
  }
});

test('the list offers the four programs; choosing one starts it', async () => {
  const page = await session.browser.newPage();
  await page.goto(session.url);
  const links = await page.$$eval('#menu a', (as) => as.map((a) => a.getAttribute('href')));
  assert.deepEqual(links, ['#talumo', '#kevrid', '#vortell', '#stackdemo']);
  assert.equal(await page.evaluate(() => window.dosprogs.run), null, 'nothing runs before a choice');
  await page.click('#menu a[href="#kevrid"]');
  await waitForRow(page, 3, 'Podaj argument :');
  await page.keyboard.type('5');
  await page.keyboard.press('Enter');
  await waitForRow(page, 5, '120');
  await page.click('#menu a[href="#kevrid"]'); // the same again: a new run
  await waitForRow(page, 3, 'Podaj argument :');
  assert.equal(await row(page, 5), '');
  await page.close();
});

test('a program whose code the browser refuses says it could not start, and offers to run again', async () => {
  const page = await openProgram(session, 'kevrid', {
    state: 'ended',
    beforeLoad: () => {
      WebAssembly.compileStreaming = WebAssembly.compile = () => Promise.reject(new Error('refused'));
    },
  });
  assert.equal(await page.$eval('#status', (e) => e.textContent), 'kevrid could not start.');
  assert.equal(await page.$eval('#again', (e) => e.hidden), false);
  assert.match((await screen(page)).rows.join('\n'), /kevrid could not start: Error: refused/);
  await page.close();
});

test('once loaded, the page runs its programs with the network gone', async () => {
  const page = await session.browser.newPage();
  await page.goto(session.url);
  await until(() => page.evaluate(() => window.dosprogs.loaded), 'the programs to load');
  await page.setOfflineMode(true);
  await page.click('#menu a[href="#vortell"]');
  await waitForRow(page, 10, 'Podaj haslo:');
  await page.keyboard.press('Escape');
  assert.equal(await exitCode(page), 0);
  assert.equal((await screen(page)).rows[11], 'Program przerwany!');
  await page.close();
});

test('kevrid 4639!: the file as the native one; the next run starts afresh', async () => {
  const dir = await mkdtemp(join(tmpdir(), 'dosprogs-native-'));
  let expected;
  try {
    assert.equal(
      await runNative('kevrid', dir, [
        { row: 3, text: 'Podaj argument :' },
        { send: '4639\r' },
        { file: 'KEVRID.TXT' },
        { send: '\r' },
      ]),
      0,
    );
    expected = await readFile(join(dir, 'KEVRID.TXT'));
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
  const page = await openProgram(session, 'kevrid');
  await waitForRow(page, 3, 'Podaj argument :');
  await page.keyboard.type('4639');
  await page.keyboard.press('Enter');
  // The listing's last row, the file's last line: a key now ends the run, not the calculation.
  await waitForRow(page, 25, expected.toString('latin1').split('\r\n').at(-1));
  assert.equal(await row(page, 3), 'Ilosc cyfr w wyniku : 14997');
  await page.keyboard.press('Enter');
  assert.equal(await exitCode(page), 0);
  assert.match(await page.$eval('#status', (s) => s.textContent), /exit code 0/);
  assert.deepEqual(await download(page, 'KEVRID.TXT'), expected);

  await page.click('#again');
  await waitForRow(page, 3, 'Podaj argument :');
  const { rows } = await screen(page);
  assert.deepEqual(rows.slice(3), Array(22).fill(''), 'a fresh screen');
  await page.close();
});

// Before the page loads: the messages its runs' workers post, by type (a
// frame as "frame summed" when it carries its status bar's sum).
function watchWorkers() {
  window.workerMessages = [];
  window.Worker = class extends Worker {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', ({ data }) =>
        window.workerMessages.push(data.type === 'frame' && data.bar !== undefined ? 'frame summed' : data.type),
      );
    }
  };
}

test("a user's page traces nothing: no key stamped, no frame summed, no speaker output kept", async () => {
  for (const tracing of [false, true]) {
    const page = await openProgram(session, 'stackdemo', { tracing, beforeLoad: watchWorkers });
    assert.equal(await page.evaluate(() => window.dosprogs.tracing), tracing);
    await page.evaluate(() => (window.dosprogs.trace = []));
    const { move } = await canvas(page);
    await move(600, 30);
    // In its loop: the status bar's title under the pointer, from a frame.
    const title = () => page.$eval('#canvas-title', (e) => e.textContent);
    await until(async () => (await title()) === 'Status bar: Status Bar, Id: 000', 'the title in the status bar');
    await page.mouse.down(); // a gesture: the page's audio starts
    await page.mouse.up();
    await page.keyboard.press('a'); // ends stackdemo: every message of the run is in by its end
    assert.equal(await exitCode(page), 0);
    const seen = await page.evaluate(() => ({
      messages: window.workerMessages,
      trace: window.dosprogs.trace.length > 0,
      analyser: window.dosprogs.analyser !== null,
    }));
    const expected = { stamp: tracing, 'frame summed': tracing, frame: !tracing };
    for (const [type, posted] of Object.entries(expected))
      assert.equal(seen.messages.includes(type), posted, `tracing ${tracing}: ${type}`);
    assert.equal(seen.trace, tracing, `tracing ${tracing}: the trace`);
    assert.equal(seen.analyser, tracing, `tracing ${tracing}: the speaker's output`);
    await page.close();
  }
});
