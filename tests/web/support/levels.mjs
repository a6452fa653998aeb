// The levels the browser tests and the benchmark load. Floors have their top at y = 0.
import { boxPart, buildGlb, checkerPng, gridPart, spherePart } from './glb.mjs';

const oneMesh = (part, color) =>
    buildGlb({ materials: [{ color }], meshes: [{ part, material: 0 }], nodes: [{ mesh: 0 }] });

const quatY = (degrees) => {
    const half = (degrees * Math.PI) / 360;
    return [0, Math.sin(half), 0, Math.cos(half)];
};

// Test stations of the movement level (x, z of the feet; the floor spans -60..60):
export const stations = {
    open: [50, 50], // nothing within 40 m towards -Z
    wall: [20, -15], // a wall 5 m ahead (towards -Z), its face at z = -20, from x = 10 to 30
    lowStep: [-25, -5], // a 0.3 m step 5 m ahead, its front at z = -10, top 0.3
    highStep: [-40, -5], // a 0.5 m step 5 m ahead, its front at z = -10, top 0.5
    highStepTop: [-40, -15], // on top of the 0.5 m step, 5 m from its back edge at z = -20
    ceiling: [35, 15], // under a slab whose underside is at y = 2.0
    outside: [100, 100], // beyond the floor: falls
};

// The movement level: floor, wall, two steps, a low ceiling and some props around the spawn point,
// a mirrored and a rotated one among them. The floor's texture has an unequal tiling with a
// rotation, so the texture transform shows.
export function movementLevel() {
    const materials = [
        {
            color: [1, 1, 1, 1],
            texture: {
                png: checkerPng(64, 2, [112, 150, 96], [88, 124, 76]),
                offset: [0.1, 0.2],
                scale: [30, 20],
                rotation: 0.3,
            },
        },
        { color: [0.78, 0.74, 0.68, 1] },
        { color: [0.85, 0.45, 0.25, 1] },
        { color: [0.3, 0.5, 0.85, 1] },
        { color: [0.9, 0.8, 0.3, 1] },
    ];
    const meshes = [
        { part: boxPart([-60, -0.2, -60], [60, 0, 60]), material: 0 },
        { part: boxPart([10, 0, -20.2], [30, 3, -20]), material: 1 },
        { part: boxPart([-30, 0, -20], [-20, 0.3, -10]), material: 2 },
        { part: boxPart([-45, 0, -20], [-35, 0.5, -10]), material: 2 },
        { part: boxPart([30, 2.0, 10], [40, 2.2, 20]), material: 1 },
        { part: boxPart([-1, 0, -1], [1, 2, 1]), material: 3 },
        { part: spherePart([0, 0, 0], 1, 24, 12), material: 4 },
        { part: boxPart([-0.5, 0, -0.5], [0.5, 1, 0.5]), material: 2 },
    ];
    const nodes = [
        { name: 'Floor', mesh: 0 },
        { name: 'Wall', mesh: 1 },
        { name: 'Low Step', mesh: 2 },
        { name: 'High Step', mesh: 3 },
        { name: 'Ceiling', mesh: 4 },
        { name: 'Pillar', mesh: 5, translation: [-3, 0, -4], rotation: quatY(30) },
        { name: 'Ball', mesh: 6, translation: [2.5, 1, -6], scale: [1.5, 1, 1] },
        { name: 'Mirrored Crate', mesh: 7, translation: [1.8, 0, -9], rotation: quatY(-20), scale: [-1.5, 1.2, 1] },
        { name: 'Empty' },
    ];
    return buildGlb({ materials, meshes, nodes });
}

// About 100 k triangles in one mesh: rolling terrain of 224 x 224 quads.
export function terrainLevel() {
    const part = gridPart(-50, -50, 50, 50, 224, (x, z) => 0.4 * Math.sin(x * 0.35) * Math.cos(z * 0.3));
    return oneMesh(part, [0.5, 0.65, 0.4, 1]);
}

