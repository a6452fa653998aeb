// Small helpers shared by the player's modules.

// `value` when it is a finite number, else `fallback`: game.json is edited by hand sometimes.
export function finiteOr(value, fallback) {
    return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

// `value` when it is a finite number above zero, else `fallback`.
export function positiveOr(value, fallback) {
    return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : fallback;
}

// `value` when it is a finite number of at least zero, else `fallback`.
export function nonNegativeOr(value, fallback) {
    return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : fallback;
}

// Distance squared from the player's capsule (a vertical segment from `position`, the feet, up to
// `height`, swept by `radius`) to a box.
export function capsuleBoxGap(position, radius, height, box) {
    const dx = Math.max(box.min.x - position.x, 0, position.x - box.max.x);
    const dz = Math.max(box.min.z - position.z, 0, position.z - box.max.z);
    const low = position.y + radius;
    const high = position.y + Math.max(radius, height - radius);
    const dy = Math.max(box.min.y - high, 0, low - box.max.y);
    return dx * dx + dy * dy + dz * dz;
}
