// The first-person character controller: a capsule-like body that walks, runs, jumps, slides along
// walls, climbs steps and falls, against the level's triangles and the movers. It notes what it
// touched in each update (contacts) for the game rules; the rules decide what that means.

import * as THREE from 'three';
import { TriangleBvh } from './collision.js';
import { input, MOUSE_SENSITIVITY } from './input.js';
import { settings } from './settings.js';
import { finiteOr, positiveOr } from './util.js';

const HORIZONTAL_RAY_SIDES = [-0.8, 0, 0.8]; // times the radius, across the motion
const GROUND_RAY_OFFSETS = [0, 0, 0.7, 0, -0.7, 0, 0, 0.7, 0, -0.7]; // x, z pairs, times the radius
const UP = new THREE.Vector3(0, 1, 0);
const DOWN = new THREE.Vector3(0, -1, 0);
const COYOTE_TIME = 0.1; // seconds after walking off a ledge in which a jump still works
const JUMP_BUFFER = 0.1; // seconds a jump pressed before landing is kept for the landing
const CONTACT_MARGIN = 0.05; // metres: a surface this close to the body counts as touched
const SNAP_DISTANCE = 1; // metres in one step: further is a respawn or a teleport, drawn without blending
const SQUEEZE_TOLERANCE = 0.005; // metres of a mover left inside the body once pushed as far as it goes

export class Player {
    // config: game.json's "player" object (a missing, non-numeric, negative or zero value takes
    // the default); spawn: game.json's "spawn" object; colliders: the meshes of the level that
    // never move, world matrices up to date.
    constructor(config, spawn, colliders, killHeight) {
        const s = config !== null && typeof config === 'object' ? config : {};
        this.height = positiveOr(s.height, 1.7);
        this.eyeHeight = positiveOr(s.eyeHeight, 1.6);
        this.radius = positiveOr(s.radius, 0.3);
        this.walkSpeed = positiveOr(s.walkSpeed, 4.5);
        this.runSpeed = positiveOr(s.runSpeed, 8.0);
        this.jumpSpeed = positiveOr(s.jumpSpeed, 5.5);
        this.gravity = positiveOr(s.gravity, 18.0);
        this.stepHeight = positiveOr(s.stepHeight, 0.35);

        this.colliders = colliders;
        this.bvh = new TriangleBvh(colliders);
        this.movers = []; // MovingCollider, cast against as well as the static level
        this.killHeight = killHeight;

        const sp = spawn !== null && typeof spawn === 'object' ? spawn : {};
        const p = Array.isArray(sp.position) ? sp.position : [];
        this.spawnPosition = new THREE.Vector3(finiteOr(p[0], 0), finiteOr(p[1], 0), finiteOr(p[2], 5));
        this.spawnYaw = THREE.MathUtils.degToRad(finiteOr(sp.yawDeg, 0));
        this.spawnPitch = THREE.MathUtils.degToRad(finiteOr(sp.pitchDeg, 0));

        this.position = new THREE.Vector3(); // the feet
        this.yaw = 0;
        this.pitch = 0;
        this.verticalVelocity = 0;
        this.velocity = new THREE.Vector3(); // horizontal, y stays 0
        this.grounded = false;
        this.coyote = 0; // seconds left in which a jump still works after leaving the ground
        this.jumpBuffer = 0; // seconds left for a jump pressed in the air

        // The state before the last fixed step, so that frames drawn between steps can show the
        // moment they stand for (see applyToCamera).
        this.previousPosition = new THREE.Vector3();
        this.previousYaw = 0;
        this.previousPitch = 0;

        // What the last update met, for the game rules: the meshes touched (walked into, stood on,
        // bumped with the head; may repeat), the mover stood on, and what happened.
        this.contacts = [];
        this.standingOn = null; // MovingCollider or null
        this.jumped = false;
        this.landingSpeed = 0; // metres per second downwards when it landed, else 0
        this.fellOut = false; // fell below the kill height and was respawned

        // Scratch values, so a frame allocates nothing.
        this._hit = { distance: 0, triangle: -1, object: null, mover: null };
        this._best = { distance: 0, triangle: -1, object: null, mover: null };
        this._moverHit = { distance: 0, triangle: -1 };
        this._groundObject = null;
        this._groundMover = null;
        this._normal = new THREE.Vector3();
        this._origin = new THREE.Vector3();
        this._delta = new THREE.Vector3();
        this._dir = new THREE.Vector3();
        this._side = new THREE.Vector3();
        this._wish = new THREE.Vector3();
        this._remaining = new THREE.Vector3();
        this._heights = [0, 0, 0];
        this._push = new THREE.Vector3();
        this._pushDir = new THREE.Vector3();
        this._pushSide = new THREE.Vector3();
        this._pushOrigin = new THREE.Vector3();
        this._pushNormal = new THREE.Vector3();
        this._pushHit = { distance: 0, triangle: -1 };

        this.respawn();
    }

