// The menus on the overlay: the pause menu (Resume, Restart, Settings), the settings panel and the
// end screens ("Play again" after a win, "Try again" after a loss). Each view is a block of the
// overlay; one shows at a time.

import { formatTime, overlay, playButton, statusLine } from './hud.js';
import { changeSetting, settings } from './settings.js';

const byId = (id) => document.getElementById(id);
const views = {
    pause: byId('pause-menu'),
    settings: byId('settings'),
    end: byId('end-screen'),
    title: byId('title-menu'),
    levels: byId('level-list'),
};
const help = [byId('desktop-help'), byId('touch-help')];
let helpShown = null; // which help line this device shows, remembered when the menus hide both

// The settings panel's controls: element id, setting, and how the control shows the value.
const CONTROLS = [
    ['setting-sensitivity', 'lookSensitivity', 'range', (v) => `${v.toFixed(1)}×`],
    ['setting-invert-y', 'invertY', 'checkbox', null],
    ['setting-fov', 'fov', 'range', (v) => `${Math.round(v)}°`],
    ['setting-volume', 'volume', 'range', (v) => `${Math.round(v * 100)} %`, 100],
    ['setting-show-fps', 'showFps', 'checkbox', null],
];

// Shows one view of the overlay ('pause', 'settings', 'end', 'title', 'levels' or 'start').
export function show(view) {
    if (helpShown === null) helpShown = help.find((element) => !element.hidden) ?? null;
    for (const [name, element] of Object.entries(views)) element.hidden = name !== view;
    const start = view === 'start';
    for (const element of help) element.hidden = !(start || view === 'pause') || element !== helpShown;
    if (!start) {
        playButton.hidden = true;
        statusLine.hidden = true;
    }
}

function fillSettings() {
    for (const [id, name, type, label, scale = 1] of CONTROLS) {
        const control = byId(id);
        if (type === 'checkbox') control.checked = settings[name];
        else control.value = String(settings[name] * scale);
        const output = byId(id + '-value');
        if (output && label) output.textContent = label(settings[name]);
    }
}

// game: the Game (its restart plays on); play(): resume or start playing (pointer lock needs the
// click's user gesture, so the buttons call it straight from their handlers).
// endAction(): the end screen's button (by default the game's restart).
export function installMenus(game, play, endAction = () => game.restart()) {
    byId('resume').addEventListener('click', (e) => {
        e.stopPropagation();
        play();
    });
    byId('restart').addEventListener('click', (e) => {
        e.stopPropagation();
        game.restart(); // and plays on
    });
    byId('open-settings').addEventListener('click', (e) => {
        e.stopPropagation();
        fillSettings();
        show('settings');
    });
    byId('close-settings').addEventListener('click', (e) => {
        e.stopPropagation();
        show('pause');
    });
    byId('end-action').addEventListener('click', (e) => {
        e.stopPropagation();
        endAction();
    });
    for (const [id, name, type, label, scale = 1] of CONTROLS) {
        const control = byId(id);
        control.addEventListener('input', () => {
            changeSetting(name, type === 'checkbox' ? control.checked : Number(control.value) / scale);
            const output = byId(id + '-value');
            if (output && label) output.textContent = label(settings[name]);
        });
    }
    // Clicks inside a menu stay there; a click on the dimmed page around it resumes.
    for (const view of Object.values(views)) view.addEventListener('click', (e) => e.stopPropagation());
}

// The view for a pause: the settings panel stays open if it was.
export function showPauseMenu() {
    if (views.settings.hidden) show('pause');
}

export function showEndScreen(result) {
    const won = result.outcome === 'won';
    byId('end-heading').textContent = result.heading;
    // A timed level shows the time left, as its HUD counted down, and its best as the most left;
    // the end of a game of levels shows the time of the whole run.
    const timed = result.timeLeft !== null && result.timeLeft !== undefined;
    if (typeof result.total === 'number') byId('end-time').textContent = `Total time ${formatTime(result.total)}`;
    else byId('end-time').textContent = timed ? `Time left ${formatTime(result.timeLeft)}` : `Time ${formatTime(result.time)}`;
    const best = byId('end-best');
    best.hidden = !won || typeof result.best !== 'number';
    if (!best.hidden) {
        const shown = timed ? `Best ${formatTime(Math.max(0, result.timeLimit - result.best))} left` : `Best ${formatTime(result.best)}`;
        best.textContent = result.newBest ? `${shown} (new best!)` : shown;
    }
    byId('end-action').textContent = result.actionText ?? (won ? 'Play again' : 'Try again');
    byId('end-screen').dataset.outcome = result.outcome;
    show('end');
    overlay.classList.remove('hidden');
}
