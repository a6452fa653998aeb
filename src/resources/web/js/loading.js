// Loading: the game.json manifest and the level, with its materials made ready for play.

import * as THREE from 'three';
import { GLTFLoader } from '../lib/loaders/GLTFLoader.js';
import { MeshoptDecoder } from '../lib/libs/meshopt_decoder.module.js';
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

// A single-file package carries game.json and the scene inside the page (window.orvaPackage): a
// promise of the file's bytes as the page decodes them, or null for a file the page does not hold.
function packagedFile(name, onProgress) {
    const pkg = globalThis.orvaPackage;
    return pkg && typeof pkg.read === 'function' ? pkg.read(name, onProgress) : null;
}

export function isPackaged() {
    return Boolean(globalThis.orvaPackage);
}

// The loading bar: the scripts already received count as done (the browser fetched them before
// any of this ran), then the scene's bytes as they arrive (or, in a single page, as they are
// decoded).
const progress = {
    bar: document.getElementById('progress'),
    fill: document.getElementById('progress-fill'),
    scripts: 0,
    show(received, total) {
        if (!this.bar) return;
        this.bar.hidden = false;
        const whole = this.scripts + total;
        const fraction = whole > 0 ? (this.scripts + Math.min(received, total)) / whole : 0;
        this.fill.style.width = (100 * fraction).toFixed(1) + '%';
        this.bar.setAttribute('aria-valuenow', String(Math.round(100 * fraction)));
    },
    done() {
        if (this.bar) this.bar.hidden = true;
    },
};
if (isPackaged()) {
    progress.scripts = globalThis.orvaPackage.scriptBytes || 0;
} else {
    for (const entry of performance.getEntriesByType('resource')) {
        if (entry.initiatorType === 'script' || /\.js(\?|$)/.test(entry.name)) {
            progress.scripts += entry.encodedBodySize || entry.transferSize || 0;
        }
    }
}

// The bytes of `name` (relative to the page), calling onProgress(received, total) as they arrive.
// `total` is the announced length, or the bytes received so far when the server sends none (or
// sends it compressed). A failure names the file and the reason.
export async function fetchBytes(name, url, options = {}, onProgress = () => {}) {
    const packaged = packagedFile(name, onProgress);
    if (packaged) return packaged;
    let response;
    try {
        response = await fetch(url, options);
    } catch (error) {
        throw new Error(name + ': the download failed (' + (error && error.message ? error.message : error) + ')');
    }
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    const announced = Number(response.headers.get('Content-Length')) || 0;
    const encoded = (response.headers.get('Content-Encoding') || 'identity') !== 'identity';
    if (!response.body) {
        const bytes = new Uint8Array(await response.arrayBuffer());
        onProgress(bytes.byteLength, bytes.byteLength);
        return bytes;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    try {
        for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            chunks.push(value);
            received += value.byteLength;
            const total = !encoded && announced >= received ? announced : received;
            onProgress(received, total);
        }
    } catch (error) {
        throw new Error(name + ': the download broke off after ' + received + ' bytes (' + (error && error.message ? error.message : error) + ')');
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.byteLength;
    }
    return bytes;
}

// The manifest: an object, or an error that says what is wrong with it.
export async function loadConfig() {
    const bytes = await fetchBytes('game.json', 'game.json', { cache: 'no-store' });
    let config;
    try {
        config = JSON.parse(new TextDecoder().decode(bytes));
    } catch (error) {
        throw new Error('game.json is not valid JSON (' + error.message + '). Build the game again, or fix the file by hand.');
    }
    if (config === null || typeof config !== 'object' || Array.isArray(config)) {
        throw new Error('game.json does not hold a JSON object.');
    }
    return config;
}

// The image files a GLB refers to by URI (a game of several levels keeps its textures beside the
// levels, each stored once), fetched like the scene (a single page holds them inside) and handed
// to the loader as blob: URLs. Returns the loader's manager and a function that frees the URLs.
async function externalImages(bytes, base) {
    const manager = new THREE.LoadingManager();
    const urls = new Map(); // absolute URL -> blob: URL
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let images = [];
    if (bytes.byteLength >= 20 && view.getUint32(0, true) === 0x46546c67) {
        try {
            const json = JSON.parse(new TextDecoder().decode(bytes.subarray(20, 20 + view.getUint32(12, true))));
            images = Array.isArray(json.images) ? json.images : [];
        } catch {
            images = []; // the loader reports a broken scene itself
        }
    }
    const page = location.href.replace(/[^/]*$/, '');
    for (const image of images) {
        if (typeof image.uri !== 'string' || image.uri.startsWith('data:')) continue;
        const url = new URL(image.uri, base).href;
        if (urls.has(url) || !url.startsWith(page)) continue;
        const name = decodeURIComponent(url.slice(page.length));
        const data = await fetchBytes(name, url);
        const type = /\.jpe?g$/i.test(name) ? 'image/jpeg' : 'image/png';
        urls.set(url, URL.createObjectURL(new Blob([data], { type })));
    }
    // The loader joins the URI to the scene's folder as text ("levels/../textures/..."): the
    // lookup takes the URL in its normal form.
    manager.setURLModifier((url) => {
        try {
            return urls.get(new URL(url, location.href).href) ?? url;
        } catch {
            return url;
        }
    });
    return { manager, free: () => urls.forEach((blob) => URL.revokeObjectURL(blob)) };
}

// The level named by `config.scene` (the manifest, or one level of its list), added to `scene`;
// the time stamp defeats caches after a rebuild. Returns the level's root and its meshes, which
// are also its colliders.
export async function loadLevel(config, scene) {
    statusLine.textContent = 'Loading scene…';
    const sceneFile = typeof config.scene === 'string' && config.scene !== '' ? config.scene : 'scene.glb';
    const sceneUrl = sceneFile + (sceneFile.includes('?') ? '&' : '?') + 'v=' + Date.now();
    const bytes = await fetchBytes(sceneFile, sceneUrl, {}, (received, total) => progress.show(received, total));
    const base = new URL(sceneFile, location.href).href.replace(/[^/]*$/, '');
    const { manager, free } = await externalImages(bytes, base);
    // Built scenes carry their meshes meshopt-compressed; plain GLB files load the same way.
    const loader = new GLTFLoader(manager).setMeshoptDecoder(MeshoptDecoder);
    let gltf;
    try {
        gltf = await loader.parseAsync(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength), base);
    } catch (error) {
        throw new Error(sceneFile + ': ' + (error && error.message ? error.message : error));
    } finally {
        free();
    }
    progress.done();
    const level = gltf.scene;
    // three.js makes object names unique and safe for animation paths; game actions name their
    // targets as the editor does, so each node keeps its own name too. The loader hands out each
    // node's object once and caches it.
    const nodes = gltf.parser.json.nodes ?? [];
    await Promise.all(
        nodes.map(async (node, index) => {
            if (typeof node.name !== 'string') return;
            const object = await gltf.parser.getDependency('node', index);
            object.userData.sceneName = node.name;
        })
    );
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

// Takes a level out of `scene` and frees what the GPU holds for it.
export function unloadLevel(level, scene) {
    scene.remove(level);
    level.traverse((object) => {
        if (!object.isMesh) return;
        object.geometry?.dispose();
        const materials = Array.isArray(object.material) ? object.material : [object.material];
        for (const material of materials) {
            if (!material) continue;
            for (const value of Object.values(material)) if (value && value.isTexture) value.dispose();
            material.dispose();
        }
    });
}
