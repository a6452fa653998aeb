// Ray casts against the static level, and against the objects that move (movers).

import * as THREE from 'three';

// The level does not move, so the triangles of all colliders are gathered once, in world space,
// into one bounding volume hierarchy. A cast gives the same nearest hit as three.js's Raycaster
// over the collider meshes with double-sided materials (the same ray/triangle test, distances in
// world space, hits from 0 up to the reach inclusive, ties to the earlier mesh and triangle)
// without visiting every triangle of every mesh.

const BVH_LEAF_SIZE = 8;

// The index ranges [start, end) of the triangles three.js's Mesh.raycast tests: the draw range,
// cut by the groups when the mesh has several materials. Null when the mesh has no positions.
export function triangleRanges(mesh) {
    const geometry = mesh.geometry;
    const position = geometry.attributes.position;
    if (!position || mesh.material === undefined) return null;
    const total = geometry.index !== null ? geometry.index.count : position.count;
    const drawStart = Math.max(0, geometry.drawRange.start);
    const drawEnd = Math.min(total, geometry.drawRange.start + geometry.drawRange.count);
    if (!Array.isArray(mesh.material)) return [[drawStart, drawEnd]];
    const ranges = [];
    for (const group of geometry.groups) {
        if (mesh.material[group.materialIndex] === undefined) continue;
        const start = Math.max(group.start, drawStart);
        const end = Math.min(total, Math.min(group.start + group.count, drawEnd));
        if (end > start) ranges.push([start, end]);
    }
    return ranges;
}

export class TriangleBvh {
    // meshes: three.js meshes whose world matrices are up to date; they must not move afterwards.
    constructor(meshes) {
        const sources = [];
        let vertexCount = 0;
        let triangleCount = 0;
        for (const mesh of meshes) {
            if (!mesh.isMesh) continue;
            const ranges = triangleRanges(mesh);
            if (ranges === null) continue;
            for (const [start, end] of ranges) triangleCount += Math.max(0, Math.floor((end - start) / 3));
            sources.push({ mesh, ranges });
            vertexCount += mesh.geometry.attributes.position.count;
        }

        // 1. World-space vertices; triangles as index triples into them, in mesh order.
        this.meshes = [];
        this.flipNormal = []; // per mesh: a mirroring world matrix turns the winding around
        this.vertices = new Float32Array(vertexCount * 3);
        this.triangles = new Uint32Array(triangleCount * 3);
        this.triangleMesh = new Uint32Array(triangleCount);
        const v = new THREE.Vector3();
        let vertexBase = 0;
        let t = 0;
        let extent = 0;
        for (const { mesh, ranges } of sources) {
            const meshIndex = this.meshes.length;
            this.meshes.push(mesh);
            this.flipNormal.push(mesh.matrixWorld.determinant() < 0);
            const count = mesh.geometry.attributes.position.count;
            for (let i = 0; i < count; i++) {
                mesh.getVertexPosition(i, v).applyMatrix4(mesh.matrixWorld);
                const p = (vertexBase + i) * 3;
                this.vertices[p] = v.x;
                this.vertices[p + 1] = v.y;
                this.vertices[p + 2] = v.z;
                extent = Math.max(extent, Math.abs(v.x), Math.abs(v.y), Math.abs(v.z));
            }
            const index = mesh.geometry.index;
            for (const [start, end] of ranges) {
                for (let j = start; j + 2 < end; j += 3) {
                    for (let k = 0; k < 3; k++) {
                        this.triangles[t * 3 + k] = vertexBase + (index !== null ? index.getX(j + k) : j + k);
                    }
                    this.triangleMesh[t] = meshIndex;
                    t++;
                }
            }
            vertexBase += count;
        }
        this.triangleCount = t;
        // Node boxes grow by this much so that rounding in the box test never drops a hit that the
        // triangle test would find on a box face.
        this.pad = 1e-6 * (1 + extent);
        this.build();
        this.stack = new Int32Array(256);
    }