// 1 000 small meshes of 100 triangles each (spheres of 10 x 6), on a 32 x 32 grid around the
// spawn point, plus a floor of two triangles.
export function propsLevel() {
    const meshes = [{ part: gridPart(-50, -50, 50, 50, 1), material: 0 }];
    const nodes = [{ mesh: 0 }];
    for (let i = 0; i < 1000; i++) {
        const x = -46 + 3 * (i % 32);
        const z = -46 + 3 * Math.floor(i / 32);
        meshes.push({ part: spherePart([0, 0, 0], 0.6, 10, 6), material: 1 });
        nodes.push({ mesh: meshes.length - 1, translation: [x, 0.6, z] });
    }
    return buildGlb({ materials: [{ color: [0.5, 0.6, 0.45, 1] }, { color: [0.8, 0.5, 0.3, 1] }], meshes, nodes });
}

// About 1 M triangles in one mesh: 708 x 708 quads.
export function millionLevel() {
    const part = gridPart(-100, -100, 100, 100, 708, (x, z) => 0.5 * Math.sin(x * 0.2) * Math.sin(z * 0.17));
    return oneMesh(part, [0.55, 0.6, 0.5, 1]);
}


// Where things are in the game level (x, z; the floor spans -40..40, its top at y = 0). Each lane
// runs towards -Z from its start, with nothing else in the way.
export const gameStations = {
    pickups: [0, 3], // three pickups at z = 0, -3, -6 (the last a parent of two cubes), then the goal at z = -12
    lastPickup: [30, 3], // the fourth pickup at z = 0
    hazard: [10, 0], // a checkpoint at z = -4, then a hazard wall at z = -10
    mover: [-10, -5], // on a 3 x 3 m platform (top 0.3) that slides 8 m towards -Z and back every 4 s
    jumpPad: [20, 0], // a jump pad (speed 12) from z = -4 to -6
    message: [-20, 0], // an invisible message volume from z = -4 to -6
    door: [-30, 0], // a door (a mover that waits for every pickup), its face at z = -4.75
};

// The game level: every role on boxes, as the editor's GLB export writes them (extras.game).
export function gameLevel() {
    const materials = [
        { color: [0.5, 0.62, 0.45, 1] },
        { color: [0.95, 0.8, 0.2, 1] }, // pickups
        { color: [0.2, 0.8, 0.3, 1] }, // goal
        { color: [0.9, 0.2, 0.15, 1] }, // hazard
        { color: [0.3, 0.5, 0.9, 1] }, // checkpoint, mover, jump pad
    ];
    const meshes = [
        { part: boxPart([-40, -0.2, -40], [40, 0, 40]), material: 0 },
        { part: boxPart([-0.25, -0.25, -0.25], [0.25, 0.25, 0.25]), material: 1 },
        { part: boxPart([-1, 0, -0.5], [1, 1.5, 0.5]), material: 2 },
        { part: boxPart([-1.5, 0, -0.5], [1.5, 1, 0.5]), material: 3 },
        { part: boxPart([-1, 0, -0.5], [1, 2, 0.5]), material: 4 },
        { part: boxPart([-1.5, 0, -1.5], [1.5, 0.3, 1.5]), material: 4 },
        { part: boxPart([-1, 0, -1], [1, 0.2, 1]), material: 4 },
        { part: boxPart([-1.5, 0, -1], [1.5, 2.5, 1]), material: 4 },
        { part: boxPart([-1.5, 0, -0.25], [1.5, 2.5, 0.25]), material: 4 },
    ];
    const pickup = (name, x, z, extras = { role: 'pickup' }) => ({ name, mesh: 1, translation: [x, 0.5, z], extras: { game: extras } });
    const nodes = [
        { name: 'Floor', mesh: 0 },
        pickup('Star1', 0, 0),
        pickup('Star2', 0, -3, { role: 'pickup', static: true }),
        // A pickup parent with two cubes: one pickup. The children's own roles are ignored.
        { name: 'TwinStars', translation: [0, 0, -6], children: [4, 5], extras: { game: { role: 'pickup' } } },
        { name: 'TwinLeft', mesh: 1, translation: [-0.4, 0.5, 0], extras: { game: { role: 'hazard' } } },
        { name: 'TwinRight', mesh: 1, translation: [0.4, 0.5, 0] },
        { name: 'Goal', mesh: 2, translation: [0, 0, -12], extras: { game: { role: 'goal' } } },
        pickup('Star4', 30, 0),
        { name: 'Checkpoint', mesh: 4, translation: [10, 0, -4], extras: { game: { role: 'checkpoint', invisible: true } } },
        { name: 'Lava Wall', mesh: 3, translation: [10, 0, -10], extras: { game: { role: 'hazard' } } },
        {
            name: 'Platform',
            mesh: 5,
            translation: [-10, 0, -5],
            extras: { game: { role: 'mover', offset: [0, 0, -8], period: 4 } },
        },
        { name: 'Jump Pad', mesh: 6, translation: [20, 0, -5], extras: { game: { role: 'jumppad', speed: 12 } } },
        {
            name: 'Hint',
            mesh: 7,
            translation: [-20, 0, -5],
            extras: { game: { role: 'message', text: 'Mind the gap', invisible: true } },
        },
        {
            name: 'Door',
            mesh: 8,
            translation: [-30, 0, -5],
            extras: { game: { role: 'mover', offset: [0, 3, 0], start: 'pickups' } },
        },
        { name: 'Strange', mesh: 1, translation: [35, 0.5, 35], extras: { game: { role: 'teleporter' } } },
    ];
    return buildGlb({ materials, meshes, nodes });
}

