// The keys the player holds, in the heads-up display beside the other stats ("Keys: Red Key");
// hidden while none is held.

let label = null;
let shownVersion = -1;

// `version` changes whenever `names` does, so that an unchanged list costs nothing per frame.
export function showKeys(names, version) {
    if (version === shownVersion) return;
    shownVersion = version;
    const text = names.length > 0 ? 'Keys: ' + names.join(', ') : '';
    if (label === null) {
        const stats = document.getElementById('hud-stats');
        if (!stats) return;
        label = document.createElement('span');
        label.id = 'hud-keys';
        stats.appendChild(label);
    }
    label.hidden = text === '';
    label.textContent = text;
}
