// The first-person character controller: a capsule-like body that walks, runs, jumps, slides along
// walls, climbs steps and falls, against the level's triangles.

import * as THREE from 'three';
import { TriangleBvh } from './collision.js';
import { input, MOUSE_SENSITIVITY } from './input.js';
import { finiteOr } from './util.js';

const HORIZONTAL_RAY_SIDES = [-0.8, 0, 0.8]; // times the radius, across the motion
const GROUND_RAY_OFFSETS = [0, 0, 0.7, 0, -0.7, 0, 0, 0.7, 0, -0.7]; // x, z pairs, times the radius
const UP = new THREE.Vector3(0, 1, 0);
const DOWN = new THREE.Vector3(0, -1, 0);

export class Player {
    // settings: game.json's "player" object (missing or non-numeric values take the defaults);
    // spawn: game.json's "spawn" object; colliders: the meshes of the level, world matrices up to date.
    constructor(settings, spawn, colliders, killHeight) {
        const s = settings !== null && typeof settings === 'object' ? settings : {};
        this.height = finiteOr(s.height, 1.7);
        this.eyeHeight = finiteOr(s.eyeHeight, 1.6);
        this.radius = finiteOr(s.radius, 0.3);
        this.walkSpeed = finiteOr(s.walkSpeed, 4.5);
        this.runSpeed = finiteOr(s.runSpeed, 8.0);
        this.jumpSpeed = finiteOr(s.jumpSpeed, 5.5);
        this.gravity = finiteOr(s.gravity, 18.0);
        this.stepHeight = finiteOr(s.stepHeight, 0.35);

        this.colliders = colliders;
        this.bvh = new TriangleBvh(colliders);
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

        // Scratch values, so a frame allocates nothing.
        this._hit = { distance: 0, triangle: -1, object: null };
        this._best = { distance: 0, triangle: -1, object: null };
        this._normal = new THREE.Vector3();
        this._origin = new THREE.Vector3();
        this._delta = new THREE.Vector3();
        this._dir = new THREE.Vector3();
        this._side = new THREE.Vector3();
        this._wish = new THREE.Vector3();
        this._remaining = new THREE.Vector3();
        this._heights = [0, 0, 0];

        this.respawn();
    }

    respawn() {
        this.position.copy(this.spawnPosition);
        this.yaw = this.spawnYaw;
        this.pitch = THREE.MathUtils.clamp(this.spawnPitch, -1.5, 1.5);
        this.verticalVelocity = 0;
        this.velocity.set(0, 0, 0);
        this.grounded = false;
        this.moveVertical(-0.001); // settle the feet on the ground right below
    }

    // Nearest hit of the colliders along a unit direction within `far`, or null. The returned
    // object is reused by the next cast: copy what must outlive it.
    cast(origin, direction, far) {
        const hit = this._hit;
        const { x, y, z } = origin;
        if (!this.bvh.raycast(x, y, z, direction.x, direction.y, direction.z, far, hit)) return null;
        hit.object = this.bvh.meshes[this.bvh.triangleMesh[hit.triangle]];
        return hit;
    }

    // World-space normal of the hit face, or null when the hit has none.
    worldNormal(hit) {
        if (hit === null || hit.triangle < 0) return null;
        return this.bvh.worldNormal(hit.triangle, this._normal);
    }

    update(dt) {
        // 1. Look.
        this.yaw -= input.lookDX * MOUSE_SENSITIVITY;
        this.pitch -= input.lookDY * MOUSE_SENSITIVITY;
        this.pitch = THREE.MathUtils.clamp(this.pitch, -1.55, 1.55);
        input.lookDX = 0;
        input.lookDY = 0;

        // 2. Wish velocity from the joystick and the keys, never faster diagonally.
        const keys = input.keys;
        let mx = input.moveX;
        let my = input.moveY;
        if (keys.has('KeyW') || keys.has('ArrowUp')) my += 1;
        if (keys.has('KeyS') || keys.has('ArrowDown')) my -= 1;
        if (keys.has('KeyD') || keys.has('ArrowRight')) mx += 1;
        if (keys.has('KeyA') || keys.has('ArrowLeft')) mx -= 1;
        const sinYaw = Math.sin(this.yaw);
        const cosYaw = Math.cos(this.yaw);
        const wish = this._wish.set(-sinYaw * my + cosYaw * mx, 0, -cosYaw * my - sinYaw * mx);
        if (wish.lengthSq() > 1) wish.normalize();
        wish.multiplyScalar(keys.has('ShiftLeft') || keys.has('ShiftRight') ? this.runSpeed : this.walkSpeed);

        // 3. Approach the wish quickly on the ground, slowly in the air.
        const k = this.grounded ? 14 : 3;
        this.velocity.lerp(wish, 1 - Math.exp(-k * dt));
        this.moveHorizontal(this._delta.copy(this.velocity).multiplyScalar(dt));

        // 4. A jump queued in the air is dropped.
        if (input.jumpQueued && this.grounded) {
            this.verticalVelocity = this.jumpSpeed;
            this.grounded = false;
        }
        input.jumpQueued = false;

        // 5. Gravity.
        this.verticalVelocity -= this.gravity * dt;
        this.moveVertical(this.verticalVelocity * dt);

        // 6. Fell out of the level.
        if (this.position.y < this.killHeight) this.respawn();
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
                    }
                }
            }
            if (best.triangle < 0) {
                this.position.add(d);
                return;
            }

            const moved = Math.min(Math.max(0, best.distance - this.radius), length);
            this.position.addScaledVector(dir, moved);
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

    // Height of the highest ground under the body within `range` below `top`, or null.
    groundBelow(top, range) {
        let nearest = Infinity;
        const origin = this._origin;
        for (let i = 0; i < GROUND_RAY_OFFSETS.length; i += 2) {
            const ox = GROUND_RAY_OFFSETS[i] * this.radius;
            const oz = GROUND_RAY_OFFSETS[i + 1] * this.radius;
            origin.set(this.position.x + ox, top, this.position.z + oz);
            const hit = this.cast(origin, DOWN, range);
            if (hit !== null && hit.distance < nearest) nearest = hit.distance;
        }
        return nearest === Infinity ? null : top - nearest;
    }

    moveVertical(dy) {
        if (dy > 0) {
            const origin = this._origin.copy(this.position);
            origin.y += this.height - 0.05;
            if (this.cast(origin, UP, dy + 0.05) !== null) {
                this.verticalVelocity = 0; // head bump
                return;
            }
            this.position.y += dy;
            this.grounded = false;
            return;
        }
        // Probing from step height down lets the player walk up steps; the snap keeps a walking
        // player on slopes and down low steps.
        const snap = this.grounded ? this.stepHeight : 0;
        const top = this.position.y + this.stepHeight;
        const ground = this.groundBelow(top, this.stepHeight - dy + snap + 0.01);
        if (ground !== null && ground >= this.position.y + dy - snap) {
            this.position.y = ground;
            this.verticalVelocity = 0;
            this.grounded = true;
        } else {
            this.position.y += dy;
            this.grounded = false;
        }
    }

    applyToCamera(camera) {
        camera.position.set(this.position.x, this.position.y + this.eyeHeight, this.position.z);
        camera.rotation.set(this.pitch, this.yaw, 0, 'YXZ');
    }
}
