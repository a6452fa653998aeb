// Published games in a real browser (Chromium driven by playwright-core): the zip that
// `orva --package-web x.zip` writes, unpacked and served by a plain static server that is not ours,
// and the single page of `orva --package-web x.html`, opened from disk as a file:// URL with every
// request recorded. The fixture is the small level of player.test.mjs: a floor, a 0.3 m step and
// the spawn point "Start" at (2, 0, 4) facing -X.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage, waitForReady } from './support/browser.mjs';
import { repoRoot } from './support/build-folder.mjs';
import { orvaExe } from './support/orva-program.mjs';
import { serveFolder } from './support/server.mjs';
import { readZip, unpackZip } from './support/zip.mjs';

const fixture = path.join(repoRoot, 'tests', 'web', 'fixtures', 'Arena Level.orva');

function packageWithOrva(out) {
    const run = spawnSync(orvaExe, ['--package-web', out, fixture], { encoding: 'utf8', timeout: 120000 });
    if (run.status !== 0) throw new Error(`orva --package-web failed (${run.status ?? run.signal}): ${run.stderr}`);
    return run.stdout;
}

// What a player sees once the level is ready: the title, the colliders, the start point, the
// images of the page, and where walking forward for a second takes them (along -X, up the step).
async function playState(page) {
    return page.evaluate(() => {
        const { player, input } = window.orva;
        const state = {
            title: document.title,
            colliders: player.colliders.map((mesh) => mesh.name).sort(),
            start: player.position.toArray(),
            grounded: player.grounded,
            images: [...document.images].map((image) => image.naturalWidth > 0),
            progressHidden: document.getElementById('progress').hidden,
        };
        input.active = false;
        input.keys.clear();
        input.keys.add('KeyW');
        for (let i = 0; i < 60; i++) player.update(1 / 60);
        input.keys.clear();
        state.walkedToNegativeX = player.position.x < 0;
        state.stillGrounded = player.grounded;
        return state;
    });
}

const expectedPlay = {
    title: 'Arena Level',
    colliders: ['Floor', 'Step'],
    start: [2, 0, 4],
    grounded: true,
    images: [true, true],
    progressHidden: true,
    walkedToNegativeX: true,
    stillGrounded: true,
};

describe('published games', { skip: orvaExe ? false : 'ORVA_EXE is not set (ctest sets it)' }, () => {
    let root;
    let browser;
    before(async () => {
        root = fs.mkdtempSync(path.join(os.tmpdir(), 'orva-publish-test-'));
        browser = await launchBrowser();
    });
    after(async () => {
        await browser?.close();
        if (root) fs.rmSync(root, { recursive: true, force: true });
    });

    test('the zip holds index.html at its root and only relative paths, and plays from a plain server', async () => {
        const zipPath = path.join(root, 'Arena Level.zip');
        assert.match(packageWithOrva(zipPath), /^Packaged web game as .*Arena Level\.zip\n/);
        const entries = readZip(fs.readFileSync(zipPath));
        const names = entries.map((e) => e.name);
        assert.ok(names.includes('index.html'), names.join(', '));
        for (const name of names) {
            assert.ok(!name.startsWith('/') && !name.includes('\\') && !name.split('/').includes('..'), name);
        }
        for (const needed of ['orva-player.js', 'scene.glb', 'game.json', 'lib/three.module.min.js']) {
            assert.ok(names.includes(needed), `${needed} in ${names.join(', ')}`);
        }

        const folder = path.join(root, 'unpacked');
        unpackZip(entries, folder);
        const server = await serveFolder(folder);
        const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
        try {
            // Every value the loading bar shows, in order.
            await context.addInitScript(() => {
                window.progressSeen = [];
                new MutationObserver(() => {
                    const bar = document.getElementById('progress');
                    if (bar) window.progressSeen.push(Number(bar.getAttribute('aria-valuenow')));
                }).observe(document, { attributes: true, subtree: true, attributeFilter: ['aria-valuenow'] });
            });
            const page = await openPage(context, server.url);
            await waitForReady(page);
            assert.deepEqual(await playState(page), expectedPlay);
            const seen = await page.evaluate(() => window.progressSeen);
            assert.ok(seen.length > 0 && seen.at(-1) === 100, `bar values ${seen}`);
            assert.ok(seen.every((v, i) => i === 0 || v >= seen[i - 1]), `bar never goes back: ${seen}`);
            assert.deepEqual(page.problems, []);

            // A failed download names the file and why.
            fs.rmSync(path.join(folder, 'scene.glb'));
            const broken = await openPage(context, server.url);
            await broken.waitForFunction(() => document.getElementById('status').classList.contains('error'));
            const message = await broken.evaluate(() => document.getElementById('status').textContent);
            assert.equal(message, 'Could not load the game:\nscene.glb: HTTP 404');
        } finally {
            await context.close();
            await server.close();
        }
    });

    test('the single page plays from a file:// URL without a single request leaving it', async () => {
        const htmlPath = path.join(root, 'Arena Level.html');
        assert.match(packageWithOrva(htmlPath), /^Packaged web game as .*Arena Level\.html\n/);
        const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
        const requests = [];
        context.on('request', (request) => requests.push(request.url()));
        try {
            const page = await openPage(context, pathToFileURL(htmlPath).href);
            await waitForReady(page);
            assert.deepEqual(await playState(page), expectedPlay);
            assert.deepEqual(page.problems, []);
            // The charset still comes first, so the page's own texts read as written.
            assert.equal(await page.evaluate(() => document.characterSet), 'UTF-8');
            assert.equal(await page.evaluate(() => document.getElementById('desktop-help').textContent.includes('·')), true);
            const leaving = requests.filter((url) => !/^(file|data|blob):/.test(url));
            assert.deepEqual(leaving, []);
            const files = requests.filter((url) => url.startsWith('file:'));
            assert.deepEqual(files, [pathToFileURL(htmlPath).href], 'the page itself is the only file read');
        } finally {
            await context.close();
        }
    });
});
