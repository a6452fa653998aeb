// Game rules in a real browser: levels with pickups, a goal, a hazard, a checkpoint, a mover, a
// jump pad and a message, built here as GLBs with the roles in their nodes' extras, played in
// headless Chromium with keys, a simulated gamepad and the page's menus. The game runs in real
// time, so every check waits for a condition (with a deadline) instead of counting frames.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage, refusePointerLock, waitForReady } from './support/browser.mjs';
import { playerSettings, writeBuildFolder } from './support/build-folder.mjs';
import { gameLevel, gameStations, movementLevel, moverLevel, stations } from './support/levels.mjs';
import { serveFolder } from './support/server.mjs';

const rules = (extra) => ({ collectAll: true, lives: 0, timeLimit: 0, winText: 'Level complete!', ...extra });
const gameJson = (title, extra = {}) => ({
    generator: 'ORVA 3D Studio 0.1.0',
    player: playerSettings,
    rules: rules(extra.rules),
    scene: 'scene.glb',
    spawn: { pitchDeg: 0, position: [0, 0, 5], yawDeg: 0 },
    title,
    ...(extra.top ?? {}),
});

let root;
let server;
let browser;

before(async () => {
    root = fs.mkdtempSync(path.join(os.tmpdir(), 'orva-game-test-'));
    const glb = gameLevel();
    const write = (folder, json) => writeBuildFolder(path.join(root, folder), { title: json.title ?? folder, glb, game: json });
    write('lives', gameJson('Lives', { rules: { lives: 3, winText: 'You did it!' } }));
    write('any-order', gameJson('Any Order', { rules: { collectAll: false } }));
    write('timed', gameJson('Timed', { rules: { timeLimit: 1.5 } }));
    write('timed-win', gameJson('Timed Win', { rules: { timeLimit: 600, collectAll: false } }));
    // Two games of one title, told apart by the level id their builds wrote.
    write('twin-a', gameJson('Twins', { rules: { collectAll: false }, top: { levelId: '00000000000000aa' } }));
    write('twin-b', gameJson('Twins', { rules: { collectAll: false }, top: { levelId: '00000000000000bb' } }));
    // Hand-edited: every bad value falls back on its own; the good ones stay.
    write(
        'bad-values',
        '{"title": "Bad Values", "scene": "scene.glb", "spawn": {"position": [0, 0, 5]},' +
            ' "player": {"walkSpeed": -3, "runSpeed": 9, "gravity": "heavy", "jumpSpeed": 1e999, "eyeHeight": null},' +
            ' "rules": {"collectAll": "yes", "lives": -2, "timeLimit": 1e999, "winText": 7}}'
    );
    write('bad-json', '{"title": "Broken", "rules": {"lives": 3,}}');
    writeBuildFolder(path.join(root, 'open'), { title: 'Open', glb: movementLevel() });
    writeBuildFolder(path.join(root, 'movers'), { title: 'Movers', glb: moverLevel(), game: gameJson('Movers') });
    server = await serveFolder(root);
    browser = await launchBrowser();
});

after(async () => {
    await browser?.close();
    await server?.close();
    if (root) fs.rmSync(root, { recursive: true, force: true });
});

async function openGame(folder, { init = refusePointerLock, viewport = { width: 640, height: 360 }, context = null } = {}) {
    const owned = context === null;
    const ctx = context ?? (await browser.newContext({ viewport }));
    if (init) await ctx.addInitScript(init);
    const page = await openPage(ctx, server.url + folder + '/');
    // The context goes with its page. Closing it is not awaited, so the browser may already be
    // closing when the last one ends: that rejection is expected, not a failure.
    if (owned) page.once('close', () => ctx.close().catch(() => {}));
    await waitForReady(page);
    return page;
}

const waitFor = (page, condition, arg, timeout = 20000) => page.waitForFunction(condition, arg, { timeout });
const gameState = (page) =>
    page.evaluate(() => {
        const { game } = window.orva;
        const { state, pickupsCollected, pickupsTotal, lives, deaths, elapsed } = game;
        return { state, pickupsCollected, pickupsTotal, lives, deaths, elapsed };
    });
const text = (page, id) => page.evaluate((id) => {
    const element = document.getElementById(id);
    return element.hidden ? null : element.textContent;
}, id);

async function play(page) {
    await page.click('#overlay');
    await waitFor(page, () => window.orva.game.state === 'playing');
}

// Puts the player at rest at (x, z) on the floor (or at height y), facing yawDeg from -Z.
function teleport(page, [x, z], { y = 0, yawDeg = 0 } = {}) {
    return page.evaluate(
        ({ x, y, z, yawDeg }) => {
            const { player } = window.orva;
            player.position.set(x, y, z);
            player.yaw = (yawDeg * Math.PI) / 180;
            player.pitch = 0;
            player.velocity.set(0, 0, 0);
            player.verticalVelocity = 0;
            player.grounded = false;
            player.moveVertical(-0.001);
        },
        { x, y, z, yawDeg }
    );
}

// Notes, inside the page, the highest point the player reaches and where each respawn puts it,
// since a real-time jump or respawn can be over between two polls.
const recordPlayer = (page) =>
    page.evaluate(() => {
        const { player } = window.orva;
        window.peakY = -Infinity;
        window.respawns = [];
        const update = player.update;
        player.update = function (dt) {
            update.call(this, dt);
            window.peakY = Math.max(window.peakY, this.position.y);
        };
        const respawn = player.respawn;
        player.respawn = function () {
            respawn.call(this);
            window.respawns.push(this.position.toArray());
        };
    });

