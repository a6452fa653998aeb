// The player's own settings (look sensitivity, invert Y, field of view, volume, show FPS), kept in
// the browser's localStorage for every game and applied as soon as they change.

const STORAGE_KEY = 'orva.settings';

// Each setting: its default and how a stored value is made safe (a value that cannot be used is
// replaced by the default, so a hand-edited or stale entry never breaks the game).
const number = (min, max) => (value, fallback) =>
    typeof value === 'number' && Number.isFinite(value) ? Math.min(max, Math.max(min, value)) : fallback;
const flag = (value, fallback) => (typeof value === 'boolean' ? value : fallback);

const SCHEMA = {
    lookSensitivity: [1, number(0.1, 3)], // times the base look speed
    invertY: [false, flag],
    fov: [70, number(60, 100)], // vertical field of view, degrees
    volume: [0.8, number(0, 1)], // 0..1
    showFps: [false, flag],
};

export const settings = {};
for (const [name, [fallback]] of Object.entries(SCHEMA)) settings[name] = fallback;

const listeners = [];

function storage() {
    try {
        return window.localStorage;
    } catch {
        return null; // storage is switched off: settings last as long as the page
    }
}

export function loadSettings() {
    let stored = null;
    try {
        stored = JSON.parse(storage()?.getItem(STORAGE_KEY) ?? 'null');
    } catch {
        stored = null;
    }
    const source = stored !== null && typeof stored === 'object' ? stored : {};
    for (const [name, [fallback, check]] of Object.entries(SCHEMA)) settings[name] = check(source[name], fallback);
}

// Sets one setting (made safe as on load), stores them all and tells every listener.
export function changeSetting(name, value) {
    const entry = SCHEMA[name];
    if (!entry) return;
    settings[name] = entry[1](value, settings[name]);
    try {
        storage()?.setItem(STORAGE_KEY, JSON.stringify(settings));
    } catch {
        // a full or refused storage keeps the setting for this page only
    }
    for (const listener of listeners) listener(name, settings[name]);
}

// listener(name, value) runs after every change.
export function onSettingChange(listener) {
    listeners.push(listener);
}
