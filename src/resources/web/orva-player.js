// ORVA 3D Studio web player: loads game.json and the scene, then runs a first-person character
// that collides with every mesh of the scene. Units are metres and seconds, +Y up; angles are in
// radians unless a name says degrees.
//
// The modules under js/, one job each:
//   loading.js    game.json and the level
//   levels.js     the levels of a game of several, progress and best times
//   title.js      the title screen and the level list of such a game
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
import { hud, overlay, playButton, showError, statusLine, useTouchLayout, showReady, whenOverlayShows } from './js/hud.js';
import { input, isTouch, installInputHandlers, pause, setPlayGate, startPlaying, stopPlaying } from './js/input.js';
import { Progress, nextLevel, readLevels } from './js/levels.js';
import { isPackaged, loadConfig, loadLevel, unloadLevel } from './js/loading.js';
import { installMenus, show, showEndScreen, showPauseMenu } from './js/menu.js';
import { findRoles } from './js/roles.js';
import { Game, readRules } from './js/rules.js';
import { loadSettings, onSettingChange, settings } from './js/settings.js';
import { installTitleScreen, showTitleScreen } from './js/title.js';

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

// The sky's colours: the page's background, the hemisphere light's sky (a bright, nearly white
// haze at the horizon) and its ground. The environment runs from the haze at the horizon to the
// background's blue overhead, and to the ground below.
const SKY = 0x9ec5ea;
const SKY_HAZE = 0xdfeaff;
const GROUND = 0x5b5245;

// The sky as the level's environment, for reflections: a gradient sphere rendered once into a
// prefiltered map (three.js's PMREM). Metal then reflects the sky instead of a black void; no
// image is downloaded. The environment lights everything a little too, so the hemisphere light
// is dimmer than it would be alone.
function skyEnvironment(renderer) {
    const geometry = new THREE.SphereGeometry(1, 32, 16);
    const position = geometry.attributes.position;
    const colours = new Float32Array(position.count * 3);
    const horizon = new THREE.Color(SKY_HAZE);
    const zenith = new THREE.Color(SKY);
    const ground = new THREE.Color(GROUND);
    const colour = new THREE.Color();
    for (let i = 0; i < position.count; i++) {
        const y = position.getY(i);
        if (y >= 0) colour.copy(horizon).lerp(zenith, y);
        else colour.copy(horizon).lerp(ground, Math.min(1, -4 * y));
        colour.toArray(colours, 3 * i);
    }
    geometry.setAttribute('color', new THREE.BufferAttribute(colours, 3));
    const material = new THREE.MeshBasicMaterial({ vertexColors: true, side: THREE.BackSide });
    const sky = new THREE.Scene();
    sky.add(new THREE.Mesh(geometry, material));
    const generator = new THREE.PMREMGenerator(renderer);
    const environment = generator.fromScene(sky, 0.02).texture;
    generator.dispose();
    geometry.dispose();
    material.dispose();
    return environment;
}

