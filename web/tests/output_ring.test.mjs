// The output ring between a blocking worker and the page: what the program
// wrote comes out whole and in order however the ring wraps or fills (a full
// ring holds the writer until the page takes), and the page is nudged once
// for each time it emptied the ring.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Worker } from 'node:worker_threads';
import { OutputReader, OutputWriter, RUNS, WAITS, newOutputBlock } from '../output_ring.mjs';
import { until } from './harness.mjs';

const RING = 1 << 16;
const bytes = (length, seed) => Uint8Array.from({ length }, (_, i) => (i * 7 + seed) & 0xff);

test('nudged once until taken; the writes come out together, in order', () => {
  const block = newOutputBlock();
  let nudges = 0;
  const writer = new OutputWriter(block, () => ++nudges);
  const reader = new OutputReader(block);
  assert.equal(reader.take(), null);
  writer.write(bytes(10, 1), 5);
  writer.write(bytes(20, 2), 7);
  assert.equal(nudges, 1);
  assert.deepEqual(reader.take(), new Uint8Array([...bytes(10, 1), ...bytes(20, 2)]));
  assert.equal(reader.writtenAt(), 7);
  assert.equal(reader.take(), null);
  writer.write(bytes(3, 3));
  assert.equal(nudges, 2, 'nudged again once emptied');
  assert.equal(reader.state(), RUNS);
  writer.state(WAITS);
  assert.equal(reader.state(), WAITS);
});

test('a writer larger than the ring is held until the page takes, and nothing is lost', async () => {
  const block = newOutputBlock();
  const reader = new OutputReader(block);
  // Past the wrap several times over, in pieces of awkward sizes.
  const sizes = [RING - 5, 11, 3 * RING + 17, 1, RING];
  const worker = new Worker(
    `const { workerData, parentPort } = require('node:worker_threads');
     import(workerData.module).then(({ OutputWriter }) => {
       const writer = new OutputWriter(workerData.block, () => {});
       for (const [i, size] of workerData.sizes.entries())
         writer.write(Uint8Array.from({ length: size }, (_, k) => (k * 7 + i) & 0xff));
       parentPort.postMessage('written');
     });`,
    { eval: true, workerData: { block, sizes, module: new URL('../output_ring.mjs', import.meta.url).href } },
  );
  let written = false;
  worker.on('message', () => (written = true));
  const want = sizes.reduce((sum, size) => sum + size, 0);
  const got = [];
  let length = 0;
  await until(() => {
    for (let piece; (piece = reader.take()) !== null;) {
      got.push(piece);
      length += piece.length;
    }
    return written && length === want;
  }, 'all of it written and taken');
  const all = new Uint8Array(length);
  let at = 0;
  for (const piece of got) {
    all.set(piece, at);
    at += piece.length;
  }
  at = 0;
  for (const [i, size] of sizes.entries()) {
    assert.deepEqual(all.subarray(at, at + size), bytes(size, i), `write ${i}`);
    at += size;
  }
  await worker.terminate();
});
