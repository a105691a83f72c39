// Floods of keys in the page, as in a terminal: a paste far past what the
// keyboard keeps ends within its bound, with one beep of the buffer's own,
// and what a program can use reaches it whole.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { exitCode, openProgram, screen, startBrowser, until, waitForRow } from './harness.mjs';

const KEPT = 15 + 256; // the keystrokes the program sees, and those behind them
const PASSWORD = 20;
let session;
before(async () => {
  session = await startBrowser();
});
after(() => session.close());

const tones = (page) => page.evaluate(() => window.dosprogs.tones.map((t) => t.hertz));

test('10,000 keys pasted at the password, then Esc: the keys kept are refused, the rest dropped', async () => {
  const page = await openProgram(session, 'vortell');
  await waitForRow(page, 10, 'Podaj haslo:');
  await until(async () => (await screen(page)).cursor.column === 14, 'the cursor after the prompt');
  const pasted = Date.now();
  await page.evaluate(() => window.dosprogs.term.paste('p'.repeat(10000)));
  // Well into the keys kept, an Esc typed after the paste.
  await until(async () => (await tones(page)).filter((h) => h === 250).length >= 100, 'a hundred refusals', 120000);
  const escaped = Date.now();
  await page.keyboard.press('Escape');
  assert.equal(await exitCode(page, 120000), 0);
  const ended = Date.now();
  assert.equal((await screen(page)).rows[11], 'Program przerwany!');
  const played = await tones(page);
  const refused = played.filter((h) => h === 250).length;
  assert.equal(played.filter((h) => h === 800).length, 1, "one beep of the buffer's own");
  // A paste is one arrival in the page: exactly the keys kept past the 20th.
  assert.equal(refused, KEPT - PASSWORD);
  console.log(
    `refused ${refused}, ended ${(ended - pasted) / 1000} s after the paste, ${(ended - escaped) / 1000} s after the Esc`,
  );
});

test("blanks, the base and the exponent pasted in one give talumo's listing", async () => {
  const page = await openProgram(session, 'talumo');
  await waitForRow(page, 3, 'Podaj podstawe potegi  :');
  await page.evaluate(() => window.dosprogs.term.paste(`${' '.repeat(100)}2\r10\r`));
  await waitForRow(page, 5, '1024');
  await page.keyboard.press('x');
  assert.equal(await exitCode(page), 0);
  assert.ok(!(await tones(page)).includes(800), 'nothing dropped');
});
