// Games of several levels in a real browser (headless Chromium): the title screen, levels that
// follow each other with "Level complete", a goal that names the level it leads to, the win screen
// with the total time, progress and best times that survive a reload, and a locked level that
// cannot be chosen. The first tests lay the build folder out by hand (each level a floor with a
// goal two metres in front of the start point); the last ones package a two-level project with
// the real program, as a zip on a plain static server and as a single page from a file:// URL.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage, refusePointerLock } from './support/browser.mjs';
import { playerSettings, repoRoot, writeBuildFolder } from './support/build-folder.mjs';
import { boxPart, buildGlb, checkerPng } from './support/glb.mjs';
import { orvaExe } from './support/orva-program.mjs';
import { serveFolder } from './support/server.mjs';
import { readZip, unpackZip } from './support/zip.mjs';

// A floor and a goal at z = -3 (the player starts at z = 0 facing -Z); `goal` is its role.
function goalLevel(goal) {
    return buildGlb({
        materials: [{ color: [0.5, 0.6, 0.45, 1] }, { color: [0.2, 0.8, 0.3, 1] }],
        meshes: [
            { part: boxPart([-20, -0.2, -20], [20, 0, 20]), material: 0 },
            { part: boxPart([-1, 0, -0.5], [1, 1.5, 0.5]), material: 1 },
        ],
        nodes: [
            { name: 'Floor', mesh: 0 },
            { name: 'Goal', mesh: 1, translation: [0, 0, -3], extras: { game: goal } },
        ],
    });
}

const rules = { collectAll: false, lives: 0, timeLimit: 0, winText: 'Level complete!' };
const spawn = { pitchDeg: 0, position: [0, 0, 0], yawDeg: 0 };
// Four levels; the second's goal skips the third.
const levelList = [
    ['First', { role: 'goal' }],
    ['Second', { role: 'goal', level: 'Fourth' }],
    ['Third', { role: 'goal' }],
    ['Fourth', { role: 'goal' }],
];

let root;
let server;
let browser;

before(async () => {
    root = fs.mkdtempSync(path.join(os.tmpdir(), 'orva-levels-test-'));
    const dir = path.join(root, 'game');
    const levels = levelList.map(([name], i) => ({ name, scene: `levels/${i + 1}.glb`, spawn, player: playerSettings, rules }));
    writeBuildFolder(dir, {
        title: 'Four Rooms',
        game: { generator: 'ORVA 3D Studio 0.1.0', title: 'Four Rooms', ...levels[0], levels },
    });
    fs.mkdirSync(path.join(dir, 'levels'));
    levelList.forEach(([, goal], i) => fs.writeFileSync(path.join(dir, `levels/${i + 1}.glb`), goalLevel(goal)));
    server = await serveFolder(root);
    browser = await launchBrowser();
});

after(async () => {
    await browser?.close();
    await server?.close();
    if (root) fs.rmSync(root, { recursive: true, force: true });
});

const waitFor = (page, condition, arg, timeout = 20000) => page.waitForFunction(condition, arg, { timeout });
const levelState = (page) =>
    page.evaluate(() => {
        const { state, level, levelsTotal, levelName } = window.orva.game;
        return { state, level, levelsTotal, levelName };
    });
const endScreen = (page) =>
    page.evaluate(() => ({
        heading: document.getElementById('end-heading').textContent,
        time: document.getElementById('end-time').textContent,
        action: document.getElementById('end-action').textContent,
    }));
// The level list as the player sees it: each button's text and whether it can be chosen.
const levelButtons = (page) =>
    page.evaluate(() =>
        [...document.querySelectorAll('#level-buttons button')].map((b) => [b.textContent, !b.disabled])
    );

// From the "Click to play" call: walks into the goal and waits for the level's end.
async function winLevel(page) {
    await waitFor(page, () => window.orva.game.state === 'ready' && !document.getElementById('play').hidden);
    await page.click('#overlay');
    await waitFor(page, () => window.orva.game.state === 'playing');
    await page.keyboard.down('KeyW');
    await waitFor(page, () => window.orva.game.state === 'won');
    await page.keyboard.up('KeyW');
}

