// The game rules: pickups, goal, hazards, checkpoints, messages, movers and jump pads acting on the
// player, lives and the time limit, and the state from loading to won or lost; keys and doors
// (doors.js), triggers and switches (triggers.js) and their actions (actions.js) join in. One `step`
// is one fixed simulation step; `animate` moves what is only for show, once per drawn frame.

import * as THREE from 'three';
import { Actions } from './actions.js';
import { playSound } from './audio.js';
import { Doors } from './doors.js';
import { showKeys } from './hud-keys.js';
import { input } from './input.js';
import { Triggers } from './triggers.js';
import { capsuleBoxGap, finiteOr, nonNegativeOr } from './util.js';

const PICKUP_SPIN = 1.6; // radians per second
const PICKUP_BOB = 0.12; // metres up and down
const PICKUP_BOB_PERIOD = 2.2; // seconds
const HARD_LANDING = 6; // metres per second: a landing this fast is heard
const DEFAULT_WIN_TEXT = 'Level complete!';

// game.json's "rules", each value checked on its own: a missing, wrong-typed, negative or
// non-finite one takes its default.
export function readRules(rules) {
    const r = rules !== null && typeof rules === 'object' && !Array.isArray(rules) ? rules : {};
    const lives = nonNegativeOr(r.lives, 0);
    return {
        collectAll: typeof r.collectAll === 'boolean' ? r.collectAll : true,
        lives: Number.isInteger(lives) ? lives : 0, // 0: unlimited
        timeLimit: nonNegativeOr(r.timeLimit, 0), // seconds, 0: none
        winText: typeof r.winText === 'string' && r.winText !== '' ? r.winText : DEFAULT_WIN_TEXT,
    };
}

// Where the browser keeps the best time. Builds carry an id of their level, so games that share
// a title do not share records; a game.json without one (built before there were ids) keeps the
// title alone, which is where its records already are.
export function bestTimeKey(title, levelId) {
    const id = typeof levelId === 'string' && /^[0-9a-f]{1,64}$/.test(levelId) ? levelId : null;
    return id === null ? 'orva.best.' + title : `orva.best.${id}.${title}`;
}

const yAxis = new THREE.Vector3(0, 1, 0);
const scratchQuaternion = new THREE.Quaternion();
const scratchVector = new THREE.Vector3();
const scratchMatrix = new THREE.Matrix4();
const scratchCarry = new THREE.Vector3();

export class Game {
    // roles: findRoles's answer; player: the Player; rules: readRules's answer; hud: the HUD
    // (setStats, showMessage, flash), screens: { won(result), lost(result) }; title: for the best
    // time, with levelId (game.json's, which the build derives from the level) so that two games
    // of one title keep their records apart; onRestart: runs after every restart (to start
    // playing again).
    constructor({ roles, player, rules, hud, screens, title, levelId = null, onRestart = () => {} }) {
        this.onRestart = onRestart;
        this.bestKey = bestTimeKey(title, levelId);
        this.player = player;
        this.rules = rules;
        this.hud = hud;
        this.screens = screens;
        this.title = title;
        this.meshEntity = roles.meshEntity;
        this.pickups = [];
        this.checkpoints = [];
        this.messages = [];
        this.movers = [];
        for (const entity of roles.entities) {
            const { object } = entity;
            const restPosition = object.position.clone();
            const restQuaternion = object.quaternion.clone();
            switch (entity.role.role) {
                case 'pickup': {
                    // The trigger box covers the whole spin and bob, so it can stay put.
                    const trigger = entity.box.clone();
                    if (!entity.role.static) {
                        const centre = object.getWorldPosition(new THREE.Vector3());
                        const reach = Math.max(
                            Math.hypot(trigger.min.x - centre.x, trigger.min.z - centre.z),
                            Math.hypot(trigger.max.x - centre.x, trigger.min.z - centre.z),
                            Math.hypot(trigger.min.x - centre.x, trigger.max.z - centre.z),
                            Math.hypot(trigger.max.x - centre.x, trigger.max.z - centre.z)
                        );
                        trigger.min.set(centre.x - reach, trigger.min.y - PICKUP_BOB, centre.z - reach);
                        trigger.max.set(centre.x + reach, trigger.max.y + PICKUP_BOB, centre.z + reach);
                    }
                    const up = this.localDirection(object, yAxis);
                    this.pickups.push({ entity, trigger, restPosition, restQuaternion, up, collected: false });
                    break;
                }
                case 'checkpoint': {
                    const position = object.getWorldPosition(new THREE.Vector3());
                    const forward = new THREE.Vector3(0, 0, -1).transformDirection(object.matrixWorld);
                    const yaw = Math.atan2(-forward.x, -forward.z);
                    this.checkpoints.push({ entity, position, yaw });
                    break;
                }
                case 'message':
                    this.messages.push(entity);
                    break;
                case 'mover': {
                    const m = entity.role;
                    // The offset is in world axes; the object moves in its parent's.
                    const target = object.getWorldPosition(new THREE.Vector3()).add(new THREE.Vector3(...m.offset));
                    const localOffset = (object.parent ? object.parent.worldToLocal(target) : target).sub(restPosition);
                    this.movers.push({
                        entity,
                        collider: entity.collider,
                        restPosition,
                        restQuaternion,
                        localOffset,
                        started: false,
                        halted: false, // stopped by an action
                        direction: 1, // -1 once an action reversed it
                        time: 0,
                        stepped: 0, // seconds of the last step it moved in (negative reversed), 0 when it stood still
                        previous: new THREE.Matrix4(),
                    });
                    player.movers.push(entity.collider);
                    break;
                }
            }
        }
        this.doors = new Doors(roles.entities, player, hud);
        this.actions = new Actions(this, roles);
        this.triggers = new Triggers(roles.entities, this.actions);
        this.spawn = {
            position: player.spawnPosition.clone(),
            yaw: player.spawnYaw,
            pitch: player.spawnPitch,
        };
        this.phase = 'loading'; // loading, ready, running, won, lost
        this.isActive = () => false; // is input live (the player is playing, not paused)?
        this.pickupsTotal = this.pickups.length;
        this.reset();
    }

