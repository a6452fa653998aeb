// The page around the canvas: the start overlay with its status line and play button, and the
// heads-up display over the game (pickups, time, lives, messages, FPS). The HUD is page text, not
// drawn into the canvas, so it stays sharp at any size and screen readers can read it. Its
// elements are written only when their text changes.

export const overlay = document.getElementById('overlay');
export const statusLine = document.getElementById('status');
export const playButton = document.getElementById('play');

export function showError(message) {
    statusLine.textContent = message;
    statusLine.classList.add('error');
    statusLine.hidden = false;
    playButton.hidden = true;
    overlay.classList.remove('hidden');
}

// Runs each time the overlay comes up for a pause, so the menu can choose what it shows.
let overlayShown = () => {};
export function whenOverlayShows(listener) {
    overlayShown = listener;
}

export function showOverlay() {
    overlayShown();
    overlay.classList.remove('hidden');
}

export function hideOverlay() {
    overlay.classList.add('hidden');
}

// [SECTION] Touch wording
// Messages are written by the level's author with a keyboard in mind. On a touch screen the keys
// they name become the controls there are; the run key has none, so what it says is left out.
// A key counts as named where the words around it make it a key ("Space to jump", "press Space",
// "the Space key"), so that "Space Station" or "Escape the maze" stay as they are.
const PRESS = '(?:[Pp]ress|[Hh]it|[Hh]old|[Tt]ap|[Uu]se|[Ww]ith)\\s+';
function keyNamed(key) {
    const pressed = `(${PRESS})(?:the\\s+)?(?:${key})(?:\\s+key)?\\b`; // "press Space", keeping "press"
    const asKey = `(?:the\\s+)?(?:${key})\\s+key\\b`; // "the Space key"
    const before = `(?:the\\s+)?(?:${key})(?=\\s+to\\b|\\s*:)`; // "Space to jump", "Esc: pause"
    return new RegExp(`\\b(?:${pressed}|${asKey}|${before})`, 'g');
}
const TOUCH_NAMES = [
    [/\b(?:the\s+)?arrow\s+keys(?:\s*(?:\/|or|and)\s*WASD)?\b/gi, 'the left stick'],
    [/\bWASD(?:\s*(?:\/|or|and)\s*(?:the\s+)?arrow(?:\s+key)?s)?\b/g, 'the left stick'],
    [keyNamed('Space'), '$1the JUMP button'],
    [/\b(?:the\s+)?space\s?bar\b/gi, 'the JUMP button'],
    [keyNamed('Esc|Escape'), '$1the pause button'],
];
const RUN_KEY = keyNamed('Shift');
const CLAUSE_BREAK = /(,\s*(?:and\s+)?|;\s*|\s+and\s+)/;

// One sentence without the clauses that name the run key; empty when nothing else is left.
function withoutRunKey(sentence) {
    RUN_KEY.lastIndex = 0;
    if (!RUN_KEY.test(sentence)) return sentence;
    const parts = sentence.split(CLAUSE_BREAK); // clauses at even places, their breaks between
    const end = /[.!?]+$/.exec(sentence)?.[0] ?? '';
    let kept = '';
    for (let i = 0; i < parts.length; i += 2) {
        RUN_KEY.lastIndex = 0;
        if (RUN_KEY.test(parts[i])) continue;
        kept += (kept === '' ? '' : parts[i - 1]) + parts[i];
    }
    kept = kept.trim();
    if (kept === '') return '';
    return /[.!?]$/.test(kept) ? kept : kept + end;
}

export function touchWording(text) {
    const sentences = text.split(/(?<=[.!?])\s+/);
    const out = [];
    for (const sentence of sentences) {
        let s = withoutRunKey(sentence);
        if (s === '') continue;
        for (const [pattern, name] of TOUCH_NAMES) s = s.replace(pattern, name);
        if (/^[A-Z]/.test(sentence)) s = s.charAt(0).toUpperCase() + s.slice(1);
        out.push(s);
    }
    return out.join(' ');
}

