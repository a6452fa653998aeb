// The page around the canvas: the start overlay with its status line and play button, and the
// messages shown over the game.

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

export function showOverlay() {
    overlay.classList.remove('hidden');
}

export function hideOverlay() {
    overlay.classList.add('hidden');
}

// Switches the help text and the play button to their touch-screen wording.
export function useTouchLayout() {
    document.body.classList.add('touch');
    document.getElementById('desktop-help').hidden = true;
    document.getElementById('touch-help').hidden = false;
    playButton.textContent = 'Tap to play';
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