    // A world direction in the parent space of `object`, for moving it in world axes.
    localDirection(object, direction) {
        const v = direction.clone();
        if (object.parent) v.transformDirection(scratchMatrix.copy(object.parent.matrixWorld).invert());
        return v;
    }

    // "loading", "ready", "playing", "paused", "won" or "lost".
    get state() {
        if (this.phase === 'running') return this.isActive() ? 'playing' : 'paused';
        return this.phase;
    }

    get pickupsCollected() {
        return this.collected;
    }

    // Lives left, or null when they are unlimited.
    get lives() {
        return this.rules.lives > 0 ? this.livesLeft : null;
    }

    // Back to the start: pickups, checkpoint, movers, lives, deaths and the clock.
    reset() {
        this.collected = 0;
        this.deaths = 0;
        this.livesLeft = this.rules.lives;
        this.elapsed = 0;
        this.checkpoint = null;
        this.message = null;
        this.goalBlocked = false;
        this.result = null;
        this.timeBonus = 0; // seconds added to the time limit by actions
        this.actions.reset();
        this.doors.reset();
        this.triggers.reset();
        for (const pickup of this.pickups) {
            pickup.collected = false;
            pickup.entity.collected = false;
            pickup.entity.object.visible = !pickup.entity.role.invisible;
            pickup.entity.object.position.copy(pickup.restPosition);
            pickup.entity.object.quaternion.copy(pickup.restQuaternion);
        }
        for (const mover of this.movers) {
            mover.started = false;
            mover.halted = false;
            mover.direction = 1;
            mover.time = 0;
            mover.stepped = 0;
            this.poseMover(mover);
        }
        const p = this.player;
        p.spawnPosition.copy(this.spawn.position);
        p.spawnYaw = this.spawn.yaw;
        p.spawnPitch = this.spawn.pitch;
        p.respawn();
        this.hud.showMessage('');
        this.hud.flash('');
        this.updateHud();
    }

    // Loaded: waiting for the first click.
    ready() {
        this.phase = 'ready';
        this.updateHud();
    }

    // The first click: the clock starts with the next step.
    begin() {
        if (this.phase === 'ready') this.phase = 'running';
    }

    // Starts over from the spawn point, from any state but loading.
    restart() {
        if (this.phase === 'loading') return;
        this.reset();
        this.phase = 'running';
        this.onRestart();
    }

    get running() {
        return this.phase === 'running';
    }

