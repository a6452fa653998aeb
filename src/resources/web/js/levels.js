// The levels of a game built from several scenes: the list in game.json, and the player's
// progress (levels unlocked) and best times, kept in the browser under keys naming the game, so
// that two games on one site keep their own.

import { bestTimeKey } from './rules.js';
import { finiteOr } from './util.js';

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

// game.json's "levels", each entry made safe: one without a scene file is left out, a missing
// name becomes "Level n", missing player values and rules take the manifest's own. An empty list
// (no "levels", or none usable) means a game of one level: the manifest itself.
export function readLevels(config) {
    const list = Array.isArray(config.levels) ? config.levels : [];
    const levels = [];
    for (const entry of list) {
        if (!isObject(entry) || typeof entry.scene !== 'string' || entry.scene === '') continue;
        levels.push({
            name: typeof entry.name === 'string' && entry.name !== '' ? entry.name : `Level ${levels.length + 1}`,
            scene: entry.scene,
            spawn: isObject(entry.spawn) ? entry.spawn : config.spawn,
            player: isObject(entry.player) ? entry.player : config.player,
            rules: isObject(entry.rules) ? entry.rules : config.rules,
        });
    }
    return levels;
}

function readStorage(key) {
    try {
        return window.localStorage.getItem(key);
    } catch {
        return null; // storage is off: progress lasts as long as the page
    }
}

function writeStorage(key, value) {
    try {
        window.localStorage.setItem(key, value);
    } catch {
        // storage is off or full: progress lasts as long as the page
    }
}

export class Progress {
    // title: the game's title; levels: readLevels's answer; gameId: game.json's "levelId", which
    // keeps the records of two games of one title apart (none: the title alone, as older builds).
    constructor(title, levels, gameId = null) {
        this.title = title;
        this.levels = levels;
        this.gameId = gameId;
        this.key = bestTimeKey(title, gameId).replace('orva.best.', 'orva.levels.');
        const stored = Number.parseInt(readStorage(this.key) ?? '', 10);
        this.unlockedCount = Number.isInteger(stored) ? Math.min(Math.max(stored, 1), levels.length) : 1;
    }

    // How many levels may be chosen, from the first: at least one.
    get unlocked() {
        return this.unlockedCount;
    }

    // Makes the levels up to `index` (0-based) choosable.
    unlock(index) {
        const count = Math.min(index + 1, this.levels.length);
        if (count <= this.unlockedCount) return;
        this.unlockedCount = count;
        writeStorage(this.key, String(count));
    }

    // The title the game's rules keep a level's best time under.
    levelTitle(index) {
        return `${this.title} / ${index + 1}. ${this.levels[index].name}`;
    }

    // The level's best time in seconds, or null when it has not been won here.
    best(index) {
        return finiteOr(Number.parseFloat(readStorage(bestTimeKey(this.levelTitle(index), this.gameId)) ?? ''), null);
    }
}

// Where a won level leads: the level its goal names (by name), else the next one; the list's
// length after the last.
export function nextLevel(levels, current, goalLevel) {
    if (typeof goalLevel === 'string' && goalLevel !== '') {
        const named = levels.findIndex((level) => level.name === goalLevel);
        if (named >= 0) return named;
    }
    return current + 1;
}
