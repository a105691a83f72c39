// The input ring between the page and a blocking worker: keys come out whole
// and in order however the ring wraps or fills, the pointer's presses are
// never lost, and a wait ends when input arrives from another thread.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Worker } from 'node:worker_threads';
import { InputReader, InputWriter, newInputBlock } from '../input_ring.mjs';
import { sleep, until } from './harness.mjs';

const RING = 1 << 20;
const bytes = (length, seed) => Uint8Array.from({ length }, (_, i) => (i * 7 + seed) & 0xff);
const takeAll = (reader) => {
  const keys = [];
  for (let key; (key = reader.take(RING)) !== null;) keys.push(key);
  return keys;
};

test('keys come out whole and in order across the wrap and when the ring is full', async () => {
  const block = newInputBlock();
  const writer = new InputWriter(block);
  const reader = new InputReader(block);
  // Fill most of the ring, take it, and go on past its end with keys that wrap,
  // one of them larger than the room left, which waits for the reader.
  const cases = [bytes(RING - 100, 1), bytes(3, 2), bytes(200, 3), bytes(RING - 300, 4), bytes(5000, 5)];
  writer.key(cases[0]);
  assert.deepEqual(takeAll(reader), [cases[0]]);
  for (const key of cases.slice(1)) writer.key(key);
  assert.equal(writer.pending.length, 1, 'the last key waits for room');
  const taken = takeAll(reader);
  await until(() => writer.pending.length === 0, 'the waiting key');
  taken.push(...takeAll(reader));
  assert.deepEqual(taken, cases.slice(1));
});

test("a key longer than the ring comes in pieces; a key too long for the reader's room stays", async () => {
  const block = newInputBlock();
  const writer = new InputWriter(block);
  const reader = new InputReader(block);
  const paste = bytes(RING + 10, 6);
  writer.key(paste);
  const first = reader.take(RING);
  await until(() => writer.pending.length === 0, 'the rest');
  assert.equal(reader.take(10), 14, 'its length, when the room is smaller; the key stays');
  const rest = reader.take(RING);
  assert.deepEqual(new Uint8Array([...first, ...rest]), paste);
});

test('the pointer: its last place, and every press since the last read, where the first was made', () => {
  const block = newInputBlock();
  const writer = new InputWriter(block);
  const reader = new InputReader(block);
  writer.pointer({ x: 639, y: 479, held: 1, inside: true }, 1);
  writer.pointer({ x: 30, y: 40, held: 0, inside: true }, 0);
  writer.pointer({ x: 31, y: 41, held: 2, inside: false }, 2);
  const at = { x: 31, y: 41, held: 2, inside: false };
  assert.deepEqual(reader.readPointer(), { ...at, pressed: 3, pressX: 639, pressY: 479, changed: true });
  assert.deepEqual(reader.readPointer(), { ...at, pressed: 0, pressX: 0, pressY: 0, changed: false });
  writer.pointer({ x: 5, y: 6, held: 4, inside: true }, 4);
  assert.deepEqual(reader.readPointer(), {
    x: 5,
    y: 6,
    held: 4,
    inside: true,
    pressed: 4,
    pressX: 5,
    pressY: 6,
    changed: true,
  });
});

test('a wait ends when a key arrives, and lasts its time when none does', async () => {
  const block = newInputBlock();
  const writer = new InputWriter(block);
  // The reader blocks in a thread of its own, as the program's worker does.
  const worker = new Worker(
    `const { workerData, parentPort } = require('node:worker_threads');
     import(workerData.module).then(({ InputReader }) => {
       const reader = new InputReader(workerData.block);
       const started = Date.now();
       const idle = reader.wait(50);
       const idleMs = Date.now() - started;
       parentPort.postMessage('waiting');
       const arrived = reader.wait(60000);
       parentPort.postMessage({ idle, idleMs, arrived, key: [...reader.take(16)] });
     });`,
    { eval: true, workerData: { block, module: new URL('../input_ring.mjs', import.meta.url).href } },
  );
  const messages = [];
  worker.on('message', (m) => messages.push(m));
  await until(() => messages.includes('waiting'), 'the wait');
  await sleep(20);
  writer.key(Uint8Array.of(0x1b));
  await until(() => messages.length === 2, 'the wait to end');
  const { idle, idleMs, arrived, key } = messages[1];
  assert.equal(idle, false);
  assert.ok(idleMs >= 45, `waited ${idleMs} ms`);
  assert.equal(arrived, true);
  assert.deepEqual(key, [0x1b]);
  await worker.terminate();
});
