#!/usr/bin/env node
// What a game of three levels sharing one texture weighs (run by hand with ORVA_EXE set to the
// orva program: `ORVA_EXE=build/release/orva node bench/web/levels_size.mjs`). The same three
// scenes are packaged one by one (--package-web with each scene file) and together as the levels
// of one project; the levels' files of the game must weigh at most the three single scenes'
// geometry (their scene.glb without the image) plus the texture once, with a little room for each
// level's own glTF header. Reports bytes and exits with status 1 when the game is heavier.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { repoRoot } from '../../tests/web/support/build-folder.mjs';
import { checkerPng } from '../../tests/web/support/glb.mjs';
import { orvaExe } from '../../tests/web/support/orva-program.mjs';
import { readZip } from '../../tests/web/support/zip.mjs';

const HEADER_ROOM = 512; // bytes per level: the glTF text gains an image URI and loses little

if (!orvaExe) {
    console.error('Set ORVA_EXE to the orva program.');
    process.exit(2);
}
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'orva-levels-size-'));
const project = path.join(root, 'Three Rooms');
fs.mkdirSync(path.join(project, 'Scenes'), { recursive: true });
fs.mkdirSync(path.join(project, 'Assets/Textures'), { recursive: true });
fs.writeFileSync(path.join(project, 'Assets/Textures/stone.png'), checkerPng(512, 128, [120, 110, 100], [180, 170, 160]));

// Three rooms of the arena fixture, each floor a different size, all on the one texture.
const arena = JSON.parse(fs.readFileSync(path.join(repoRoot, 'tests/web/fixtures/Arena Level.orva'), 'utf8'));
const scenes = [];
for (const [i, size] of [10, 20, 40].entries()) {
    const room = structuredClone(arena);
    room.textures = [{ name: 'Stone', path: '../Assets/Textures/stone.png' }];
    room.materials[0].baseColorTexture = 0;
    const floor = room.objects.find((o) => o.name === 'Floor');
    floor.mesh.positions = floor.mesh.positions.map((v) => (v === 0 ? 0 : Math.sign(v) * size));
    floor.mesh.cornerUVs = [0, 0, size, 0, size, size, 0, size];
    const entry = `Scenes/Room ${i + 1}.orva`;
    fs.writeFileSync(path.join(project, entry), JSON.stringify(room, null, 1));
    scenes.push(entry);
}
fs.writeFileSync(
    path.join(project, 'project.json'),
    JSON.stringify({ activeScene: scenes[0], format: 'ORVAProject', levels: scenes, scenes, version: 1 }, null, '\t') + '\n'
);

function packageZip(out, input) {
    const run = spawnSync(orvaExe, ['--package-web', out, input], { encoding: 'utf8', timeout: 300000 });
    if (run.status !== 0) throw new Error(`orva --package-web failed: ${run.stderr}`);
    return readZip(fs.readFileSync(out));
}

// The bytes of a GLB's images (their buffer views).
function imageBytes(glb) {
    const json = JSON.parse(glb.subarray(20, 20 + glb.readUInt32LE(12)).toString('utf8'));
    return (json.images ?? []).reduce((sum, image) => sum + (image.bufferView === undefined ? 0 : json.bufferViews[image.bufferView].byteLength), 0);
}

let geometry = 0;
let texture = 0;
let singleZips = 0;
for (const entry of scenes) {
    const out = path.join(root, path.basename(entry, '.orva') + '.zip');
    const files = packageZip(out, path.join(project, entry));
    const glb = files.find((f) => f.name === 'scene.glb').data;
    const image = imageBytes(glb);
    geometry += glb.length - image;
    texture = Math.max(texture, image);
    singleZips += fs.statSync(out).size;
    console.log(`${entry}: scene.glb ${glb.length} bytes (image ${image}), zip ${fs.statSync(out).size}`);
}
const gameZip = path.join(root, 'game.zip');
const files = packageZip(gameZip, project);
const levelFiles = files.filter((f) => f.name.startsWith('levels/') || f.name.startsWith('textures/'));
const levelBytes = levelFiles.reduce((sum, f) => sum + f.data.length, 0);
const limit = geometry + texture + HEADER_ROOM * scenes.length;
for (const f of levelFiles) console.log(`game ${f.name}: ${f.data.length} bytes`);
console.log(`three single zips: ${singleZips} bytes; the three-level zip: ${fs.statSync(gameZip).size} bytes`);
console.log(`levels and textures of the game: ${levelBytes} bytes; geometry ${geometry} + texture once ${texture} = ${geometry + texture}`);
fs.rmSync(root, { recursive: true, force: true });
if (levelBytes > limit) {
    console.error(`too heavy: ${levelBytes} > ${limit}`);
    process.exit(1);
}
