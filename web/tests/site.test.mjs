// The site as a whole: each program starting on its own files, every program
// after a reload offline, installable, a word when opened from disk, the licences.
import assert from 'node:assert/strict';
import { appendFile, cp, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';
import { ROOT, SITE, canvas, exitCode, screen, startBrowser, until, waitForRow } from './harness.mjs';

let session;
before(async () => {
  session = await startBrowser();
});
after(() => session.close());

// The files the service worker keeps, as the build wrote them into it.
async function workerFiles() {
  const worker = await readFile(join(SITE, 'service-worker.js'), 'utf8');
  const line = worker.match(/^const SITE = \{ version: '(\w+)', files: \[(.*)\] \};$/m);
  assert.ok(line, 'the build wrote the list');
  return line[2].split(', ').map((name) => name.slice(1, -1));
}

test("the service worker keeps every file of the site, by the build's list", async () => {
  const site = (await readdir(SITE)).filter((name) => name !== 'service-worker.js');
  assert.deepEqual((await workerFiles()).sort(), site.sort());
});

test("a program starts on its own files, the others' still on the way", async () => {
  const page = await session.browser.newPage();
  // The others' requests held in the browser's network layer. Only they are
  // stopped there: puppeteer's interception of every request can leave a
  // module the program's worker imports unanswered.
  const cdp = await page.createCDPSession();
  const held = [];
  cdp.on('Fetch.requestPaused', ({ requestId }) => held.push(requestId));
  const others = ['kevrid', 'vortell', 'stackdemo'];
  await cdp.send('Fetch.enable', { patterns: others.map((name) => ({ urlPattern: `*/${name}*` })) });
  await page.goto(`${session.url}#talumo`);
  await waitForRow(page, 3, 'Podaj podstawe potegi  :');
  await until(() => held.length === 2 * others.length, "the others' scripts and code to be asked for");
  assert.equal(await page.evaluate(() => window.dosprogs.loaded), false);
  for (const requestId of held) await cdp.send('Fetch.continueRequest', { requestId });
  await until(() => page.evaluate(() => window.dosprogs.loaded), 'the others to load');
  await page.close();
});

test('reloaded with the network gone, the page opens and runs every program', async () => {
  const session = await startBrowser();
  const page = await session.browser.newPage();
  await page.goto(session.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  session.stopServer();
  await page.reload();
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'served by the worker');
  assert.equal(
    await page.evaluate(() =>
      fetch('not-in-the-site').then(
        () => 'fetched',
        () => 'offline',
      ),
    ),
    'offline',
  );

  const choose = async (name) => {
    await page.click(`#menu a[href="#${name}"]`);
    await until(
      () => page.evaluate((n) => window.dosprogs.run?.name === n && window.dosprogs.run.state === 'running', name),
      name,
    );
  };
  await choose('talumo');
  await waitForRow(page, 3, 'Podaj podstawe potegi  :');
  await choose('kevrid');
  await waitForRow(page, 3, 'Podaj argument :');
  await page.keyboard.type('5');
  await page.keyboard.press('Enter');
  await waitForRow(page, 5, '120');
  await choose('vortell');
  await waitForRow(page, 10, 'Podaj haslo:');
  await page.keyboard.press('Escape');
  assert.equal(await exitCode(page), 0);
  assert.equal((await screen(page)).rows[11], 'Program przerwany!');
  await choose('stackdemo');
  await canvas(page);
  await session.close();
});

test('a newer version of the site waits until the page asks for it, then the page opens on it', async () => {
  const site = await mkdtemp(join(tmpdir(), 'dosprogs-site-'));
  await cp(SITE, site, { recursive: true });
  const session = await startBrowser({}, site);
  try {
    const page = await session.browser.newPage();
    await page.goto(session.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    const next = () => page.evaluate(() => window.nextVersion === true);
    const offered = () => page.$eval('#update', (p) => !p.hidden);

    // The next build: another page.js, so another version of the worker.
    const worker = join(site, 'service-worker.js');
    await writeFile(worker, (await readFile(worker, 'utf8')).replace(/version: '\w+'/, "version: 'next'"));
    await appendFile(join(site, 'page.js'), '\nwindow.nextVersion = true;\n');
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await until(offered, 'the line offering the new version');
    assert.equal(await next(), false);
    await page.reload();
    await until(offered, 'the line again after a reload');
    assert.equal(await next(), false, 'a reload stays on the version the page runs');

    await page.click('#update button');
    await until(() => next().catch(() => false), 'the page on the new version');
    assert.equal(await offered(), false);
  } finally {
    await session.close();
    await rm(site, { recursive: true, force: true });
  }
});

test('the browser can install the page', async () => {
  const page = await session.browser.newPage();
  await page.goto(session.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  await page.close();
});

test('opened from disk, the page says how to open it', async () => {
  const page = await session.browser.newPage();
  await page.goto(pathToFileURL(resolve(SITE, 'index.html')).href);
  const shown = await page.$eval('#from-disk', (p) => (p.hidden ? '' : p.textContent));
  assert.match(shown, /opened from a file on disk/);
  await page.close();
});

test("the page links the licence and the Hershey fonts' acknowledgement, as the source tree has them", async () => {
  const page = await session.browser.newPage();
  await page.goto(session.url);
  for (const [link, file] of [
    ['LICENSE.txt', 'LICENSE'],
    ['LICENSE.Hershey.txt', 'LICENSE.Hershey'],
  ]) {
    const text = await page.$eval(`#about a[href="${link}"]`, (a) => fetch(a.href).then((r) => r.text()));
    assert.equal(text, await readFile(join(ROOT, file), 'utf8'), link);
  }
  await page.close();
});