    // One fixed step of `dt` seconds while playing.
    step(dt) {
        if (this.phase !== 'running') return;
        const player = this.player;
        this.elapsed += dt;
        player.beginStep();
        for (const mover of this.movers) mover.stepped = 0;

        // 1. Delayed actions that are due. Movers and doors move and carry a player standing on them.
        this.actions.step();
        if (this.phase !== 'running') return;
        for (const mover of this.movers) this.stepMover(mover, dt);
        this.doors.step(dt);

        // 2. The player.
        player.update(dt);
        if (player.jumped) playSound('jump');
        if (player.landingSpeed >= HARD_LANDING) playSound('land');
        if (player.fellOut && this.loseLife(false)) return;

        // 3. Solid roles touched.
        this.goalBlocked = false;
        for (let i = 0; i < player.contacts.length; i++) {
            const entity = this.meshEntity.get(player.contacts[i]);
            if (entity === undefined) continue;
            const role = entity.role.role;
            if (role === 'hazard') {
                if (this.loseLife(true)) return;
                break;
            }
            if (role === 'jumppad') {
                player.launch(entity.role.speed);
                playSound('jump');
            } else if (role === 'goal') {
                if (this.touchGoal(entity)) return;
            } else if (role === 'door') {
                this.doors.touch(this.doors.byObject.get(entity.object));
            } else if (role === 'switch') {
                this.triggers.touch(entity);
            }
        }

        // 4. Triggers the player is inside.
        const r = player.radius * player.radius;
        const shown = (object) => this.actions.shown(object);
        for (const pickup of this.pickups) {
            if (pickup.collected || capsuleBoxGap(player.position, player.radius, player.height, pickup.trigger) > r) continue;
            if (!shown(pickup.entity.object)) continue;
            pickup.collected = true;
            pickup.entity.collected = true;
            pickup.entity.object.visible = false;
            this.collected++;
            playSound('pickup');
        }
        for (const checkpoint of this.checkpoints) {
            if (checkpoint === this.checkpoint) continue;
            if (capsuleBoxGap(player.position, player.radius, player.height, checkpoint.entity.box) > r) continue;
            this.checkpoint = checkpoint;
            player.spawnPosition.copy(checkpoint.position);
            player.spawnYaw = checkpoint.yaw;
            player.spawnPitch = 0;
            this.hud.flash('Checkpoint');
            playSound('checkpoint');
        }
        let message = null;
        for (const entity of this.messages) {
            if (capsuleBoxGap(player.position, player.radius, player.height, entity.box) <= r) {
                message = entity.role.text;
                break;
            }
        }
        if (message !== this.message) {
            this.message = message;
            this.hud.showMessage(message ?? '');
        }
        this.doors.collectKeys(shown);
        // A press of E (or the use button) between two steps still counts once.
        this.triggers.step(player, input.useQueued === true || input.keys.has('KeyE') || input.useHeld === true);
        input.useQueued = false;
        if (this.phase !== 'running') return;

        // 5. The clock.
        const limit = this.timeLimit;
        if (limit > 0 && this.elapsed >= limit) {
            this.elapsed = limit;
            this.end('lost', "Time's up!");
        }
    }

    // The time limit with what actions added, seconds; 0: none.
    get timeLimit() {
        return this.rules.timeLimit > 0 ? this.rules.timeLimit + this.timeBonus : 0;
    }

    // [For tools and tests] The names of the keys held.
    get keys() {
        return this.doors.held.slice();
    }

    // [For tools and tests] The level being played (0-based), how many there are and its name. A
    // game of several levels hands its list in `levelInfo` ({ level, levelsTotal, levelName,
    // goToLevel }); a lone level answers for itself.
    get level() {
        return this.levelInfo?.level ?? 0;
    }

    get levelsTotal() {
        return this.levelInfo?.levelsTotal ?? 1;
    }

    get levelName() {
        return this.levelInfo?.levelName ?? this.title;
    }

    // Goes to level `index` (0-based). With the game's list: a promise that settles once that level
    // is ready, rejected (and warned once) for a level that does not exist. A lone level knows
    // only 0, which starts it over; false for any other.
    goToLevel(index) {
        const warn = () => this.actions.warnOnce('level:' + index, `there is no level ${index}; the game stays on this one.`);
        if (this.levelInfo) {
            const going = this.levelInfo.goToLevel(index);
            going.catch(warn); // an action's jump goes nowhere; a caller awaiting it still sees why
            return going;
        }
        if (index !== 0) {
            warn();
            return false;
        }
        this.restart();
        return true;
    }