    // 2. Top-down build: each node splits at the middle of its triangles' centroid box along the
    // longest axis; at most BVH_LEAF_SIZE triangles, or triangles whose centroids cannot be told
    // apart, make a leaf. The partition also gathers both halves' centroid boxes, so each level
    // costs one pass over its triangles; node boxes are filled bottom-up at the end.
    build() {
        const n = this.triangleCount;
        const tv = this.triangles;
        const vs = this.vertices;
        const boxes = new Float32Array(n * 6);
        const centroids = new Float32Array(n * 3);
        const order = new Uint32Array(n);
        let cx0 = Infinity, cy0 = Infinity, cz0 = Infinity, cx1 = -Infinity, cy1 = -Infinity, cz1 = -Infinity;
        for (let i = 0; i < n; i++) {
            order[i] = i;
            const a = tv[i * 3] * 3, b = tv[i * 3 + 1] * 3, c = tv[i * 3 + 2] * 3;
            const x0 = Math.min(vs[a], vs[b], vs[c]), x1 = Math.max(vs[a], vs[b], vs[c]);
            const y0 = Math.min(vs[a + 1], vs[b + 1], vs[c + 1]), y1 = Math.max(vs[a + 1], vs[b + 1], vs[c + 1]);
            const z0 = Math.min(vs[a + 2], vs[b + 2], vs[c + 2]), z1 = Math.max(vs[a + 2], vs[b + 2], vs[c + 2]);
            boxes[i * 6] = x0;
            boxes[i * 6 + 1] = y0;
            boxes[i * 6 + 2] = z0;
            boxes[i * 6 + 3] = x1;
            boxes[i * 6 + 4] = y1;
            boxes[i * 6 + 5] = z1;
            const x = (x0 + x1) * 0.5, y = (y0 + y1) * 0.5, z = (z0 + z1) * 0.5;
            centroids[i * 3] = x;
            centroids[i * 3 + 1] = y;
            centroids[i * 3 + 2] = z;
            if (x < cx0) cx0 = x;
            if (x > cx1) cx1 = x;
            if (y < cy0) cy0 = y;
            if (y > cy1) cy1 = y;
            if (z < cz0) cz0 = z;
            if (z > cz1) cz1 = z;
        }

        // Node arrays: for a leaf the first position in `order` and the triangle count, for an
        // inner node the two child indices (always greater than the node's own).
        let capacity = Math.max(1, Math.ceil((4 * n) / BVH_LEAF_SIZE));
        let links = new Uint32Array(capacity * 2);
        let leaf = new Uint8Array(capacity);
        let nodeCount = 1;
        // Work items of nine numbers: node, first, count, centroid box min xyz, max xyz.
        const work = [0, 0, n, cx0, cy0, cz0, cx1, cy1, cz1];
        while (work.length > 0) {
            const base = work.length - 9;
            const node = work[base], first = work[base + 1], count = work[base + 2];
            const ex = work[base + 6] - work[base + 3];
            const ey = work[base + 7] - work[base + 4];
            const ez = work[base + 8] - work[base + 5];
            const axis = ex >= ey && ex >= ez ? 0 : ey >= ez ? 1 : 2;
            const low = work[base + 3 + axis];
            const high = work[base + 6 + axis];
            const split = (low + high) * 0.5;
            work.length = base;
            let mid = -1;
            let lx0 = Infinity, ly0 = Infinity, lz0 = Infinity, lx1 = -Infinity, ly1 = -Infinity, lz1 = -Infinity;
            let rx0 = Infinity, ry0 = Infinity, rz0 = Infinity, rx1 = -Infinity, ry1 = -Infinity, rz1 = -Infinity;
            if (count > BVH_LEAF_SIZE && high > low) {
                let i = first;
                let j = first + count - 1;
                while (i <= j) {
                    const tri = order[i];
                    const x = centroids[tri * 3], y = centroids[tri * 3 + 1], z = centroids[tri * 3 + 2];
                    if (centroids[tri * 3 + axis] < split) {
                        if (x < lx0) lx0 = x;
                        if (x > lx1) lx1 = x;
                        if (y < ly0) ly0 = y;
                        if (y > ly1) ly1 = y;
                        if (z < lz0) lz0 = z;
                        if (z > lz1) lz1 = z;
                        i++;
                    } else {
                        if (x < rx0) rx0 = x;
                        if (x > rx1) rx1 = x;
                        if (y < ry0) ry0 = y;
                        if (y > ry1) ry1 = y;
                        if (z < rz0) rz0 = z;
                        if (z > rz1) rz1 = z;
                        order[i] = order[j];
                        order[j] = tri;
                        j--;
                    }
                }
                // Rounding can put the middle onto the lowest centroid: then one side is empty.
                if (i > first && i < first + count) mid = i;
            }
            if (mid < 0) {
                leaf[node] = 1;
                links[node * 2] = first;
                links[node * 2 + 1] = count;
                continue;
            }
            if (nodeCount + 2 > capacity) {
                capacity *= 2;
                const grownLinks = new Uint32Array(capacity * 2);
                grownLinks.set(links);
                links = grownLinks;
                const grownLeaf = new Uint8Array(capacity);
                grownLeaf.set(leaf);
                leaf = grownLeaf;
            }
            const left = nodeCount++;
            const right = nodeCount++;
            leaf[node] = 0;
            links[node * 2] = left;
            links[node * 2 + 1] = right;
            work.push(right, mid, first + count - mid, rx0, ry0, rz0, rx1, ry1, rz1);
            work.push(left, first, mid - first, lx0, ly0, lz0, lx1, ly1, lz1);
        }

        // 3. Node boxes, children before parents.
        const bounds = new Float32Array(nodeCount * 6);
        const pad = this.pad;
        for (let node = nodeCount - 1; node >= 0; node--) {
            let x0 = Infinity, y0 = Infinity, z0 = Infinity, x1 = -Infinity, y1 = -Infinity, z1 = -Infinity;
            if (leaf[node] === 1) {
                const start = links[node * 2], end = start + links[node * 2 + 1];
                for (let i = start; i < end; i++) {
                    const b = order[i] * 6;
                    if (boxes[b] < x0) x0 = boxes[b];
                    if (boxes[b + 1] < y0) y0 = boxes[b + 1];
                    if (boxes[b + 2] < z0) z0 = boxes[b + 2];
                    if (boxes[b + 3] > x1) x1 = boxes[b + 3];
                    if (boxes[b + 4] > y1) y1 = boxes[b + 4];
                    if (boxes[b + 5] > z1) z1 = boxes[b + 5];
                }
                x0 -= pad;
                y0 -= pad;
                z0 -= pad;
                x1 += pad;
                y1 += pad;
                z1 += pad;
            } else {
                const l = links[node * 2] * 6, r = links[node * 2 + 1] * 6;
                x0 = Math.min(bounds[l], bounds[r]);
                y0 = Math.min(bounds[l + 1], bounds[r + 1]);
                z0 = Math.min(bounds[l + 2], bounds[r + 2]);
                x1 = Math.max(bounds[l + 3], bounds[r + 3]);
                y1 = Math.max(bounds[l + 4], bounds[r + 4]);
                z1 = Math.max(bounds[l + 5], bounds[r + 5]);
            }
            bounds[node * 6] = x0;
            bounds[node * 6 + 1] = y0;
            bounds[node * 6 + 2] = z0;
            bounds[node * 6 + 3] = x1;
            bounds[node * 6 + 4] = y1;
            bounds[node * 6 + 5] = z1;
        }
        this.nodeCount = nodeCount;
        this.bounds = bounds;
        this.links = links;
        this.leaf = leaf;
        this.order = order;
    }

