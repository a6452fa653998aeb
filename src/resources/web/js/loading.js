// Loading: the game.json manifest and the level, with its materials made ready for play.

import * as THREE from 'three';
import { GLTFLoader } from '../lib/loaders/GLTFLoader.js';
import { statusLine } from './hud.js';

// glTF's KHR_texture_transform computes uv' = offset + rotate(scale * uv); three.js's own matrix
// scales after rotating, which differs for unequal tiling with a rotation. The texture keeps the
// offset, repeat and rotation the loader read; only the matrix is set by hand.
function applyGltfUvTransform(texture) {
    const c = Math.cos(texture.rotation);
    const s = Math.sin(texture.rotation);
    const sx = texture.repeat.x;
    const sy = texture.repeat.y;
    texture.matrixAutoUpdate = false;
    texture.matrix.set(c * sx, s * sy, texture.offset.x, -s * sx, c * sy, texture.offset.y, 0, 0, 1);
}

// The manifest: an object, or an error that says what is wrong with it.
export async function loadConfig() {
    const response = await fetch('game.json', { cache: 'no-store' });
    if (!response.ok) throw new Error('game.json: HTTP ' + response.status);
    let config;
    try {
        config = JSON.parse(await response.text());
    } catch (error) {
        throw new Error('game.json is not valid JSON (' + error.message + '). Build the game again, or fix the file by hand.');
    }
    if (config === null || typeof config !== 'object' || Array.isArray(config)) {
        throw new Error('game.json does not hold a JSON object.');
    }
    return config;
}

// The level named by the manifest, added to `scene`; the time stamp defeats caches after a
// rebuild. Returns the level's root and its meshes, which are also its colliders.
export async function loadLevel(config, scene) {
    statusLine.textContent = 'Loading scene…';
    const sceneFile = typeof config.scene === 'string' && config.scene !== '' ? config.scene : 'scene.glb';
    const sceneUrl = sceneFile + (sceneFile.includes('?') ? '&' : '?') + 'v=' + Date.now();
    const gltf = await new GLTFLoader().loadAsync(sceneUrl);
    const level = gltf.scene;
    scene.add(level);
    const colliders = [];
    level.traverse((object) => {
        if (!object.isMesh) return;
        object.castShadow = true;
        object.receiveShadow = true;
        const materials = Array.isArray(object.material) ? object.material : [object.material];
        for (const material of materials) {
            if (!material) continue;
            material.side = THREE.DoubleSide; // planes and open meshes render and collide from both sides
            if (material.map) applyGltfUvTransform(material.map);
        }
        colliders.push(object);
    });
    scene.updateMatrixWorld(true);
    return { level, colliders };
}
