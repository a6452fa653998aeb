#!/usr/bin/env node
// Web player timings in headless Chromium (run by hand: `node bench/web/player_bench.mjs`):
//   - Player.update for one frame while walking and turning through two levels of about 100 k
//     triangles: one mesh of rolling terrain, and 1 000 small meshes of 100 triangles;
//     for comparison the same frames with ray casts through three.js's Raycaster over every mesh;
//   - one frame of the game (two 1/120 s steps with movers, triggers and contacts, the camera and
//     the movers blended between steps, the pickups' spin and bob, the HUD) on the terrain alone and on the terrain with 200 pickups, 20 movers
//     and 20 message volumes;
//   - the rules alone for one frame (two steps of delayed actions, doors, keys, triggers and
//     switches) while the player runs along the rows of a level of 200 triggers and switches with
//     100 actions each and 20 doors, and the whole game frame on that level;
//   - page load to the play call, and the collision structure's build, with one 1 M-triangle mesh;
//   - with ORVA_EXE set (the orva program) and bench/publish_levels built (build/bench): page load
//     to the play call of a 2 M-triangle textured level, its plain build served by orva's local
//     server against the compressed build folder (orva's server), the zip unpacked on a plain
//     static server and the single page from file://, interleaved in the same run
//     (publish_load.mjs; ORVA_PUBLISH_ROUNDS rounds, 7 by default).
// Chromium's clock is coarse (0.1 ms), so update times are measured over batches of 50 frames.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launchBrowser, waitForReady } from '../../tests/web/support/browser.mjs';
import { writeBuildFolder } from '../../tests/web/support/build-folder.mjs';
import { gameBenchLevel, millionLevel, propsLevel, rulesBenchGrid, rulesBenchLevel, terrainLevel } from '../../tests/web/support/levels.mjs';
import { serveFolder } from '../../tests/web/support/server.mjs';
import { comparePublishedLoad } from './publish_load.mjs';

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'orva-web-bench-'));
const spawn = { pitchDeg: 0, position: [0, 2, 0], yawDeg: 0 };
const game = (title) => ({ player: {}, scene: 'scene.glb', spawn, title });
writeBuildFolder(path.join(root, 'terrain'), { glb: terrainLevel(), game: game('Terrain') });
writeBuildFolder(path.join(root, 'props'), { glb: propsLevel(), game: game('Props') });
writeBuildFolder(path.join(root, 'million'), { glb: millionLevel(), game: game('Million') });
writeBuildFolder(path.join(root, 'game'), { glb: gameBenchLevel(), game: game('Game') });
writeBuildFolder(path.join(root, 'rules'), {
    glb: rulesBenchLevel(),
    game: { ...game('Rules'), rules: { collectAll: false, timeLimit: 100000 } },
});
const server = await serveFolder(root);
const browser = await launchBrowser();

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
};

// Per-frame times (ms) of `batches` batches of 50 updates, walking (and running every other
// batch) while turning, so the player keeps meeting geometry.
function timeUpdates(page, batches, bruteForce) {
    return page.evaluate(
        async ({ batches, bruteForce }) => {
            const THREE = await import('three');
            const { player, input } = window.orva;
            input.active = false; // the live loop stays out of the way
            if (bruteForce) {
                const raycaster = new THREE.Raycaster();
                const normalMatrix = new THREE.Matrix3();
                player.cast = (origin, direction, far) => {
                    raycaster.set(origin, direction);
                    raycaster.far = far;
                    return raycaster.intersectObjects(player.colliders, false)[0] ?? null;
                };
                player.worldNormal = (hit) => {
                    if (!hit.face) return null;
                    normalMatrix.getNormalMatrix(hit.object.matrixWorld);
                    return hit.face.normal.clone().applyMatrix3(normalMatrix).normalize();
                };
            }
            player.respawn();
            input.keys.add('KeyW');
            const times = [];
            for (let b = 0; b < batches; b++) {
                if (b % 2) input.keys.add('ShiftLeft');
                else input.keys.delete('ShiftLeft');
                const start = performance.now();
                for (let i = 0; i < 50; i++) {
                    input.lookDX = 6; // about 0.8 rad per second
                    if (i === 25) input.jumpQueued = true;
                    player.update(1 / 60);
                }
                times.push((performance.now() - start) / 50);
            }
            input.keys.clear();
            return times;
        },
        { batches, bruteForce }
    );
}

// Per-frame times (ms) of `batches` batches of 50 frames of the game, the live loop stopped:
// what the frame loop does for a 60 Hz frame apart from drawing.
function timeGameFrames(page, batches) {
    return page.evaluate((batches) => {
        const { player, input, game, renderer, camera } = window.orva;
        renderer.setAnimationLoop(null);
        game.begin();
        player.respawn();
        input.keys.add('KeyW');
        const times = [];
        let clock = 0;
        for (let b = 0; b < batches; b++) {
            const start = performance.now();
            for (let i = 0; i < 50; i++) {
                input.lookDX = 6;
                if (i === 25) input.jumpQueued = true;
                game.step(1 / 120);
                game.step(1 / 120);
                clock += 1 / 60;
                game.showBetweenSteps(camera, 0.5);
                game.animate(clock);
                game.updateHud();
                game.afterDrawing();
            }
            times.push((performance.now() - start) / 50);
        }
        input.keys.clear();
        return { times, collected: game.pickupsCollected, total: game.pickupsTotal, movers: game.movers.length };
    }, batches);
}