// The mover level: a floor and four movers, each alone with room around it (x, z of centres):
//   Pusher  (-10, 0): a 1 x 2 x 2 m block sliding 6 m towards +X and back every 6 s; its
//           leading face runs from x = -9.5 to -3.5.
//   Crusher (10, 10): the same block sliding 4 m towards +X every 4 s, into a wall whose face is
//           at x = 14: its leading face runs from x = 10.5 to 14.5.
//   Spinner (0, -10): a 4 x 4 m disc, top 0.3, spinning at 90 degrees per second.
//   Sentry  (0, -25): a 1 m cube that rises 3 m once the player comes within 3 m of it.
//   Ferry   (-10, 15): a 3 x 3 m platform, top 0.3, sliding 6 m towards +X every 6 s, under a beam
//           (from y = 0.6 up, its face at x = -6) that it passes below and a rider does not.
export function moverLevel() {
    const materials = [{ color: [0.5, 0.62, 0.45, 1] }, { color: [0.3, 0.5, 0.9, 1] }, { color: [0.6, 0.6, 0.6, 1] }];
    const meshes = [
        { part: boxPart([-40, -0.2, -40], [40, 0, 40]), material: 0 },
        { part: boxPart([-0.5, 0, -1], [0.5, 2, 1]), material: 1 },
        { part: boxPart([-0.5, 0, -2], [0.5, 3, 2]), material: 2 },
        { part: boxPart([-2, 0, -2], [2, 0.3, 2]), material: 1 },
        { part: boxPart([-0.5, 0, -0.5], [0.5, 1, 0.5]), material: 1 },
        { part: boxPart([-1.5, 0, -1.5], [1.5, 0.3, 1.5]), material: 1 },
        { part: boxPart([-0.5, 0.6, -3], [0.5, 3, 3]), material: 2 },
    ];
    const nodes = [
        { name: 'Floor', mesh: 0 },
        { name: 'Pusher', mesh: 1, translation: [-10, 0, 0], extras: { game: { role: 'mover', offset: [6, 0, 0], period: 6 } } },
        { name: 'Crusher', mesh: 1, translation: [10, 0, 10], extras: { game: { role: 'mover', offset: [4, 0, 0], period: 4 } } },
        { name: 'Wall', mesh: 2, translation: [14.5, 0, 10] },
        { name: 'Spinner', mesh: 3, translation: [0, 0, -10], extras: { game: { role: 'mover', motion: 'spin', spinSpeed: 90 } } },
        {
            name: 'Sentry',
            mesh: 4,
            translation: [0, 0, -25],
            extras: { game: { role: 'mover', offset: [0, 3, 0], start: 'near', radius: 3 } },
        },
        { name: 'Ferry', mesh: 5, translation: [-10, 0, 15], extras: { game: { role: 'mover', offset: [6, 0, 0], period: 6 } } },
        { name: 'Beam', mesh: 6, translation: [-5.5, 0, 15] },
    ];
    return buildGlb({ materials, meshes, nodes });
}

