// Keys, doors, triggers, switches and their actions in a real browser: one level with a lane per
// action (levels.mjs, actionsLevel), each walked into with the keys as a player would, then the
// locked door, the lever, the pressure plate and a trigger pair that teleports the player back and
// forth. The game runs in real time, so every check waits for a condition with a deadline.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage, waitForReady } from './support/browser.mjs';
import { playerSettings, writeBuildFolder } from './support/build-folder.mjs';
import { orvaExe } from './support/orva-program.mjs';
import { actionLanes, actionsLevel, actionStations, laneX } from './support/levels.mjs';
import { serveFolder } from './support/server.mjs';

let root;
let server;
let browser;
let page;
const warnings = [];

before(async () => {
    root = fs.mkdtempSync(path.join(os.tmpdir(), 'orva-actions-test-'));
    writeBuildFolder(path.join(root, 'actions'), {
        title: 'Actions',
        glb: actionsLevel(),
        game: {
            player: playerSettings,
            rules: { collectAll: false, lives: 3, timeLimit: 100, winText: 'Made it!' },
            scene: 'scene.glb',
            spawn: { pitchDeg: 0, position: [0, 0, 5], yawDeg: 0 },
            title: 'Actions',
        },
    });
    server = await serveFolder(root);
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
    // Refuses pointer lock: the game plays with drag-to-look.
    await context.addInitScript(() => {
        Element.prototype.requestPointerLock = function () {
            return Promise.reject(new DOMException('The request was denied.', 'NotAllowedError'));
        };
    });
    page = await openPage(context, server.url + 'actions/');
    page.on('console', (message) => {
        if (message.type() === 'warning') warnings.push(message.text());
    });
    await waitForReady(page);
    await page.click('#overlay');
    await waitFor(() => window.orva.game.state === 'playing');
});

after(async () => {
    await browser?.close();
    await server?.close();
    if (root) fs.rmSync(root, { recursive: true, force: true });
});

const waitFor = (condition, arg, timeout = 20000) => page.waitForFunction(condition, arg, { timeout });
const objectState = (name) => page.evaluate((name) => window.orva.game.objectState(name), name);
const flash = () => page.evaluate(() => document.getElementById('hud-flash').textContent);

// Starts the level over and puts the player at rest at the start of lane `lane`, facing -Z.
async function startLane(lane, z = 0) {
    await page.evaluate(
        ({ x, z }) => {
            const { game, player } = window.orva;
            game.restart();
            player.position.set(x, 0, z);
            player.yaw = 0;
            player.pitch = 0;
            player.velocity.set(0, 0, 0);
            player.verticalVelocity = 0;
            player.moveVertical(-0.001);
        },
        { x: laneX(lane), z }
    );
    await waitFor(() => window.orva.game.state === 'playing');
}

// Walks forward (-Z) until `condition` holds in the page.
async function walkUntil(condition, arg) {
    await page.keyboard.down('KeyW');
    try {
        await waitFor(condition, arg);
    } finally {
        await page.keyboard.up('KeyW');
    }
}

// Per lane: what shows that the actions ran (waited for in the page, in order), then checks on a
// snapshot of the game.
const snapshot = () =>
    page.evaluate(() => {
        const { game, player, sounds } = window.orva;
        return {
            state: game.state,
            heading: game.result?.heading ?? null,
            lives: game.lives,
            deaths: game.deaths,
            timeLimit: game.timeLimit,
            position: player.position.toArray(),
            spawn: player.spawnPosition.toArray(),
            sounds: sounds.slice(),
            flash: document.getElementById('hud-flash').textContent,
            restarts: window.restarts,
        };
    });
const near = (a, b, what, within = 0.05) => assert.ok(Math.hypot(a[0] - b[0], a[2] - b[2]) < within, `${what}: ${a} should be near ${b}`);

