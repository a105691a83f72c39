// talumo in the page: 2^100 with its file downloaded and compared byte for
// byte with the native program's, and interruptions that keep the earlier file.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  answerTalumo,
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

const TITLE = 'TALUMO v1.1 - (c) Pracownia Obliczen 2026';
let session;
before(async () => {
  session = await startBrowser();
});
after(() => session.close());

async function enter(page, base, exponent) {
  await answerTalumo(page, base, exponent);
  await page.keyboard.press('Enter');
}

async function nativeFile(base, exponent) {
  const dir = await mkdtemp(join(tmpdir(), 'dosprogs-native-'));
  try {
    const code = await runNative('talumo', dir, [
      { row: 3, text: 'Podaj podstawe potegi  :' },
      { send: `${base}\r` },
      { row: 4, text: 'Podaj wykladnik potegi :' },
      { send: `${exponent}\r` },
      { file: 'TALUMO.TXT' },
      { send: 'x' },
    ]);
    assert.equal(code, 0, 'the native talumo');
    return await readFile(join(dir, 'TALUMO.TXT'));
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

test('a paste longer than the keyboard buffer fills the number line as pasted', async () => {
  const page = await openProgram(session, 'talumo');
  await waitForRow(page, 3, 'Podaj podstawe potegi  :');
  const digits = '0123456789'.repeat(10);
  await page.evaluate((text) => window.dosprogs.term.paste(text), digits);
  await waitForRow(page, 4, digits.slice(55));
  assert.equal(await row(page, 3), `Podaj podstawe potegi  : ${digits.slice(0, 55)}`);
  await page.close();
});

test('2^100: screens as natively, the downloaded file byte for byte the native one, kept for the next visit', async () => {
  const expected = await nativeFile(2, 100);
  const page = await openProgram(session, 'talumo');
  await enter(page, 2, 100);
  const digits = (2n ** 100n).toString();
  await waitForRow(page, 5, digits);
  const shown = await screen(page);
  assert.deepEqual(shown.rows.slice(0, 4), [
    `Dzialanie           : 2^100            ${TITLE}`,
    'Obliczam            : 100.00%',
    'Ilosc cyfr w wyniku : 31',
    '═════════════════════════════════[ TALUMO.TXT ]═════════════════════════════════',
  ]);
  await page.keyboard.press('x');
  assert.equal(await exitCode(page), 0);
  assert.deepEqual((await screen(page)).rows.slice(1, 3), [`${TITLE}.`, 'Wynik w pliku TALUMO.TXT.']);
  assert.deepEqual(await download(page, 'TALUMO.TXT'), expected);
  await page.reload();
  await until(() => page.$('#file-links a[download="TALUMO.TXT"]'), 'the kept file after a reload');
  assert.deepEqual(await download(page, 'TALUMO.TXT'), expected);
  assert.deepEqual(page.foreign, []);
  await page.close();
});

test('a keystroke or Ctrl-C during the calculation keeps the earlier file', async () => {
  const cases = [
    { name: 'keystroke', press: (p) => p.keyboard.press('x'), code: 0, row: 2, shown: 'Operacja przerwana!' },
    {
      name: 'Ctrl-C',
      press: async (p) => {
        await p.keyboard.down('Control');
        await p.keyboard.press('c');
        await p.keyboard.up('Control');
      },
      code: 255,
      row: 3,
      shown: 'Ilosc cyfr w wyniku : 1^C',
    },
  ];
  const page = await openProgram(session, 'talumo');
  await enter(page, 2, 10);
  await waitForRow(page, 5, '1024'); // listed: a key now ends the run
  await page.keyboard.press('x');
  assert.equal(await exitCode(page), 0);
  const earlier = await download(page, 'TALUMO.TXT');
  for (const c of cases) {
    await page.click('#again');
    await until(() => page.evaluate(() => window.dosprogs.run.state === 'running'), 'a new run');
    await enter(page, 1, 100000000);
    await until(async () => (await row(page, 2)).includes('%'), 'the calculation to show progress');
    await c.press(page);
    assert.equal(await exitCode(page), c.code, c.name);
    assert.equal(await row(page, c.row), c.shown, c.name);
    assert.deepEqual(await download(page, 'TALUMO.TXT'), earlier, c.name);
  }
  await page.close();
});
