// Page load of a published level against the plain build of the same scene (player_bench.mjs
// runs it). bench/publish_levels writes both builds of the 1001 x 1001 vertex grid with one
// texture; orva --serve (the local server, ORVA_EXE) serves them, and each is loaded in turn,
// seven times, from navigation to the play call.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { waitForReady } from '../../tests/web/support/browser.mjs';
import { repoRoot } from '../../tests/web/support/build-folder.mjs';
import { orvaExe, serveWithOrva } from '../../tests/web/support/orva-program.mjs';

const levelsTool = process.env.ORVA_PUBLISH_LEVELS || path.join(repoRoot, 'build', 'bench', 'bench', 'orva_publish_levels');

async function loadTime(browser, url) {
    const page = await browser.newPage({ viewport: { width: 640, height: 360 } });
    await page.addInitScript(() => {
        document.addEventListener('DOMContentLoaded', () => {
            const play = document.getElementById('play');
            new MutationObserver(() => {
                if (!play.hidden && window.readyAt === undefined) window.readyAt = performance.now();
            }).observe(play, { attributes: true });
        });
    });
    await page.goto(url);
    await waitForReady(page, 300000);
    const ready = await page.evaluate(() => window.readyAt);
    await page.close();
    return ready;
}

export async function comparePublishedLoad(browser, root, median) {
    if (!orvaExe || !fs.existsSync(levelsTool)) {
        return [`published level: skipped (set ORVA_EXE and build ${path.relative(repoRoot, levelsTool)})`];
    }
    const folder = path.join(root, 'published');
    const made = spawnSync(levelsTool, [folder], { encoding: 'utf8', timeout: 600000 });
    if (made.status !== 0) throw new Error(`orva_publish_levels failed: ${made.stderr}`);
    const size = (name) => fs.statSync(path.join(folder, name, 'scene.glb')).size / 1e6;
    const server = await serveWithOrva(folder);
    const times = { plain: [], package: [] };
    try {
        for (let run = 0; run < 7; run++) {
            for (const name of ['plain', 'package']) times[name].push(await loadTime(browser, server.url + name + '/'));
        }
    } finally {
        await server.close();
    }
    return [
        `published level, 2 M triangles and one texture, served by orva: plain build (scene.glb ${size('plain').toFixed(1)} MB) ` +
            `median ${median(times.plain).toFixed(0)} ms, package (scene.glb ${size('package').toFixed(1)} MB) ` +
            `median ${median(times.package).toFixed(0)} ms from navigation to the play call ` +
            `(runs: ${times.plain.map((t) => t.toFixed(0)).join(', ')} / ${times.package.map((t) => t.toFixed(0)).join(', ')})`,
    ];
}
