// The static server: addresses that do not decode, paths out of the site,
// validators and compression.
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { serve } from '../serve.mjs';

let dir, server, port;
const big = Buffer.from('0123456789abcdef'.repeat(20000));
before(async () => {
  dir = await mkdtemp(join(tmpdir(), 'dosprogs-serve-'));
  await mkdir(join(dir, 'site'));
  await mkdir(join(dir, 'site-private'));
  await writeFile(join(dir, 'site/index.html'), '<!doctype html>');
  await writeFile(join(dir, 'site/program.wasm'), big);
  await writeFile(join(dir, 'site-private/secret.txt'), 'secret');
  ({ server } = await serve(join(dir, 'site')));
  port = server.address().port;
});
after(async () => {
  server.close();
  await rm(dir, { recursive: true, force: true });
});

// GET of `path` as sent, byte for byte (no URL normalisation on the way).
function get(path, headers = {}) {
  return new Promise((done, fail) => {
    const r = request({ host: '127.0.0.1', port, path, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () =>
        done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }),
      );
    });
    r.on('error', fail);
    r.end();
  });
}

test('an address that does not decode gets 400, and the server goes on', async () => {
  for (const path of ['/%E0', '/%', '/a%E0%A4.wasm']) assert.equal((await get(path)).status, 400, path);
  const page = await get('/');
  assert.equal(page.status, 200);
  assert.equal(page.body.toString(), '<!doctype html>');
});

test('paths out of the site are refused, a sibling directory sharing its name too', async () => {
  for (const path of [
    '/../site-private/secret.txt',
    '/%2e%2e/site-private/secret.txt',
    '/..%2fsite-private%2fsecret.txt',
  ]) {
    const { status, body } = await get(path);
    assert.ok(status === 403 || status === 404, `${path}: ${status}`);
    assert.ok(!body.includes('secret'), path);
  }
});

test('files carry validators: asked again with them, 304 and no body', async () => {
  const first = await get('/program.wasm');
  assert.equal(first.status, 200);
  assert.equal(first.headers['content-type'], 'application/wasm');
  assert.ok(first.headers.etag && first.headers['last-modified']);
  const again = await get('/program.wasm', { 'If-None-Match': first.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
});

test('large files go compressed to a browser that takes it, whole once decompressed', async () => {
  const cases = [
    { accept: 'gzip, deflate, br', encoding: 'br', decode: brotliDecompressSync },
    { accept: 'gzip', encoding: 'gzip', decode: gunzipSync },
    { accept: 'identity', encoding: undefined, decode: (b) => b },
  ];
  for (const c of cases) {
    const { status, headers, body } = await get('/program.wasm', { 'Accept-Encoding': c.accept });
    assert.equal(status, 200, c.accept);
    assert.equal(headers['content-encoding'], c.encoding, c.accept);
    if (c.encoding) assert.ok(body.length < big.length / 10, c.accept);
    assert.deepEqual(c.decode(body), big, c.accept);
  }
});
