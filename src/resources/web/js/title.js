// The title screen of a game of several levels: the game's title with "Play" and "Levels". The
// level list shows every level with its best time; only unlocked ones can be chosen.

import { formatTime, overlay } from './hud.js';
import { show } from './menu.js';

const byId = (id) => document.getElementById(id);

function fillLevelList(levels, progress, start) {
    const list = byId('level-buttons');
    list.replaceChildren();
    levels.forEach((level, index) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.level = String(index);
        const locked = index >= progress.unlocked;
        button.disabled = locked;
        const best = progress.best(index);
        button.append(`${index + 1}. ${level.name}`);
        const note = document.createElement('span');
        note.className = 'level-best';
        note.textContent = locked ? 'Locked' : best === null ? '' : `Best ${formatTime(best)}`;
        button.append(note);
        button.addEventListener('click', (e) => {
            e.stopPropagation();
            if (index < progress.unlocked) start(index);
        });
        list.append(button);
    });
}

// levels: readLevels's answer; progress: a Progress; start(index): plays that level.
export function installTitleScreen(levels, progress, start) {
    byId('title-play').addEventListener('click', (e) => {
        e.stopPropagation();
        start(0);
    });
    byId('title-levels').addEventListener('click', (e) => {
        e.stopPropagation();
        fillLevelList(levels, progress, start);
        show('levels');
    });
    byId('close-levels').addEventListener('click', (e) => {
        e.stopPropagation();
        show('title');
    });
}

export function showTitleScreen() {
    show('title');
    overlay.classList.remove('hidden');
}