test('levels follow each other, a goal may name the next, and progress survives a reload', async () => {
    const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
    await context.addInitScript(refusePointerLock);
    let page = await openPage(context, server.url + 'game/');

    // The title screen: the title, "Play" and "Levels"; nothing loaded yet.
    await waitFor(page, () => window.orva?.game?.state === 'title');
    assert.deepEqual(await levelState(page), { state: 'title', level: 0, levelsTotal: 4, levelName: 'First' });
    assert.equal(await page.isVisible('#title-play'), true);
    await page.click('#title-levels');
    assert.deepEqual(await levelButtons(page), [
        ['1. First', true],
        ['2. SecondLocked', false],
        ['3. ThirdLocked', false],
        ['4. FourthLocked', false],
    ]);
    await page.click('#close-levels');
    await page.click('#title-play');

    await winLevel(page);
    assert.deepEqual(await levelState(page), { state: 'won', level: 0, levelsTotal: 4, levelName: 'First' });
    const first = await endScreen(page);
    assert.equal(first.heading, 'Level complete');
    assert.match(first.time, /^Time \d+:\d\d\.\d$/);
    assert.equal(first.action, 'Next level');
    await page.click('#end-action');
    await waitFor(page, () => window.orva.game.level === 1 && window.orva.game.state === 'ready');
    assert.equal((await levelState(page)).levelName, 'Second');

    // A reload keeps the progress: the second level is unlocked with the first's best time; the
    // third stays locked, and a click on it chooses nothing.
    await page.close();
    page = await openPage(context, server.url + 'game/');
    await waitFor(page, () => window.orva?.game?.state === 'title');
    await page.click('#title-levels');
    const buttons = await levelButtons(page);
    assert.match(buttons[0][0], /^1\. FirstBest \d+:\d\d\.\d$/);
    assert.deepEqual(buttons.slice(1), [
        ['2. Second', true],
        ['3. ThirdLocked', false],
        ['4. FourthLocked', false],
    ]);
    await page.evaluate(() => document.querySelector('#level-buttons [data-level="2"]').click());
    assert.equal((await levelState(page)).state, 'title');

    // The second level's goal leads to the fourth, the last: the game's win screen with the time
    // of the whole run, and "Play again" starts over at the first level.
    await page.click('#level-buttons [data-level="1"]');
    await winLevel(page);
    assert.equal((await endScreen(page)).action, 'Next level');
    await page.click('#end-action');
    await waitFor(page, () => window.orva.game.level === 3 && window.orva.game.state === 'ready');
    assert.equal((await levelState(page)).levelName, 'Fourth');
    await winLevel(page);
    const last = await endScreen(page);
    assert.equal(last.heading, 'Game complete!');
    assert.match(last.time, /^Total time \d+:\d\d\.\d$/);
    assert.equal(last.action, 'Play again');
    await page.click('#end-action');
    await waitFor(page, () => window.orva.game.level === 0 && window.orva.game.state === 'ready');
    assert.deepEqual(page.problems, []);
    await context.close();
});

test('goToLevel loads any level for tools and refuses one that does not exist', async () => {
    const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
    const page = await openPage(context, server.url + 'game/');
    await waitFor(page, () => window.orva?.game?.state === 'title');
    await page.evaluate(() => window.orva.game.goToLevel(2));
    assert.deepEqual(await levelState(page), { state: 'ready', level: 2, levelsTotal: 4, levelName: 'Third' });
    // The previous level's objects are gone from the scene: one floor, one goal.
    assert.equal(await page.evaluate(() => window.orva.scene.getObjectsByProperty('name', 'Floor').length), 1);
    for (const bad of [4, -1, 1.5, '1']) {
        const message = await page.evaluate((i) => window.orva.game.goToLevel(i).then(() => 'loaded', (e) => e.name), bad);
        assert.equal(message, 'RangeError', `goToLevel(${JSON.stringify(bad)})`);
    }
    assert.equal((await levelState(page)).level, 2);
    assert.deepEqual(page.problems, []);
    await context.close();
});

// A project of two scenes listed as its levels, both made from the arena fixture (a floor, a step
// and the start point at (2, 0, 4) facing -X) with the same texture file on their material and a
// goal, "Gate", 2.5 m ahead of the start.
function writeTwoLevelProject(folder) {
    const arena = JSON.parse(fs.readFileSync(path.join(repoRoot, 'tests/web/fixtures/Arena Level.orva'), 'utf8'));
    arena.textures = [{ name: 'Checker', path: '../Assets/Textures/checker.png' }];
    arena.materials[0].baseColorTexture = 0;
    const floor = arena.objects.find((o) => o.name === 'Floor');
    floor.mesh.cornerUVs = [0, 0, 4, 0, 4, 4, 0, 4];
    const ghost = arena.objects.find((o) => o.name === 'Ghost');
    const gate = structuredClone(ghost);
    Object.assign(gate, { id: 99, name: 'Gate', visible: true, game: { role: 'goal' } });
    gate.transform.position = [-1, 1, 4];
    gate.transform.scale = [1, 2, 1];
    arena.objects.push(gate);
    fs.mkdirSync(path.join(folder, 'Scenes'), { recursive: true });
    fs.mkdirSync(path.join(folder, 'Assets/Textures'), { recursive: true });
    fs.writeFileSync(path.join(folder, 'Assets/Textures/checker.png'), checkerPng(64, 4, [200, 60, 40], [240, 230, 220]));
    for (const name of ['One', 'Two']) fs.writeFileSync(path.join(folder, `Scenes/${name}.orva`), JSON.stringify(arena, null, 1));
    const scenes = ['Scenes/One.orva', 'Scenes/Two.orva'];
    const manifest = { activeScene: scenes[0], format: 'ORVAProject', levels: scenes, scenes, version: 1 };
    fs.writeFileSync(path.join(folder, 'project.json'), JSON.stringify(manifest, null, '\t') + '\n');
}

