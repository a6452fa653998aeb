// The actions of triggers and switches: what they do to doors, movers, objects, the player and
// the game, each after its delay. Targets are found by the names the editor gave them; an action
// on a missing object, or on one of the wrong kind, does nothing and says so once in the console.
//
// Actions never run other actions at once: triggers and switches are checked once per step, so a
// trigger that teleports the player into itself, or two that send the player to each other, fire
// at most once per step each. Two guards keep such a loop from flooding the game: a step runs at
// most MAX_ACTIONS_PER_STEP actions (the rest wait for the next step, none is lost), and a trigger
// or switch that fires more than LOOP_FIRES times within LOOP_SECONDS is reported once and rests
// for the rest of that second.

import * as THREE from 'three';
import * as audio from './audio.js';

export const MAX_ACTIONS_PER_STEP = 5000;
const LOOP_FIRES = 20;
const LOOP_SECONDS = 1;
// The synthesised sounds; a "play sound" action naming none of them (and no sound the audio module
// can play from the game's files) plays the first.
const BUILT_IN_SOUNDS = ['checkpoint', 'pickup', 'jump', 'land', 'hazard', 'win', 'lose'];

// What a switch turned off does for each action: the opposite where there is one.
const OPPOSITE = {
    openDoor: 'closeDoor',
    closeDoor: 'openDoor',
    toggleDoor: 'toggleDoor',
    startMover: 'stopMover',
    stopMover: 'startMover',
    reverseMover: 'reverseMover',
    show: 'hide',
    hide: 'show',
};

const scratchForward = new THREE.Vector3();

// Where an object stands and which way it faces (yaw from -Z, radians), for teleports and checkpoints.
function placeOf(object) {
    object.updateWorldMatrix(true, false);
    const position = object.getWorldPosition(new THREE.Vector3());
    const forward = scratchForward.set(0, 0, -1).transformDirection(object.matrixWorld);
    return { position, yaw: Math.atan2(-forward.x, -forward.z) };
}

export class Actions {
    // game: the Game (doors, movers, player, hud, elapsed and its outcomes); roles: findRoles's.
    constructor(game, roles) {
        this.game = game;
        this.named = roles.named;
        this.switchable = roles.switchable;
        this.entityOf = new Map(roles.entities.map((entity) => [entity.object, entity]));
        this.moverOf = new Map(game.movers.map((mover) => [mover.entity.object, mover]));
        this.hidden = new Set(); // objects an action hid
        this.pending = []; // delayed: { at (game seconds), kind, action, source }
        this.performed = 0; // in this step
        this.warned = new Set();
    }

    reset() {
        this.pending.length = 0;
        for (const object of [...this.hidden]) this.setHidden(object, false);
        this.warned.delete('cap');
    }

    // Is `object` shown (no action hid it, nor any of its parents)?
    shown(object) {
        if (this.hidden.size === 0) return true;
        for (let o = object; o !== null; o = o.parent) if (this.hidden.has(o)) return false;
        return true;
    }

    warnOnce(key, text) {
        if (this.warned.has(key)) return;
        this.warned.add(key);
        console.warn('ORVA: ' + text);
    }

    // Runs the actions of `source` ({ entity, name, fireTimes }); `off` runs the opposite of each
    // that has one (a switch turned off). False when the source rests after firing in a loop.
    fire(source, off = false) {
        const now = this.game.elapsed;
        const times = source.fireTimes;
        while (times.length > 0 && times[0] <= now - LOOP_SECONDS) times.shift();
        if (times.length >= LOOP_FIRES) {
            this.warnOnce('loop:' + source.name, `"${source.name}" fires more than ${LOOP_FIRES} times a second, in a loop; it rests until the loop is broken.`);
            return false;
        }
        times.push(now);
        for (const action of source.entity.role.actions) {
            const kind = off ? OPPOSITE[action.kind] : action.kind;
            if (kind === undefined) continue;
            if (action.delay > 0) this.pending.push({ at: now + action.delay, kind, action, source });
            else this.perform(kind, action, source);
            if (!this.game.running) return true;
        }
        return true;
    }

