// Drives the Wi-Fi transfer page in headless chromium against a running web file manager.
//
//   node webFileManager.test.mjs --server <test server program>   (starts it over a fresh vault)
//   node webFileManager.test.mjs --url http://127.0.0.1:<port>/ [--home <vault home>]
//
// The test server seeds the vault with Pictures/Holiday/beach.jpg, Text/MARKUP_NAME, a text file
// whose name holds quotes and markup, and a file SAME_NAME in both Text and URLAUB with the
// contents below, and prints "listening on 127.0.0.1:<port>" once it serves.
//
// Screenshots of the two windows go to the folder in QV_E2E_SCREENSHOTS when it is set.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { request as httpRequest } from 'node:http';
import { mkdtempSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { deflateSync } from 'node:zlib';
import { launchBrowser } from './browser.mjs';

const STEP_TIMEOUT_MS = 10_000;
const SERVER_START_TIMEOUT_MS = 15_000;
const MARKUP_NAME = `<img src=x onerror="document.title='injected'"> it's.txt`;
const URLAUB = 'Urlaub 🏖️ 2026';
const SAME_NAME = 'emoji-crlf.txt';
const URLAUB_CONTENT = 'Urlaub\r\n🏖️ am Meer\r\n';
const TEXT_CONTENT = 'Text\r\n📄 im Ordner Text\r\n';

function option(name) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
}

// A small real PNG, so the server can make its thumbnail.
function makePng(width, height, rgb) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc32 = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // truecolour
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array(width).fill(rgb).flat())]);
  const pixels = Buffer.concat(Array(height).fill(row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(pixels)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// A PDF large enough to arrive in several body chunks, holding every byte value and lines that
// look like the start of a multipart delimiter, so the stored copy must match byte for byte.
function makePdf() {
  const parts = [Buffer.from('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n', 'latin1')];
  for (let i = 0; i < 120; i++) {
    parts.push(Buffer.from(`\r\n--not-the-boundary ${i}\r\n`, 'latin1'));
    parts.push(Buffer.from(Array.from({ length: 256 }, (_, b) => b)));
  }
  parts.push(Buffer.from('\n%%EOF\n', 'latin1'));
  return Buffer.concat(parts);
}

async function startServer(program, home) {
  const child = spawn(program, [home], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the test server did not start')), SERVER_START_TIMEOUT_MS);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error('the test server ended early: ' + code));
    });
    lines.on('line', (line) => {
      const match = /listening on (127\.0\.0\.1:\d+)/.exec(line);
      if (match) {
        clearTimeout(timer);
        resolve(`http://${match[1]}/`);
      }
    });
  });
  return {
    url,
    // A line of the test server's control protocol ("disk-full"), answered once it took effect.
    send(line) {
      return new Promise((resolve) => {
        const onLine = (answer) => {
          if (answer !== 'done ' + line) return;
          lines.off('line', onLine);
          resolve();
        };
        lines.on('line', onLine);
        child.stdin.write(line + '\n');
      });
    },
    stop() {
      if (child.exitCode === null) child.kill('SIGTERM');
      return new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', resolve)));
    },
  };
}

// What the page shows: the folder in the location line and the rows.
async function shown(page) {
  return page.evaluate(() => ({
    folder: document.querySelector('#location .folder-name')?.textContent ?? null,
    rows: Array.from(document.querySelectorAll('#item-rows tr')).map((row) => ({
      name: row.dataset.name,
      kind: row.classList.contains('folder-row') ? 'folder' : 'file',
    })),
  }));
}

async function waitForFolder(page, folder, itemName) {
  await page.waitForFunction(
    ([folder, itemName]) => {
      if (document.querySelector('#location .folder-name')?.textContent !== folder) return false;
      if (itemName === undefined) return true;
      return Array.from(document.querySelectorAll('#item-rows tr')).some((row) => row.dataset.name === itemName);
    },
    [folder, itemName],
    { timeout: STEP_TIMEOUT_MS },
  );
}

function row(page, name) {
  return page.locator('#item-rows tr').filter({ has: page.locator(`a.item-link:text-is(${JSON.stringify(name)})`) });
}

