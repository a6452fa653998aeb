// Page load of a published level against the plain build of the same scene (player_bench.mjs
// runs it). bench/publish_levels writes the 1001 x 1001 vertex grid with one texture as the plain
// build of before, the compressed build folder, the zip and the single page. Each is loaded in
// turn, from navigation to the play call, the way a player gets it:
//   - plain build and compressed build folder, served by orva --serve (the local server, ORVA_EXE);
//   - the zip, unpacked and served by a plain static server that is not ours (no gzip);
//   - the single page, opened from disk as a file:// URL.
// For each, the main thread's longest task is reported too, overall and before the scene's bytes
// were all in (what the page's own loading costs, before the level is parsed).
// The machine is shared with other work, so the variants are interleaved (each round starts with
// the next one) and every round sees the same load; medians and the spread are reported.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { waitForReady } from '../../tests/web/support/browser.mjs';
import { repoRoot } from '../../tests/web/support/build-folder.mjs';
import { orvaExe, serveWithOrva } from '../../tests/web/support/orva-program.mjs';
import { serveFolder } from '../../tests/web/support/server.mjs';
import { readZip, unpackZip } from '../../tests/web/support/zip.mjs';

const levelsTool = process.env.ORVA_PUBLISH_LEVELS || path.join(repoRoot, 'build', 'bench', 'bench', 'orva_publish_levels');
const rounds = Number(process.env.ORVA_PUBLISH_ROUNDS || 7);

// From navigation to the play call (ms), and the main thread's longest task (Chromium's Long Tasks
// entries) in that time and before the scene's bytes were all in (the loading bar at 100 %: all
// received for a served build, all decoded for the single page); the level's parse and the
// collision structure's build come after that and are the same for every variant.
export async function measureLoad(browser, url) {
    const page = await browser.newPage({ viewport: { width: 640, height: 360 } });
    await page.addInitScript(() => {
        window.longTasks = [];
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) window.longTasks.push({ start: entry.startTime, duration: entry.duration });
        }).observe({ type: 'longtask', buffered: true });
        document.addEventListener('DOMContentLoaded', () => {
            const play = document.getElementById('play');
            new MutationObserver(() => {
                if (!play.hidden && window.readyAt === undefined) window.readyAt = performance.now();
            }).observe(play, { attributes: true });
            const bar = document.getElementById('progress');
            new MutationObserver(() => {
                if (bar.getAttribute('aria-valuenow') === '100' && window.bytesInAt === undefined) window.bytesInAt = performance.now();
            }).observe(bar, { attributes: true, attributeFilter: ['aria-valuenow'] });
        });
    });
    await page.goto(url);
    await waitForReady(page, 300000);
    const result = await page.evaluate(() => {
        // Tasks that ended by then: the task that takes in the last bytes goes on to parse the level.
        const longest = (by) =>
            Math.max(0, ...window.longTasks.filter((task) => task.start + task.duration <= by).map((task) => task.duration));
        return {
            ready: window.readyAt,
            longestTask: longest(window.readyAt),
            longestLoadingTask: longest(window.bytesInAt ?? window.readyAt),
        };
    });
    await page.close();
    return result;
}

export async function comparePublishedLoad(browser, root, median) {
    if (!orvaExe || !fs.existsSync(levelsTool)) {
        return [`published level: skipped (set ORVA_EXE and build ${path.relative(repoRoot, levelsTool)})`];
    }
    const folder = path.join(root, 'published');
    const made = spawnSync(levelsTool, [folder], { encoding: 'utf8', timeout: 600000 });
    if (made.status !== 0) throw new Error(`orva_publish_levels failed: ${made.stderr}`);
    unpackZip(readZip(fs.readFileSync(path.join(folder, 'level.zip'))), path.join(folder, 'zip'));
    const megabytes = (file) => (fs.statSync(path.join(folder, file)).size / 1e6).toFixed(1);

    const orva = await serveWithOrva(folder);
    const plainServer = await serveFolder(folder);
    const variants = [
        { name: 'plain build, orva server', url: orva.url + 'plain/', size: `scene.glb ${megabytes('plain/scene.glb')} MB` },
        { name: 'build folder, orva server', url: orva.url + 'package/', size: `scene.glb ${megabytes('package/scene.glb')} MB` },
        { name: 'zip unpacked, static server', url: plainServer.url + 'zip/', size: `zip ${megabytes('level.zip')} MB` },
        { name: 'single page, file://', url: pathToFileURL(path.join(folder, 'level.html')).href, size: `${megabytes('level.html')} MB` },
    ];
    const times = variants.map(() => []);
    const tasks = variants.map(() => []);
    const loadingTasks = variants.map(() => []);
    try {
        for (let round = 0; round < rounds; round++) {
            for (let k = 0; k < variants.length; k++) {
                const i = (round + k) % variants.length;
                const load = await measureLoad(browser, variants[i].url);
                times[i].push(load.ready);
                tasks[i].push(load.longestTask);
                loadingTasks[i].push(load.longestLoadingTask);
            }
        }
    } finally {
        await orva.close();
        await plainServer.close();
    }
    const lines = [`published level, 2 M triangles and one texture, from navigation to the play call, ${rounds} interleaved rounds:`];
    variants.forEach((variant, i) => {
        const sorted = [...times[i]].sort((a, b) => a - b);
        // The load of the machine changes from round to round more than between the variants of
        // one round, so each round's difference to the plain build is the steadier comparison.
        const paired = i === 0 ? '' : `, minus the plain build in the same round: median ${median(
            times[i].map((t, round) => t - times[0][round])
        ).toFixed(0)} ms`;
        lines.push(
            `  ${variant.name} (${variant.size}): median ${median(sorted).toFixed(0)} ms, ` +
                `min ${sorted[0].toFixed(0)}, max ${sorted.at(-1).toFixed(0)}${paired} ` +
                `(runs: ${times[i].map((t) => t.toFixed(0)).join(', ')})`
        );
        lines.push(
            `    longest main-thread task: median ${median(tasks[i]).toFixed(0)} ms; ` +
                `before the scene's bytes were all in: median ${median(loadingTasks[i]).toFixed(0)} ms ` +
                `(runs: ${loadingTasks[i].map((t) => t.toFixed(0)).join(', ')})`
        );
    });
    return lines;
}

// Run alone: `ORVA_EXE=build/debug/src/orva node bench/web/publish_load.mjs`.
if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
    const { launchBrowser } = await import('../../tests/web/support/browser.mjs');
    const os = await import('node:os');
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'orva-publish-bench-'));
    const browser = await launchBrowser();
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    try {
        console.log((await comparePublishedLoad(browser, root, median)).join('\n'));
    } finally {
        await browser.close();
        fs.rmSync(root, { recursive: true, force: true });
    }
}
