// stackdemo in the page, as the native window test drives it: the status
// bar's title under the pointer (drawn, and as text beside the canvas), a
// click that raises a square, a key that ends it with the memory report in
// the terminal.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { canvas, exitCode, openProgram, screen, startBrowser, until } from './harness.mjs';

let session;
before(async () => {
  session = await startBrowser();
});
after(() => session.close());

// The canvas's 640x480 pixels as RGB triples.
async function shoot(page) {
  const data = await page.evaluate(() => {
    const canvas = document.getElementById('graphics');
    const rgba = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(text);
  });
  const bytes = Buffer.from(data, 'base64');
  return { at: (x, y) => bytes.readUIntBE((y * 640 + x) * 3, 3) };
}

const whiteInBar = (shot) => {
  let white = 0;
  for (let y = 0; y < 38; ++y) for (let x = 0; x < 560; ++x) white += shot.at(x, y) === 0xffffff;
  return white;
};
const barDiffers = (a, b) => {
  for (let y = 0; y < 38; ++y) for (let x = 0; x < 560; ++x) if (a.at(x, y) !== b.at(x, y)) return true;
  return false;
};

// Some 41x41 square holding (x, y), below the status bar, all in `color`
// (a summed-area table of the colour's pixels).
function fullSquareAround(shot, color, x, y) {
  const sums = new Int32Array(641 * 481);
  for (let j = 0; j < 480; ++j) {
    for (let i = 0; i < 640; ++i) {
      sums[(j + 1) * 641 + i + 1] =
        (shot.at(i, j) === color) + sums[j * 641 + i + 1] + sums[(j + 1) * 641 + i] - sums[j * 641 + i];
    }
  }
  const count = (x1, y1, x2, y2) =>
    sums[(y2 + 1) * 641 + x2 + 1] - sums[y1 * 641 + x2 + 1] - sums[(y2 + 1) * 641 + x1] + sums[y1 * 641 + x1];
  for (let y1 = Math.max(38, y - 40); y1 <= y && y1 + 40 < 480; ++y1) {
    for (let x1 = Math.max(0, x - 40); x1 <= x && x1 + 40 < 640; ++x1) {
      if (count(x1, y1, x1 + 40, y1 + 40) === 41 * 41) return true;
    }
  }
  return false;
}

test('hover shows a title, a click raises the square, a key ends with the report', async () => {
  const page = await openProgram(session, 'stackdemo');
  const { box, scale, move } = await canvas(page);
  assert.equal(scale, Math.floor(scale), 'a whole-number scale');
  assert.equal(box.height / 480, scale);
  assert.equal(await page.$eval('#graphics', (c) => getComputedStyle(c).imageRendering), 'pixelated');

  await move(600, 30);
  let before;
  await until(async () => {
    before = await shoot(page);
    return whiteInBar(before) > 20;
  }, 'the title in the status bar');
  const caption = () => page.$eval('#canvas-title', (e) => e.textContent);
  assert.equal(await caption(), 'Status bar: Status Bar, Id: 000', 'the title as text beside the canvas');

  // A square shown only in part: its colour fills no 41x41 square around the point.
  const lightBlue = before.at(637, 477);
  let target = null;
  for (let y = 60; y < 460 && !target; y += 7) {
    for (let x = 20; x < 620 && !target; x += 7) {
      const color = before.at(x, y);
      if (color !== lightBlue && !fullSquareAround(before, color, x, y)) target = { x, y, color };
    }
  }
  assert.ok(target, 'a partly covered square');

  await move(target.x, target.y);
  await until(async () => {
    const hovering = await shoot(page);
    return whiteInBar(hovering) > 20 && barDiffers(hovering, before);
  }, "the hovered square's title");
  assert.match(await caption(), /^Status bar: Object: \d+, Color: \w+, Id: \d{3}$/);

  // A press is seen where it was made however soon the button is let go and
  // the pointer moves on (the drawn pointer off the raised square): the three
  // go to the browser at once, so the program may take them in one read.
  await Promise.all([page.mouse.down(), page.mouse.up(), move(600, 30)]);
  await until(
    async () => fullSquareAround(await shoot(page), target.color, target.x, target.y),
    'the clicked square on top',
  );

  await page.keyboard.press('a');
  assert.equal(await exitCode(page), 0);
  const { rows } = await screen(page);
  assert.equal(rows[0], 'Memory report:');
  const figure = (i, label) => {
    assert.ok(rows[i].startsWith(`  ${label}: `), rows[i]);
    return Number(rows[i].slice(10));
  };
  const beforeFigure = figure(1, 'Before');
  assert.ok(figure(2, 'During') < beforeFigure);
  assert.equal(figure(3, 'After '), beforeFigure);
  assert.deepEqual(page.errors, []);
});