// The benchmark's game level: the 100 k-triangle terrain with 200 pickups, 20 movers (half sliding
// platforms, half spinning bars) and 20 invisible message volumes spread over it.
export function gameBenchLevel() {
    const height = (x, z) => 0.4 * Math.sin(x * 0.35) * Math.cos(z * 0.3);
    const meshes = [
        { part: gridPart(-50, -50, 50, 50, 224, height), material: 0 },
        { part: boxPart([-0.25, -0.25, -0.25], [0.25, 0.25, 0.25]), material: 1 },
        { part: boxPart([-1.5, 0, -1.5], [1.5, 0.3, 1.5]), material: 2 },
        { part: boxPart([-2, 0, -0.2], [2, 1, 0.2]), material: 2 },
        { part: boxPart([-2, 0, -2], [2, 3, 2]), material: 2 },
    ];
    const nodes = [{ name: 'Terrain', mesh: 0 }];
    for (let i = 0; i < 200; i++) {
        const x = -45 + 4.5 * (i % 20) + 1;
        const z = -45 + 9 * Math.floor(i / 20) + 1;
        nodes.push({ mesh: 1, translation: [x, height(x, z) + 0.8, z], extras: { game: { role: 'pickup', static: i % 4 === 0 } } });
    }
    for (let i = 0; i < 20; i++) {
        const x = -40 + 8.5 * (i % 10);
        const z = i < 10 ? -20 : 20;
        const game = i % 2 === 0
            ? { role: 'mover', offset: [0, 0, 6], period: 3 + (i % 3) }
            : { role: 'mover', motion: 'spin', spinSpeed: 60, start: 'near', radius: 8 };
        nodes.push({ mesh: i % 2 === 0 ? 2 : 3, translation: [x, height(x, z) + 0.2, z], extras: { game } });
    }
    for (let i = 0; i < 20; i++) {
        const x = -42 + 9 * (i % 10);
        const z = i < 10 ? -5 : 5;
        nodes.push({ mesh: 4, translation: [x, 0, z], extras: { game: { role: 'message', text: `Message ${i}`, invisible: true } } });
    }
    const materials = [{ color: [0.5, 0.65, 0.4, 1] }, { color: [0.95, 0.8, 0.2, 1] }, { color: [0.3, 0.5, 0.9, 1] }];
    return buildGlb({ materials, meshes, nodes });
}

// The actions level: a floor (-40..40, top at y = 0) with one lane per case of `actionLanes` (3.2 m apart), each
// run towards -Z from (laneX(i), 0). A lane's trigger (a volume 2 m wide from z = -2.5 to -3.5,
// firing on entering) runs its actions; its objects stand beyond it, in the lane. A few objects
// lie outside the lanes (a far beacon, a camp, an unreachable pickup that keeps movers waiting).
export const laneX = (i) => -38 + 3.2 * i;
const door = (name, extra = {}) => ({ name, mesh: 3, z: -7, game: { role: 'door', keyName: '', duration: 0.2, ...extra } });
const wall = (name) => ({ name, mesh: 3, z: -6 });
const lift = (name, extra = {}) => ({ name, mesh: 4, z: -9, game: { role: 'mover', offset: [0, 2, 0], period: 2, ...extra } });
export const actionLanes = [
    { name: 'open door', actions: [{ kind: 'openDoor', target: 'Door A' }], objects: [door('Door A')] },
    {
        name: 'close door after a delay',
        actions: [{ kind: 'openDoor', target: 'Door B' }, { kind: 'closeDoor', target: 'Door B', delay: 0.6 }],
        objects: [door('Door B')],
    },
    { name: 'toggle door', actions: [{ kind: 'toggleDoor', target: 'Door C' }], objects: [door('Door C', { motion: 'swing', swingAngle: -90 })] },
    { name: 'start mover', actions: [{ kind: 'startMover', target: 'Lift A' }], objects: [lift('Lift A', { start: 'pickups' })] },
    { name: 'stop mover', actions: [{ kind: 'stopMover', target: 'Lift B' }], objects: [lift('Lift B')] },
    { name: 'reverse mover', actions: [{ kind: 'reverseMover', target: 'Lift C' }], objects: [lift('Lift C')] },
    { name: 'hide', actions: [{ kind: 'hide', target: 'Wall A' }], objects: [wall('Wall A')] },
    {
        name: 'show after a delay',
        actions: [{ kind: 'hide', target: 'Wall B' }, { kind: 'show', target: 'Wall B', delay: 0.6 }],
        objects: [wall('Wall B')],
    },
    { name: 'play sound', actions: [{ kind: 'playSound', text: 'win' }], objects: [] },
    { name: 'play a missing sound', actions: [{ kind: 'playSound', text: 'Sounds/creak.ogg' }], objects: [] },
    { name: 'show message', actions: [{ kind: 'showMessage', text: 'The bridge is up' }], objects: [] },
    { name: 'teleport', actions: [{ kind: 'teleport', target: 'Beacon' }], objects: [] },
    { name: 'add lives', actions: [{ kind: 'addLife', amount: 2 }], objects: [] },
    { name: 'take a life', actions: [{ kind: 'takeLife' }], objects: [] },
    { name: 'add time', actions: [{ kind: 'addTime', amount: 30 }], objects: [] },
    { name: 'set checkpoint', actions: [{ kind: 'setCheckpoint', target: 'Camp' }], objects: [] },
    { name: 'win', actions: [{ kind: 'win' }], objects: [] },
    { name: 'lose', actions: [{ kind: 'lose', text: 'Caught!' }], objects: [] },
    { name: 'go to level', actions: [{ kind: 'goToLevel', level: 0 }], objects: [] },
    { name: 'missing target', actions: [{ kind: 'hide', target: 'Ghost' }, { kind: 'showMessage', text: 'Still here' }], objects: [] },
];
// Lanes after the action lanes (x = laneX(index)):
export const actionStations = {
    key: actionLanes.length, // the Red Key at z = -3
    lockedDoor: actionLanes.length + 1, // "Red Door", needing the Red Key (used up), its face at z = -6.75
    lever: actionLanes.length + 2, // a switch "Lever" at z = -3 (used with E), opening "Gate" at z = -7
    plate: actionLanes.length + 3, // a pressure plate "Plate" from z = -2 to -4, opening "Plate Gate" at z = -7
    loop: actionLanes.length + 4, // "Loop A" at z = -3 teleports to "Spot B" in "Loop B" (z = -12), which teleports back to "Spot A" in "Loop A"
};

