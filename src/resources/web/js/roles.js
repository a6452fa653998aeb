// Game roles of the level's objects, read from each node's extras (three.js's glTF loader puts them
// in userData.game): which objects are pickups, goals, hazards, checkpoints, messages, movers, jump
// pads, keys, doors, triggers and switches, with their fields made safe, and the actions of
// triggers and switches. A role on a parent covers its children as one unit.

import * as THREE from 'three';
import { MovingCollider } from './collision.js';
import { finiteOr, nonNegativeOr, positiveOr } from './util.js';

export const ROLE_NAMES = ['pickup', 'goal', 'hazard', 'checkpoint', 'message', 'mover', 'jumppad', 'key', 'door', 'trigger', 'switch'];
// The player passes through these; the others are solid and touched on contact.
const TRIGGERS = new Set(['pickup', 'checkpoint', 'message', 'key', 'trigger']);
// These move and so are cast against apart from the static level.
const MOVING = new Set(['mover', 'door']);
export const MESSAGE_LENGTH = 200; // characters
export const MAX_ACTIONS = 256; // per trigger or switch
export const ACTION_KINDS = [
    'openDoor', 'closeDoor', 'toggleDoor', 'startMover', 'stopMover', 'reverseMover', 'show', 'hide', 'playSound',
    'showMessage', 'teleport', 'addLife', 'takeLife', 'addTime', 'setCheckpoint', 'win', 'lose', 'goToLevel',
];
// Kinds that may hide or show their target: the target then needs a collider of its own.
const VISIBILITY_KINDS = new Set(['show', 'hide']);

const oneOf = (value, choices, fallback) => (choices.includes(value) ? value : fallback);
const cutText = (value) => (typeof value === 'string' ? Array.from(value).slice(0, MESSAGE_LENGTH).join('') : '');
const validVector = (v) => Array.isArray(v) && v.length === 3 && v.every((x) => finiteOr(x, null) !== null);

// Unknown roles and action kinds (from a newer editor) are dropped; each is reported once per page.
const reportedKinds = new Set();

// The actions of a trigger or switch, every value checked (as for roles).
export function readActions(list) {
    if (!Array.isArray(list)) return [];
    const actions = [];
    for (const a of list.slice(0, MAX_ACTIONS)) {
        if (a === null || typeof a !== 'object' || !ACTION_KINDS.includes(a.kind)) {
            const kind = a !== null && typeof a === 'object' ? String(a.kind) : String(a);
            if (!reportedKinds.has(kind)) {
                reportedKinds.add(kind);
                console.warn(`ORVA: dropped an action of unknown kind "${kind}".`);
            }
            continue;
        }
        const level = nonNegativeOr(a.level, 0);
        actions.push({
            kind: a.kind,
            target: typeof a.target === 'string' ? a.target : '',
            text: cutText(a.text),
            amount: nonNegativeOr(a.amount, 1),
            level: Number.isInteger(level) ? level : 0,
            delay: nonNegativeOr(a.delay, 0),
        });
    }
    return actions;
}