    // [For tools and tests] The state of the object the editor called `name`, or null when there
    // is none: { visible: not hidden by an action, open: for doors and switches (else null),
    // position: world position [x, y, z] }.
    objectState(name) {
        const object = this.actions.named.get(name);
        if (object === undefined) return null;
        const door = this.doors.byObject.get(object);
        const entity = this.actions.entityOf.get(object);
        const sw = entity ? this.triggers.switchOf.get(entity) : undefined;
        object.updateWorldMatrix(true, false);
        return {
            visible: this.actions.shown(object),
            open: door ? door.open : sw ? sw.on : null,
            position: object.getWorldPosition(new THREE.Vector3()).toArray(),
        };
    }

    // The player to `position` (world space, feet) facing `yaw`, at rest.
    teleport(position, yaw) {
        const p = this.player;
        const saved = { position: p.spawnPosition.clone(), yaw: p.spawnYaw, pitch: p.spawnPitch };
        p.spawnPosition.copy(position);
        p.spawnYaw = yaw;
        p.spawnPitch = p.pitch;
        p.respawn();
        p.spawnPosition.copy(saved.position);
        p.spawnYaw = saved.yaw;
        p.spawnPitch = saved.pitch;
    }

    // The respawn point from now on.
    setCheckpoint(position, yaw) {
        const p = this.player;
        p.spawnPosition.copy(position);
        p.spawnYaw = yaw;
        p.spawnPitch = 0;
        this.checkpoint = null;
        this.hud.flash('Checkpoint');
        playSound('checkpoint');
    }

    // With unlimited lives (none set in the rules), adding does nothing and taking costs deaths only.
    addLives(count) {
        if (this.rules.lives > 0) this.livesLeft += count;
    }

    takeLives(count) {
        for (let i = 0; i < count; i++) if (this.loseLife(true)) return;
    }

    stepMover(mover, dt) {
        if (mover.halted) return;
        if (!mover.started) {
            const start = mover.entity.role.start;
            if (start === 'always') mover.started = true;
            else if (start === 'pickups') mover.started = this.collected >= this.pickupsTotal;
            else {
                const p = this.player;
                const gap = Math.sqrt(capsuleBoxGap(p.position, p.radius, p.height, mover.collider.box));
                mover.started = gap - p.radius <= mover.entity.role.radius;
            }
            if (!mover.started) return;
        }
        mover.time += dt * mover.direction;
        mover.stepped = dt * mover.direction;
        mover.previous.copy(mover.collider.toRest);
        this.poseMover(mover);
        if (!mover.collider.enabled) return; // hidden: nothing to push or carry
        const player = this.player;
        const motion = scratchMatrix.multiplyMatrices(mover.collider.fromRest, mover.previous);
        if (player.standingOn !== mover.collider) {
            // A mover that runs into the player pushes them aside. One that squeezes them against
            // a wall puts them back at the last checkpoint: it is not a hazard, so no life is lost.
            if (!player.pushedBy(mover.collider, motion)) {
                player.respawn();
                playSound('hazard');
            }
            return;
        }
        // Carry the player by this step's motion of the mover, turning with it; walls on the way
        // stop the carried player as they stop a walking one.
        const carried = scratchCarry.copy(player.position).applyMatrix4(motion).sub(player.position);
        player.position.y += carried.y;
        player.moveHorizontal(carried);
        const forward = scratchVector.set(-Math.sin(player.yaw), 0, -Math.cos(player.yaw)).transformDirection(motion);
        if (Math.abs(forward.y) < 0.999) player.yaw = Math.atan2(-forward.x, -forward.z);
    }

    // Places the mover's object where it is at `time` (seconds since it started), for drawing.
    placeMover(mover, time) {
        const { object } = mover.entity;
        const m = mover.entity.role;
        if (m.motion === 'spin') {
            const angle = THREE.MathUtils.degToRad(m.spinSpeed) * time;
            object.quaternion.copy(mover.restQuaternion).multiply(scratchQuaternion.setFromAxisAngle(yAxis, angle));
        } else {
            // There and back once per period, easing in and out at both ends.
            const s = 0.5 - 0.5 * Math.cos((2 * Math.PI * time) / m.period);
            object.position.copy(mover.restPosition).addScaledVector(mover.localOffset, s);
        }
    }