// Outdoor lighting sized to the level; returns the level's bounds (a 20 m box when it is empty)
// and the lights added, which go with the level.
function lightLevel(scene, level) {
    const bounds = new THREE.Box3().setFromObject(level);
    if (bounds.isEmpty()) bounds.set(new THREE.Vector3(-10, -1, -10), new THREE.Vector3(10, 1, 10));
    const size = bounds.getSize(new THREE.Vector3());
    const centre = bounds.getCenter(new THREE.Vector3());
    const extent = Math.max(size.x, size.y, size.z, 10);

    const sky = new THREE.HemisphereLight(SKY_HAZE, GROUND, 0.6);
    scene.add(sky);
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
    scene.fog = new THREE.Fog(SKY, 2 * extent, 8 * extent);
    return { bounds, lights: [sky, sun, sun.target] };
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
        scene.background = new THREE.Color(SKY);
        scene.environment = skyEnvironment(renderer);
        scene.environmentIntensity = 0.6;
        const camera = new THREE.PerspectiveCamera(settings.fov, window.innerWidth / window.innerHeight, 0.05, 2000);
        onSettingChange((name, value) => {
            if (name !== 'fov') return;
            camera.fov = value;
            camera.updateProjectionMatrix();
        });

        // 3. The levels: a game of several starts at its title screen; one of a single level
        // loads it at once. `game` and `player` are the current level's (null while one loads).
        const title = typeof config.title === 'string' ? config.title : document.title;
        const levels = readLevels(config);
        const progress = levels.length > 0 ? new Progress(title, levels, config.levelId) : null;
        const levelsTotal = Math.max(1, levels.length);
        let game = null;
        let player = null;
        let loaded = null; // { level, lights } of the level in the scene
        let current = 0;
        let runTime = 0; // seconds of the levels won since the run began
        let loads = 0; // counts level loads, so that only the latest one takes effect
        let endAction = null; // what the end screen's button does after a win in a game of levels

        const endScreen = (result) => {
            endAction = null;
            stopPlaying();
            showEndScreen(result);
        };
        // A won level: "Level complete" and on to the next, or after the last the game's own win
        // screen with the time of the whole run.
        const levelWon = (result) => {
            stopPlaying();
            runTime += result.time;
            const next = nextLevel(levels, current, result.level);
            if (next < levels.length) {
                progress.unlock(next);
                endAction = () => enterLevel(next);
                showEndScreen({ ...result, heading: 'Level complete', actionText: 'Next level' });
                return;
            }
            const total = runTime;
            runTime = 0;
            endAction = () => enterLevel(0);
            const heading = result.heading === 'Level complete!' ? 'Game complete!' : result.heading;
            showEndScreen({ ...result, heading, total, best: null, actionText: 'Play again' });
        };

        // Tools and tests may jump to any level; the promise settles once it is ready to play.
        const goToLevel = (index) => {
            if (!Number.isInteger(index) || index < 0 || index >= levelsTotal) {
                return Promise.reject(new RangeError(`goToLevel: no level ${index} (0 to ${levelsTotal - 1})`));
            }
            return enterLevel(index);
        };
        const levelInfo = (index) => ({
            level: index,
            levelsTotal,
            levelName: levels.length > 0 ? levels[index].name : title,
            goToLevel,
        });

        async function enterLevel(index) {
            const load = ++loads;
            stopPlaying();
            const entry = levels.length > 0 ? levels[index] : config;
            if (loaded) {
                unloadLevel(loaded.level, scene);
                for (const light of loaded.lights) scene.remove(light);
                loaded = null;
            }
            game = null;
            player = null;
            current = index;
            window.orva = { ...window.orva, game: { ...loadingGame, ...levelInfo(index) } };
            show('start');
            statusLine.hidden = false;
            statusLine.classList.remove('error');
            playButton.hidden = true;
            overlay.classList.remove('hidden');

            // The level, lit; the roles of its objects.
            const { level } = await loadLevel(entry, scene);
            if (load !== loads) {
                unloadLevel(level, scene); // a later load took over
                return;
            }
            const { bounds, lights } = lightLevel(scene, level);
            loaded = { level, lights };
            const roles = findRoles(level);

            // The player and the game; the game's end releases the mouse for its end screen.
            player = new Player(entry.player, entry.spawn, roles.colliders, bounds.min.y - 25);
            game = new Game({
                roles,
                player,
                rules: readRules(entry.rules),
                hud,
                screens: { won: progress ? levelWon : endScreen, lost: endScreen },
                title: progress ? progress.levelTitle(index) : title,
                levelId: config.levelId,
                onRestart: () => startPlaying(),
            });
            game.isActive = () => input.active;
            // A lone level answers for itself: going to it starts it over in place.
            if (progress) game.levelInfo = levelInfo(index);
            player.applyToCamera(camera);
            window.orva = { player, input, scene, camera, renderer, game, sounds: soundLog };
            game.ready();
            showReady(config.title);
        }

        window.addEventListener('resize', () => {
            camera.aspect = window.innerWidth / window.innerHeight;
            camera.updateProjectionMatrix();
            renderer.setSize(window.innerWidth, window.innerHeight);
        });

        // 4. Playing starts with a click on the overlay (or Start on a gamepad); while the game
        // is over only its end screen's button goes on.
        const play = () => {
            if (!game) return;
            game.begin();
            startPlaying();
        };
        const finish = () => {
            if (endAction) endAction();
            else game?.restart();
        };
        setPlayGate(() => game !== null && (game.running || game.phase === 'ready'));
        whenOverlayShows(() => {
            if (game?.running) showPauseMenu();
        });
        installMenus({ restart: () => game?.restart() }, play, finish);
        installInputHandlers();
        overlay.addEventListener('click', () => {
            if (input.active || !game) return;
            if (game.phase === 'ready' ? playButton.hidden === false : game.running) play();
        });
        const onStart = () => {
            if (!game) return;
            if (input.active) pause();
            else if (game.phase === 'won' || game.phase === 'lost') finish();
            else play();
        };
        window.orva = { game: { ...loadingGame, ...levelInfo(0) }, scene, camera, renderer, sounds: soundLog };
        if (progress) {
            window.orva.game.state = 'title';
            installTitleScreen(levels, progress, (index) => {
                runTime = 0;
                enterLevel(index).catch(failed);
            });
            showTitleScreen();
        } else {
            await enterLevel(0);
        }

        // 5. Frame loop: fixed simulation steps for the time since the last frame.
        let last = performance.now();
        let accumulator = 0;
        renderer.setAnimationLoop((now) => {
            const elapsed = Math.min(Math.max(0, (now - last) / 1000), MAX_CATCH_UP);
            last = now;
            pollGamepad(elapsed, onStart);
            if (!game) {
                accumulator = 0;
                renderer.render(scene, camera);
                return;
            }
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
        failed(error);
    }
}

function failed(error) {
    console.error(error);
    showError('Could not load the game:\n' + (error && error.message ? error.message : String(error)));
}

main();