// The role of one object from its extras, every field checked: a wrong-typed, negative or
// non-finite value takes its default. Null for no role or an unknown one (plain scenery).
export function readRole(extras) {
    if (extras === null || typeof extras !== 'object' || Array.isArray(extras)) return null;
    if (!ROLE_NAMES.includes(extras.role)) {
        if (extras.role !== undefined && !reportedKinds.has('role:' + extras.role)) {
            reportedKinds.add('role:' + extras.role);
            console.warn(`ORVA: unknown game role "${extras.role}"; the object is plain scenery.`);
        }
        return null;
    }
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
            role.text = cutText(extras.text);
            break;
        case 'mover': {
            role.motion = oneOf(extras.motion, ['slide', 'spin'], 'slide');
            role.offset = validVector(extras.offset) ? extras.offset.slice() : [0, 2, 0];
            role.period = positiveOr(extras.period, 4);
            role.spinSpeed = finiteOr(extras.spinSpeed, 90);
            role.start = oneOf(extras.start, ['always', 'near', 'pickups'], 'always');
            role.radius = nonNegativeOr(extras.radius, 5);
            break;
        }
        case 'jumppad':
            role.speed = positiveOr(extras.speed, 10);
            break;
        case 'key':
            role.keyName = typeof extras.keyName === 'string' ? extras.keyName : 'Key';
            break;
        case 'door':
            role.keyName = typeof extras.keyName === 'string' ? extras.keyName : 'Key';
            role.motion = oneOf(extras.motion, ['slide', 'swing'], 'slide');
            role.offset = validVector(extras.offset) ? extras.offset.slice() : [0, 2, 0];
            role.swingAngle = finiteOr(extras.swingAngle, 90);
            role.duration = positiveOr(extras.duration, 1);
            role.consumeKey = extras.consumeKey === true;
            break;
        case 'trigger':
            role.fires = oneOf(extras.fires, ['enter', 'exit', 'both'], 'enter');
            role.once = extras.once === true;
            role.actions = readActions(extras.actions);
            break;
        case 'switch':
            role.mode = oneOf(extras.mode, ['toggle', 'plate'], 'toggle');
            role.reach = nonNegativeOr(extras.reach, 2);
            role.actions = readActions(extras.actions);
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

// The name the editor gave an object: the loader keeps it in userData.sceneName (three.js makes
// object names unique and safe for animation paths, which changes some).
export const sceneName = (object) => (typeof object.userData?.sceneName === 'string' ? object.userData.sceneName : object.name);

// Finds the roles in `level` (world matrices up to date). Returns
//   entities: one per object with a role: { role, object, meshes, box (world bounds at rest),
//             collider (a MovingCollider, for movers and doors) };
//   colliders: the meshes of the static level (everything but triggers, movers, doors and what
//              an action may hide or show);
//   meshEntity: Map from every mesh of a solid role object to its entity;
//   named: Map from each object's scene name to the object (the first, should names repeat);
//   switchable: Map from each object an action may hide or show to its MovingCollider (null for
//               one that does not collide: triggers and objects without meshes).
// Invisible role objects are hidden; they keep working.
export function findRoles(level) {
    const entities = [];
    const inRole = new Set(); // meshes that belong to a role object
    const named = new Map();
    level.traverse((object) => {
        const name = sceneName(object);
        if (name !== '' && !named.has(name)) named.set(name, object);
    });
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
        if (MOVING.has(role.role)) entity.collider = new MovingCollider(meshes, object);
        if (role.invisible) object.visible = false;
        entities.push(entity);
    };
    visit(level);

    // What actions may hide or show leaves the static level for a collider that can be switched
    // off. A moving role has its collider already; a trigger never collides.
    const switchable = new Map();
    const entityOf = new Map(entities.map((entity) => [entity.object, entity]));
    const switchableMeshes = new Set();
    for (const entity of entities) {
        for (const action of entity.role.actions ?? []) {
            const target = named.get(action.target);
            if (!VISIBILITY_KINDS.has(action.kind) || target === undefined || switchable.has(target)) continue;
            const owner = entityOf.get(target);
            if (owner && (owner.collider || TRIGGERS.has(owner.role.role))) {
                switchable.set(target, owner.collider);
                continue;
            }
            const meshes = owner ? owner.meshes : meshesUnder(target).filter((mesh) => !inRole.has(mesh) && !switchableMeshes.has(mesh));
            for (const mesh of meshes) switchableMeshes.add(mesh);
            switchable.set(target, meshes.length > 0 ? new MovingCollider(meshes, target) : null);
        }
    }

    const colliders = [];
    const meshEntity = new Map();
    level.traverse((object) => {
        if (object.isMesh && !inRole.has(object) && !switchableMeshes.has(object)) colliders.push(object);
    });
    for (const entity of entities) {
        if (TRIGGERS.has(entity.role.role)) continue;
        if (entity.collider === null && !switchableMeshes.has(entity.meshes[0])) colliders.push(...entity.meshes);
        for (const mesh of entity.meshes) meshEntity.set(mesh, entity);
    }
    return { entities, colliders, meshEntity, named, switchable };
}
