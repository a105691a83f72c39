// The page on a phone and on common screens: the console's 80 columns and the
// canvas fitted to the window, the touch key row delivering what the keys do.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { countKeys, exitCode, keysTaken, openProgram, screen, startBrowser, until, waitForRow } from './harness.mjs';

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const LANDSCAPE = { ...PHONE, width: 844, height: 390 };
let session;
before(async () => {
  session = await startBrowser();
});
after(() => session.close());

// The window, the page's size, and where the console and the canvas are shown.
const geometry = (page) =>
  page.evaluate(() => {
    const place = (selector) => {
      const e = document.querySelector(selector);
      if (!e || e.closest('[hidden], .behind')) return null;
      const { left, top, right, bottom, width, height } = e.getBoundingClientRect();
      return { left, top, right, bottom, width, height };
    };
    const root = document.documentElement;
    return {
      window: { width: root.clientWidth, height: root.clientHeight },
      page: { width: root.scrollWidth, height: root.scrollHeight },
      console: place('#screen .xterm-screen'),
      canvas: place('#graphics'),
    };
  });

const within = (box, window) =>
  box.left >= 0 && box.top >= 0 && box.right <= window.width + 0.5 && box.bottom <= window.height + 0.5;

test('each program at 1366x768, 1920x1080 and on a phone held sideways fits without scrolling, the canvas at a whole-number scale where it fits', async () => {
  const cases = [
    ...['talumo', 'kevrid', 'vortell'].map((name) => ({ name, viewport: { width: 1366, height: 768 } })),
    { name: 'stackdemo', viewport: { width: 1366, height: 768 }, scale: 1 },
    { name: 'talumo', viewport: { width: 1920, height: 1080 } },
    { name: 'stackdemo', viewport: { width: 1920, height: 1080 }, scale: 2 },
    ...['talumo', 'kevrid', 'vortell', 'stackdemo'].map((name) => ({ name, viewport: LANDSCAPE })),
  ];
  for (const c of cases) {
    const what = `${c.name} at ${c.viewport.width}x${c.viewport.height}`;
    const page = await openProgram(session, c.name, { viewport: c.viewport });
    if (c.name === 'stackdemo') await until(() => page.$('#graphics:not([hidden])'), 'the canvas');
    const g = await geometry(page);
    assert.ok(g.page.width <= g.window.width && g.page.height <= g.window.height, `${what}: ${JSON.stringify(g)}`);
    const shown = c.name === 'stackdemo' ? g.canvas : g.console;
    assert.ok(shown && within(shown, g.window), `${what}: ${JSON.stringify(g)}`);
    if (c.scale) assert.equal(g.canvas.width / 640, c.scale, what);
    await page.close();
  }
});

test("small windows: the console whole on screen at 320x240, the canvas within a phone's width", async () => {
  let page = await openProgram(session, 'talumo', { viewport: { width: 320, height: 240 } });
  await waitForRow(page, 3, 'Podaj podstawe potegi');
  let g = await geometry(page);
  assert.ok(within(g.console, g.window), JSON.stringify(g));
  await page.close();

  page = await openProgram(session, 'stackdemo', { viewport: PHONE });
  await until(() => page.$('#graphics:not([hidden])'), 'the canvas');
  g = await geometry(page);
  assert.equal(g.window.width, 390);
  assert.ok(within(g.canvas, g.window) && g.canvas.width > 360, JSON.stringify(g));
  assert.equal(await page.$eval('#graphics', (c) => getComputedStyle(c).imageRendering), 'pixelated');
  await page.close();
});

test('a phone: all 80 columns in its width; the key row sends what Esc, Ctrl-C, Backspace and Enter send', async () => {
  // Each case typed once on the keyboard and once with the key row's keys (*).
  const cases = [
    ['a', 'b', '*Backspace', 'c', '*Enter'],
    ['a', '*Esc'],
    ['a', '*Ctrl-C', 'b', 'Enter'],
  ];
  const page = await openProgram(session, 'vortell', { viewport: PHONE });
  const g = await geometry(page);
  assert.equal(g.window.width, 390);
  assert.ok(g.page.width <= 390, `the page is ${g.page.width} px wide`);
  assert.ok(within(g.console, g.window) && g.console.width > 360, JSON.stringify(g));
  // The screen read larger by a pinch: the page may be zoomed, over the console too, and its help says so.
  const zoom = await page.evaluate(() => {
    const blocking = [];
    for (let e = document.querySelector('#screen .xterm-screen'); e; e = e.parentElement) {
      const action = getComputedStyle(e).touchAction;
      if (!['auto', 'manipulation'].includes(action) && !action.includes('pinch-zoom'))
        blocking.push(e.id || e.className);
    }
    const viewport = document.querySelector('meta[name=viewport]').content;
    return { viewport, blocking, help: document.querySelector('#help .by-touch').textContent };
  });
  assert.doesNotMatch(zoom.viewport, /user-scalable\s*=\s*(no|0)|maximum-scale\s*=\s*1(\.0*)?\b/);
  assert.deepEqual(zoom.blocking, []);
  assert.match(zoom.help, /two fingers spread zoom in/);

  const physical = { Backspace: 'Backspace', Enter: 'Enter', Esc: 'Escape' };
  let first = true;
  for (const keys of cases) {
    const outcomes = [];
    for (const fromRow of [false, true]) {
      if (!first) {
        await page.tap('#again');
        await until(() => page.evaluate(() => window.dosprogs.run.state === 'running'), 'a new run');
      }
      first = false;
      // At the prompt once the cursor is after it (keys before it are flushed).
      await until(async () => {
        const { rows, cursor } = await screen(page);
        return rows[9] === 'Podaj haslo:' && cursor.row === 10 && cursor.column === 14;
      }, 'the prompt');
      await countKeys(page);
      for (const [i, key] of keys.entries()) {
        const name = key.slice(1);
        if (key[0] !== '*') {
          await page.keyboard.press(key);
        } else if (fromRow) {
          await page.tap(`#keys button[data-key="${name}"]`);
        } else if (name === 'Ctrl-C') {
          await page.keyboard.down('Control');
          await page.keyboard.press('c');
          await page.keyboard.up('Control');
        } else {
          await page.keyboard.press(physical[name]);
        }
        if (name === 'Ctrl-C') await keysTaken(page, i + 1); // the break, taken as the program waits
      }
      outcomes.push({ code: await exitCode(page), ...(await screen(page)) });
    }
    assert.deepEqual(outcomes[1], outcomes[0], keys.join(' '));
  }
  await page.close();
});
