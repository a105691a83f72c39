// Sites on one origin: the root site and copies under /a/, /b/ and /c/ of one
// host each keep their own files and their own offline copy; the root site's
// files stay under the names earlier versions used.
import assert from 'node:assert/strict';
import { mkdtemp, readdir, rm, symlink } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { SITE, answerTalumo, exitCode, startBrowser, until, waitForRow } from './harness.mjs';

let host;
before(async () => {
  host = await mkdtemp(join(tmpdir(), 'dosprogs-sites-'));
  for (const name of await readdir(SITE)) await symlink(join(SITE, name), join(host, name));
  for (const path of ['a', 'b', 'c']) await symlink(SITE, join(host, path));
});
after(() => rm(host, { recursive: true, force: true }));

// A page at `address` (under the host) once its program runs: by then the
// kept files it offers are on it.
async function open(session, address, page) {
  page ??= await session.browser.newPage();
  await page.goto(session.url + address);
  await until(() => page.evaluate(() => window.dosprogs?.run?.state === 'running'), `${address} running`);
  return page;
}

const links = (page) => page.$$eval('#file-links a', (as) => as.map((a) => a.download));
const fileText = (page, name) =>
  page.$eval(`#file-links a[download="${name}"]`, (a) => fetch(a.href).then((r) => r.text()));

async function talumo(page, exponent) {
  await answerTalumo(page, 2, exponent);
  await page.keyboard.press('Enter');
  await until(async () => (await links(page)).includes('TALUMO.TXT'), 'TALUMO.TXT offered');
  await page.keyboard.press('x');
  assert.equal(await exitCode(page), 0);
}

test('two sites under two paths keep their own files and their own offline copies', async () => {
  const session = await startBrowser({}, host);
  try {
    const a = await open(session, 'a/#talumo');
    await a.evaluate(() => navigator.serviceWorker.ready);
    await talumo(a, 10);

    // Another tab of /b/ hears of /b/'s file; /a/'s tab does not, nor does /b/ offer /a/'s.
    const b = await open(session, 'b/#kevrid');
    await b.evaluate(() => navigator.serviceWorker.ready);
    assert.deepEqual(await links(b), []);
    const otherB = await open(session, 'b/#vortell');
    await b.bringToFront();
    await waitForRow(b, 3, 'Podaj argument :');
    await b.keyboard.type('5');
    await b.keyboard.press('Enter');
    await until(async () => (await links(otherB)).includes('KEVRID.TXT'), "the other /b/ tab offering /b/'s file");
    assert.deepEqual(await links(a), ['TALUMO.TXT']);
    assert.deepEqual(await links(b), ['KEVRID.TXT']);

    // Each keeps its own copy: /b/'s did not replace /a/'s.
    const copies = await a.evaluate(() => caches.keys());
    assert.equal(copies.length, 2, copies.join(' '));
    session.stopServer();
    for (const [page, address, prompt] of [
      [a, 'a/#kevrid', 'Podaj argument :'],
      [b, 'b/#talumo', 'Podaj podstawe potegi  :'],
    ]) {
      await page.bringToFront();
      await open(session, address, page);
      await waitForRow(page, 3, prompt);
    }
  } finally {
    await session.close();
  }
});

test('the root site keeps its files under the names it had; a site under a path open before takes them, a new one does not', async () => {
  const session = await startBrowser({}, host);
  try {
    const root = await open(session, '#talumo');
    await talumo(root, 20);
    const kept = await fileText(root, 'TALUMO.TXT');
    assert.ok((await root.evaluate(() => indexedDB.databases())).some((d) => d.name === 'dosprogs'));

    const c = await open(session, 'c/#kevrid');
    assert.deepEqual(await links(c), [], 'a site new to the browser');
    // As after an earlier version, which kept every site's files under the
    // root's names: /c/ open before (its worker serves it), no database of its own.
    await c.evaluate(() => navigator.serviceWorker.ready);
    await c.goto('about:blank');
    await root.evaluate(
      () =>
        new Promise((done, fail) => {
          const request = indexedDB.deleteDatabase('dosprogs/c/');
          request.onsuccess = done;
          request.onerror = request.onblocked = fail;
        }),
    );
    await open(session, 'c/#kevrid', c);
    assert.equal(await c.evaluate(() => navigator.serviceWorker.controller !== null), true);
    assert.equal(await fileText(c, 'TALUMO.TXT'), kept);
  } finally {
    await session.close();
  }
});