// From the title screen through both levels to the game's win screen; each level shows its
// texture. Returns the headings seen.
async function playThrough(page) {
    await waitFor(page, () => window.orva?.game?.state === 'title', null, 60000);
    await page.click('#title-play');
    const headings = [];
    for (const level of [0, 1]) {
        await waitFor(page, (i) => window.orva.game.level === i && window.orva.game.state === 'ready', level, 60000);
        const textured = await page.evaluate(() => Boolean(window.orva.scene.getObjectByName('Floor').material.map?.image));
        assert.equal(textured, true, `level ${level} has its texture`);
        await winLevel(page);
        headings.push((await endScreen(page)).heading);
        if (level === 0) await page.click('#end-action');
    }
    assert.match((await endScreen(page)).time, /^Total time \d+:\d\d\.\d$/);
    return headings;
}

describe('a packaged project of two levels', { skip: orvaExe ? false : 'ORVA_EXE is not set (ctest sets it)' }, () => {
    let project;
    before(() => {
        project = path.join(root, 'Two Rooms');
        writeTwoLevelProject(project);
    });
    const packageProject = (out) => {
        const run = spawnSync(orvaExe, ['--package-web', out, project], { encoding: 'utf8', timeout: 120000 });
        assert.equal(run.status, 0, run.stderr);
        return run;
    };

    test('the zip holds each level and the shared texture once, and plays through on a plain server', async () => {
        const zipPath = path.join(root, 'two.zip');
        packageProject(zipPath);
        const entries = readZip(fs.readFileSync(zipPath));
        const names = entries.map((e) => e.name);
        assert.ok(names.includes('levels/1.glb') && names.includes('levels/2.glb'), names.join(', '));
        assert.equal(names.filter((n) => n.startsWith('textures/')).length, 1, names.join(', '));
        assert.ok(!names.includes('scene.glb'));
        const folder = path.join(root, 'two-unpacked');
        unpackZip(entries, folder);
        const plain = await serveFolder(folder);
        const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
        await context.addInitScript(refusePointerLock);
        try {
            const page = await openPage(context, plain.url);
            assert.deepEqual(await playThrough(page), ['Level complete', 'Game complete!']);
            assert.deepEqual(page.problems, []);
        } finally {
            await context.close();
            await plain.close();
        }
    });

    test('the single page plays through both levels from disk without a request leaving it', async () => {
        const htmlPath = path.join(root, 'two.html');
        packageProject(htmlPath);
        const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
        await context.addInitScript(refusePointerLock);
        const requests = [];
        context.on('request', (request) => requests.push(request.url()));
        try {
            const page = await openPage(context, pathToFileURL(htmlPath).href);
            assert.deepEqual(await playThrough(page), ['Level complete', 'Game complete!']);
            assert.deepEqual(page.problems, []);
            assert.deepEqual(requests.filter((url) => !/^(file|data|blob):/.test(url)), []);
            assert.deepEqual(requests.filter((url) => url.startsWith('file:')), [pathToFileURL(htmlPath).href]);
        } finally {
            await context.close();
        }
    });

    // A level list naming a deleted scene: one warning, the other level is built.
    test('a level whose scene is gone is reported and skipped', () => {
        fs.copyFileSync(path.join(project, 'project.json'), path.join(root, 'project.json.kept'));
        const manifest = JSON.parse(fs.readFileSync(path.join(project, 'project.json'), 'utf8'));
        manifest.levels.push('Scenes/Deleted.orva');
        fs.writeFileSync(path.join(project, 'project.json'), JSON.stringify(manifest));
        try {
            const out = path.join(root, 'skip-build');
            const run = spawnSync(orvaExe, ['--build-web', out, project], { encoding: 'utf8', timeout: 120000 });
            assert.equal(run.status, 0, run.stderr);
            assert.equal(run.stderr, 'ORVA 3D Studio: warning: Level "Deleted": the scene Scenes/Deleted.orva is missing; the level is skipped.\n');
            const game = JSON.parse(fs.readFileSync(path.join(out, 'game.json'), 'utf8'));
            assert.deepEqual(game.levels.map((l) => l.name), ['One', 'Two']);
        } finally {
            fs.copyFileSync(path.join(root, 'project.json.kept'), path.join(project, 'project.json'));
        }
    });
});
