// Reading the zips that `orva --package-web` writes, without an unzip program.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// A zip reader of our own, for the tests and the load benchmark: the central directory, then each
// entry stored or deflated. Returns [{ name, data }] in directory order.
export function readZip(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = bytes.length - 22;
    while (end >= 0 && view.getUint32(end, true) !== 0x06054b50) end--;
    assert.ok(end >= 0, 'end of central directory found');
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    const entries = [];
    for (let i = 0; i < count; i++) {
        assert.equal(view.getUint32(at, true), 0x02014b50, 'central directory entry');
        const method = view.getUint16(at + 10, true);
        const compressed = view.getUint32(at + 20, true);
        const nameLength = view.getUint16(at + 28, true);
        const extraLength = view.getUint16(at + 30, true);
        const commentLength = view.getUint16(at + 32, true);
        const local = view.getUint32(at + 42, true);
        const name = bytes.subarray(at + 46, at + 46 + nameLength).toString('utf8');
        const dataAt = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
        const raw = bytes.subarray(dataAt, dataAt + compressed);
        entries.push({ name, data: method === 0 ? Buffer.from(raw) : zlib.inflateRawSync(raw) });
        at += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}

// Writes the entries of readZip into `folder` (created), each under its own relative name.
export function unpackZip(entries, folder) {
    for (const { name, data } of entries) {
        const target = path.resolve(folder, name);
        assert.ok(target.startsWith(path.resolve(folder) + path.sep), `${name} stays inside the folder`);
        fs.mkdirSync(path.dirname(target), { recursive: true });
        fs.writeFileSync(target, data);
    }
}