let touchScreen = false;

// Switches the help text and the play button to their touch-screen wording.
export function useTouchLayout() {
    touchScreen = true;
    document.body.classList.add('touch');
    document.getElementById('desktop-help').hidden = true;
    document.getElementById('touch-help').hidden = false;
    playButton.textContent = 'Tap to play';
}

// Without pointer lock (refused, as in many portals' frames) the mouse looks only while a button is
// held: the help says so from then on, and the HUD says it once as play starts.
const DRAG_LOOK_HELP = 'Hold a mouse button and drag to look';
export function useDragLookHelp() {
    const look = document.getElementById('help-look');
    if (look.textContent === DRAG_LOOK_HELP) return;
    look.textContent = DRAG_LOOK_HELP;
    hud.flash(DRAG_LOOK_HELP);
}

// The title is on the page already; without one the status line says the game is ready.
export function showReady(title) {
    if (typeof title === 'string' && title !== '') {
        statusLine.textContent = '';
        statusLine.hidden = true;
    } else {
        statusLine.textContent = 'Ready';
    }
    playButton.hidden = false;
}

const hudPickups = document.getElementById('hud-pickups');
const hudTime = document.getElementById('hud-time');
const hudLives = document.getElementById('hud-lives');
const hudMessage = document.getElementById('hud-message');
const hudFlash = document.getElementById('hud-flash');
const hudFps = document.getElementById('hud-fps');

const FLASH_SECONDS = 1.6;

function setText(element, text) {
    const hidden = text === null || text === '';
    if (element.hidden !== hidden) element.hidden = hidden;
    if (!hidden && element.textContent !== text) element.textContent = text;
}

// m:ss.t, or h:mm:ss.t past an hour.
export function formatTime(seconds) {
    const tenths = Math.floor(Math.max(0, seconds) * 10);
    const s = Math.floor(tenths / 10);
    const minutes = Math.floor(s / 60);
    const rest = `${String(s % 60).padStart(2, '0')}.${tenths % 10}`;
    if (minutes < 60) return `${minutes}:${rest}`;
    return `${Math.floor(minutes / 60)}:${String(minutes % 60).padStart(2, '0')}:${rest}`;
}

let flashUntil = 0;
let fpsFrames = 0;
let fpsSince = -1;

export const hud = {
    // stats: { pickups: "collected / total" or null, time: seconds, lives: number or null }; null
    // hides that part.
    setStats({ pickups, time, lives }) {
        setText(hudPickups, pickups === null ? null : `Pickups ${pickups}`);
        setText(hudTime, `Time ${formatTime(time)}`);
        setText(hudLives, lives === null ? null : `Lives ${lives}`);
    },
    // The text of the message volume the player is in; empty hides it.
    showMessage(text) {
        setText(hudMessage, touchScreen && text ? touchWording(text) : text);
    },
    // A short notice ("Checkpoint", "Collect 2 more") for a moment; repeating it keeps it up.
    flash(text) {
        setText(hudFlash, text);
        flashUntil = performance.now() / 1000 + FLASH_SECONDS;
    },
    // Once per drawn frame: ends a notice whose time is up and counts frames for the FPS display.
    tick(seconds, showFps) {
        if (!hudFlash.hidden && seconds > flashUntil) hudFlash.hidden = true;
        if (!showFps) {
            if (!hudFps.hidden) hudFps.hidden = true;
            fpsSince = -1;
            return;
        }
        if (fpsSince < 0) {
            fpsSince = seconds;
            fpsFrames = 0;
            setText(hudFps, 'FPS …');
            return;
        }
        fpsFrames++;
        if (seconds - fpsSince >= 0.5) {
            setText(hudFps, `FPS ${Math.round(fpsFrames / (seconds - fpsSince))}`);
            fpsSince = seconds;
            fpsFrames = 0;
        }
    },
};
