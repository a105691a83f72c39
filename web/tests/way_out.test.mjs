// The keyboard's way out of the console while a program runs: Ctrl+], then
// Tab through the rest of the page (the files, the licences), Ctrl+] back;
// and the line saying so in view in a low window (a page zoomed to 200%).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { answerTalumo, exitCode, openProgram, screen, startBrowser, until, waitForRow } from './harness.mjs';

let session;
before(async () => {
  session = await startBrowser();
});
after(() => session.close());

const focused = (page) =>
  page.evaluate(() => {
    const e = document.activeElement;
    return e.download || e.id || e.getAttribute('href') || e.className;
  });

async function chord(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

test('after Ctrl+], Tab reaches the download and licence links while the program runs; Ctrl+] goes back', async () => {
  const page = await openProgram(session, 'talumo');
  await answerTalumo(page, 2, 10);
  await page.keyboard.press('Enter');
  await page.waitForSelector('#file-links a[download="TALUMO.TXT"]');
  await page.keyboard.press('x');
  assert.equal(await exitCode(page), 0);
  await page.click('#menu a[href="#vortell"]');
  await until(async () => {
    const { rows, cursor } = await screen(page);
    return rows[9] === 'Podaj haslo:' && cursor.column === 14;
  }, 'the prompt');

  const tones = await page.evaluate(() => window.dosprogs.tones.filter((t) => t.hertz > 0).length);
  // The console's focus is shown around it, not by its cursor's shape alone.
  const outline = () => page.$eval('#screen-box', (e) => getComputedStyle(e).outlineStyle);
  assert.equal(await outline(), 'solid');
  await chord(page, 'Control', ']');
  assert.equal(await outline(), 'none');
  const order = [await focused(page)];
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('Tab');
    order.push(await focused(page));
  }
  assert.deepEqual(order, ['back', 'TALUMO.TXT', 'LICENSE.txt', 'LICENSE.Hershey.txt']);

  await chord(page, 'Control', ']');
  assert.equal(await focused(page), 'xterm-helper-textarea');
  assert.equal(await outline(), 'solid');
  await page.keyboard.press('Escape'); // the program's key again
  assert.equal(await exitCode(page), 0);
  assert.equal((await screen(page)).rows[11], 'Program przerwany!');
  // A Tab that reached vortell would have beeped before its Escape ended it.
  assert.equal(
    await page.evaluate(() => window.dosprogs.tones.filter((t) => t.hertz > 0).length),
    tones,
    'no Tab reached the program',
  );
  await page.close();
});

test('in a low window (200% zoom) the line saying how to leave the console is in view, the console whole', async () => {
  for (const viewport of [
    { width: 683, height: 384 },
    { width: 640, height: 360 },
  ]) {
    const page = await openProgram(session, 'vortell', { viewport });
    await waitForRow(page, 10, 'Podaj haslo:');
    const shown = await page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      return { help: box('help'), console: box('screen-box'), height: innerHeight, width: innerWidth };
    });
    const what = `${viewport.width}x${viewport.height}: ${JSON.stringify(shown)}`;
    for (const box of [shown.help, shown.console]) {
      assert.ok(box.top >= 0 && box.bottom <= shown.height && box.right <= shown.width, what);
    }
    await page.close();
  }
});

test('on a phone the help speaks of taps, not of keys it lacks', async () => {
  const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  for (const [viewport, shown, unseen] of [
    [phone, /tap on the console/, /Ctrl/],
    [{ width: 1366, height: 768 }, /Ctrl\s*\+\s*\]/, /tap/],
  ]) {
    const page = await openProgram(session, 'vortell', { viewport });
    const help = await page.$eval('#help', (e) => e.innerText);
    assert.match(help, shown, `${viewport.width}x${viewport.height}`);
    assert.doesNotMatch(help, unseen, `${viewport.width}x${viewport.height}`);
    await page.close();
  }
});
