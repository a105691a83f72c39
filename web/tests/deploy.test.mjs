// A newer version copied over the site while tabs of the older are open: the
// tab that takes it reloads on it, and the others, still the older page, run
// their next program whole on the newer version, or reload when asked.
import assert from 'node:assert/strict';
import { copyFile, cp, mkdtemp, readFile, rm, writeFile, appendFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { SITE, exitCode, screen, startBrowser, until, waitForRow } from './harness.mjs';

// The next version: another page.js, and a kevrid whose script and module
// are vortell's, so that a run on one version's files alone shows vortell,
// and one mixing the two versions' fails.
async function deployNext(site) {
  for (const build of ['', '-isolated']) {
    for (const ext of ['js', 'wasm']) {
      await copyFile(join(SITE, `vortell${build}.${ext}`), join(site, `kevrid${build}.${ext}`));
    }
  }
  await appendFile(join(site, 'page.js'), '\nwindow.nextVersion = true;\n');
  const worker = join(site, 'service-worker.js');
  await writeFile(worker, (await readFile(worker, 'utf8')).replace(/version: '\w+'/, "version: 'next'"));
}

const offered = (page) => page.$eval('#update', (p) => (p.hidden ? null : p.textContent));
const onNext = (page) => page.evaluate(() => window.nextVersion === true).catch(() => false);

test('a tab left on the older version runs its next program on the newer one whole, or reloads', async () => {
  const site = await mkdtemp(join(tmpdir(), 'dosprogs-site-'));
  await cp(SITE, site, { recursive: true });
  const session = await startBrowser({}, site);
  try {
    // Three tabs of the site, each served by its service worker.
    const tabs = [];
    for (let i = 0; i < 3; ++i) {
      const tab = await session.browser.newPage();
      await tab.goto(`${session.url}#kevrid`);
      await tab.evaluate(() => navigator.serviceWorker.ready);
      await tab.reload();
      await until(() => tab.evaluate(() => window.dosprogs.loaded), 'the programs to load');
      tab.errors = [];
      tab.on('pageerror', (e) => tab.errors.push(e.message));
      tabs.push(tab);
    }
    const [taking, running, asking] = tabs;
    // A tab draws only while it is the one shown.
    await running.bringToFront();
    await waitForRow(running, 3, 'Podaj argument :');
    await running.keyboard.type('5');
    await running.keyboard.press('Enter');
    await waitForRow(running, 5, '120');
    await running.keyboard.press('Enter');
    assert.equal(await exitCode(running), 0);

    await deployNext(site);
    await taking.bringToFront();
    await taking.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await until(async () => (await offered(taking))?.includes('newer version'), 'the offer of the new version');
    await taking.click('#update button');
    await until(() => onNext(taking), 'the taking tab on the new version');
    await waitForRow(taking, 10, 'Podaj haslo:');

    // The older pages say so; the next run starts on the newer version alone.
    for (const tab of [running, asking]) {
      await until(async () => (await offered(tab))?.includes('another tab'), 'the offer to reload');
      assert.equal(await onNext(tab), false);
    }
    await running.bringToFront();
    await running.click('#again');
    await until(() => onNext(running), 'a fresh page of the new version');
    await waitForRow(running, 10, 'Podaj haslo:');
    assert.equal(await running.evaluate(() => window.dosprogs.run.state), 'running');

    await asking.bringToFront();
    await asking.click('#update button');
    await until(() => onNext(asking), 'the asking tab on the new version');
    await waitForRow(asking, 10, 'Podaj haslo:');
    for (const tab of tabs) assert.deepEqual(tab.errors, []);
  } finally {
    await session.close();
    await rm(site, { recursive: true, force: true });
  }
});

test('a module its script cannot instantiate says the run could not start', async () => {
  const site = await mkdtemp(join(tmpdir(), 'dosprogs-site-'));
  await cp(SITE, site, { recursive: true });
  for (const build of ['', '-isolated']) {
    await copyFile(join(SITE, `vortell${build}.js`), join(site, `kevrid${build}.js`));
  }
  const session = await startBrowser({}, site);
  try {
    const page = await session.browser.newPage();
    await page.goto(`${session.url}#kevrid`);
    assert.equal(await exitCode(page), 'none');
    assert.equal(await page.$eval('#status', (e) => e.textContent), 'kevrid could not start.');
    assert.match((await screen(page)).rows.join('\n'), /kevrid could not start: /);
    assert.equal(await page.$eval('#again', (e) => e.hidden), false);
  } finally {
    await session.close();
    await rm(site, { recursive: true, force: true });
  }
});