    // Places the mover at its time and tells its collider.
    poseMover(mover) {
        const { object } = mover.entity;
        this.placeMover(mover, mover.time);
        object.updateMatrix();
        if (object.parent) object.matrixWorld.multiplyMatrices(object.parent.matrixWorld, object.matrix);
        else object.matrixWorld.copy(object.matrix);
        mover.collider.setPose(object.matrixWorld);
    }

    // Costs a life (hazard, or a fall out of the level) and respawns at the last checkpoint.
    // True when that was the last life and the game is lost.
    loseLife(respawn) {
        this.deaths++;
        playSound('hazard');
        if (this.rules.lives > 0) {
            this.livesLeft = Math.max(0, this.livesLeft - 1);
            if (this.livesLeft === 0) {
                this.end('lost', 'No lives left');
                return true;
            }
        }
        if (respawn) this.player.respawn();
        return false;
    }

    // True when the goal ends the game; the result names the level the goal leads to.
    touchGoal(entity) {
        const missing = this.pickupsTotal - this.collected;
        if (this.rules.collectAll && missing > 0) {
            this.goalBlocked = true;
            this.hud.flash(`Collect ${missing} more`);
            return false;
        }
        this.goalLevel = entity?.role.level ?? '';
        this.end('won', this.rules.winText);
        return true;
    }

    end(outcome, heading) {
        this.phase = outcome;
        // A timed level counts down: its end screen shows what the HUD showed, the time left.
        const timeLeft = this.rules.timeLimit > 0 ? Math.max(0, this.rules.timeLimit - this.elapsed) : null;
        this.result = { outcome, heading, time: this.elapsed, timeLeft, timeLimit: this.rules.timeLimit, best: null, newBest: false };
        if (outcome === 'won') this.result.level = this.goalLevel ?? '';
        if (outcome === 'won') {
            const key = this.bestKey;
            let best = null;
            try {
                best = finiteOr(Number.parseFloat(window.localStorage.getItem(key) ?? ''), null);
            } catch {
                best = null;
            }
            this.result.newBest = best === null || this.elapsed < best;
            this.result.best = this.result.newBest ? this.elapsed : best;
            try {
                if (this.result.newBest) window.localStorage.setItem(key, String(this.elapsed));
            } catch {
                // storage is off: the best time lasts as long as the page
            }
        }
        playSound(outcome === 'won' ? 'win' : 'lose');
        this.updateHud();
        this.screens[outcome](this.result);
    }

    // Draws the player's camera and the movers at the moment `blend` (0 to 1) between the state
    // before the last step and after it, so that a display faster than the steps sees even
    // motion. The colliders stay on the steps.
    showBetweenSteps(camera, blend) {
        this.player.applyToCamera(camera, blend);
        for (const mover of this.movers) {
            if (mover.stepped !== 0) this.placeMover(mover, mover.time - (1 - blend) * mover.stepped);
        }
    }

    // After drawing: the movers' objects back where the last step put them, so that everything
    // but the picture sees the simulation's state.
    afterDrawing() {
        for (const mover of this.movers) {
            if (mover.stepped !== 0) this.placeMover(mover, mover.time);
        }
    }

    // While no steps run (before playing, paused, at the end), what is drawn is the last state.
    settle() {
        this.player.beginStep();
        for (const mover of this.movers) mover.stepped = 0;
    }

    // Pickup spin and bob; `seconds` is the page's clock.
    animate(seconds) {
        for (const pickup of this.pickups) {
            if (pickup.collected || pickup.entity.role.static) continue;
            const object = pickup.entity.object;
            object.quaternion.copy(pickup.restQuaternion).multiply(scratchQuaternion.setFromAxisAngle(yAxis, seconds * PICKUP_SPIN));
            const bob = PICKUP_BOB * Math.sin((2 * Math.PI * seconds) / PICKUP_BOB_PERIOD);
            object.position.copy(pickup.restPosition).addScaledVector(pickup.up, bob);
        }
    }

    updateHud() {
        this.hud.setStats({
            pickups: this.pickupsTotal > 0 ? `${this.collected} / ${this.pickupsTotal}` : null,
            time: this.timeLimit > 0 ? Math.max(0, this.timeLimit - this.elapsed) : this.elapsed,
            lives: this.rules.lives > 0 ? this.livesLeft : null,
        });
        showKeys(this.doors.held, this.doors.heldVersion);
    }
}