export function actionsLevel() {
    const materials = [
        { color: [0.5, 0.62, 0.45, 1] },
        { color: [0.3, 0.5, 0.9, 1] },
        { color: [0.9, 0.75, 0.2, 1] },
        { color: [0.6, 0.4, 0.3, 1] },
    ];
    const meshes = [
        { part: boxPart([-40, -0.2, -40], [40, 0, 40]), material: 0 },
        { part: boxPart([-1, 0, -0.5], [1, 2, 0.5]), material: 1 }, // trigger volume
        { part: boxPart([-0.25, -0.25, -0.25], [0.25, 0.25, 0.25]), material: 2 }, // key, pickup
        { part: boxPart([-1.5, 0, -0.25], [1.5, 2.5, 0.25]), material: 3 }, // door, wall
        { part: boxPart([-0.7, 0, -0.7], [0.7, 0.3, 0.7]), material: 1 }, // lift
        { part: boxPart([-0.3, 0, -0.3], [0.3, 1, 0.3]), material: 2 }, // lever
        { part: boxPart([-1, 0, -1], [1, 0.05, 1]), material: 2 }, // plate
    ];
    const nodes = [{ name: 'Floor', mesh: 0 }];
    const at = (x, z, node) => ({ ...node, translation: [x, node.y ?? 0, z] });
    const add = (x, { name, mesh, z, game, y }) => {
        const node = at(x, z, { name, mesh, y });
        if (game) node.extras = { game };
        nodes.push(node);
    };
    const trigger = (name, x, z, game) => add(x, { name, mesh: 1, z, game: { role: 'trigger', ...game } });
    actionLanes.forEach((lane, i) => {
        const x = laneX(i);
        trigger(`Trigger ${i}`, x, -3, { actions: lane.actions });
        for (const object of lane.objects) add(x, object);
    });
    const s = actionStations;
    add(laneX(s.key), { name: 'Red Key', mesh: 2, z: -3, y: 0.5, game: { role: 'key', keyName: 'Red Key' } });
    add(laneX(s.lockedDoor), { name: 'Red Door', mesh: 3, z: -7, game: { role: 'door', keyName: 'Red Key', consumeKey: true, duration: 0.3 } });
    add(laneX(s.lever), { name: 'Lever', mesh: 5, z: -3, game: { role: 'switch', reach: 1.5, actions: [{ kind: 'openDoor', target: 'Gate' }] } });
    add(laneX(s.lever), door('Gate'));
    add(laneX(s.plate), { name: 'Plate', mesh: 6, z: -3, game: { role: 'switch', mode: 'plate', actions: [{ kind: 'openDoor', target: 'Plate Gate' }] } });
    add(laneX(s.plate), door('Plate Gate'));
    trigger('Loop A', laneX(s.loop), -3, { fires: 'both', actions: [{ kind: 'teleport', target: 'Spot B' }] });
    trigger('Loop B', laneX(s.loop), -12, { fires: 'both', actions: [{ kind: 'teleport', target: 'Spot A' }] });
    nodes.push({ name: 'Spot A', translation: [laneX(s.loop), 0, -3] });
    nodes.push({ name: 'Spot B', translation: [laneX(s.loop), 0, -12] });
    nodes.push({ name: 'Beacon', translation: [30, 0, 30] });
    nodes.push({ name: 'Camp', translation: [-30, 0, 30] });
    nodes.push({ name: 'Far Star', mesh: 2, translation: [38, 0.5, -38], extras: { game: { role: 'pickup' } } });
    // A role from a newer editor and an action kind it does not know: plain scenery, one dropped action.
    nodes.push({ name: 'Future', mesh: 2, translation: [-38, 0.5, 38], extras: { game: { role: 'portal' } } });
    nodes.push({
        name: 'Future Trigger',
        mesh: 1,
        translation: [-34, 0, 38],
        extras: { game: { role: 'trigger', actions: [{ kind: 'explode' }, { kind: 'showMessage', text: 'Boom' }] } },
    });
    return buildGlb({ materials, meshes, nodes });
}