describe('roles', () => {
    test('pickups count once each, the goal waits for all of them, then wins with the best time', async () => {
        const page = await openGame('lives');
        const start = await page.evaluate(() => ({
            total: window.orva.game.pickupsTotal,
            hud: document.getElementById('hud-pickups').textContent,
            checkpointShown: window.orva.scene.getObjectByName('Checkpoint').visible,
            strangeIsScenery: window.orva.player.colliders.some((mesh) => mesh.name === 'Strange'),
        }));
        // Four pickups (the twin cubes are one), the invisible checkpoint is not drawn, the
        // unknown role leaves its object as plain scenery.
        assert.deepEqual(start, { total: 4, hud: 'Pickups 0 / 4', checkpointShown: false, strangeIsScenery: true });
        await play(page);

        await teleport(page, gameStations.pickups);
        await page.keyboard.down('KeyW');
        await waitFor(page, () => document.getElementById('hud-flash').textContent === 'Collect 1 more');
        await page.keyboard.up('KeyW');
        const blocked = await gameState(page);
        assert.deepEqual([blocked.state, blocked.pickupsCollected, blocked.deaths], ['playing', 3, 0]);
        assert.equal(await text(page, 'hud-pickups'), 'Pickups 3 / 4');
        assert.deepEqual(
            await page.evaluate(() => ['Star1', 'TwinStars'].map((name) => window.orva.scene.getObjectByName(name).visible)),
            [false, false],
            'collected pickups disappear'
        );

        await teleport(page, gameStations.lastPickup);
        await page.keyboard.down('KeyW');
        await waitFor(page, () => window.orva.game.pickupsCollected === 4);
        await page.keyboard.up('KeyW');
        await teleport(page, [0, -9]);
        await page.keyboard.down('KeyW');
        await waitFor(page, () => window.orva.game.state === 'won');
        await page.keyboard.up('KeyW');

        const end = await page.evaluate(() => ({
            heading: document.getElementById('end-heading').textContent,
            time: document.getElementById('end-time').textContent,
            best: document.getElementById('end-best').textContent,
            action: document.getElementById('end-action').textContent,
            overlay: !document.getElementById('overlay').classList.contains('hidden'),
            stored: Number(localStorage.getItem('orva.best.Lives')),
            elapsed: window.orva.game.elapsed,
        }));
        assert.equal(end.heading, 'You did it!');
        assert.match(end.time, /^Time \d+:\d\d\.\d$/);
        assert.match(end.best, /^Best \d+:\d\d\.\d \(new best!\)$/);
        assert.equal(end.action, 'Play again');
        assert.equal(end.overlay, true);
        assert.equal(end.stored, end.elapsed);
        const sounds = await page.evaluate(() => window.orva.sounds);
        assert.deepEqual(sounds.filter((name) => name === 'pickup').length, 4, `a sound per pickup: ${sounds}`);
        assert.equal(sounds[sounds.length - 1], 'win');

        // Play again: everything back, and the clock starts from zero.
        await page.click('#end-action');
        await waitFor(page, () => window.orva.game.state === 'playing');
        const again = await gameState(page);
        assert.equal(again.pickupsCollected, 0);
        assert.ok(again.elapsed < end.elapsed, `clock restarted: ${again.elapsed} after ${end.elapsed}`);
        assert.equal(await page.evaluate(() => window.orva.scene.getObjectByName('Star1').visible), true);
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('without "collect all" the goal wins at once', async () => {
        const page = await openGame('any-order');
        await play(page);
        await teleport(page, [0, -9]);
        await page.keyboard.down('KeyW');
        await waitFor(page, () => window.orva.game.state === 'won');
        await page.keyboard.up('KeyW');
        assert.equal((await gameState(page)).pickupsCollected, 0);
        assert.equal(await text(page, 'end-heading'), 'Level complete!');
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('a hazard costs a life and respawns at the last checkpoint; the last life loses', async () => {
        const page = await openGame('lives');
        await play(page);
        await recordPlayer(page);
        assert.equal(await text(page, 'hud-lives'), 'Lives 3');
        await teleport(page, gameStations.hazard);
        await page.keyboard.down('KeyW');
        await waitFor(page, () => window.orva.game.deaths === 1);
        // Passing the checkpoint said so; the respawn put the player there, facing its way.
        const first = await page.evaluate(() => ({ respawn: window.respawns[0], lives: window.orva.game.lives }));
        assert.deepEqual(first, { respawn: [10, 0, -4], lives: 2 });
        // Still holding W: back into the hazard until no life is left.
        await waitFor(page, () => window.orva.game.state === 'lost');
        await page.keyboard.up('KeyW');
        const lost = await gameState(page);
        assert.equal(lost.deaths, 3);
        assert.equal(lost.lives, 0);
        assert.equal(await text(page, 'end-heading'), 'No lives left');
        assert.equal(await text(page, 'end-action'), 'Try again');
        assert.equal(await text(page, 'end-best'), null, 'no best time for a loss');
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('falling out of the level costs a life too', async () => {
        const page = await openGame('lives');
        await play(page);
        await teleport(page, [100, 100]);
        await waitFor(page, () => window.orva.game.deaths === 1);
        assert.equal((await gameState(page)).lives, 2);
        await page.close();
    });

    test('the checkpoint flashes on the HUD; a message shows only inside its volume', async () => {
        const page = await openGame('lives');
        await play(page);
        await teleport(page, gameStations.hazard);
        await page.keyboard.down('KeyW');
        await waitFor(page, () => document.getElementById('hud-flash').textContent === 'Checkpoint');
        await page.keyboard.up('KeyW');

        assert.equal(await page.evaluate(() => window.orva.scene.getObjectByName('Hint').visible), false, 'invisible in game');
        await teleport(page, gameStations.message);
        assert.equal(await text(page, 'hud-message'), null);
        await page.keyboard.down('KeyW');
        await waitFor(page, () => !document.getElementById('hud-message').hidden);
        assert.equal(await text(page, 'hud-message'), 'Mind the gap');
        await waitFor(page, () => document.getElementById('hud-message').hidden); // walked out of it
        await page.keyboard.up('KeyW');
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('a mover carries the player standing on it', async () => {
        const page = await openGame('lives');
        await play(page);
        // Teleport onto the platform where it is now: read and placed in one call, since on a slow
        // machine the platform moves on between two calls and the player would drop beside it.
        await page.evaluate(() => {
            const { player, scene } = window.orva;
            const platform = scene.getObjectByName('Platform').position;
            player.position.set(platform.x, 0.3, platform.z);
            player.yaw = 0;
            player.pitch = 0;
            player.velocity.set(0, 0, 0);
            player.verticalVelocity = 0;
            player.grounded = false;
            player.moveVertical(-0.001);
        });
        const track = () =>
            page.evaluate(() => {
                const { player, scene } = window.orva;
                const platform = scene.getObjectByName('Platform').position;
                return { dz: player.position.z - platform.z, dx: player.position.x - platform.x, y: player.position.y, z: platform.z };
            });
        const before = await track();
        // Wait for the platform to travel at least 3 m.
        await waitFor(page, (z0) => Math.abs(window.orva.scene.getObjectByName('Platform').position.z - z0) > 3, before.z);
        const after = await track();
        assert.ok(Math.abs(after.dz - before.dz) < 0.02, `stays put on the platform: ${JSON.stringify({ before, after })}`);
        assert.ok(Math.abs(after.dx - before.dx) < 0.02, `no sideways drift: ${JSON.stringify({ before, after })}`);
        assert.ok(Math.abs(after.y - 0.3) < 1e-6, `stands on top: ${after.y}`);
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('a mover blocks the player; a door waits for every pickup', async () => {
        const page = await openGame('lives');
        await play(page);
        await teleport(page, gameStations.door);
        await page.keyboard.down('KeyW');
        // Walking on, the player comes to rest at its radius from the door's face.
        await waitFor(page, () => Math.abs(window.orva.player.position.z - (-4.75 + 0.3)) < 1e-6);
        await page.keyboard.up('KeyW');
        const state = await page.evaluate(() => ({
            z: window.orva.player.position.z,
            door: window.orva.scene.getObjectByName('Door').position.toArray(),
        }));
        assert.ok(Math.abs(state.z - (-4.75 + 0.3)) < 1e-6, `stopped at the door: ${state.z}`);
        assert.deepEqual(state.door, [-30, 0, -5], 'the door has not moved');
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('a jump pad launches the player far higher than a jump', async () => {
        const page = await openGame('lives');
        await play(page);
        await recordPlayer(page);
        await teleport(page, gameStations.jumpPad);
        await page.keyboard.down('KeyW');
        await waitFor(page, () => window.peakY > 3); // speed 12 under gravity 18: 4 m; a jump: 0.84 m
        await page.keyboard.up('KeyW');
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('the time limit loses, and "Try again" starts over', async () => {
        const page = await openGame('timed');
        assert.equal(await text(page, 'hud-time'), 'Time 0:01.5', 'counts down from the limit');
        await play(page);
        await waitFor(page, () => window.orva.game.state === 'lost');
        assert.equal(await text(page, 'end-heading'), "Time's up!");
        assert.equal((await gameState(page)).elapsed, 1.5);
        assert.deepEqual([await text(page, 'hud-time'), await text(page, 'end-time')], ['Time 0:00.0', 'Time left 0:00.0']);
        await page.click('#end-action');
        await waitFor(page, () => window.orva.game.state === 'playing');
        assert.ok((await gameState(page)).elapsed < 1.5);
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('a timed level won shows the time left as the HUD counted it, and the best as time left', async () => {
        const page = await openGame('timed-win');
        await play(page);
        await teleport(page, [0, -9]);
        await page.keyboard.down('KeyW');
        await waitFor(page, () => window.orva.game.state === 'won');
        await page.keyboard.up('KeyW');
        const hud = await text(page, 'hud-time');
        assert.match(hud, /^Time 9:5\d\.\d$/);
        const left = hud.slice('Time '.length);
        assert.equal(await text(page, 'end-time'), `Time left ${left}`);
        assert.equal(await text(page, 'end-best'), `Best ${left} left (new best!)`);
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('best times are kept per game: one title, two levels, two records; an old record is left alone', async () => {
        const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
        const win = async (folder) => {
            const page = await openGame(folder, { context });
            await play(page);
            await teleport(page, [0, -9]);
            await page.keyboard.down('KeyW');
            await waitFor(page, () => window.orva.game.state === 'won');
            await page.keyboard.up('KeyW');
            const result = { best: await text(page, 'end-best'), elapsed: (await gameState(page)).elapsed, problems: page.problems };
            await page.close();
            return result;
        };
        try {
            // A record from a build without an id, under the title alone: far better than any run.
            const first = await openGame('twin-a', { context });
            await first.evaluate(() => localStorage.setItem('orva.best.Twins', '0.1'));
            await first.close();

            const a = await win('twin-a');
            assert.match(a.best, /\(new best!\)$/, 'the old record under the title alone does not count');
            const b = await win('twin-b');
            assert.match(b.best, /\(new best!\)$/, "the other game's record does not count");
            const check = await openGame('twin-a', { context });
            const stored = await check.evaluate(() => ({
                old: localStorage.getItem('orva.best.Twins'),
                a: Number(localStorage.getItem('orva.best.00000000000000aa.Twins')),
                b: Number(localStorage.getItem('orva.best.00000000000000bb.Twins')),
            }));
            await check.close();
            assert.deepEqual(stored, { old: '0.1', a: a.elapsed, b: b.elapsed });
            assert.deepEqual([...a.problems, ...b.problems], []);
        } finally {
            await context.close();
        }
    });
});

// Movers and a player who stands in their way, on the mover level (support/levels.mjs). Each
// test starts the game over and places the player in the same evaluate, so the movers are at the
// start of their motion; every fixed step is recorded in the page.
describe('movers', () => {
    // Restarts the game (movers back at rest), puts the player at rest at (x, z) on the floor or
    // on what is below y, and records after every step what `sample` (a function's source, run
    // with the player) returns, and where every respawn puts the player.
    const startAt = (page, [x, z], { y = 0, yawDeg = 0, sample = () => null } = {}) =>
        page.evaluate(
            ({ x, y, z, yawDeg, sample }) => {
                const { game, player } = window.orva;
                game.restart();
                player.position.set(x, y, z);
                player.yaw = (yawDeg * Math.PI) / 180;
                player.moveVertical(-0.001);
                const read = new Function('player', 'scene', `return (${sample})(player, scene);`);
                window.samples = [];
                window.respawns = [];
                const update = player.update;
                player.update = function (dt) {
                    update.call(this, dt);
                    window.samples.push(read(this, window.orva.scene));
                };
                const respawn = player.respawn;
                player.respawn = function () {
                    respawn.call(this);
                    window.respawns.push(this.position.toArray());
                };
            },
            { x, y, z, yawDeg, sample: String(sample) }
        );

    test('a sliding mover pushes a standing player out of its way, along its motion', async () => {
        const page = await openGame('movers');
        await play(page);
        // The pusher's face starts 0.7 m from the player's body and travels 6 m.
        await startAt(page, [-8.5, 0], {
            sample: (player, scene) => ({ x: player.position.x, z: player.position.z, face: scene.getObjectByName('Pusher').position.x + 0.5 }),
        });
        await waitFor(page, () => window.orva.scene.getObjectByName('Pusher').position.x > -4.01);
        const samples = await page.evaluate(() => window.samples);
        const gaps = samples.map((s) => s.x - s.face);
        const last = samples[samples.length - 1];
        // Within a step the face can reach into the body by one step's travel (at most 2.7 cm).
        assert.ok(Math.min(...gaps) > 0.3 - 0.03, `kept out of the mover: smallest gap ${Math.min(...gaps)}`);
        assert.ok(last.x > -3.5 + 0.3 - 0.03, `pushed all the way: ${JSON.stringify(last)}`);
        assert.ok(Math.max(...samples.map((s) => Math.abs(s.z))) < 1e-6, 'pushed straight along the motion');
        assert.deepEqual(await page.evaluate(() => window.respawns), []);
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('squeezed against a wall, the player is put back at the spawn point without losing a life', async () => {
        const page = await openGame('movers');
        await play(page);
        await startAt(page, [12.5, 10], { sample: (player) => player.position.x });
        await waitFor(page, () => window.respawns.length > 0);
        const { samples, respawns, deaths } = await page.evaluate(() => ({
            samples: window.samples,
            respawns: window.respawns,
            deaths: window.orva.game.deaths,
        }));
        // Never through the wall (its face at x = 14, the body's radius 0.3), before the respawn.
        const beforeRespawn = samples.slice(0, samples.findIndex((x) => x < 5));
        assert.ok(Math.max(...beforeRespawn) <= 13.7 + 1e-6, `stayed out of the wall: ${Math.max(...beforeRespawn)}`);
        assert.ok(Math.max(...beforeRespawn) > 13.6, `pushed up to the wall: ${Math.max(...beforeRespawn)}`);
        assert.deepEqual(respawns[0], [0, 0, 5]);
        assert.equal(deaths, 0);
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('a carried player is stopped by a wall the mover passes below', async () => {
        const page = await openGame('movers');
        await play(page);
        await startAt(page, [-10, 15], { y: 0.5, sample: (player) => player.position.x });
        await waitFor(page, () => window.orva.scene.getObjectByName('Ferry').position.x > -4.01);
        const xs = await page.evaluate(() => window.samples);
        // The beam's face is at x = -6, the body's radius 0.3.
        assert.ok(Math.max(...xs) <= -6.3 + 1e-6, `never into the beam: ${Math.max(...xs)}`);
        assert.ok(Math.max(...xs) > -6.35, `carried up to it: ${Math.max(...xs)}`);
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('a spinning mover carries a player standing on it round, turning them with it', async () => {
        const page = await openGame('movers');
        await play(page);
        const sample = (player, scene) => {
            const q = scene.getObjectByName('Spinner').quaternion;
            return { x: player.position.x, y: player.position.y, z: player.position.z + 10, yaw: player.yaw, spin: 2 * Math.atan2(q.y, q.w) };
        };
        await startAt(page, [1, -10], { y: 0.5, sample });
        await waitFor(page, () => window.samples.length > 0 && window.samples[window.samples.length - 1].spin > Math.PI / 2);
        const samples = await page.evaluate(() => window.samples);
        const wrap = (a) => Math.atan2(Math.sin(a), Math.cos(a));
        const first = samples[0];
        for (const s of samples) {
            const turned = s.spin - first.spin;
            const around = Math.atan2(-s.z, s.x) - Math.atan2(-first.z, first.x); // about +Y, as the spin
            assert.ok(Math.abs(Math.hypot(s.x, s.z) - 1) < 0.01, `stays 1 m from the axis: ${JSON.stringify(s)}`);
            assert.ok(Math.abs(s.y - 0.3) < 1e-6, `stands on the top: ${s.y}`);
            assert.ok(Math.abs(wrap(around - turned)) < 0.01, `carried round with it: ${JSON.stringify(s)}`);
            assert.ok(Math.abs(wrap(s.yaw - first.yaw - turned)) < 0.01, `turned with it: ${JSON.stringify(s)}`);
        }
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('a mover that starts "near" waits until the player comes within its radius', async () => {
        const page = await openGame('movers');
        await play(page);
        const sentry = () => page.evaluate(() => window.orva.scene.getObjectByName('Sentry').position.toArray());
        const waitSeconds = async (seconds) => {
            const from = await page.evaluate(() => window.orva.game.elapsed);
            await waitFor(page, (until) => window.orva.game.elapsed > until, from + seconds);
        };
        // The cube's side faces +Z at z = -24.5; the body's radius is 0.3.
        for (const [z, gap] of [[5, 29.2], [-20.2, 4.0], [-21.0, 3.2]]) {
            await startAt(page, [0, z]);
            await waitSeconds(0.5);
            assert.deepEqual(await sentry(), [0, 0, -25], `still waiting with the player ${gap} m away`);
        }
        await startAt(page, [0, -21.5]); // 2.7 m away
        await waitFor(page, () => window.orva.scene.getObjectByName('Sentry').position.y > 0.5);
        assert.deepEqual(page.problems, []);
        await page.close();
    });
});

describe('game.json', () => {
    test('a bad value falls back to its default, value by value', async () => {
        const page = await openGame('bad-values');
        const values = await page.evaluate(() => {
            const { player, game } = window.orva;
            return {
                walkSpeed: player.walkSpeed,
                runSpeed: player.runSpeed,
                gravity: player.gravity,
                jumpSpeed: player.jumpSpeed,
                eyeHeight: player.eyeHeight,
                rules: game.rules,
                lives: game.lives,
                livesShown: !document.getElementById('hud-lives').hidden,
            };
        });
        assert.deepEqual(values, {
            walkSpeed: 4.5,
            runSpeed: 9,
            gravity: 18,
            jumpSpeed: 5.5,
            eyeHeight: 1.6,
            rules: { collectAll: true, lives: 0, timeLimit: 0, winText: 'Level complete!' },
            lives: null,
            livesShown: false,
        });
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('role fields: a bad value takes its default, an unknown role leaves plain scenery', async () => {
        const page = await openGame('lives');
        const long = 'é'.repeat(199) + '😀xyz'; // cut at 200 characters, not in the middle of one
        const cases = [
            [{ role: 'teleporter' }, null],
            [{ role: 'Pickup' }, null], // role names are lower case
            ['pickup', null],
            [{ role: 'pickup', static: 'yes' }, { role: 'pickup', invisible: false, static: false }],
            [{ role: 'goal', invisible: true }, { role: 'goal', invisible: true }],
            [{ role: 'message', text: long }, { role: 'message', invisible: false, text: 'é'.repeat(199) + '😀' }],
            [{ role: 'message', text: 12 }, { role: 'message', invisible: false, text: '' }],
            [
                { role: 'mover', motion: 'wobble', offset: [1, 'x', 0], period: -2, spinSpeed: -45, start: 'later', radius: -1 },
                { role: 'mover', invisible: false, motion: 'slide', offset: [0, 2, 0], period: 4, spinSpeed: -45, start: 'always', radius: 5 },
            ],
            [
                { role: 'mover', motion: 'spin', offset: [1, 0, -3], period: 0.5, start: 'near', radius: 0 },
                { role: 'mover', invisible: false, motion: 'spin', offset: [1, 0, -3], period: 0.5, spinSpeed: 90, start: 'near', radius: 0 },
            ],
            [{ role: 'jumppad', speed: 0 }, { role: 'jumppad', invisible: false, speed: 10 }],
            [{ role: 'jumppad', speed: 7.5 }, { role: 'jumppad', invisible: false, speed: 7.5 }],
        ];
        const read = await page.evaluate(async (inputs) => {
            const { readRole } = await import('./js/roles.js');
            return inputs.map((extras) => readRole(extras));
        }, cases.map(([extras]) => extras));
        read.forEach((role, i) => assert.deepEqual(role, cases[i][1], JSON.stringify(cases[i][0])));
        await page.close();
    });

    test('an unparsable one says so on the page', async () => {
        const context = await browser.newContext();
        const page = await openPage(context, server.url + 'bad-json/');
        await waitFor(page, () => document.getElementById('status').classList.contains('error'));
        const status = await text(page, 'status');
        assert.match(status, /^Could not load the game:\ngame\.json is not valid JSON \(.+\)\. Build the game again, or fix the file by hand\.$/);
        assert.equal(await page.evaluate(() => window.orva.game.state), 'loading');
        await context.close();
    });
});

// Phones: the HUD keeps clear of the pause button and the badge at a narrow portrait width and a
// small landscape one, messages wrap inside their box, and text that names keys speaks of the
// touch controls instead.
describe('phones', () => {
    const longMessage =
        'Follow the path past the old mill and the bridge to the tower: https://example.com/a-rather-long-address-with-no-spaces-at-all-in-it';
    for (const viewport of [{ width: 390, height: 844 }, { width: 640, height: 360 }]) {
        test(`at ${viewport.width} x ${viewport.height} the HUD, the pause button, the badge and a long message do not overlap`, async () => {
            const context = await browser.newContext({ viewport, hasTouch: true, isMobile: true });
            try {
                const page = await openGame('lives', { context, init: null });
                await page.tap('#play');
                await waitFor(page, () => window.orva.game.state === 'playing');
                await page.evaluate((message) => window.orva.game.hud.showMessage(message), longMessage);
                const layout = await page.evaluate(() => {
                    const box = (id) => {
                        const r = document.getElementById(id).getBoundingClientRect();
                        return { id, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
                    };
                    const message = document.getElementById('hud-message');
                    return {
                        stats: ['hud-pickups', 'hud-time', 'hud-lives'].map(box),
                        pause: box('pause-button'),
                        badge: box('badge'),
                        message: box('hud-message'),
                        messageFits: message.scrollWidth <= message.clientWidth,
                        viewport: { width: window.innerWidth, height: window.innerHeight },
                    };
                });
                const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                const show = (r) => `${r.id} [${r.left.toFixed(0)}, ${r.top.toFixed(0)} .. ${r.right.toFixed(0)}, ${r.bottom.toFixed(0)}]`;
                const boxes = [...layout.stats, layout.pause, layout.badge, layout.message];
                for (let i = 0; i < boxes.length; i++) {
                    for (let j = i + 1; j < boxes.length; j++) {
                        if (boxes[i].id.startsWith('hud-') && boxes[j].id.startsWith('hud-') && boxes[j].id !== 'hud-message') continue;
                        assert.ok(!overlaps(boxes[i], boxes[j]), `${show(boxes[i])} overlaps ${show(boxes[j])}`);
                    }
                }
                for (const r of boxes) {
                    assert.ok(r.left >= 0 && r.right <= layout.viewport.width, `${show(r)} inside the ${layout.viewport.width} px page`);
                }
                assert.equal(layout.messageFits, true, 'the message wraps inside its box');
                assert.deepEqual(page.problems, []);
            } finally {
                await context.close();
            }
        });
    }

    test('text that names keys speaks of the touch controls on a touch device, and stays as typed elsewhere', async () => {
        const cases = [
            [
                'Collect all five stars, then touch the golden flag. WASD or arrows to move, Space to jump, Shift to run. Don\'t fall into the lava!',
                'Collect all five stars, then touch the golden flag. The left stick to move, the JUMP button to jump. Don\'t fall into the lava!',
            ],
            ['Press Space to jump over the gap', 'Press the JUMP button to jump over the gap'],
            ['Hold Shift to run.', ''],
            ['Run with Shift and jump with the space bar!', 'Jump with the JUMP button!'],
            ['Use the arrow keys or WASD to walk', 'Use the left stick to walk'],
            ['Mind the gap', 'Mind the gap'],
            ['Outer space is dark.', 'Outer space is dark.'],
            ['Escape the maze before the Space Station falls. Shift the crates.', 'Escape the maze before the Space Station falls. Shift the crates.'],
            ['Press Esc to pause; the Space key jumps.', 'Press the pause button to pause; the JUMP button jumps.'],
        ];
        const shown = async (touch) => {
            const context = await browser.newContext({ viewport: { width: 640, height: 360 }, hasTouch: touch, isMobile: touch });
            try {
                const page = await openGame('lives', { context, init: touch ? null : refusePointerLock });
                return await page.evaluate((texts) => {
                    const element = document.getElementById('hud-message');
                    return texts.map((text) => {
                        window.orva.game.hud.showMessage(text);
                        return element.hidden ? '' : element.textContent;
                    });
                }, cases.map(([typed]) => typed));
            } finally {
                await context.close();
            }
        };
        const touch = await shown(true);
        cases.forEach(([typed, expected], i) => assert.equal(touch[i], expected, typed));
        assert.deepEqual(await shown(false), cases.map(([typed]) => typed));
    });
});

describe('pause menu and settings', () => {
    test('Esc opens the pause menu; settings apply at once and survive a reload', async () => {
        const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
        const page = await openGame('lives', { context });
        await play(page);
        await page.keyboard.press('Escape');
        await waitFor(page, () => window.orva.game.state === 'paused');
        const menu = await page.evaluate(() =>
            [...document.querySelectorAll('#pause-menu button')].filter((b) => b.checkVisibility()).map((b) => b.textContent)
        );
        assert.deepEqual(menu, ['Resume', 'Restart', 'Settings']);

        await page.click('#open-settings');
        await page.locator('#setting-fov').fill('90');
        await page.locator('#setting-invert-y').check();
        await page.locator('#setting-volume').fill('25');
        assert.equal(await page.evaluate(() => window.orva.camera.fov), 90, 'applied at once');
        assert.equal(await text(page, 'setting-fov-value'), '90°');
        await page.locator('#setting-show-fps').check();
        await waitFor(page, () => /^FPS/.test(document.getElementById('hud-fps').textContent) && !document.getElementById('hud-fps').hidden);

        await page.reload();
        await waitForReady(page);
        const restored = await page.evaluate(() => ({
            fov: window.orva.camera.fov,
            slider: document.getElementById('setting-fov').value,
            stored: JSON.parse(localStorage.getItem('orva.settings')),
        }));
        assert.deepEqual(restored, {
            fov: 90,
            slider: restored.slider, // filled when the panel opens
            stored: { lookSensitivity: 1, invertY: true, fov: 90, volume: 0.25, showFps: true },
        });
        await play(page);
        await page.keyboard.press('Escape');
        await waitFor(page, () => window.orva.game.state === 'paused');
        await page.click('#open-settings');
        assert.equal(await page.locator('#setting-fov').inputValue(), '90');
        assert.equal(await page.locator('#setting-invert-y').isChecked(), true);
        await page.click('#close-settings');
        await page.click('#resume');
        await waitFor(page, () => window.orva.game.state === 'playing');
        assert.deepEqual(page.problems, []);
        await context.close();
    });

    test('the touch pause button pauses, and the tap does not resume at once', async () => {
        const context = await browser.newContext({ viewport: { width: 740, height: 360 }, hasTouch: true, isMobile: true });
        const page = await openGame('lives', { context, init: null });
        await page.tap('#play');
        await waitFor(page, () => window.orva.game.state === 'playing');
        await page.tap('#pause-button');
        await waitFor(page, () => window.orva.game.state === 'paused');
        // The tap's click comes after its pointer down, on the overlay the pause has shown.
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        assert.equal(await page.evaluate(() => window.orva.game.state), 'paused');
        await page.tap('#resume');
        await waitFor(page, () => window.orva.game.state === 'playing');
        assert.deepEqual(page.problems, []);
        await context.close();
    });

    test('Restart from the pause menu puts everything back', async () => {
        const page = await openGame('lives');
        await play(page);
        await teleport(page, gameStations.pickups);
        await page.keyboard.down('KeyW');
        await waitFor(page, () => window.orva.game.pickupsCollected >= 1);
        await page.keyboard.up('KeyW');
        await page.keyboard.press('Escape');
        await waitFor(page, () => window.orva.game.state === 'paused');
        await page.click('#restart');
        await waitFor(page, () => window.orva.game.state === 'playing');
        const state = await gameState(page);
        assert.equal(state.pickupsCollected, 0);
        assert.deepEqual(await page.evaluate(() => window.orva.player.position.toArray()), [0, 0, 5]);
        await page.close();
    });
});

describe('gamepad', () => {
    // A standard-mapping pad the test moves; it is plugged in after the page has loaded.
    const fakeGamepad = () => {
        window.pad = {
            index: 0,
            id: 'Test pad',
            connected: true,
            mapping: 'standard',
            axes: [0, 0, 0, 0],
            buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
        };
        window.padPlugged = false;
        navigator.getGamepads = () => [window.padPlugged ? window.pad : null, null, null, null];
        Element.prototype.requestPointerLock = function () {
            return Promise.reject(new DOMException('The request was denied.', 'NotAllowedError'));
        };
    };
    const button = (page, index, pressed) =>
        page.evaluate(({ index, pressed }) => {
            window.pad.buttons[index] = { pressed, value: pressed ? 1 : 0 };
        }, { index, pressed });

    test('plugged in while playing: the stick moves, A jumps, Start pauses and resumes', async () => {
        const page = await openGame('open', { init: fakeGamepad });
        await page.evaluate(() => (window.padPlugged = true));
        // A button held when the pad is first seen does not fire, so let a frame see the pad first:
        // the game's frame callback runs before a callback asked for later in the same frame.
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        await button(page, 9, true); // Start begins the game
        await waitFor(page, () => window.orva.game.state === 'playing');
        await button(page, 9, false);
        await recordPlayer(page);
        await teleport(page, stations.open);

        // Inside the dead zone: nothing; full forward: walking speed towards -Z.
        await page.evaluate(() => (window.pad.axes[1] = -0.15));
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        assert.equal(await page.evaluate(() => window.orva.player.velocity.length()), 0, 'dead zone');
        await page.evaluate(() => (window.pad.axes[1] = -1));
        await waitFor(page, () => window.orva.player.velocity.z < -4.4);
        await page.evaluate(() => (window.pad.axes[1] = 0));

        await button(page, 0, true);
        await waitFor(page, () => window.peakY > 0.5);
        await button(page, 0, false);

        await button(page, 9, true);
        await waitFor(page, () => window.orva.game.state === 'paused');
        await button(page, 9, false);
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        await button(page, 9, true);
        await waitFor(page, () => window.orva.game.state === 'playing');
        await button(page, 9, false);

        // Pulled out: no more input from it.
        await page.evaluate(() => {
            window.pad.axes[1] = -1;
            window.padPlugged = false;
        });
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        assert.equal(await page.evaluate(() => window.orva.input.padY), 0);
        assert.deepEqual(page.problems, []);
        await page.close();
    });
});

// The same walk and jump with every frame slowed by a busy loop (under 10 frames per second) and
// without: the game runs in fixed steps, so distance and jump height after 2 s must agree.
describe('real time at any frame rate', () => {
    function walkAndJump(page, busyMs) {
        return page.evaluate(async (busyMs) => {
            const { player, input, renderer } = window.orva;
            // The software renderer alone runs at a few frames per second here: the test sets the
            // frame rate itself, with drawing switched off.
            const render = renderer.render;
            renderer.render = () => {};
            let running = true;
            if (busyMs > 0) {
                const burn = () => {
                    if (!running) return;
                    const end = performance.now() + busyMs;
                    while (performance.now() < end) {
                        // a slow device
                    }
                    requestAnimationFrame(burn);
                };
                requestAnimationFrame(burn);
            }
            await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
            let peak = -Infinity;
            const update = player.update;
            player.update = function (dt) {
                update.call(this, dt);
                peak = Math.max(peak, this.position.y);
            };
            // A frame callback runs after the game's own in the same frame: the simulation has
            // caught up to t0 when the walk starts, and reached each sample's time when it is taken.
            const samples = await new Promise((resolve) => {
                requestAnimationFrame((t0) => {
                    player.position.set(50, 0, 50);
                    player.yaw = 0;
                    player.velocity.set(0, 0, 0);
                    player.verticalVelocity = 0;
                    player.moveVertical(-0.001);
                    input.keys.add('KeyW');
                    input.jumpQueued = true;
                    const taken = [];
                    const sample = (t) => {
                        taken.push([t - t0, 50 - player.position.z]);
                        if (t - t0 < 2000) requestAnimationFrame(sample);
                        else resolve(taken);
                    };
                    requestAnimationFrame(sample);
                });
            });
            running = false;
            input.keys.clear();
            player.update = update;
            renderer.render = render;
            const i = samples.findIndex(([t]) => t >= 2000);
            const [t1, d1] = samples[i - 1] ?? [0, 0];
            const [t2, d2] = samples[i];
            const gaps = samples.map(([t], k) => t - (k > 0 ? samples[k - 1][0] : 0)).sort((a, b) => a - b);
            return { distance: d1 + ((d2 - d1) * (2000 - t1)) / (t2 - t1), peak, frameMs: gaps[Math.floor(gaps.length / 2)] };
        }, busyMs);
    }

    // Frames at uneven intervals averaging 240 Hz, twice the simulation's rate: the page's
    // animation frames get the times of a virtual clock that the test sets going, so the intervals
    // are exact whatever the machine draws at.
    const virtualFrameClock = () => {
        const requestFrame = window.requestAnimationFrame.bind(window);
        window.frameIntervals = null; // ms, used round and round once set
        window.virtualNow = null;
        let lastReal = null;
        let k = 0;
        window.requestAnimationFrame = (callback) =>
            requestFrame((real) => {
                if (window.frameIntervals === null) return callback(real);
                if (real !== lastReal) {
                    // One step of the virtual clock per real frame, however many callbacks it runs.
                    lastReal = real;
                    window.virtualNow = (window.virtualNow ?? real) + window.frameIntervals[k++ % window.frameIntervals.length];
                }
                return callback(window.virtualNow);
            });
    };

    test('at 240 Hz with uneven frames the camera moves on every frame, at an even speed', async () => {
        const page = await openGame('open', { init: `(${refusePointerLock})(); (${virtualFrameClock})();` });
        await play(page);
        await teleport(page, stations.open);
        await page.keyboard.down('KeyW');
        const samples = await page.evaluate(async () => {
            const { player, renderer, camera } = window.orva;
            player.velocity.set(0, 0, -player.walkSpeed); // already walking
            const taken = [];
            renderer.render = () => taken.push([window.virtualNow, camera.position.z]); // drawing is not the point
            window.frameIntervals = [3.1, 5.3, 2.6, 4.0, 6.1, 3.9];
            while (taken.length < 90) await new Promise((done) => setTimeout(done, 20));
            return taken.slice(10); // from when the virtual clock runs
        });
        await page.keyboard.up('KeyW');
        const frames = samples.slice(1).map(([t, z], i) => ({ ms: t - samples[i][0], dz: z - samples[i][1] }));
        const still = frames.filter((f) => !(f.dz < 0));
        assert.deepEqual(still, [], 'the camera moves forward on every frame');
        const speeds = frames.map((f) => -f.dz / (f.ms / 1000));
        const report = JSON.stringify(frames.slice(0, 12));
        assert.ok(Math.min(...speeds) > 4.5 * 0.98 && Math.max(...speeds) < 4.5 * 1.02, `even walking speed per frame: ${report}`);
        assert.deepEqual(page.problems, []);
        await page.close();
    });

    test('throttled to under 10 fps it walks as far and jumps as high in 2 s', async () => {
        const page = await openGame('open', { viewport: { width: 320, height: 180 } });
        await play(page);
        const fast = await walkAndJump(page, 0);
        const slow = await walkAndJump(page, 110);
        const report = JSON.stringify({ fast, slow });
        assert.ok(slow.frameMs >= 100, `the throttled run drew under 10 frames per second: ${report}`);
        assert.ok(Math.abs(slow.distance - fast.distance) <= 0.05 * fast.distance, `distance walked: ${report}`);
        assert.ok(Math.abs(slow.peak - fast.peak) <= 0.05 * fast.peak, `jump apex: ${report}`);
        // And both are the real thing: 4.5 m/s for 2 s less the start, a 0.84 m jump.
        assert.ok(fast.distance > 7.5 && fast.distance < 9, report);
        assert.ok(Math.abs(fast.peak - (5.5 * 5.5) / (2 * 18)) < 0.03, report);
        await page.close();
    });
});