    respawn() {
        this.position.copy(this.spawnPosition);
        this.yaw = this.spawnYaw;
        this.pitch = THREE.MathUtils.clamp(this.spawnPitch, -1.5, 1.5);
        this.verticalVelocity = 0;
        this.velocity.set(0, 0, 0);
        this.grounded = false;
        this.coyote = 0;
        this.jumpBuffer = 0;
        this.standingOn = null;
        this.moveVertical(-0.001); // settle the feet on the ground right below
        this.beginStep(); // nothing to blend from
    }

    // Nearest hit of the colliders along a unit direction within `far`, or null; on a tie the
    // static level wins. The returned object is reused by the next cast: copy what must outlive it.
    cast(origin, direction, far) {
        const hit = this._hit;
        const { x, y, z } = origin;
        let found = this.bvh.raycast(x, y, z, direction.x, direction.y, direction.z, far, hit);
        if (found) {
            hit.object = this.bvh.meshes[this.bvh.triangleMesh[hit.triangle]];
            hit.mover = null;
        }
        const other = this._moverHit;
        for (let i = 0; i < this.movers.length; i++) {
            const mover = this.movers[i];
            const reach = found ? hit.distance : far;
            if (!mover.raycast(x, y, z, direction.x, direction.y, direction.z, reach, other)) continue;
            if (found && !(other.distance < hit.distance)) continue;
            found = true;
            hit.distance = other.distance;
            hit.triangle = other.triangle;
            hit.object = mover.meshOf(other.triangle);
            hit.mover = mover;
        }
        return found ? hit : null;
    }

    // World-space normal of the hit face, or null when the hit has none.
    worldNormal(hit) {
        if (hit === null || hit.triangle < 0) return null;
        if (hit.mover) return hit.mover.worldNormal(hit.triangle, this._normal);
        return this.bvh.worldNormal(hit.triangle, this._normal);
    }

    update(dt) {
        this.contacts.length = 0;
        this.jumped = false;
        this.landingSpeed = 0;
        this.fellOut = false;

        // 1. Look.
        const look = MOUSE_SENSITIVITY * settings.lookSensitivity;
        this.yaw -= input.lookDX * look;
        this.pitch -= input.lookDY * look * (settings.invertY ? -1 : 1);
        this.pitch = THREE.MathUtils.clamp(this.pitch, -1.55, 1.55);
        input.lookDX = 0;
        input.lookDY = 0;

        // 2. Wish velocity from the joystick, the gamepad and the keys, never faster diagonally.
        const keys = input.keys;
        let mx = input.moveX + input.padX;
        let my = input.moveY + input.padY;
        if (keys.has('KeyW') || keys.has('ArrowUp')) my += 1;
        if (keys.has('KeyS') || keys.has('ArrowDown')) my -= 1;
        if (keys.has('KeyD') || keys.has('ArrowRight')) mx += 1;
        if (keys.has('KeyA') || keys.has('ArrowLeft')) mx -= 1;
        const sinYaw = Math.sin(this.yaw);
        const cosYaw = Math.cos(this.yaw);
        const wish = this._wish.set(-sinYaw * my + cosYaw * mx, 0, -cosYaw * my - sinYaw * mx);
        if (wish.lengthSq() > 1) wish.normalize();
        const run = keys.has('ShiftLeft') || keys.has('ShiftRight') || input.padRun;
        wish.multiplyScalar(run ? this.runSpeed : this.walkSpeed);

        // 3. Approach the wish quickly on the ground, slowly in the air.
        const k = this.grounded ? 14 : 3;
        this.velocity.lerp(wish, 1 - Math.exp(-k * dt));
        this.moveHorizontal(this._delta.copy(this.velocity).multiplyScalar(dt));

        // 4. Jump: from the ground, or shortly after walking off it (coyote time); a press shortly
        // before landing is kept for the landing (jump buffer), an earlier one is dropped.
        if (input.jumpQueued) this.jumpBuffer = JUMP_BUFFER;
        input.jumpQueued = false;
        if (this.grounded) this.coyote = COYOTE_TIME;
        if (this.jumpBuffer > 0 && this.coyote > 0) {
            this.verticalVelocity = this.jumpSpeed;
            this.grounded = false;
            this.standingOn = null;
            this.coyote = 0;
            this.jumpBuffer = 0;
            this.jumped = true;
        }
        this.coyote = Math.max(0, this.coyote - dt);
        this.jumpBuffer = Math.max(0, this.jumpBuffer - dt);

        // 5. Gravity.
        this.verticalVelocity -= this.gravity * dt;
        this.moveVertical(this.verticalVelocity * dt);

        // 6. Fell out of the level.
        if (this.position.y < this.killHeight) {
            this.respawn();
            this.fellOut = true;
        }
    }

