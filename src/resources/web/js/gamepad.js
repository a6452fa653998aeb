// Gamepads with the standard mapping: left stick moves, right stick looks, A jumps, a stick press
// runs (until the left stick comes back to rest), Start pauses and resumes. Pads are polled once
// per frame, so one plugged in or pulled out while the game runs is picked up by the next frame.

import { input, MOUSE_SENSITIVITY } from './input.js';

const DEAD_ZONE = 0.2; // stick deflection below this is rest
const LOOK_SPEED = 2.8; // radians per second at full right-stick deflection
const BUTTON_A = 0;
const BUTTON_LEFT_STICK = 10;
const BUTTON_RIGHT_STICK = 11;
const BUTTON_START = 9;

let previous = { index: -1, a: false, start: false };
const stick = { x: 0, y: 0 };

// Radial dead zone, the rest rescaled to 0..1 so small deflections still move slowly.
function readStick(pad, xAxis, yAxis) {
    const x = Number(pad.axes[xAxis]) || 0;
    const y = Number(pad.axes[yAxis]) || 0;
    const length = Math.hypot(x, y);
    if (length < DEAD_ZONE) {
        stick.x = 0;
        stick.y = 0;
        return stick;
    }
    const scale = Math.min(1, (length - DEAD_ZONE) / (1 - DEAD_ZONE)) / length;
    stick.x = x * scale;
    stick.y = y * scale;
    return stick;
}

const pressed = (pad, button) => {
    const b = pad.buttons[button];
    return b !== undefined && b !== null && (typeof b === 'object' ? b.pressed === true : b === 1);
};

// The first connected pad, one with the standard mapping preferred; null when there is none.
function activePad() {
    let pads;
    try {
        pads = navigator.getGamepads ? navigator.getGamepads() : [];
    } catch {
        return null; // gamepads are not allowed on this page
    }
    let fallback = null;
    for (const pad of pads ?? []) {
        if (!pad || pad.connected === false || !pad.axes || !pad.buttons) continue;
        if (pad.mapping === 'standard') return pad;
        if (fallback === null) fallback = pad;
    }
    return fallback;
}

// Reads the pad into `input`; dt is the frame's length in seconds. onStart runs when Start is
// pressed (not held).
export function pollGamepad(dt, onStart) {
    const pad = activePad();
    if (pad === null) {
        input.padX = 0;
        input.padY = 0;
        input.padRun = false;
        previous = { index: -1, a: false, start: false };
        return;
    }
    // A different pad starts with no buttons held, so a button held while plugging in does not fire.
    if (pad.index !== previous.index) previous = { index: pad.index, a: pressed(pad, BUTTON_A), start: pressed(pad, BUTTON_START) };

    const move = readStick(pad, 0, 1);
    input.padX = input.active ? move.x : 0;
    input.padY = input.active ? -move.y : 0;
    if (pressed(pad, BUTTON_LEFT_STICK) || pressed(pad, BUTTON_RIGHT_STICK)) input.padRun = true;
    else if (move.x === 0 && move.y === 0) input.padRun = false;

    const look = readStick(pad, 2, 3);
    if (input.active) {
        // In mouse pixels, so the look sensitivity setting applies alike.
        input.lookDX += (look.x * LOOK_SPEED * dt) / MOUSE_SENSITIVITY;
        input.lookDY += (look.y * LOOK_SPEED * dt) / MOUSE_SENSITIVITY;
    }

    const a = pressed(pad, BUTTON_A);
    if (a && !previous.a && input.active) input.jumpQueued = true;
    const start = pressed(pad, BUTTON_START);
    if (start && !previous.start) onStart();
    previous.a = a;
    previous.start = start;
}

