// Keyboard, mouse and touch input: what the devices reported since the last frame, and the
// switch between playing (pointer locked, overlay hidden) and paused. The gamepad (gamepad.js)
// writes into the same state.

import { hideOverlay, showOverlay, useDragLookHelp } from './hud.js';

export const MOUSE_SENSITIVITY = 0.0022; // radians per pixel
const TOUCH_SENSITIVITY = 0.005; // radians per pixel of a touch drag

const joystick = document.getElementById('joystick');
const joystickKnob = document.getElementById('joystick-knob');
const jumpButton = document.getElementById('jump');
const useButton = document.getElementById('use');
const pauseButton = document.getElementById('pause-button');

// What the devices reported since the last frame; the player consumes the look deltas and the
// queued jump once per frame.
export const input = {
    keys: new Set(), // KeyboardEvent.code names held down
    moveX: 0, // joystick, -1..1, right positive
    moveY: 0, // joystick, -1..1, forward positive
    padX: 0, // gamepad left stick, -1..1, right positive
    padY: 0, // gamepad left stick, -1..1, forward positive
    padRun: false, // gamepad: a stick was pressed to run
    lookDX: 0, // pixels since the last frame
    lookDY: 0,
    jumpQueued: false,
    useHeld: false, // the touch layout's use button is down (the keyboard's E is in `keys`)
    useQueued: false, // E or the use button went down since the rules last looked: a tap between frames counts
    active: false, // playing: the overlay is hidden and the player updates
};

export const isTouch = window.matchMedia('(pointer: coarse)').matches || 'ontouchstart' in window;

let pointerLocked = false;
let dragLook = false; // pointer lock was refused: look while a mouse button is held
let mouseDragging = false;
let joystickPointer = null;
let lookPointer = null;
let lookX = 0;
let lookY = 0;

// May the player start or resume now? The game says no while it is loading or over.
let canPlay = () => true;
export function setPlayGate(gate) {
    canPlay = gate;
}

export function pause() {
    input.active = false;
    input.keys.clear();
    input.jumpQueued = false;
    input.useHeld = false;
    input.useQueued = false;
    if (pointerLocked && document.pointerLockElement === document.body) {
        try {
            document.exitPointerLock();
        } catch {
            // the lock is gone already
        }
    }
    showOverlay();
}

// Stops input without showing the pause menu (the game is over and shows its own screen).
export function stopPlaying() {
    input.active = false;
    input.keys.clear();
    input.jumpQueued = false;
    input.useHeld = false;
    input.useQueued = false;
    if (document.pointerLockElement === document.body) {
        try {
            document.exitPointerLock();
        } catch {
            // the lock is gone already
        }
    }
}

function startDragLook() {
    if (pointerLocked || !canPlay()) return;
    dragLook = true;
    input.active = true;
    hideOverlay();
    useDragLookHelp();
}

export function startPlaying() {
    if (!canPlay()) return;
    if (isTouch) {
        input.active = true;
        hideOverlay();
        try {
            const request = document.documentElement.requestFullscreen?.();
            if (request && typeof request.catch === 'function') request.catch(() => {});
        } catch {
            // full screen is a nicety
        }
        return;
    }
    try {
        const request = document.body.requestPointerLock();
        if (request && typeof request.catch === 'function') request.catch(startDragLook);
    } catch {
        startDragLook();
    }
}