    // Distance along the ray at which it enters the node's box, or Infinity when it misses the box
    // or enters beyond `far`. (ix, iy, iz) is the inverse of the unit direction.
    enterNode(node, ox, oy, oz, ix, iy, iz, far) {
        const b = this.bounds;
        const o = node * 6;
        let tMin = 0;
        let tMax = far;
        let t1 = (b[o] - ox) * ix, t2 = (b[o + 3] - ox) * ix;
        if (t1 > t2) [t1, t2] = [t2, t1];
        if (t1 > tMin) tMin = t1;
        if (t2 < tMax) tMax = t2;
        t1 = (b[o + 1] - oy) * iy;
        t2 = (b[o + 4] - oy) * iy;
        if (t1 > t2) [t1, t2] = [t2, t1];
        if (t1 > tMin) tMin = t1;
        if (t2 < tMax) tMax = t2;
        t1 = (b[o + 2] - oz) * iz;
        t2 = (b[o + 5] - oz) * iz;
        if (t1 > t2) [t1, t2] = [t2, t1];
        if (t1 > tMin) tMin = t1;
        if (t2 < tMax) tMax = t2;
        // NaN (an origin on a slab of an axis the ray runs parallel to) constrains nothing above.
        return tMin <= tMax ? tMin : Infinity;
    }

