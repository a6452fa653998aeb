// Small helpers shared by the player's modules.

// `value` when it is a finite number, else `fallback`: game.json is edited by hand sometimes.
export function finiteOr(value, fallback) {
    return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}