export function installInputHandlers() {
    window.addEventListener('keydown', (e) => {
        input.keys.add(e.code);
        if (e.code === 'Space') {
            e.preventDefault();
            if (!e.repeat && input.active) input.jumpQueued = true;
        }
        if (e.code === 'KeyE' && !e.repeat && input.active) input.useQueued = true;
        // Without pointer lock the browser keeps Esc for itself; pause here instead.
        if (e.code === 'Escape' && !pointerLocked && input.active) pause();
    });
    window.addEventListener('keyup', (e) => input.keys.delete(e.code));
    window.addEventListener('blur', () => input.keys.clear());

    document.addEventListener('pointerlockchange', () => {
        if (document.pointerLockElement === document.body) {
            pointerLocked = true;
            dragLook = false;
            if (!canPlay()) {
                stopPlaying();
                return;
            }
            input.active = true;
            hideOverlay();
        } else if (pointerLocked) {
            pointerLocked = false;
            if (input.active) pause();
        }
    });
    document.addEventListener('pointerlockerror', startDragLook);

    if (!isTouch) {
        window.addEventListener('mousedown', () => { mouseDragging = true; });
        window.addEventListener('mouseup', () => { mouseDragging = false; });
        window.addEventListener('mousemove', (e) => {
            if (!input.active) return;
            if (pointerLocked || (dragLook && mouseDragging)) {
                input.lookDX += e.movementX;
                input.lookDY += e.movementY;
            }
        });
        return;
    }

    const updateStick = (e) => {
        const rect = joystick.getBoundingClientRect();
        const radius = rect.width / 2;
        const max = 0.75 * radius;
        let dx = e.clientX - (rect.left + radius);
        let dy = e.clientY - (rect.top + rect.height / 2);
        const length = Math.hypot(dx, dy);
        if (length > max) {
            dx *= max / length;
            dy *= max / length;
        }
        joystickKnob.style.transform = `translate(${dx}px, ${dy}px)`;
        input.moveX = max > 0 ? dx / max : 0;
        input.moveY = max > 0 ? -dy / max : 0;
    };
    const releaseStick = (e) => {
        if (e.pointerId !== joystickPointer) return;
        joystickPointer = null;
        input.moveX = 0;
        input.moveY = 0;
        joystickKnob.style.transform = '';
    };
    joystick.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        joystickPointer = e.pointerId;
        try {
            joystick.setPointerCapture(e.pointerId);
        } catch {
            // capture is a nicety: moves still arrive while the finger stays on the stick
        }
        updateStick(e);
    });
    joystick.addEventListener('pointermove', (e) => {
        if (e.pointerId === joystickPointer) updateStick(e);
    });
    joystick.addEventListener('pointerup', releaseStick);
    joystick.addEventListener('pointercancel', releaseStick);

    jumpButton.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        e.stopPropagation();
        if (input.active) input.jumpQueued = true;
        jumpButton.classList.add('pressed');
    });
    const releaseJump = () => jumpButton.classList.remove('pressed');
    // On click, not on pointer down: the overlay that a pause shows would otherwise take the
    // tap's click and resume at once.
    pauseButton.addEventListener('click', (e) => {
        e.stopPropagation();
        if (input.active) pause();
    });
    jumpButton.addEventListener('pointerup', releaseJump);
    jumpButton.addEventListener('pointercancel', releaseJump);

    useButton.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        e.stopPropagation();
        if (input.active) input.useHeld = input.useQueued = true;
        useButton.classList.add('pressed');
    });
    const releaseUse = () => {
        input.useHeld = false;
        useButton.classList.remove('pressed');
    };
    useButton.addEventListener('pointerup', releaseUse);
    useButton.addEventListener('pointercancel', releaseUse);

    window.addEventListener('pointerdown', (e) => {
        if (!input.active || e.pointerType === 'mouse' || lookPointer !== null) return;
        if (joystick.contains(e.target) || jumpButton.contains(e.target) || useButton.contains(e.target)) return;
        if (pauseButton.contains(e.target)) return;
        lookPointer = e.pointerId;
        lookX = e.clientX;
        lookY = e.clientY;
    });
    window.addEventListener('pointermove', (e) => {
        if (e.pointerId !== lookPointer) return;
        const scale = TOUCH_SENSITIVITY / MOUSE_SENSITIVITY;
        input.lookDX += (e.clientX - lookX) * scale;
        input.lookDY += (e.clientY - lookY) * scale;
        lookX = e.clientX;
        lookY = e.clientY;
    });
    const releaseLook = (e) => {
        if (e.pointerId === lookPointer) lookPointer = null;
    };
    window.addEventListener('pointerup', releaseLook);
    window.addEventListener('pointercancel', releaseLook);
}