    // Launches the body upwards at `speed` (a jump pad).
    launch(speed) {
        this.verticalVelocity = speed;
        this.grounded = false;
        this.standingOn = null;
        this.coyote = 0;
    }

    // How far (metres) the mover `collider` reaches into the body from behind, along the unit
    // horizontal direction `dir` it moves in, after a step of `travel` metres: 0 when it is clear.
    // The rays start ahead of the body, where the mover cannot be, and look back at its faces
    // turned towards the body, at the heights and sides moveHorizontal looks from.
    moverOverlap(collider, dir, travel) {
        const side = this._pushSide.set(-dir.z, 0, dir.x);
        const origin = this._pushOrigin;
        const hit = this._pushHit;
        const ahead = travel + this.radius;
        const reach = ahead + this.radius; // a face closer than this to the ray's start is inside the body's reach
        const heights = this._heights;
        heights[0] = this.stepHeight + 0.05;
        heights[1] = this.height * 0.55;
        heights[2] = this.height - 0.1;
        let overlap = 0;
        for (let h = 0; h < 3; h++) {
            for (let s = 0; s < 3; s++) {
                origin.copy(this.position).addScaledVector(side, HORIZONTAL_RAY_SIDES[s] * this.radius).addScaledVector(dir, ahead);
                origin.y += heights[h];
                if (!collider.raycast(origin.x, origin.y, origin.z, -dir.x, -dir.y, -dir.z, reach, hit)) continue;
                // A face turned away from the body is the far side of a mover the body stands clear of.
                const normal = collider.worldNormal(hit.triangle, this._pushNormal);
                if (normal === null || normal.dot(dir) <= 0) continue;
                overlap = Math.max(overlap, reach - hit.distance);
            }
        }
        return overlap;
    }

    // A mover that moved by `motion` (a world matrix, its last step) pushes the body out of its
    // way along its horizontal motion at the body, sliding along walls as walking does. Returns
    // false when a wall (or another mover) keeps the body from getting clear: it is squeezed, and
    // the caller decides what becomes of it. A body standing on the mover is carried instead.
    pushedBy(collider, motion) {
        // Nowhere near: the rays below would find nothing.
        const b = collider.box;
        const p = this.position;
        const r = this.radius;
        if (p.x + r < b.min.x || p.x - r > b.max.x || p.z + r < b.min.z || p.z - r > b.max.z) return true;
        if (p.y > b.max.y || p.y + this.height < b.min.y) return true;
        const push = this._push.copy(p).applyMatrix4(motion).sub(p);
        push.y = 0;
        const travel = push.length();
        if (travel < 1e-7) return true;
        const dir = this._pushDir.copy(push).divideScalar(travel);
        const overlap = this.moverOverlap(collider, dir, travel);
        if (overlap === 0) return true;
        this.moveHorizontal(push.copy(dir).multiplyScalar(overlap));
        return this.moverOverlap(collider, dir, travel) <= SQUEEZE_TOLERANCE;
    }

