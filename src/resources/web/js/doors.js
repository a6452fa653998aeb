// Keys and doors. A key is picked up like a pickup and held by its name; a door is solid and moves
// as movers do, between shut and open over its duration: sliding along its offset (world axes) or
// swinging about its own vertical axis by its angle. Touching a shut door opens it when the player
// holds its key; actions open, close and toggle doors whatever the key.

import * as THREE from 'three';
import { playSound } from './audio.js';
import { capsuleBoxGap } from './util.js';

const yAxis = new THREE.Vector3(0, 1, 0);
const scratchQuaternion = new THREE.Quaternion();
const scratchMatrix = new THREE.Matrix4();

const ease = (s) => s * s * (3 - 2 * s);

export class Doors {
    // entities: findRoles's; player: the Player (door colliders join its movers); hud: flash().
    constructor(entities, player, hud) {
        this.player = player;
        this.hud = hud;
        this.doors = [];
        this.keyPickups = [];
        this.byObject = new Map(); // door object -> door
        this.held = []; // names of the keys held, in the order picked up; a name may repeat
        this.heldVersion = 0; // counts the changes of `held`
        for (const entity of entities) {
            const { object } = entity;
            if (entity.role.role === 'key') {
                this.keyPickups.push({ entity, collected: false });
            } else if (entity.role.role === 'door') {
                const restPosition = object.position.clone();
                const target = object.getWorldPosition(new THREE.Vector3()).add(new THREE.Vector3(...entity.role.offset));
                const localOffset = (object.parent ? object.parent.worldToLocal(target) : target).sub(restPosition);
                const door = {
                    entity,
                    collider: entity.collider,
                    restPosition,
                    restQuaternion: object.quaternion.clone(),
                    localOffset,
                    open: false, // where it is going: open (or opening) or shut (or shutting)
                    progress: 0, // 0 shut .. 1 open
                    previous: new THREE.Matrix4(),
                };
                this.doors.push(door);
                this.byObject.set(object, door);
                player.movers.push(entity.collider);
            }
        }
    }

    reset() {
        this.held.length = 0;
        this.heldVersion++;
        for (const key of this.keyPickups) {
            key.collected = false;
            key.entity.collected = false;
            key.entity.object.visible = !key.entity.role.invisible;
        }
        for (const door of this.doors) {
            door.open = false;
            door.progress = 0;
            this.pose(door);
        }
    }

    // Picks up the keys the player is inside; `shown(object)` says whether an action hid it.
    collectKeys(shown) {
        const p = this.player;
        const r = p.radius * p.radius;
        for (const key of this.keyPickups) {
            if (key.collected || !shown(key.entity.object)) continue;
            if (capsuleBoxGap(p.position, p.radius, p.height, key.entity.box) > r) continue;
            key.collected = true;
            key.entity.collected = true;
            key.entity.object.visible = false;
            this.held.push(key.entity.role.keyName);
            this.heldVersion++;
            this.hud.flash(`Got ${key.entity.role.keyName}`);
            playSound('pickup');
        }
    }

    // The player touched `door`: it opens with its key, or says which key it needs.
    touch(door) {
        if (door.open) return;
        const { keyName, consumeKey } = door.entity.role;
        const index = keyName === '' ? -1 : this.held.indexOf(keyName);
        if (index < 0) {
            this.hud.flash(keyName === '' ? 'Locked' : `Locked: needs ${keyName}`);
            return;
        }
        if (consumeKey) {
            this.held.splice(index, 1);
            this.heldVersion++;
        }
        this.setOpen(door, true);
    }

    setOpen(door, open) {
        if (door.open === open) return;
        door.open = open;
        playSound('checkpoint');
    }

    // Moves the doors on their way by one step. A door that would squeeze the player stops where it
    // was until the way is clear.
    step(dt) {
        const player = this.player;
        for (const door of this.doors) {
            const goal = door.open ? 1 : 0;
            if (door.progress === goal) continue;
            const before = door.progress;
            const change = dt / door.entity.role.duration;
            door.progress = goal > before ? Math.min(goal, before + change) : Math.max(goal, before - change);
            door.previous.copy(door.collider.toRest);
            this.pose(door);
            if (!door.collider.enabled || player.standingOn === door.collider) continue;
            const motion = scratchMatrix.multiplyMatrices(door.collider.fromRest, door.previous);
            if (!player.pushedBy(door.collider, motion)) {
                door.progress = before;
                this.pose(door);
            }
        }
    }

    pose(door) {
        const { object, role } = door.entity;
        const s = ease(door.progress);
        if (role.motion === 'swing') {
            const angle = THREE.MathUtils.degToRad(role.swingAngle) * s;
            object.quaternion.copy(door.restQuaternion).multiply(scratchQuaternion.setFromAxisAngle(yAxis, angle));
        } else {
            object.position.copy(door.restPosition).addScaledVector(door.localOffset, s);
        }
        object.updateMatrix();
        if (object.parent) object.matrixWorld.multiplyMatrices(object.parent.matrixWorld, object.matrix);
        else object.matrixWorld.copy(object.matrix);
        door.collider.setPose(object.matrixWorld);
    }
}