test('the web file manager page in chromium', { timeout: 120_000 }, async (t) => {
  const serverProgram = option('--server');
  let home = option('--home');
  let server;
  let ownHome = false;
  if (serverProgram) {
    home = mkdtempSync(join(tmpdir(), 'qv-webfm-'));
    ownHome = true;
    server = await startServer(serverProgram, home);
  }
  const baseUrl = server ? server.url : option('--url');
  assert.ok(baseUrl, 'give --server <program> or --url <address>');
  const vault = home ? join(home, 'Library', 'Quelvarin') : undefined;

  const browser = await launchBrowser();
  const pageErrors = [];
  try {
    const page = await browser.context.newPage();
    page.setDefaultTimeout(STEP_TIMEOUT_MS);
    page.on('pageerror', (error) => pageErrors.push(error.message));
    page.on('dialog', (dialog) => dialog.accept());

    await t.test('lists the top folder', async () => {
      await page.goto(baseUrl);
      await page.waitForSelector('body[data-state="ready"]');
      const { folder, rows } = await shown(page);
      assert.equal(folder, 'Top folder');
      for (const name of ['Pictures', 'Videos', 'Audio', 'Text']) {
        assert.ok(rows.some((r) => r.name === name && r.kind === 'folder'), `${name} is listed: ${JSON.stringify(rows)}`);
      }
    });

    await t.test('opens a folder and goes up', async () => {
      await row(page, 'Pictures').locator('a.item-link').click();
      await waitForFolder(page, 'Pictures', 'Holiday');
      await row(page, 'Holiday').locator('a.item-link').click();
      await waitForFolder(page, 'Holiday', 'beach.jpg');
      await page.locator('#location a.go-up').click();
      await waitForFolder(page, 'Pictures', 'Holiday');
      await row(page, 'Holiday').locator('a.item-link').click();
      await waitForFolder(page, 'Holiday', 'beach.jpg');
    });

    const picture = makePng(24, 16, [200, 90, 40]);
    const pdf = makePdf();
    await t.test('uploads a picture and a PDF by the placement rule', async () => {
      await page.setInputFiles('#upload-input', [
        { name: 'sunset.png', mimeType: 'image/png', buffer: picture },
        { name: 'manual.pdf', mimeType: 'application/pdf', buffer: pdf },
      ]);
      await page.click('#upload-button');
      await page.waitForSelector('body[data-upload="done"]');
      assert.equal(await page.evaluate(() => document.getElementById('upload-progress').value), 1);
      // The picture stays in the user folder below Pictures; the PDF may not live there and
      // goes to its own fixed folder, which the page then shows.
      await waitForFolder(page, 'Adobe Acrobat', 'manual.pdf');
      if (vault) {
        assert.deepEqual(readFileSync(join(vault, 'Pictures', 'Holiday', 'sunset.png')), picture);
        assert.deepEqual(readFileSync(join(vault, 'Adobe Acrobat', 'manual.pdf')), pdf);
      }
      await page.locator('#location a.go-up').click();
      await waitForFolder(page, 'Top folder', 'Adobe Acrobat');
      await row(page, 'Pictures').locator('a.item-link').click();
      await row(page, 'Holiday').locator('a.item-link').click();
      await waitForFolder(page, 'Holiday', 'sunset.png');
    });

    await t.test('a refused upload is reported and stores nothing', async () => {
      await page.setInputFiles('#upload-input', [
        { name: 'clip.duration_property', mimeType: 'application/octet-stream', buffer: Buffer.from('7') },
      ]);
      await page.click('#upload-button');
      await page.waitForSelector('body[data-upload="failed"]');
      assert.equal(await page.textContent('#message'),
        '"clip.duration_property" was not uploaded: the device refused it or it arrived incomplete.');
      await waitForFolder(page, 'Holiday', 'sunset.png');
      if (vault) assert.equal(existsSync(join(vault, 'Pictures', 'Holiday', 'clip.duration_property')), false);
    });

    await t.test('an upload the device has no room for is reported and stores nothing', { skip: !server }, async () => {
      await server.send('disk-full');
      await page.setInputFiles('#upload-input', [{ name: 'full.png', mimeType: 'image/png', buffer: picture }]);
      await page.click('#upload-button');
      await page.waitForSelector('body[data-upload="failed"]');
      assert.equal(await page.textContent('#message'), '"full.png" was not uploaded: the device has no space left.');
      if (vault) assert.equal(existsSync(join(vault, 'Pictures', 'Holiday', 'full.png')), false);
    });

    await t.test('a foreign Host and a cross-site post are refused', async () => {
      const { port } = new URL(baseUrl);
      const ask = (options) => new Promise((resolve, reject) => {
        const request = httpRequest({ host: '127.0.0.1', port, ...options }, (response) => {
          response.resume();
          resolve(response.statusCode);
        });
        request.on('error', reject);
        request.end(options.body ?? '');
      });
      assert.equal(await ask({ path: '/files', headers: { Host: 'rebound.example:' + port } }), 400);
      assert.equal(await ask({
        method: 'POST',
        path: '/files/sunset.png',
        headers: { Origin: 'http://attacker.example', 'Content-Type': 'application/x-www-form-urlencoded' },
        body: '_method=delete',
      }), 403);
      if (vault) assert.ok(existsSync(join(vault, 'Pictures', 'Holiday', 'sunset.png')));
    });

    await t.test('downloads and saves a file with the same bytes', async () => {
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        row(page, 'sunset.png').locator('button.save').click(),
      ]);
      assert.equal(download.suggestedFilename(), 'sunset.png');
      assert.deepEqual(readFileSync(await download.path()), picture);

      const headers = await page.evaluate(async () => {
        // The page names its folder, kept in its address, in every request.
        const response = await fetch('/files/sunset.png?' + location.hash.slice(1));
        const bytes = new Uint8Array(await response.arrayBuffer());
        return {
          status: response.status,
          length: bytes.length,
          nosniff: response.headers.get('x-content-type-options'),
          disposition: response.headers.get('content-disposition'),
        };
      });
      assert.deepEqual(headers, { status: 200, length: picture.length, nosniff: 'nosniff', disposition: null });
    });

    await t.test('deletes a file', async () => {
      await row(page, 'beach.jpg').locator('button.delete').click();
      await page.waitForFunction(() => document.querySelector('#message')?.textContent === '"beach.jpg" deleted.');
      const { rows } = await shown(page);
      assert.deepEqual(rows.map((r) => r.name), ['sunset.png']);
      if (vault) assert.equal(existsSync(join(vault, 'Pictures', 'Holiday', 'beach.jpg')), false);
    });

    await t.test('shows names with quotes and markup as text', async () => {
      await page.locator('#location a.go-up').click();
      await waitForFolder(page, 'Pictures', 'Holiday');
      await page.locator('#location a.go-up').click();
      await waitForFolder(page, 'Top folder', 'Text');
      await row(page, 'Text').locator('a.item-link').click();
      await waitForFolder(page, 'Text', MARKUP_NAME);
      assert.equal(await page.locator('#item-rows img').count(), 0);
      assert.notEqual(await page.title(), 'injected');
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        row(page, MARKUP_NAME).locator('button.save').click(),
      ]);
      // Chromium replaces the characters it does not allow in file names on disk.
      assert.match(download.suggestedFilename(), /^.img src=x onerror=.document\.title='injected'.. it's\.txt$/);
      assert.deepEqual(readFileSync(await download.path()), Buffer.from('plain words'));
    });

    await t.test('a fixed folder cannot be deleted', async () => {
      await page.locator('#location a.go-up').click();
      await waitForFolder(page, 'Top folder', 'Pictures');
      await row(page, 'Pictures').locator('button.delete').click();
      await page.waitForFunction(() => document.querySelector('#message')?.textContent === '"Pictures" cannot be deleted.');
      if (vault) assert.ok(existsSync(join(vault, 'Pictures', 'Holiday', 'sunset.png')));
    });

    await t.test('two windows on two folders each act on their own folder', async () => {
      const [a, b] = [await browser.context.newPage(), await browser.context.newPage()];
      for (const win of [a, b]) {
        win.setDefaultTimeout(STEP_TIMEOUT_MS);
        win.on('pageerror', (error) => pageErrors.push(error.message));
        win.on('dialog', (dialog) => dialog.accept());
        await win.goto(baseUrl);
        await win.waitForSelector('body[data-state="ready"]');
      }
      // A opens the holiday folder, then B opens Text: B's window was the last to move.
      await row(a, URLAUB).locator('a.item-link').click();
      await waitForFolder(a, URLAUB, SAME_NAME);
      await row(b, 'Text').locator('a.item-link').click();
      await waitForFolder(b, 'Text', SAME_NAME);
      const screenshots = process.env.QV_E2E_SCREENSHOTS;
      if (screenshots) {
        await a.screenshot({ path: join(screenshots, 'window-a.png'), fullPage: true });
        await b.screenshot({ path: join(screenshots, 'window-b.png'), fullPage: true });
      }

      const save = async (win) => {
        const [download] = await Promise.all([
          win.waitForEvent('download'),
          row(win, SAME_NAME).locator('button.save').click(),
        ]);
        return readFileSync(await download.path(), 'utf8');
      };
      assert.equal(await save(a), URLAUB_CONTENT);
      assert.equal(await save(b), TEXT_CONTENT);

      await row(a, SAME_NAME).locator('button.delete').click();
      await a.waitForFunction((name) => document.querySelector('#message')?.textContent === `"${name}" deleted.`, SAME_NAME);
      await waitForFolder(a, URLAUB);
      assert.deepEqual((await shown(a)).rows, []);
      if (vault) {
        assert.equal(existsSync(join(vault, URLAUB, SAME_NAME)), false);
        assert.equal(readFileSync(join(vault, 'Text', SAME_NAME), 'utf8'), TEXT_CONTENT);
      }
      await b.reload();
      await waitForFolder(b, 'Text', SAME_NAME);

      for (const [win, folder, words] of [[a, URLAUB, 'written in A'], [b, 'Text', 'written in B']]) {
        await win.setInputFiles('#upload-input', [{ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from(words) }]);
        await win.click('#upload-button');
        await win.waitForSelector('body[data-upload="done"]');
        await waitForFolder(win, folder, 'notes.txt');
        if (vault) assert.equal(readFileSync(join(vault, folder, 'notes.txt'), 'utf8'), words);
      }
      // A reload keeps each window on its folder.
      await a.reload();
      await waitForFolder(a, URLAUB, 'notes.txt');

      // C also shows the holiday folder when B deletes it from the top folder.
      const c = await browser.context.newPage();
      c.setDefaultTimeout(STEP_TIMEOUT_MS);
      c.on('pageerror', (error) => pageErrors.push(error.message));
      c.on('dialog', (dialog) => dialog.accept());
      await c.goto(a.url());
      await waitForFolder(c, URLAUB, 'notes.txt');
      await b.locator('#location a.go-up').click();
      await waitForFolder(b, 'Top folder', URLAUB);
      await row(b, URLAUB).locator('button.delete').click();
      await b.waitForFunction((name) => document.querySelector('#message')?.textContent === `"${name}" deleted.`, URLAUB);
      await row(b, 'Text').locator('a.item-link').click();
      await waitForFolder(b, 'Text', 'notes.txt');

      const gone = `the folder "${URLAUB}" is no longer in the vault (it was deleted or renamed meanwhile).`;
      await row(a, 'notes.txt').locator('button.save').click();
      await a.waitForFunction((text) => document.querySelector('#message')?.textContent === text,
        `"notes.txt" was not saved: ${gone}`);
      assert.equal(await a.getAttribute('body', 'data-state'), 'gone');
      assert.deepEqual((await shown(a)).rows, []);

      await row(c, 'notes.txt').locator('button.delete').click();
      await c.waitForFunction((text) => document.querySelector('#message')?.textContent === text,
        `"notes.txt" was not deleted: ${gone}`);
      await c.setInputFiles('#upload-input', [{ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('lost?') }]);
      await c.click('#upload-button');
      await c.waitForSelector('body[data-upload="failed"]');
      assert.equal(await c.textContent('#message'), `"notes.txt" was not uploaded: ${gone}`);
      if (screenshots) await c.screenshot({ path: join(screenshots, 'window-gone.png'), fullPage: true });
      if (vault) {
        assert.equal(readFileSync(join(vault, 'Text', 'notes.txt'), 'utf8'), 'written in B');
        assert.equal(readFileSync(join(vault, 'Text', SAME_NAME), 'utf8'), TEXT_CONTENT);
        assert.equal(existsSync(join(vault, URLAUB)), false);
      }

      // The way out of a gone folder is the top folder.
      await c.locator('#location a.go-top').click();
      await waitForFolder(c, 'Top folder', 'Text');
      await Promise.all([a.close(), b.close(), c.close()]);
    });

    assert.deepEqual(pageErrors, []);
  } finally {
    await browser.close();
    if (server) await server.stop();
    if (ownHome) rmSync(home, { recursive: true, force: true });
  }
});
