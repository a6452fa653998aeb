// ORVA 3D Studio web player: loads game.json and the scene, then runs a first-person character
// that collides with every mesh of the scene. Units are metres and seconds, +Y up; angles are in
// radians unless a name says degrees.
//
// The modules under js/, one job each:
//   loading.js    game.json and the level
//   collision.js  ray casts against the level's triangles and the movers
//   controller.js the first-person character controller
//   roles.js      the game roles of the level's objects
//   rules.js      the game rules and the game's state
//   input.js      keyboard, mouse and touch; playing and paused
//   gamepad.js    gamepads
//   hud.js        the page around the canvas: overlay, status, heads-up display
//   menu.js       pause menu, settings panel, end screens
//   settings.js   the player's settings, kept in the browser
//   audio.js      sound effects
//   util.js       small helpers shared by the others
// This file sets up the renderer, lights the level and runs the frame loop.

import * as THREE from 'three';
import { installAudio, soundLog } from './js/audio.js';
import { Player } from './js/controller.js';
import { pollGamepad } from './js/gamepad.js';
import { hud, overlay, playButton, showError, useTouchLayout, showReady, whenOverlayShows } from './js/hud.js';
import { input, isTouch, installInputHandlers, pause, setPlayGate, startPlaying, stopPlaying } from './js/input.js';
import { isPackaged, loadConfig, loadLevel } from './js/loading.js';
import { installMenus, showEndScreen, showPauseMenu } from './js/menu.js';
import { findRoles } from './js/roles.js';
import { Game, readRules } from './js/rules.js';
import { loadSettings, onSettingChange, settings } from './js/settings.js';

// The simulation runs in fixed steps whatever the frame rate, so walking speed, jump height and
// collisions are the same at 8 fps as at 60. After a very long frame (a hidden tab, a stall) at
// most MAX_CATCH_UP seconds are simulated, and the game slows down instead of jumping ahead.
// Each frame draws the camera and the movers blended between the last two steps, by the time left
// over, so a 144 or 240 Hz display sees even motion; collisions and rules stay on the steps.
const STEP = 1 / 120; // seconds
const MAX_CATCH_UP = 0.25; // seconds per frame

// Until the level is loaded, tools see the game loading.
const loadingGame = {
    state: 'loading', pickupsCollected: 0, pickupsTotal: 0, lives: null, deaths: 0, elapsed: 0, restart() {},
    level: 0, levelsTotal: 1, levelName: '', keys: [], objectState: () => null, goToLevel: () => false,
};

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
    window.orva = { game: loadingGame };
    loadSettings();
    installAudio();

    try {
        // 1. The manifest.
        const config = await loadConfig();

        // 2. Renderer, scene and camera.
        const renderer = createRenderer();
        const scene = new THREE.Scene();
        scene.background = new THREE.Color(0x9ec5ea);
        const camera = new THREE.PerspectiveCamera(settings.fov, window.innerWidth / window.innerHeight, 0.05, 2000);
        onSettingChange((name, value) => {
            if (name !== 'fov') return;
            camera.fov = value;
            camera.updateProjectionMatrix();
        });

        // 3. The level, lit; the roles of its objects.
        const { level } = await loadLevel(config, scene);
        const bounds = lightLevel(scene, level);
        const roles = findRoles(level);

        // 4. The player and the game; the game's end releases the mouse for its end screen.
        const endScreen = (result) => {
            stopPlaying();
            showEndScreen(result);
        };
        const player = new Player(config.player, config.spawn, roles.colliders, bounds.min.y - 25);
        const title = typeof config.title === 'string' ? config.title : document.title;
        const game = new Game({
            roles,
            player,
            rules: readRules(config.rules),
            hud,
            screens: { won: endScreen, lost: endScreen },
            title,
            onRestart: () => startPlaying(),
        });
        game.isActive = () => input.active;
        player.applyToCamera(camera);
        window.orva = { player, input, scene, camera, renderer, game, sounds: soundLog };

        window.addEventListener('resize', () => {
            camera.aspect = window.innerWidth / window.innerHeight;
            camera.updateProjectionMatrix();
            renderer.setSize(window.innerWidth, window.innerHeight);
        });

        // 5. Ready. Playing starts with a click on the overlay (or Start on a gamepad); while the
        // game is over only its end screen's button goes on.
        const play = () => {
            game.begin();
            startPlaying();
        };
        setPlayGate(() => game.running || game.phase === 'ready');
        whenOverlayShows(() => {
            if (game.running) showPauseMenu();
        });
        installMenus(game, play);
        game.ready();
        showReady(config.title);
        installInputHandlers();
        overlay.addEventListener('click', () => {
            if (input.active) return;
            if (game.phase === 'ready' ? playButton.hidden === false : game.running) play();
        });
        const onStart = () => {
            if (input.active) pause();
            else if (game.phase === 'won' || game.phase === 'lost') game.restart();
            else play();
        };

        // 6. Frame loop: fixed simulation steps for the time since the last frame.
        let last = performance.now();
        let accumulator = 0;
        renderer.setAnimationLoop((now) => {
            const elapsed = Math.min(Math.max(0, (now - last) / 1000), MAX_CATCH_UP);
            last = now;
            pollGamepad(elapsed, onStart);
            if (input.active && game.running) {
                accumulator += elapsed;
                // The small allowance keeps rounding from dropping a step that is due.
                while (accumulator >= STEP - 1e-9 && input.active && game.running) {
                    game.step(STEP);
                    accumulator -= STEP;
                }
            } else {
                accumulator = 0;
            }
            // The frame shows the moment between the last two steps that the time left over
            // stands for; with no step due (paused, over) it shows the last state.
            if (input.active && game.running) {
                game.showBetweenSteps(camera, Math.min(Math.max(accumulator / STEP, 0), 1));
            } else {
                game.settle();
                player.applyToCamera(camera);
            }
            game.animate(now / 1000);
            game.updateHud();
            hud.tick(now / 1000, settings.showFps);
            renderer.render(scene, camera);
            game.afterDrawing();
        });
    } catch (error) {
        console.error(error);
        showError('Could not load the game:\n' + (error && error.message ? error.message : String(error)));
    }
}

main();
