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
