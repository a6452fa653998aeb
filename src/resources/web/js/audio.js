// Sound effects made in code with the Web Audio API: no sound files. Browsers let a page make
// sound only after the user has pressed something, so the audio context is created on the first
// key, click or touch; until then, and where Web Audio is missing, playing a sound does nothing.

import { settings, onSettingChange } from './settings.js';

// Each sound: notes of [wave, start frequency Hz, end frequency Hz, start s, length s, loudness].
const SOUNDS = {
    pickup: [['square', 880, 880, 0, 0.07, 0.18], ['square', 1320, 1320, 0.07, 0.12, 0.18]],
    jump: [['triangle', 300, 620, 0, 0.14, 0.3]],
    land: [['sine', 140, 60, 0, 0.12, 0.45]],
    hazard: [['sawtooth', 420, 90, 0, 0.45, 0.25]],
    checkpoint: [['triangle', 660, 660, 0, 0.1, 0.3], ['triangle', 990, 990, 0.1, 0.18, 0.3]],
    win: [
        ['triangle', 523, 523, 0, 0.14, 0.3],
        ['triangle', 659, 659, 0.14, 0.14, 0.3],
        ['triangle', 784, 784, 0.28, 0.14, 0.3],
        ['triangle', 1047, 1047, 0.42, 0.4, 0.3],
    ],
    lose: [['sawtooth', 392, 370, 0, 0.25, 0.2], ['sawtooth', 330, 311, 0.25, 0.25, 0.2], ['sawtooth', 262, 196, 0.5, 0.6, 0.2]],
};

let context = null;
let master = null;

// The names of the sounds started so far, newest last (kept short), for tests and tools.
export const soundLog = [];

function unlock() {
    if (context !== null) {
        if (context.state === 'suspended') context.resume().catch(() => {});
        return;
    }
    const AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType) return;
    try {
        context = new AudioContextType();
        master = context.createGain();
        master.gain.value = settings.volume;
        master.connect(context.destination);
    } catch {
        context = null; // no sound on this device
    }
}

export function installAudio() {
    for (const type of ['pointerdown', 'keydown', 'touchend']) window.addEventListener(type, unlock, true);
    onSettingChange((name, value) => {
        if (name === 'volume' && master !== null) master.gain.value = value;
    });
}

export function playSound(name) {
    const notes = SOUNDS[name];
    if (!notes || context === null || context.state !== 'running' || settings.volume <= 0) return;
    soundLog.push(name);
    if (soundLog.length > 32) soundLog.shift();
    const now = context.currentTime;
    for (const [wave, from, to, start, length, loudness] of notes) {
        const oscillator = context.createOscillator();
        const gain = context.createGain();
        oscillator.type = wave;
        oscillator.frequency.setValueAtTime(from, now + start);
        if (to !== from) oscillator.frequency.exponentialRampToValueAtTime(to, now + start + length);
        // A short attack and an exponential release keep the notes free of clicks.
        gain.gain.setValueAtTime(0.0001, now + start);
        gain.gain.exponentialRampToValueAtTime(loudness, now + start + 0.01);
        gain.gain.exponentialRampToValueAtTime(0.0001, now + start + length);
        oscillator.connect(gain).connect(master);
        oscillator.start(now + start);
        oscillator.stop(now + start + length + 0.02);
    }
}