// The benchmark's rules level: a flat floor (-50..50) with 200 triggers and switches on a 20 x 10
// grid (x = -44.5 + 4.5 i, z = -44 + 9 j; every fourth one a switch used within reach), each with
// 100 actions on 20 doors (along z = 47) and 20 props (along z = -48): door toggles, show and
// hide, messages, sounds, time, checkpoints, some delayed.
export const rulesBenchGrid = { x0: -44.5, dx: 4.5, z0: -44, dz: 9, columns: 20, rows: 10 };
export function rulesBenchLevel() {
    const meshes = [
        { part: boxPart([-50, -0.2, -50], [50, 0, 50]), material: 0 },
        { part: boxPart([-1, 0, -1], [1, 2, 1]), material: 1 },
        { part: boxPart([-1.5, 0, -0.25], [1.5, 2.5, 0.25]), material: 2 },
        { part: boxPart([-0.3, 0, -0.3], [0.3, 1, 0.3]), material: 2 },
    ];
    const nodes = [{ name: 'Floor', mesh: 0 }];
    for (let i = 0; i < 20; i++) {
        nodes.push({ name: `Door ${i}`, mesh: 2, translation: [-45 + 4.7 * i, 0, 47], extras: { game: { role: 'door', keyName: '', duration: 0.5 } } });
        nodes.push({ name: `Prop ${i}`, mesh: 3, translation: [-45 + 4.7 * i, 0, -48] });
    }
    const kinds = ['toggleDoor', 'hide', 'show', 'showMessage', 'playSound', 'addTime', 'setCheckpoint', 'openDoor', 'closeDoor'];
    const g = rulesBenchGrid;
    for (let n = 0; n < g.columns * g.rows; n++) {
        const actions = [];
        for (let a = 0; a < 100; a++) {
            const kind = kinds[(n + a) % kinds.length];
            const action = { kind, delay: a % 10 === 0 ? 0.5 : 0 };
            if (kind.endsWith('Door')) action.target = `Door ${(n + a) % 20}`;
            else if (kind === 'hide' || kind === 'show') action.target = `Prop ${(n + a) % 20}`;
            else if (kind === 'showMessage') action.text = `Message ${n}`;
            else if (kind === 'playSound') action.text = 'pickup';
            else if (kind === 'addTime') action.amount = 1;
            actions.push(action);
        }
        const game = n % 4 === 3 ? { role: 'switch', reach: 2, actions } : { role: 'trigger', fires: 'both', actions };
        const x = g.x0 + g.dx * (n % g.columns);
        const z = g.z0 + g.dz * Math.floor(n / g.columns);
        nodes.push({ name: `Source ${n}`, mesh: 1, translation: [x, 0, z], extras: { game } });
    }
    const materials = [{ color: [0.5, 0.62, 0.45, 1] }, { color: [0.3, 0.5, 0.9, 1] }, { color: [0.6, 0.4, 0.3, 1] }];
    return buildGlb({ materials, meshes, nodes });
}