    // Nearest triangle hit by the ray from (ox, oy, oz) along the unit direction (dx, dy, dz) within
    // [0, far]. Fills hit.distance and hit.triangle and returns true, or returns false.
    raycast(ox, oy, oz, dx, dy, dz, far, hit) {
        if (this.triangleCount === 0 || !(far >= 0)) return false;
        const ix = 1 / dx, iy = 1 / dy, iz = 1 / dz;
        const vs = this.vertices, tv = this.triangles, order = this.order;
        const links = this.links, leaf = this.leaf;
        let stack = this.stack;
        let best = far;
        let found = -1;
        let sp = 0;
        if (this.enterNode(0, ox, oy, oz, ix, iy, iz, best) === Infinity) return false;
        stack[sp++] = 0;
        while (sp > 0) {
            const node = stack[--sp];
            if (leaf[node] === 0) {
                const left = links[node * 2], right = links[node * 2 + 1];
                const tl = this.enterNode(left, ox, oy, oz, ix, iy, iz, best);
                const tr = this.enterNode(right, ox, oy, oz, ix, iy, iz, best);
                if (sp + 2 > stack.length) {
                    const grown = new Int32Array(stack.length * 2);
                    grown.set(stack);
                    stack = this.stack = grown;
                }
                // The nearer child goes on top so it is searched first and shortens `best`.
                if (tl <= tr) {
                    if (tr !== Infinity) stack[sp++] = right;
                    if (tl !== Infinity) stack[sp++] = left;
                } else {
                    if (tl !== Infinity) stack[sp++] = left;
                    if (tr !== Infinity) stack[sp++] = right;
                }
                continue;
            }
            // Before searching a node popped from the stack, make sure it is still not beyond `best`.
            if (this.enterNode(node, ox, oy, oz, ix, iy, iz, best) === Infinity) continue;
            const first = links[node * 2], end = first + links[node * 2 + 1];
            for (let i = first; i < end; i++) {
                const tri = order[i];
                const a = tv[tri * 3] * 3, b = tv[tri * 3 + 1] * 3, c = tv[tri * 3 + 2] * 3;
                const ax = vs[a], ay = vs[a + 1], az = vs[a + 2];
                const e1x = vs[b] - ax, e1y = vs[b + 1] - ay, e1z = vs[b + 2] - az;
                const e2x = vs[c] - ax, e2y = vs[c + 1] - ay, e2z = vs[c + 2] - az;
                const nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
                let dDotN = dx * nx + dy * ny + dz * nz;
                let sign;
                if (dDotN > 0) {
                    sign = 1;
                } else if (dDotN < 0) {
                    sign = -1;
                    dDotN = -dDotN;
                } else {
                    continue;
                }
                const qx = ox - ax, qy = oy - ay, qz = oz - az;
                // barycentric tests: d . (q x e2) and d . (e1 x q), both scaled by |d . n|
                const b1 =
                    sign * (dx * (qy * e2z - qz * e2y) + dy * (qz * e2x - qx * e2z) + dz * (qx * e2y - qy * e2x));
                if (b1 < 0) continue;
                const b2 =
                    sign * (dx * (e1y * qz - e1z * qy) + dy * (e1z * qx - e1x * qz) + dz * (e1x * qy - e1y * qx));
                if (b2 < 0) continue;
                if (b1 + b2 > dDotN) continue;
                const qDotN = -sign * (qx * nx + qy * ny + qz * nz);
                if (qDotN < 0) continue;
                const distance = qDotN / dDotN;
                if (distance < best || (distance === best && (found < 0 || tri < found))) {
                    best = distance;
                    found = tri;
                }
            }
        }
        if (found < 0) return false;
        hit.distance = best;
        hit.triangle = found;
        return true;
    }

    // The triangle's world-space normal as three.js reports it for the owning mesh: its face normal
    // turned by the mesh's normal matrix, normalised. Null for a degenerate triangle.
    worldNormal(triangle, target) {
        const vs = this.vertices, tv = this.triangles;
        const a = tv[triangle * 3] * 3, b = tv[triangle * 3 + 1] * 3, c = tv[triangle * 3 + 2] * 3;
        // three.js: normal = (c - b) x (a - b)
        const ux = vs[c] - vs[b], uy = vs[c + 1] - vs[b + 1], uz = vs[c + 2] - vs[b + 2];
        const wx = vs[a] - vs[b], wy = vs[a + 1] - vs[b + 1], wz = vs[a + 2] - vs[b + 2];
        target.set(uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx);
        const length = target.length();
        if (!(length > 0)) return null;
        target.multiplyScalar((this.flipNormal[this.triangleMesh[triangle]] ? -1 : 1) / length);
        return target;
    }
}