const laneCases = {
    'open door': {
        waits: [() => window.orva.game.objectState('Door A').position[1] > 1.99],
        check: async () => assert.equal((await objectState('Door A')).open, true),
    },
    'close door after a delay': {
        waits: [() => window.orva.game.objectState('Door B').open, () => !window.orva.game.objectState('Door B').open],
        check: async () => assert.equal((await objectState('Door B')).open, false),
    },
    'toggle door': {
        waits: [() => window.orva.game.objectState('Door C').open],
        check: async () => {
            // A swing turns the door about its own axis: it does not travel.
            await page.waitForTimeout(300);
            near((await objectState('Door C')).position, [laneX(2), 0, -7], 'a swinging door stays in place');
        },
    },
    'start mover': {
        waits: [() => window.orva.game.objectState('Lift A').position[1] > 0.2],
        check: async () => {},
    },
    'stop mover': {
        waits: [],
        check: async () => {
            const first = (await objectState('Lift B')).position;
            await page.waitForTimeout(300);
            assert.deepEqual((await objectState('Lift B')).position, first, 'a stopped mover stays where it stopped');
        },
    },
    'reverse mover': {
        waits: [() => window.orva.game.movers.find((m) => m.entity.object.userData.sceneName === 'Lift C').direction === -1],
        check: async () => {},
    },
    hide: {
        waits: [() => !window.orva.game.objectState('Wall A').visible, () => window.orva.player.position.z < -7.5],
        check: async () => {
            assert.equal(await page.evaluate(() => window.orva.scene.getObjectByName('Wall_A').visible), false);
        },
    },
    'show after a delay': {
        waits: [() => !window.orva.game.objectState('Wall B').visible, () => window.orva.game.objectState('Wall B').visible],
        check: async () => {},
    },
    'play sound': {
        waits: [() => window.orva.sounds.at(-1) === 'win'],
        check: async () => {},
    },
    'play a missing sound': {
        // Not among the game's sounds: the default one plays instead.
        waits: [() => window.orva.sounds.at(-1) === 'checkpoint'],
        check: async () => {},
    },
    'show message': {
        waits: [() => document.getElementById('hud-flash').textContent === 'The bridge is up'],
        check: async () => {},
    },
    teleport: {
        waits: [() => window.orva.player.position.x > 29],
        // W is still down until the page hears it let go, however long that takes on a loaded
        // machine: the player lands on the beacon's line (x = 30) and may walk on from it (-Z) only.
        check: async (s) => {
            assert.ok(Math.abs(s.position[0] - 30) < 0.05, `teleported to the beacon's x: ${s.position}`);
            assert.ok(s.position[2] <= 30.05 && s.position[2] > 20, `on from the beacon (z 30) forwards: ${s.position}`);
        },
    },
    'add lives': {
        waits: [() => window.orva.game.lives === 5],
        check: async (s) => assert.equal(s.deaths, 0),
    },
    'take a life': {
        waits: [() => window.orva.game.lives === 2],
        check: async (s) => assert.equal(s.deaths, 1),
    },
    'add time': {
        waits: [() => window.orva.game.timeLimit === 130],
        check: async () => {},
    },
    'set checkpoint': {
        waits: [() => window.orva.player.spawnPosition.x < -29],
        check: async (s) => near(s.spawn, [-30, 0, 30], 'the checkpoint is the camp'),
    },
    win: {
        waits: [() => window.orva.game.state === 'won'],
        check: async (s) => assert.equal(s.heading, 'Made it!'),
    },
    lose: {
        waits: [() => window.orva.game.state === 'lost'],
        check: async (s) => assert.equal(s.heading, 'Caught!'),
    },
    'go to level': {
        // The only level: going to it starts it over.
        waits: [() => window.restarts > 0],
        check: async (s) => assert.equal(s.state, 'playing'),
    },
    'missing target': {
        waits: [() => document.getElementById('hud-flash').textContent === 'Still here'],
        check: async () => assert.equal(warnings.filter((w) => w.includes('"Ghost"')).length, 1, warnings.join('\n')),
    },
};

