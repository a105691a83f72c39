// The page's speaker at rest: its audio suspended while nothing plays, and
// the next beep, which resumes it, heard whole.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { exitCode, listenForBeep, openProgram, screen, startBrowser, until, waitForRow } from './harness.mjs';

let session;
before(async () => {
  session = await startBrowser();
});
after(() => session.close());

const audioState = (page) => page.evaluate(() => window.dosprogs.analyser?.context.state ?? 'none');

test('the audio rests while the speaker is off; a beep resumes it, whole, and it rests again', async () => {
  const page = await openProgram(session, 'vortell');
  await waitForRow(page, 10, 'Podaj haslo:');
  await page.mouse.click(5, 5); // a gesture, which lets the page play sound
  await until(async () => (await audioState(page)) === 'suspended', 'the audio suspended at rest');
  for (let beep = 0; beep < 2; ++beep) {
    const heard = await listenForBeep(page);
    await page.keyboard.press('Tab'); // refused: a beep
    const { hertz, seconds } = await heard();
    assert.ok(hertz > 180 && hertz < 330, `heard ${hertz} Hz for ${seconds} s`);
    assert.ok(seconds > 0.005 && seconds < 0.05, `heard for ${seconds} s`);
    await until(async () => (await audioState(page)) === 'suspended', 'the audio suspended again');
  }
  assert.deepEqual(
    (await page.evaluate(() => window.dosprogs.tones)).map((t) => t.hertz),
    [250, 0, 250, 0],
  );
  await page.keyboard.press('Escape');
  assert.equal(await exitCode(page), 0);
  assert.equal((await screen(page)).rows[11], 'Program przerwany!');
});
