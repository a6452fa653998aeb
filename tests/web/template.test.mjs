// The "Collect the Stars" template as a user gets it: written as a scene file from the template
// list (orva_write_template, path in ORVA_WRITE_TEMPLATE), built by the real program with
// --build-web (ORVA_EXE), served and played to the end in headless Chromium with keys.
//
// What is walked: from the spawn point to the first two stars, over the checkpoint, onto the jump
// pad and up to the ledge star, into the goal (twice) and the last star. The player is teleported
// (window.orva.player) only between those walks, over the gaps that take careful jumps.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage, waitForReady } from './support/browser.mjs';
import { buildWithOrva, orvaExe } from './support/orva-program.mjs';
import { serveFolder } from './support/server.mjs';

const templateWriter = process.env.ORVA_WRITE_TEMPLATE || '';
const skip = orvaExe && templateWriter ? false : 'ORVA_EXE or ORVA_WRITE_TEMPLATE is not set (ctest sets them)';

const waitFor = (page, condition, arg, timeout = 20000) => page.waitForFunction(condition, arg, { timeout });

// Puts the player at rest at (x, z), dropped from height y onto the ground below.
const teleport = (page, [x, z], y = 0) =>
    page.evaluate(
        ({ x, y, z }) => {
            const { player } = window.orva;
            player.position.set(x, y, z);
            player.velocity.set(0, 0, 0);
            player.verticalVelocity = 0;
            player.grounded = false;
            player.moveVertical(-0.001);
        },
        { x, y, z }
    );

// Turns towards (x, z) and holds W until `condition` holds in the page.
async function walkTowards(page, [x, z], condition, arg) {
    await page.evaluate(
        ({ x, z }) => {
            const { player } = window.orva;
            player.yaw = Math.atan2(-(x - player.position.x), -(z - player.position.z));
            player.pitch = 0;
        },
        { x, z }
    );
    await page.keyboard.down('KeyW');
    try {
        await waitFor(page, condition, arg);
    } finally {
        await page.keyboard.up('KeyW');
    }
}

const gameState = (page) =>
    page.evaluate(() => {
        const { state, pickupsCollected, pickupsTotal, lives, deaths } = window.orva.game;
        return { state, pickupsCollected, pickupsTotal, lives, deaths };
    });

describe('the "Collect the Stars" template built by orva', { skip }, () => {
    let root;
    let server;
    let browser;

    before(async () => {
        root = fs.mkdtempSync(path.join(os.tmpdir(), 'orva-template-test-'));
        const scene = path.join(root, 'Collect the Stars.orva');
        const written = spawnSync(templateWriter, ['Collect the Stars', scene], { encoding: 'utf8', timeout: 30000 });
        assert.equal(written.status, 0, `orva_write_template: ${written.stderr}`);
        const folder = path.join(root, 'game');
        assert.equal(buildWithOrva(folder, scene), `Built web game in ${folder}\n`);
        server = await serveFolder(root);
        browser = await launchBrowser();
    });

    after(async () => {
        await browser?.close();
        await server?.close();
        if (root) fs.rmSync(root, { recursive: true, force: true });
    });

    test('every star is collected on foot, the flag waits for all five, then wins', async () => {
        const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
        // Without pointer lock the game plays with drag-to-look, and nothing steals the mouse.
        await context.addInitScript(() => {
            Element.prototype.requestPointerLock = function () {
                return Promise.reject(new DOMException('The request was denied.', 'NotAllowedError'));
            };
        });
        const page = await openPage(context, server.url + 'game/');
        page.once('close', () => context.close().catch(() => {})); // the browser may be closing already
        await waitForReady(page);

        const start = await page.evaluate(() => ({
            title: document.title,
            hud: document.getElementById('hud-pickups').textContent,
            lives: document.getElementById('hud-lives').textContent,
            position: window.orva.player.position.toArray().map((v) => Math.round(v * 1000) / 1000),
            welcomeShown: window.orva.scene.getObjectByName('Welcome')?.visible,
        }));
        assert.deepEqual(start, {
            title: 'Collect the Stars',
            hud: 'Pickups 0 / 5',
            lives: 'Lives 3',
            position: [0, 0, 3],
            welcomeShown: false,
        });
        assert.deepEqual(await gameState(page), { state: 'ready', pickupsCollected: 0, pickupsTotal: 5, lives: 3, deaths: 0 });
        await page.click('#overlay');
        await waitFor(page, () => window.orva.game.state === 'playing');
        assert.match(await page.evaluate(() => document.getElementById('hud-message').textContent), /^Collect all five stars/);

        // 1. The two stars of the start area, walked to from the spawn point.
        await walkTowards(page, [-3, -1], () => window.orva.game.pickupsCollected === 1);
        await walkTowards(page, [3, -3], () => window.orva.game.pickupsCollected === 2);

        // 2. The star over the second stepping stone: from the stone's corner, just out of reach.
        await teleport(page, [1.75, -8.75], 0.6);
        assert.equal((await gameState(page)).pickupsCollected, 2, 'the corner is out of the star\'s reach');
        await walkTowards(page, [1, -9.5], () => window.orva.game.pickupsCollected === 3);

        // 3. Over the checkpoint on the island; a fall into the lava costs a life and comes back there.
        await teleport(page, [2.5, -12.5]);
        await walkTowards(page, [0, -13.2], () => document.getElementById('hud-flash').textContent === 'Checkpoint');
        await teleport(page, [-6, -24], 0.5);
        await waitFor(page, () => window.orva.game.deaths === 1);
        const respawned = await page.evaluate(() => window.orva.player.position.toArray());
        assert.ok(Math.hypot(respawned[0], respawned[2] + 13.2) < 0.01 && respawned[1] >= 0, `at the checkpoint: ${respawned}`);
        assert.equal((await gameState(page)).lives, 2);

        // 4. The jump pad throws a walking player up onto the ledge, where the fourth star is.
        await teleport(page, [3, -12.2]);
        // The star is taken in flight; let go of W there and the player comes down on the ledge.
        await walkTowards(page, [3, -19], () => window.orva.game.pickupsCollected === 4);
        await waitFor(page, () => window.orva.player.grounded);
        assert.ok(await page.evaluate(() => window.orva.player.position.y > 3.9), 'landed on the ledge');

        // 5. The last platform: the flag refuses the player one star short, then wins.
        await teleport(page, [0, -29.5]);
        await walkTowards(page, [0, -34], () => document.getElementById('hud-flash').textContent === 'Collect 1 more');
        assert.equal((await gameState(page)).state, 'playing');
        await walkTowards(page, [-2.5, -31], () => window.orva.game.pickupsCollected === 5);
        await walkTowards(page, [0, -34], () => window.orva.game.state === 'won');

        const end = await page.evaluate(() => ({
            heading: document.getElementById('end-heading').textContent,
            action: document.getElementById('end-action').textContent,
            hud: document.getElementById('hud-pickups').textContent,
        }));
        assert.deepEqual(end, { heading: 'All stars collected. Well done!', action: 'Play again', hud: 'Pickups 5 / 5' });
        const sounds = await page.evaluate(() => window.orva.sounds);
        assert.equal(sounds.filter((name) => name === 'pickup').length, 5, `a sound per star: ${sounds}`);
        assert.deepEqual(page.problems, [], 'no console error');
        await page.close();
    });
});