describe('actions', () => {
    test('each action, as a player walking into its trigger sets it off', async () => {
        assert.deepEqual(Object.keys(laneCases), actionLanes.map((lane) => lane.name), 'a case per lane');
        for (const [i, lane] of actionLanes.entries()) {
            const c = laneCases[lane.name];
            await startLane(i);
            await page.evaluate(() => {
                window.restarts = 0;
                const game = window.orva.game;
                window.ownRestart ??= game.onRestart;
                game.onRestart = () => {
                    window.restarts++;
                    window.ownRestart();
                };
            });
            try {
                const fired = (name) => window.orva.game.triggers.triggers.find((t) => t.name === name).fired;
                await walkUntil(`(${fired})(${JSON.stringify(`Trigger ${i}`)}) || window.orva.game.state !== 'playing' || window.restarts > 0`);
                for (const wait of c.waits) {
                    if (lane.name === 'hide') await walkUntil(wait);
                    else await waitFor(wait);
                }
                await c.check(await snapshot());
            } catch (error) {
                error.message = `${lane.name}: ${error.message}`;
                throw error;
            } finally {
                await page.evaluate(() => {
                    window.orva.game.onRestart = window.ownRestart;
                });
            }
        }
        // A second run of the lanes finds everything as the level started: hidden walls back,
        // doors shut, the lives and time as the rules set them.
        await startLane(0);
        assert.deepEqual(
            await page.evaluate(() => ['Wall A', 'Door A', 'Door B'].map((name) => window.orva.game.objectState(name))).then((states) =>
                states.map(({ visible, open }) => [visible, open])
            ),
            [
                [true, null],
                [true, false],
                [true, false],
            ]
        );
        assert.deepEqual(page.problems, []);
    });

    test('a locked door refuses without its key, then opens with it and uses it up', async () => {
        const s = actionStations;
        await startLane(s.lockedDoor);
        await walkUntil(() => document.getElementById('hud-flash').textContent === 'Locked: needs Red Key');
        await page.waitForTimeout(200);
        const refused = await page.evaluate(() => ({ door: window.orva.game.objectState('Red Door'), z: window.orva.player.position.z }));
        assert.equal(refused.door.open, false);
        assert.ok(refused.z > -6.75, `the shut door stops the player: z = ${refused.z}`);

        await page.evaluate((x) => window.orva.player.position.set(x, 0, 0), laneX(s.key));
        await walkUntil(() => window.orva.game.keys.length === 1);
        assert.deepEqual(await page.evaluate(() => window.orva.game.keys), ['Red Key']);
        assert.equal(await page.evaluate(() => document.getElementById('hud-keys').textContent), 'Keys: Red Key');
        assert.equal((await objectState('Red Key')).visible, true, 'picked up, not hidden by an action');

        await page.evaluate((x) => window.orva.player.position.set(x, 0, 0), laneX(s.lockedDoor));
        await walkUntil(() => window.orva.player.position.z < -8);
        assert.equal((await objectState('Red Door')).open, true);
        assert.deepEqual(await page.evaluate(() => window.orva.game.keys), [], 'the key was used up');
        assert.equal(await page.evaluate(() => document.getElementById('hud-keys').hidden), true);
    });

    test('a lever is used with E within its reach and toggles its door; a plate holds its door open', async () => {
        const s = actionStations;
        const gate = async () => (await objectState('Gate')).open;
        await startLane(s.lever, 0);
        await page.keyboard.press('KeyE');
        await page.waitForTimeout(200);
        assert.equal(await gate(), false, 'out of reach (3 m away with a reach of 1.5 m)');

        await startLane(s.lever, -1.5);
        await page.keyboard.press('KeyE');
        await waitFor(() => window.orva.game.objectState('Gate').open);
        assert.equal((await objectState('Lever')).open, true);
        await page.keyboard.press('KeyE');
        await waitFor(() => !window.orva.game.objectState('Gate').open);
        assert.equal((await objectState('Lever')).open, false, 'turned off, it shuts what it opened');

        await startLane(s.plate);
        await walkUntil(() => window.orva.game.objectState('Plate').open);
        await waitFor(() => window.orva.game.objectState('Plate Gate').open);
        // Standing still on it keeps it down.
        await page.waitForTimeout(500);
        assert.equal((await objectState('Plate')).open, true);
        await page.keyboard.down('KeyS');
        try {
            await waitFor(() => window.orva.player.position.z > -1);
        } finally {
            await page.keyboard.up('KeyS');
        }
        await waitFor(() => !window.orva.game.objectState('Plate Gate').open);
    });

    test('bad input: a trigger pair that teleports the player back and forth, an unknown role and action kind', async () => {
        await startLane(actionStations.loop);
        const fires = () =>
            page.evaluate(() => {
                const { triggers } = window.orva.game.triggers;
                return ['Loop A', 'Loop B'].map((name) => triggers.find((t) => t.name === name).fireTimes.length);
            });
        await walkUntil(() => window.orva.game.triggers.triggers.find((t) => t.name === 'Loop A').fired);
        await page.waitForTimeout(1000);
        const [a, b] = await fires();
        assert.ok(a <= 20 && b <= 20, `each fires a bounded number of times a second: ${a}, ${b}`);
        assert.equal(await page.evaluate(() => window.orva.game.state), 'playing', 'the game goes on');

        // A source set off faster than any player could (here by hand, 30 times in one step) is
        // taken for a loop: one warning, and it rests.
        const rested = await page.evaluate(() => {
            const { game } = window.orva;
            const source = game.triggers.triggers.find((t) => t.name === 'Trigger 10');
            const results = [];
            for (let i = 0; i < 30; i++) results.push(game.actions.fire(source));
            return results.filter((fired) => !fired).length;
        });
        assert.equal(rested, 10);
        assert.equal(warnings.filter((w) => w.includes('"Trigger 10" fires more than 20 times a second')).length, 1, warnings.join('\n'));

        // Loaded with one warning for the unknown kind; the role from a newer editor is scenery.
        assert.equal(warnings.filter((w) => w.includes('unknown kind "explode"')).length, 1, warnings.join('\n'));
        assert.equal(warnings.filter((w) => w.includes('unknown game role "portal"')).length, 1, warnings.join('\n'));
        const future = await page.evaluate(() => ({
            scenery: window.orva.player.colliders.some((mesh) => mesh.userData.sceneName === 'Future'),
            actions: window.orva.game.triggers.triggers.find((t) => t.name === 'Future Trigger').entity.role.actions.map((a) => a.kind),
        }));
        assert.deepEqual(future, { scenery: true, actions: ['showMessage'] });
        assert.deepEqual(page.problems, []);
    });
});

