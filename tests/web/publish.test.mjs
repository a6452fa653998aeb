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

// The single page with `extra` bytes of an unknown GLB chunk appended to its scene, which loaders
// skip, so the level plays as before while its data is large enough to be decoded in several
// pieces on the page's worker. With `damage` one Base64 character of the scene is made invalid.
function withLargerScene(page, extra, damage = false) {
    const open = 'data-orva-file="scene.glb">';
    const start = page.indexOf(open) + open.length;
    const end = page.indexOf('<', start);
    const glb = Buffer.from(page.slice(start, end), 'base64');
    const chunk = Buffer.alloc(8 + extra, 0x5a);
    chunk.writeUInt32LE(extra, 0);
    chunk.writeUInt32LE(0x0058585a, 4); // "ZXX\0": a chunk type no loader knows
    const larger = Buffer.concat([glb, chunk]);
    larger.writeUInt32LE(larger.length, 8);
    let text = larger.toString('base64');
    if (damage) text = text.slice(0, text.length >> 1) + '*' + text.slice((text.length >> 1) + 1);
    return page.slice(0, start) + text + page.slice(end);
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

    // A large scene is decoded on a worker a piece at a time while the player starts, the progress
    // reaching the page's reader piece by piece; a browser without workers decodes it on the page,
    // yielding between pieces. A damaged copy names the file, whichever way it was decoded.
    test('the single page decodes a large scene off the main thread, with progress', async () => {
        const htmlPath = path.join(root, 'Large Arena.html');
        packageWithOrva(htmlPath);
        const extra = 3 << 20; // 4 MB of Base64, four pieces of a million characters
        const intact = withLargerScene(fs.readFileSync(htmlPath, 'utf8'), extra);
        const damaged = withLargerScene(fs.readFileSync(htmlPath, 'utf8'), extra, true);
        const cases = [
            { name: 'worker', html: intact, workers: 1 },
            { name: 'no worker', html: intact, workers: 0, noWorker: true },
            { name: 'worker, damaged', html: damaged, workers: 1, damaged: true },
            { name: 'no worker, damaged', html: damaged, workers: 0, noWorker: true, damaged: true },
        ];
        for (const c of cases) {
            const file = path.join(root, `${c.name}.html`);
            fs.writeFileSync(file, c.html);
            const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
            const requests = [];
            context.on('request', (request) => requests.push(request.url()));
            await context.addInitScript((noWorker) => {
                if (noWorker) delete window.Worker;
                // Every progress call for the scene, from the end of the script that installs
                // orvaPackage.read (before any piece can arrive); and every value the loading bar shows.
                window.decodeSeen = [];
                window.barSeen = [];
                let pkg;
                Object.defineProperty(window, 'orvaPackage', {
                    configurable: true,
                    get: () => pkg,
                    set(value) {
                        pkg = value;
                        let read;
                        Object.defineProperty(pkg, 'read', {
                            get: () => read,
                            set(fn) {
                                read = fn;
                                queueMicrotask(() => read('scene.glb', (decoded, total) => window.decodeSeen.push([decoded, total])));
                            },
                        });
                    },
                });
                new MutationObserver(() => {
                    const bar = document.getElementById('progress');
                    if (bar) window.barSeen.push(Number(bar.getAttribute('aria-valuenow')));
                }).observe(document, { attributes: true, subtree: true, attributeFilter: ['aria-valuenow'] });
            }, Boolean(c.noWorker));
            try {
                const page = await context.newPage();
                page.problems = [];
                page.on('pageerror', (error) => page.problems.push(String(error)));
                const workers = [];
                page.on('worker', (worker) => workers.push(worker.url()));
                await page.goto(pathToFileURL(file).href);
                if (c.damaged) {
                    await page.waitForFunction(() => document.getElementById('status').classList.contains('error'));
                    const message = await page.evaluate(() => document.getElementById('status').textContent);
                    assert.match(message, /^Could not load the game:\nscene\.glb: ./, c.name);
                } else {
                    await waitForReady(page);
                    assert.deepEqual(await playState(page), expectedPlay, c.name);
                    const seen = await page.evaluate(() => ({ decode: window.decodeSeen, bar: window.barSeen }));
                    const total = seen.decode[0][1];
                    assert.ok(total > extra, `${c.name}: total ${total}`);
                    const decoded = seen.decode.map(([d, t]) => (assert.equal(t, total, c.name), d));
                    // The first call tells what was there before the decode began; then one per
                    // piece of 1 << 20 characters (786 432 bytes), the last one the whole file.
                    assert.equal(decoded[0], 0, `${c.name}: ${decoded}`);
                    assert.ok(decoded.length >= 5, `${c.name}: ${decoded}`);
                    assert.ok(decoded.every((d, i) => i === 0 || d >= decoded[i - 1]), `${c.name}: ${decoded}`);
                    assert.ok(decoded.slice(1, 4).every((d, i) => d === (i + 1) * 786432), `${c.name}: ${decoded}`);
                    assert.equal(decoded.at(-1), total, c.name);
                    assert.ok(seen.bar.length > 0 && seen.bar.at(-1) === 100, `${c.name}: bar ${seen.bar}`);
                    assert.ok(seen.bar.every((v, i) => i === 0 || v >= seen.bar[i - 1]), `${c.name}: bar ${seen.bar}`);
                }
                assert.deepEqual(page.problems, [], c.name);
                assert.equal(workers.length, c.workers, `${c.name}: workers ${workers}`);
                assert.deepEqual(requests.filter((url) => !/^(file|data|blob):/.test(url)), [], c.name);
            } finally {
                await context.close();
            }
        }
    });
});