// Per-frame times (ms) of `batches` batches of 50 frames of the rules alone: the player runs
// (9 m/s, placed by the bench) along the grid's rows, through every trigger and past every switch,
// pressing E every 20 frames; each frame is two steps of the delayed actions, the doors, the keys
// and the triggers and switches, as Game.step runs them once the player has moved.
function timeRules(page, batches, grid) {
    return page.evaluate(
        ({ batches, grid }) => {
            const { player, input, game, renderer } = window.orva;
            renderer.setAnimationLoop(null);
            input.active = false;
            game.begin();
            let performed = 0;
            const perform = game.actions.perform;
            game.actions.perform = function (...args) {
                performed++;
                return perform.apply(this, args);
            };
            const shown = (object) => game.actions.shown(object);
            const width = grid.dx * grid.columns;
            const length = width * grid.rows;
            const dt = 1 / 120;
            let distance = 0;
            let frame = 0;
            const times = [];
            for (let b = 0; b < batches; b++) {
                const start = performance.now();
                for (let i = 0; i < 50; i++, frame++) {
                    for (let s = 0; s < 2; s++) {
                        distance = (distance + 9 * dt) % length;
                        const row = Math.floor(distance / width);
                        const along = distance - row * width;
                        player.position.set(grid.x0 - grid.dx / 2 + (row % 2 === 0 ? along : width - along), 0, grid.z0 + grid.dz * row);
                        game.elapsed += dt;
                        game.actions.step();
                        game.doors.step(dt);
                        game.doors.collectKeys(shown);
                        game.triggers.step(player, frame % 20 === 0);
                    }
                }
                times.push((performance.now() - start) / 50);
            }
            return { times, performed, frames: frame };
        },
        { batches, grid }
    );
}

const results = [];
for (const [folder, label] of [['terrain', '100 k triangles, one mesh'], ['props', '1 000 meshes of 100 triangles']]) {
    const page = await browser.newPage({ viewport: { width: 640, height: 360 } });
    await page.goto(server.url + folder + '/');
    await waitForReady(page, 120000);
    const info = await page.evaluate(() => {
        const { player } = window.orva;
        return { triangles: player.bvh.triangleCount, meshes: player.colliders.length };
    });
    const bvh = await timeUpdates(page, 40, false);
    const brute = await timeUpdates(page, 2, true);
    results.push(
        `update, ${label} (${info.triangles} triangles, ${info.meshes} meshes): median ${median(bvh).toFixed(3)} ms, ` +
            `worst batch ${Math.max(...bvh).toFixed(3)} ms per frame; ` +
            `Raycaster over every triangle: ${median(brute).toFixed(1)} ms`
    );
    await page.close();
}

for (const [folder, label] of [['terrain', 'terrain alone'], ['game', 'terrain, 200 pickups, 20 movers, 20 messages']]) {
    const page = await browser.newPage({ viewport: { width: 640, height: 360 } });
    await page.goto(server.url + folder + '/');
    await waitForReady(page, 120000);
    const { times, collected, total, movers } = await timeGameFrames(page, 40);
    results.push(
        `game frame, ${label} (${total} pickups, ${collected} collected on the way, ${movers} movers): ` +
            `median ${median(times).toFixed(3)} ms, worst batch ${Math.max(...times).toFixed(3)} ms per frame`
    );
    await page.close();
}

{
    const page = await browser.newPage({ viewport: { width: 640, height: 360 } });
    await page.goto(server.url + 'rules/');
    await waitForReady(page, 120000);
    const { times, performed, frames } = await timeRules(page, 40, rulesBenchGrid);
    results.push(
        `rules alone, 200 triggers and switches with 100 actions each, 20 doors (${performed} actions run in ` +
            `${frames} frames): median ${median(times).toFixed(3)} ms, worst batch ${Math.max(...times).toFixed(3)} ms per frame (target 1 ms)`
    );
    await page.close();
    const full = await browser.newPage({ viewport: { width: 640, height: 360 } });
    await full.goto(server.url + 'rules/');
    await waitForReady(full, 120000);
    const frames2 = await timeGameFrames(full, 40);
    results.push(
        `game frame, the rules level: median ${median(frames2.times).toFixed(3)} ms, worst batch ${Math.max(...frames2.times).toFixed(3)} ms per frame`
    );
    await full.close();
}

for (let run = 0; run < 3; run++) {
    const page = await browser.newPage({ viewport: { width: 640, height: 360 } });
    // Notes the moment the play call shows, in milliseconds since the navigation started.
    await page.addInitScript(() => {
        document.addEventListener('DOMContentLoaded', () => {
            const play = document.getElementById('play');
            new MutationObserver(() => {
                if (!play.hidden && window.readyAt === undefined) window.readyAt = performance.now();
            }).observe(play, { attributes: true });
        });
    });
    await page.goto(server.url + 'million/');
    await waitForReady(page, 120000);
    const timing = await page.evaluate(() => {
        const { player } = window.orva;
        const start = performance.now();
        const bvh = new player.bvh.constructor(player.colliders);
        return { ready: window.readyAt, build: performance.now() - start, triangles: bvh.triangleCount };
    });
    results.push(
        `1 M mesh (${timing.triangles} triangles), run ${run + 1}: ` +
            `page load to play call ${timing.ready.toFixed(0)} ms, ` +
            `of which building the collision BVH about ${timing.build.toFixed(0)} ms`
    );
    await page.close();
}

results.push(...(await comparePublishedLoad(browser, root, median)));

await browser.close();
await server.close();
fs.rmSync(root, { recursive: true, force: true });
console.log(results.join('\n'));
