// The page's icon, drawn on a 16x16 grid in the programs' 16 colours: a
// console window with its prompt. node make_icons.mjs DIR writes icon-192.png
// and icon-512.png there (the sizes browsers install a page with).
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { PNG } from 'pngjs';

const COLOURS = {
  '.': [0x00, 0x00, 0x00], // black
  b: [0x00, 0x00, 0xaa], // blue
  w: [0xaa, 0xaa, 0xaa], // light grey
  W: [0xff, 0xff, 0xff], // white
  y: [0xff, 0xff, 0x55], // yellow
};
const GRID = [
  'bbbbbbbbbbbbbbbb',
  'bWWWWWWWWWWWWWWb',
  'bWbbbbbbbbbbbbWb',
  'bWbbbbbbbbbbbbWb',
  'bWWWWWWWWWWWWWWb',
  'bW............Wb',
  'bW.w..........Wb',
  'bW..w.........Wb',
  'bW...w........Wb',
  'bW..w.........Wb',
  'bW.w..........Wb',
  'bW............Wb',
  'bW.....yyyy...Wb',
  'bW............Wb',
  'bWWWWWWWWWWWWWWb',
  'bbbbbbbbbbbbbbbb',
];

const [dir] = process.argv.slice(2);
if (!dir) {
  console.error('usage: node make_icons.mjs DIR');
  process.exit(2);
}
for (const size of [192, 512]) {
  const png = new PNG({ width: size, height: size, colorType: 2 });
  const cell = size / GRID.length;
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      const [r, g, b] = COLOURS[GRID[Math.floor(y / cell)][Math.floor(x / cell)]];
      png.data.set([r, g, b, 0xff], (y * size + x) * 4);
    }
  }
  writeFileSync(join(dir, `icon-${size}.png`), PNG.sync.write(png, { colorType: 2 }));
}