// A collider that moves as a whole: the triangles of its meshes are gathered once, at the pose the
// meshes have when it is made (the rest pose), and each ray is taken into that pose instead of
// moving the triangles. setPose gives the current world matrix of the object that carries them.
export class MovingCollider {
    // meshes: three.js meshes, world matrices up to date; root: the object whose world matrix moves them.
    constructor(meshes, root) {
        this.bvh = new TriangleBvh(meshes);
        this.restInverse = root.matrixWorld.clone().invert();
        this.fromRest = new THREE.Matrix4(); // rest pose -> current pose, world space
        this.toRest = new THREE.Matrix4(); // current pose -> rest pose
        this.normalMatrix = new THREE.Matrix3();
        this.restBox = new THREE.Box3();
        const vs = this.bvh.vertices;
        for (let i = 0; i < vs.length; i += 3) this.restBox.expandByPoint(new THREE.Vector3(vs[i], vs[i + 1], vs[i + 2]));
        this.box = new THREE.Box3(); // world bounds at the current pose
        this.enabled = true; // false: nothing hits it (its object is hidden)
        this.setPose(root.matrixWorld);
    }

    // matrixWorld: the root's world matrix now.
    setPose(matrixWorld) {
        this.fromRest.multiplyMatrices(matrixWorld, this.restInverse);
        this.toRest.copy(this.fromRest).invert();
        this.normalMatrix.getNormalMatrix(this.fromRest);
        this.box.copy(this.restBox);
        // The margin keeps rounding in the box test from dropping a hit on a face of the box.
        if (!this.box.isEmpty()) this.box.applyMatrix4(this.fromRest).expandByScalar(1e-4);
    }

    // As TriangleBvh.raycast, in world space at the current pose. The direction is a unit vector; in
    // the rest pose it need not be, and distances along it stay world distances.
    raycast(ox, oy, oz, dx, dy, dz, far, hit) {
        const b = this.box;
        if (!this.enabled || b.isEmpty() || !(far >= 0)) return false;
        // Broad phase: the segment against the world bounds (NaN, from an origin on the slab of an
        // axis the ray runs parallel to, constrains nothing).
        let tMin = 0;
        let tMax = far;
        const ix = 1 / dx, iy = 1 / dy, iz = 1 / dz;
        let t1 = (b.min.x - ox) * ix, t2 = (b.max.x - ox) * ix;
        if (t1 > t2) [t1, t2] = [t2, t1];
        if (t1 > tMin) tMin = t1;
        if (t2 < tMax) tMax = t2;
        t1 = (b.min.y - oy) * iy;
        t2 = (b.max.y - oy) * iy;
        if (t1 > t2) [t1, t2] = [t2, t1];
        if (t1 > tMin) tMin = t1;
        if (t2 < tMax) tMax = t2;
        t1 = (b.min.z - oz) * iz;
        t2 = (b.max.z - oz) * iz;
        if (t1 > t2) [t1, t2] = [t2, t1];
        if (t1 > tMin) tMin = t1;
        if (t2 < tMax) tMax = t2;
        if (!(tMin <= tMax)) return false;
        const e = this.toRest.elements;
        const rx = e[0] * ox + e[4] * oy + e[8] * oz + e[12];
        const ry = e[1] * ox + e[5] * oy + e[9] * oz + e[13];
        const rz = e[2] * ox + e[6] * oy + e[10] * oz + e[14];
        const ex = e[0] * dx + e[4] * dy + e[8] * dz;
        const ey = e[1] * dx + e[5] * dy + e[9] * dz;
        const ez = e[2] * dx + e[6] * dy + e[10] * dz;
        return this.bvh.raycast(rx, ry, rz, ex, ey, ez, far, hit);
    }

    // The triangle's world-space normal at the current pose, or null.
    worldNormal(triangle, target) {
        if (this.bvh.worldNormal(triangle, target) === null) return null;
        return target.applyMatrix3(this.normalMatrix).normalize();
    }

    // The mesh that owns a triangle.
    meshOf(triangle) {
        return this.bvh.meshes[this.bvh.triangleMesh[triangle]];
    }
}