    // Moves by a horizontal delta, sliding along walls: up to three passes, each stopping at the
    // nearest wall (radius away) and turning the rest of the motion along it.
    moveHorizontal(delta) {
        const d = this._delta;
        if (d !== delta) d.copy(delta);
        d.y = 0;
        const dir = this._dir;
        const side = this._side;
        const origin = this._origin;
        const best = this._best;
        for (let pass = 0; pass < 3; pass++) {
            const length = d.length();
            if (length < 0.000001) return;
            dir.copy(d).divideScalar(length);
            side.set(-dir.z, 0, dir.x);

            best.triangle = -1;
            best.distance = Infinity;
            const heights = this._heights;
            heights[0] = this.stepHeight + 0.05;
            heights[1] = this.height * 0.55;
            heights[2] = this.height - 0.1;
            for (let h = 0; h < 3; h++) {
                for (let s = 0; s < 3; s++) {
                    origin.copy(this.position).addScaledVector(side, HORIZONTAL_RAY_SIDES[s] * this.radius);
                    origin.y += heights[h];
                    const hit = this.cast(origin, dir, length + this.radius);
                    if (hit !== null && hit.distance < best.distance) {
                        best.distance = hit.distance;
                        best.triangle = hit.triangle;
                        best.object = hit.object;
                        best.mover = hit.mover;
                    }
                }
            }
            if (best.triangle < 0) {
                this.position.add(d);
                return;
            }

            const moved = Math.min(Math.max(0, best.distance - this.radius), length);
            this.position.addScaledVector(dir, moved);
            if (best.distance - this.radius - moved <= CONTACT_MARGIN) this.contacts.push(best.object);
            const normal = this.worldNormal(best);
            if (normal === null) return;
            normal.y = 0;
            if (normal.lengthSq() < 0.000001) return;
            normal.normalize();
            if (normal.dot(dir) > 0) normal.negate();

            const remaining = this._remaining.copy(dir).multiplyScalar(length - moved);
            d.copy(remaining).addScaledVector(normal, -remaining.dot(normal));
        }
    }

    // Height of the highest ground under the body within `range` below `top`, or null. Notes the
    // mesh (and mover) of that ground.
    groundBelow(top, range) {
        let nearest = Infinity;
        const origin = this._origin;
        for (let i = 0; i < GROUND_RAY_OFFSETS.length; i += 2) {
            const ox = GROUND_RAY_OFFSETS[i] * this.radius;
            const oz = GROUND_RAY_OFFSETS[i + 1] * this.radius;
            origin.set(this.position.x + ox, top, this.position.z + oz);
            const hit = this.cast(origin, DOWN, range);
            if (hit !== null && hit.distance < nearest) {
                nearest = hit.distance;
                this._groundObject = hit.object;
                this._groundMover = hit.mover;
            }
        }
        return nearest === Infinity ? null : top - nearest;
    }

    moveVertical(dy) {
        if (dy > 0) {
            const origin = this._origin.copy(this.position);
            origin.y += this.height - 0.05;
            const hit = this.cast(origin, UP, dy + 0.05);
            if (hit !== null) {
                this.contacts.push(hit.object);
                this.verticalVelocity = 0; // head bump
                return;
            }
            this.position.y += dy;
            this.grounded = false;
            this.standingOn = null;
            return;
        }
        // Probing from step height down lets the player walk up steps; the snap keeps a walking
        // player on slopes and down low steps.
        const snap = this.grounded ? this.stepHeight : 0;
        const top = this.position.y + this.stepHeight;
        const ground = this.groundBelow(top, this.stepHeight - dy + snap + 0.01);
        if (ground !== null && ground >= this.position.y + dy - snap) {
            if (!this.grounded) this.landingSpeed = -this.verticalVelocity;
            this.position.y = ground;
            this.verticalVelocity = 0;
            this.grounded = true;
            this.standingOn = this._groundMover;
            this.contacts.push(this._groundObject);
        } else {
            this.position.y += dy;
            this.grounded = false;
            this.standingOn = null;
        }
    }

    // Notes the state before a fixed step (Game.step calls it first), or after a jump that must
    // not be blended (a respawn).
    beginStep() {
        this.previousPosition.copy(this.position);
        this.previousYaw = this.yaw;
        this.previousPitch = this.pitch;
    }

    // Places the camera at the eye. `blend` in [0, 1] says where the drawn moment lies between the
    // state before the last step (0) and after it (1): a display faster than the steps then sees
    // even motion instead of the same picture twice. A jump of more than SNAP_DISTANCE (a respawn,
    // a teleport) is shown at once.
    applyToCamera(camera, blend = 1) {
        const p = this.position;
        const q = this.previousPosition;
        if (blend >= 1 || q.distanceToSquared(p) > SNAP_DISTANCE * SNAP_DISTANCE) {
            camera.position.set(p.x, p.y + this.eyeHeight, p.z);
            camera.rotation.set(this.pitch, this.yaw, 0, 'YXZ');
            return;
        }
        const t = Math.max(0, blend);
        camera.position.set(q.x + (p.x - q.x) * t, q.y + (p.y - q.y) * t + this.eyeHeight, q.z + (p.z - q.z) * t);
        // The yaw turns the short way round; it is not kept within one turn.
        const turn = Math.atan2(Math.sin(this.yaw - this.previousYaw), Math.cos(this.yaw - this.previousYaw));
        camera.rotation.set(this.previousPitch + (this.pitch - this.previousPitch) * t, this.yaw - turn * (1 - t), 0, 'YXZ');
    }
}
