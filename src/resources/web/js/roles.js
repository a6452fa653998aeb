// Game roles of the level's objects, read from each node's extras (three.js's glTF loader puts them
// in userData.game): which objects are pickups, goals, hazards, checkpoints, messages, movers and
// jump pads, with their fields made safe. A role on a parent covers its children as one unit.

import * as THREE from 'three';
import { MovingCollider } from './collision.js';
import { finiteOr, nonNegativeOr, positiveOr } from './util.js';

export const ROLE_NAMES = ['pickup', 'goal', 'hazard', 'checkpoint', 'message', 'mover', 'jumppad'];
// The player passes through these; the others are solid and touched on contact.
const TRIGGERS = new Set(['pickup', 'checkpoint', 'message']);
export const MESSAGE_LENGTH = 200; // characters

const oneOf = (value, choices, fallback) => (choices.includes(value) ? value : fallback);

// The role of one object from its extras, every field checked: a wrong-typed, negative or
// non-finite value takes its default. Null for no role or an unknown one (plain scenery).
export function readRole(extras) {
    if (extras === null || typeof extras !== 'object' || Array.isArray(extras)) return null;
    if (!ROLE_NAMES.includes(extras.role)) return null;
    const role = { role: extras.role, invisible: extras.invisible === true };
    switch (extras.role) {
        case 'pickup':
            role.static = extras.static === true;
            break;
        case 'goal':
            // The level it leads to, by name; without one, the next level.
            if (typeof extras.level === 'string' && extras.level !== '') role.level = extras.level;
            break;
        case 'message':
            role.text = typeof extras.text === 'string' ? Array.from(extras.text).slice(0, MESSAGE_LENGTH).join('') : '';
            break;
        case 'mover': {
            const offset = extras.offset;
            const validOffset = Array.isArray(offset) && offset.length === 3 && offset.every((v) => finiteOr(v, null) !== null);
            role.motion = oneOf(extras.motion, ['slide', 'spin'], 'slide');
            role.offset = validOffset ? offset.slice() : [0, 2, 0];
            role.period = positiveOr(extras.period, 4);
            role.spinSpeed = finiteOr(extras.spinSpeed, 90);
            role.start = oneOf(extras.start, ['always', 'near', 'pickups'], 'always');
            role.radius = nonNegativeOr(extras.radius, 5);
            break;
        }
        case 'jumppad':
            role.speed = positiveOr(extras.speed, 10);
            break;
    }
    return role;
}

function meshesUnder(object) {
    const meshes = [];
    object.traverse((child) => {
        if (child.isMesh) meshes.push(child);
    });
    return meshes;
}

// Finds the roles in `level` (world matrices up to date). Returns
//   entities: one per object with a role: { role, object, meshes, box (world bounds at rest),
//             collider (a MovingCollider, movers only) };
//   colliders: the meshes of the static level (everything but triggers and movers);
//   meshEntity: Map from every mesh of a solid role object to its entity.
// Invisible role objects are hidden; they keep working.
export function findRoles(level) {
    const entities = [];
    const inRole = new Set(); // meshes that belong to a role object
    const visit = (object) => {
        const role = readRole(object.userData?.game);
        if (role === null) {
            for (const child of object.children) visit(child);
            return;
        }
        const meshes = meshesUnder(object);
        for (const mesh of meshes) inRole.add(mesh);
        const box = new THREE.Box3();
        for (const mesh of meshes) box.expandByObject(mesh);
        if (box.isEmpty()) box.setFromCenterAndSize(object.getWorldPosition(new THREE.Vector3()), new THREE.Vector3());
        const entity = { role, object, meshes, box, collider: null };
        if (role.role === 'mover') entity.collider = new MovingCollider(meshes, object);
        if (role.invisible) object.visible = false;
        entities.push(entity);
    };
    visit(level);

    const colliders = [];
    const meshEntity = new Map();
    level.traverse((object) => {
        if (object.isMesh && !inRole.has(object)) colliders.push(object);
    });
    for (const entity of entities) {
        if (TRIGGERS.has(entity.role.role)) continue;
        if (entity.role.role !== 'mover') colliders.push(...entity.meshes);
        for (const mesh of entity.meshes) meshEntity.set(mesh, entity);
    }
    return { entities, colliders, meshEntity };
}
