// ORVA 3D Studio web player: loads game.json and the scene, then runs a first-person character
// that collides with every mesh of the scene. Units are metres and seconds, +Y up; angles are in
// radians unless a name says degrees.
//
// The modules under js/, one job each:
//   loading.js    game.json and the level
//   collision.js  ray casts against the level's triangles
//   controller.js the first-person character controller
//   input.js      keyboard, mouse and touch; playing and paused
//   hud.js        the page around the canvas: overlay, status, messages
//   util.js       small helpers shared by the others
// This file sets up the renderer, lights the level and runs the frame loop.

import * as THREE from 'three';
import { Player } from './js/controller.js';
import { overlay, playButton, showError, useTouchLayout, showReady } from './js/hud.js';
import { input, isTouch, installInputHandlers, startPlaying } from './js/input.js';
import { isPackaged, loadConfig, loadLevel } from './js/loading.js';

function createRenderer() {
    const renderer = new THREE.WebGLRenderer({ antialias: true });
    renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
    renderer.setSize(window.innerWidth, window.innerHeight);
    renderer.toneMapping = THREE.ACESFilmicToneMapping;
    renderer.toneMappingExposure = 0.9;
    renderer.shadowMap.enabled = true;
    renderer.shadowMap.type = THREE.PCFSoftShadowMap;
    document.body.insertBefore(renderer.domElement, document.body.firstChild);
    return renderer;
}

// Outdoor lighting sized to the level; returns the level's bounds (a 20 m box when it is empty).
function lightLevel(scene, level) {
    const bounds = new THREE.Box3().setFromObject(level);
    if (bounds.isEmpty()) bounds.set(new THREE.Vector3(-10, -1, -10), new THREE.Vector3(10, 1, 10));
    const size = bounds.getSize(new THREE.Vector3());
    const centre = bounds.getCenter(new THREE.Vector3());
    const extent = Math.max(size.x, size.y, size.z, 10);

    scene.add(new THREE.HemisphereLight(0xdfeaff, 0x5b5245, 0.9));
    const sun = new THREE.DirectionalLight(0xfff4e0, 1.9);
    sun.position.copy(centre).add(new THREE.Vector3(0.45, 1.0, 0.3).multiplyScalar(extent));
    sun.target.position.copy(centre);
    sun.castShadow = true;
    sun.shadow.mapSize.set(2048, 2048);
    const shadowCamera = sun.shadow.camera;
    shadowCamera.left = -0.75 * extent;
    shadowCamera.right = 0.75 * extent;
    shadowCamera.top = 0.75 * extent;
    shadowCamera.bottom = -0.75 * extent;
    shadowCamera.near = 0.1;
    shadowCamera.far = 4 * extent;
    shadowCamera.updateProjectionMatrix();
    sun.shadow.bias = -0.0003;
    sun.shadow.normalBias = 0.03;
    scene.add(sun, sun.target);
    scene.fog = new THREE.Fog(0x9ec5ea, 2 * extent, 8 * extent);
    return bounds;
}

async function main() {
    if (location.protocol === 'file:' && !isPackaged()) {
        showError(
            'This game must be served over HTTP.\n' +
                'Use "Game > Build and Run" in ORVA 3D Studio, or upload the folder to any web server.'
        );
        return;
    }
    if (isTouch) useTouchLayout();

    try {
        // 1. The manifest.
        const config = await loadConfig();

        // 2. Renderer, scene and camera.
        const renderer = createRenderer();
        const scene = new THREE.Scene();
        scene.background = new THREE.Color(0x9ec5ea);
        const camera = new THREE.PerspectiveCamera(70, window.innerWidth / window.innerHeight, 0.05, 2000);

        // 3. The level, lit.
        const { level, colliders } = await loadLevel(config, scene);
        const bounds = lightLevel(scene, level);

        // 4. The player.
        const player = new Player(config.player, config.spawn, colliders, bounds.min.y - 25);
        player.applyToCamera(camera);
        window.orva = { player, input, scene, camera, renderer };

        window.addEventListener('resize', () => {
            camera.aspect = window.innerWidth / window.innerHeight;
            camera.updateProjectionMatrix();
            renderer.setSize(window.innerWidth, window.innerHeight);
        });

        // 5. Ready.
        showReady(config.title);
        installInputHandlers();
        overlay.addEventListener('click', () => {
            if (!input.active && playButton.hidden === false) startPlaying();
        });

        // 6. Frame loop.
        let last = performance.now();
        renderer.setAnimationLoop((now) => {
            const dt = Math.min(Math.max(0, (now - last) / 1000), 0.05);
            last = now;
            if (input.active) player.update(dt);
            player.applyToCamera(camera);
            renderer.render(scene, camera);
        });
    } catch (error) {
        console.error(error);
        showError('Could not load the game:\n' + (error && error.message ? error.message : String(error)));
    }
}

main();