// A box as the scene file stores meshes: eight corners, six quads facing out.
function boxMesh([x0, y0, z0], [x1, y1, z1]) {
    return {
        positions: [x0, y0, z0, x1, y0, z0, x1, y1, z0, x0, y1, z0, x0, y0, z1, x1, y0, z1, x1, y1, z1, x0, y1, z1],
        faceVertexCounts: [4, 4, 4, 4, 4, 4],
        faceVertexIndices: [0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 3, 7, 6, 2, 0, 4, 7, 3, 1, 2, 6, 5],
    };
}

describe('built by orva', { skip: orvaExe ? false : 'ORVA_EXE is not set (ctest sets it)' }, () => {
    // A scene file as the editor saves it: a key, the door it opens, and a trigger that opens a
    // second door, hides a wall and names an object that was deleted. The program builds it; the
    // player walks through it.
    test('the key opens its door, the trigger opens the other and hides the wall; the build warns once for the deleted object', async () => {
        const object = (id, name, min, max, position, game) => ({
            id, type: 'mesh', name, mesh: boxMesh(min, max), transform: { position }, ...(game ? { game } : {}),
        });
        const scene = {
            format: 'ORVA',
            formatVersion: { major: 1, minor: 6 },
            objects: [
                { id: 1, type: 'spawn', name: 'Start', transform: { position: [0, 0, 4] } },
                object(2, 'Floor', [-20, -0.2, -20], [20, 0, 20], [0, 0, 0]),
                object(3, 'Blue Key', [-0.2, 0.3, -0.2], [0.2, 0.7, 0.2], [0, 0, 1], { role: 'key', keyName: 'Blue Key' }),
                object(4, 'Blue Door', [-1.5, 0, -0.2], [1.5, 2.5, 0.2], [0, 0, -2], { role: 'door', keyName: 'Blue Key', duration: 0.3 }),
                object(5, 'Zone', [-1, 0, -0.5], [1, 2, 0.5], [0, 0, -4], {
                    role: 'trigger',
                    invisible: true,
                    actions: [
                        { kind: 'openDoor', target: 'Back Door' },
                        { kind: 'hide', target: 'Wall' },
                        { kind: 'hide', target: 'Deleted Bridge' },
                    ],
                }),
                object(6, 'Back Door', [-1.5, 0, -0.2], [1.5, 2.5, 0.2], [0, 0, -7], { role: 'door', keyName: '', duration: 0.3 }),
                object(7, 'Wall', [-1.5, 0, -0.2], [1.5, 2.5, 0.2], [0, 0, -9], null),
            ],
        };
        const sceneFile = path.join(root, 'Keys Level.orva');
        fs.writeFileSync(sceneFile, JSON.stringify(scene));
        const folder = path.join(root, 'orva-built');
        const run = spawnSync(orvaExe, ['--build-web', folder, sceneFile], { encoding: 'utf8', timeout: 60000 });
        assert.equal(run.status, 0, run.stderr);
        const warned = run.stderr.split('\n').filter((line) => line.includes('Deleted Bridge'));
        assert.deepEqual(warned, ['ORVA 3D Studio: warning: "Zone" has an action on the missing object "Deleted Bridge"; the action does nothing.']);

        const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
        await context.addInitScript(() => {
            Element.prototype.requestPointerLock = function () {
                return Promise.reject(new DOMException('The request was denied.', 'NotAllowedError'));
            };
        });
        const built = await openPage(context, server.url + 'orva-built/');
        try {
            await waitForReady(built);
            await built.click('#overlay');
            const until = (condition) => built.waitForFunction(condition, null, { timeout: 20000 });
            await until(() => window.orva.game.state === 'playing');
            await built.keyboard.down('KeyW');
            try {
                await until(() => window.orva.player.position.z < -10);
            } finally {
                await built.keyboard.up('KeyW');
            }
            const state = await built.evaluate(() => {
                const { game } = window.orva;
                return { keys: game.keys, doors: ['Blue Door', 'Back Door'].map((name) => game.objectState(name).open), wall: game.objectState('Wall').visible };
            });
            assert.deepEqual(state, { keys: ['Blue Key'], doors: [true, true], wall: false });
            assert.deepEqual(built.problems, []);
        } finally {
            await context.close();
        }
    });
});