    // Once per step, before the triggers: the delayed actions that are due, in the order they
    // were started.
    step() {
        this.performed = 0;
        if (this.pending.length === 0) return;
        const now = this.game.elapsed;
        const due = [];
        let kept = 0;
        for (const p of this.pending) {
            if (p.at <= now) due.push(p);
            else this.pending[kept++] = p;
        }
        this.pending.length = kept;
        for (const p of due) {
            if (!this.game.running) return;
            this.perform(p.kind, p.action, p.source);
        }
    }

    perform(kind, action, source) {
        const game = this.game;
        if (!game.running) return;
        if (this.performed >= MAX_ACTIONS_PER_STEP) {
            this.warnOnce('cap', `more than ${MAX_ACTIONS_PER_STEP} actions in one step; the rest run in the next steps.`);
            this.pending.push({ at: game.elapsed, kind, action, source });
            return;
        }
        this.performed++;
        let target = null;
        if (action.target !== '') {
            target = this.named.get(action.target) ?? null;
            if (target === null) {
                this.warnOnce('missing:' + action.target, `"${source.name}" has an action on the missing object "${action.target}"; it does nothing.`);
                return;
            }
        }
        switch (kind) {
            case 'openDoor':
            case 'closeDoor':
            case 'toggleDoor': {
                const door = target && game.doors.byObject.get(target);
                if (!door) return this.wrongTarget(source, action, 'door');
                game.doors.setOpen(door, kind === 'openDoor' || (kind === 'toggleDoor' && !door.open));
                break;
            }
            case 'startMover':
            case 'stopMover':
            case 'reverseMover': {
                const mover = target && this.moverOf.get(target);
                if (!mover) return this.wrongTarget(source, action, 'mover');
                if (kind === 'startMover') {
                    mover.started = true;
                    mover.halted = false;
                } else if (kind === 'stopMover') {
                    mover.halted = true;
                } else {
                    mover.direction = -mover.direction;
                }
                break;
            }
            case 'show':
            case 'hide':
                if (!target) return this.wrongTarget(source, action, 'object');
                this.setHidden(target, kind === 'hide');
                break;
            case 'playSound':
                if (action.text !== '' && typeof audio.playSoundFile === 'function' && audio.playSoundFile(action.text)) break;
                audio.playSound(BUILT_IN_SOUNDS.includes(action.text) ? action.text : BUILT_IN_SOUNDS[0]);
                break;
            case 'showMessage':
                game.hud.flash(action.text);
                break;
            case 'teleport': {
                if (!target) return this.wrongTarget(source, action, 'object');
                const { position, yaw } = placeOf(target);
                game.teleport(position, yaw);
                break;
            }
            case 'setCheckpoint': {
                const place = target ? placeOf(target) : { position: game.player.position.clone(), yaw: game.player.yaw };
                game.setCheckpoint(place.position, place.yaw);
                break;
            }
            case 'addLife':
                game.addLives(Math.max(1, Math.round(action.amount)));
                break;
            case 'takeLife':
                game.takeLives(Math.max(1, Math.round(action.amount)));
                break;
            case 'addTime':
                game.timeBonus += action.amount;
                break;
            case 'win':
                game.end('won', game.rules.winText);
                break;
            case 'lose':
                game.end('lost', action.text !== '' ? action.text : 'Game over');
                break;
            case 'goToLevel':
                game.goToLevel(action.level);
                break;
        }
    }

    wrongTarget(source, action, what) {
        const name = action.target === '' ? '(none)' : `"${action.target}"`;
        this.warnOnce(`kind:${source.name}:${action.kind}:${action.target}`, `"${source.name}": ${action.kind} needs a ${what}, and ${name} is not one; it does nothing.`);
    }

    // Hidden objects are neither drawn nor solid, and their roles rest.
    setHidden(object, hide) {
        if (hide === this.hidden.has(object)) return;
        if (hide) this.hidden.add(object);
        else this.hidden.delete(object);
        const entity = this.entityOf.get(object);
        object.visible = !hide && !(entity?.role.invisible ?? false) && !(entity?.collected ?? false);
        const collider = this.switchable.get(object);
        if (collider) collider.enabled = !hide;
    }
}
