// The Wi-Fi transfer page: lists a vault folder and opens, downloads, saves, deletes and
// uploads through the routes under /files.
//
// Each page keeps its own folder: every request names it (the query parameter "folder", the
// folder's path from the vault root as the server encodes it), so two windows on two folders
// never act on each other's. The folder lives in the page's own address ("#folder=..."), so a
// reload or a copied address keeps it. A page that names none yet is shown the folder the
// phone opened the transfer screen on, and learns its path from the listing's "X-Folder"
// header. When the folder has gone meanwhile the server changes nothing and answers 410; the
// page says so.
//
// Names come from the vault and may hold anything a file name can hold, so they only ever
// reach the page as text nodes and attribute values built here; the listing is parsed by a
// small reader of its own format and never evaluated.
'use strict';

const FILES = '/files';
const FOLDER_PARAMETER = 'folder';
const FOLDER_HEADER = 'X-Folder';
const GONE = 410;
const GO_UP_NAME = 'Go Up A Directory';
const TOP_LABEL = '(You are in the top directory)';
const FOLDER_LABEL_PREFIX = 'Currently in folder: ';
const FOLDER_LABEL_SUFFIX =
  ' (<a href="/files/' + GO_UP_NAME + '" class="link">' + GO_UP_NAME + '</a>)';

// Reads the listing: a bracketed list of brace items whose values are single-quoted texts
// (with backslash escapes) or integers. Throws on anything else.
function parseListing(text) {
  let at = 0;
  const fail = (what) => { throw new Error('bad listing: ' + what + ' at ' + at); };
  const skipSpace = () => { while (at < text.length && /\s/.test(text[at])) at++; };
  const expect = (ch) => {
    skipSpace();
    if (text[at] !== ch) fail('expected ' + ch);
    at++;
  };
  const quoted = () => {
    expect("'");
    let out = '';
    for (;;) {
      if (at >= text.length) fail('unterminated text');
      const ch = text[at++];
      if (ch === "'") return out;
      if (ch === '\\') {
        if (at >= text.length) fail('unterminated escape');
        out += text[at++];
      } else {
        out += ch;
      }
    }
  };
  const integer = () => {
    skipSpace();
    const match = /^-?\d+/.exec(text.slice(at));
    if (!match) fail('expected a number');
    at += match[0].length;
    return Number(match[0]);
  };
  const item = () => {
    expect('{');
    const entry = {};
    for (;;) {
      const key = quoted();
      expect(':');
      skipSpace();
      entry[key] = text[at] === "'" ? quoted() : integer();
      skipSpace();
      if (text[at] === ',') { at++; continue; }
      expect('}');
      return entry;
    }
  };

  const entries = [];
  expect('[');
  skipSpace();
  if (text[at] === ']') { at++; return entries; }
  for (;;) {
    entries.push(item());
    skipSpace();
    if (text[at] === ',') { at++; continue; }
    expect(']');
    skipSpace();
    if (at !== text.length) fail('trailing text');
    return entries;
  }
}

// The folder label carries a link to go up; it is rebuilt here from the folder's name
// rather than taken as markup.
function describeLabel(name) {
  if (name === TOP_LABEL) return { folder: null };
  if (name.startsWith(FOLDER_LABEL_PREFIX) && name.endsWith(FOLDER_LABEL_SUFFIX)) {
    return { folder: name.slice(FOLDER_LABEL_PREFIX.length, name.length - FOLDER_LABEL_SUFFIX.length) };
  }
  return { text: name };
}

// The folder this page shows, as the server writes it, or null until a listing has named it.
let shownFolder = folderFromAddress();
// Its name as the last listing showed it.
let shownFolderName = null;

function folderFromAddress() {
  for (const pair of location.hash.slice(1).split('&')) {
    const equals = pair.indexOf('=');
    if (equals >= 0 && pair.slice(0, equals) === FOLDER_PARAMETER) return pair.slice(equals + 1);
  }
  return null;
}

// A move to another folder is a step the browser's Back button undoes; the first naming of
// the folder is not.
function followFolder(folder, asStep) {
  const changed = folder !== shownFolder;
  shownFolder = folder;
  const hash = '#' + FOLDER_PARAMETER + '=' + folder;
  if (location.hash === hash) return;
  if (asStep && changed) history.pushState(null, '', hash);
  else history.replaceState(null, '', hash);
}

function folderQuery(folder = shownFolder) {
  return folder === null ? '' : '?' + FOLDER_PARAMETER + '=' + folder;
}

function itemPath(name) {
  return FILES + '/' + encodeURIComponent(name) + folderQuery();
}

// The folder's name for a message, also when no listing of it was ever shown.
function folderNameForMessage() {
  if (shownFolderName !== null) return shownFolderName;
  if (!shownFolder) return 'Top folder';
  try {
    return decodeURIComponent(shownFolder.slice(shownFolder.lastIndexOf('/') + 1));
  } catch {
    return shownFolder;
  }
}

function goneText() {
  return 'the folder "' + folderNameForMessage() + '" is no longer in the vault (it was deleted or renamed meanwhile)';
}

const page = {
  location: document.getElementById('location'),
  message: document.getElementById('message'),
  rows: document.getElementById('item-rows'),
  empty: document.getElementById('empty'),
  uploadForm: document.getElementById('upload-form'),
  uploadInput: document.getElementById('upload-input'),
  uploadButton: document.getElementById('upload-button'),
  uploadStatus: document.getElementById('upload-status'),
  uploadProgress: document.getElementById('upload-progress'),
  uploadText: document.getElementById('upload-text'),
  saveForm: document.getElementById('save-form'),
  saveFrame: document.getElementById('save-frame'),
};

function element(tag, props, ...children) {
  const node = document.createElement(tag);
  Object.assign(node, props);
  for (const child of children) {
    node.append(child);
  }
  return node;
}

function showMessage(text, isError) {
  page.message.textContent = text;
  page.message.classList.toggle('error', Boolean(isError));
  page.message.hidden = !text;
}

function renderLocation(label) {
  page.location.replaceChildren();
  if (!label) return;
  const described = describeLabel(label.name);
  shownFolderName = described.folder === undefined ? null : described.folder ?? 'Top folder';
  if (described.folder === null) {
    page.location.append(element('span', { className: 'folder-name', textContent: 'Top folder' }));
  } else if (described.folder !== undefined) {
    const up = element('a', { className: 'go-up', href: itemPath(GO_UP_NAME), textContent: '\u2191 Up' });
    up.addEventListener('click', (event) => { event.preventDefault(); openItem(GO_UP_NAME); });
    page.location.append(
      up,
      element('span', { className: 'folder-caption', textContent: 'Folder ' }),
      element('span', { className: 'folder-name', textContent: described.folder }));
  } else {
    page.location.append(element('span', { textContent: described.text }));
  }
}

function renderItem(entry) {
  const isFolder = entry.class === 'folder';
  const link = element('a', {
    className: 'item-link ' + (isFolder ? 'folder' : 'file'),
    href: itemPath(entry.name),
    textContent: entry.name,
  });
  if (isFolder) {
    link.addEventListener('click', (event) => { event.preventDefault(); openItem(entry.name); });
  } else {
    // A file opens in its own tab; the server answers it as a plain download.
    link.target = '_blank';
    link.rel = 'noopener';
  }

  const actions = element('td', { className: 'actions' });
  if (!isFolder) {
    const save = element('button', { type: 'button', className: 'save', textContent: 'Save' });
    save.addEventListener('click', () => saveItem(entry.name));
    actions.append(save);
  }
  const remove = element('button', { type: 'button', className: 'delete', textContent: 'Delete' });
  remove.addEventListener('click', () => deleteItem(entry.name));
  actions.append(remove);

  const row = element('tr', { className: isFolder ? 'folder-row' : 'file-row' },
    element('td', { className: 'name' }, link), actions);
  row.dataset.name = entry.name;
  row.dataset.id = String(entry.id);
  return row;
}

function render(entries) {
  const label = entries.find((entry) => entry.class === 'label');
  const items = entries.filter((entry) => entry.class === 'folder' || entry.class === 'file');
  renderLocation(label);
  page.rows.replaceChildren(...items.map(renderItem));
  page.empty.hidden = items.length !== 0;
}

// The folder has gone: nothing is listed, and the way out is the top folder.
function renderGone(message) {
  const top = element('a', { className: 'go-top', href: '#' + FOLDER_PARAMETER + '=', textContent: '\u2191 Top folder' });
  top.addEventListener('click', (event) => { event.preventDefault(); openFolder(''); });
  page.location.replaceChildren(
    top,
    element('span', { className: 'folder-caption', textContent: 'Folder ' }),
    element('span', { className: 'folder-name gone', textContent: folderNameForMessage() }));
  page.rows.replaceChildren();
  page.empty.hidden = true;
  showMessage(message, true);
  document.body.dataset.state = 'gone';
}

// Shows a reply that carries a listing (the listing itself, or the redirect of an open, a
// delete or an upload, which leads to the listing of the folder to show next). Answers the
// status; a listing that is not there changes nothing shown but the message.
function showListing(status, folder, text, asStep) {
  if (status === GONE) {
    renderGone('This folder is no longer in the vault: it was deleted or renamed meanwhile. Nothing was changed.');
    return status;
  }
  if (status < 200 || status >= 300) throw new Error('the server answered ' + status);
  const entries = parseListing(text);
  if (folder !== null) followFolder(folder, asStep);
  render(entries);
  document.body.dataset.state = 'ready';
  return status;
}

async function fetchListing(url, init, asStep) {
  const response = await fetch(url, { cache: 'no-store', ...init });
  if (response.status !== GONE && !isListingAddress(response.url)) {
    // A request that named no folder is sent back to the page itself: read the listing anew.
    if (response.ok) await refresh();
    return response.status;
  }
  return showListing(response.status, response.headers.get(FOLDER_HEADER), await response.text(), asStep);
}

function isListingAddress(url) {
  return new URL(url).pathname === FILES;
}

async function refresh() {
  try {
    await fetchListing(FILES + folderQuery(), {}, false);
  } catch (error) {
    showMessage('Could not read the folder: ' + error.message, true);
    document.body.dataset.state = 'error';
  }
}

async function openFolder(folder) {
  followFolder(folder, true);
  showMessage('');
  await refresh();
}

// Opening a folder or going up answers with a redirect to the listing of the folder opened.
async function openItem(name) {
  try {
    const status = await fetchListing(itemPath(name), {}, true);
    if (status === GONE) return;
    if (status === 404) {
      showMessage('"' + name + '" is no longer there.', true);
      await refresh();
      return;
    }
    showMessage('');
  } catch (error) {
    showMessage('Could not open "' + name + '": ' + error.message, true);
    await refresh();
  }
}

// The save form answers into a hidden frame: a file arrives as a download and leaves the page
// as it is, while a refusal (the item or its folder gone) loads into the frame and is told here.
let pendingSave = null;

function saveItem(name) {
  pendingSave = name;
  page.saveForm.action = itemPath(name);
  page.saveForm.submit();
}

async function saveRefused() {
  const name = pendingSave;
  if (name === null) return;
  pendingSave = null;
  await refresh();
  if (document.body.dataset.state === 'gone') showMessage('"' + name + '" was not saved: ' + goneText() + '.', true);
  else showMessage('"' + name + '" could not be saved: it is no longer there.', true);
}

async function deleteItem(name) {
  if (!window.confirm('Delete "' + name + '"?')) return;
  try {
    const status = await fetchListing(itemPath(name), {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: '_method=delete',
    }, false);
    if (status === GONE) {
      showMessage('"' + name + '" was not deleted: ' + goneText() + '.', true);
      return;
    }
    if (status < 200 || status >= 300) throw new Error('the server answered ' + status);
  } catch (error) {
    showMessage('Could not delete "' + name + '": ' + error.message, true);
    await refresh();
    return;
  }
  // The fixed folders answer like any other item but stay; only the listing tells.
  const stillThere = Array.from(page.rows.children).some((row) => row.dataset.name === name);
  showMessage(stillThere ? '"' + name + '" cannot be deleted.' : '"' + name + '" deleted.', stillThere);
}

// Why the device did not keep a file, from the status it answered.
function failureReason(status) {
  switch (status) {
    case 0: return 'the connection to the device was lost';
    case 400: return 'the device refused it or it arrived incomplete';
    case 413: return 'it is too large';
    case GONE: return goneText();
    case 507: return 'the device has no space left';
    default: return 'the device could not store it (error ' + status + ')';
  }
}

// One request per file: the server stores the first file of a request only. Every file of a
// choice goes to the folder it was chosen in; the page then shows the folder that received it.
function uploadOne(file, index, count, folder) {
  return new Promise((resolve) => {
    const form = new FormData();
    form.append('newfile', file, file.name);
    const request = new XMLHttpRequest();
    const prefix = count > 1 ? '(' + (index + 1) + '/' + count + ') ' : '';
    page.uploadText.textContent = prefix + 'Uploading ' + file.name + '\u2026';
    page.uploadProgress.value = 0;
    request.upload.addEventListener('progress', (event) => {
      if (event.lengthComputable && event.total > 0) page.uploadProgress.value = event.loaded / event.total;
    });
    request.addEventListener('load', () => {
      const ok = request.status >= 200 && request.status < 300;
      let shown = false;
      if (ok) {
        page.uploadProgress.value = 1;
        try {
          if (isListingAddress(request.responseURL)) {
            showListing(request.status, request.getResponseHeader(FOLDER_HEADER), request.responseText, true);
            shown = true;
          }
        } catch (error) {
          showMessage('Could not read the folder: ' + error.message, true);
        }
      } else if (request.status === GONE) {
        showListing(GONE, null, '', false);
        shown = true;
      }
      resolve({ name: file.name, ok, status: request.status, shown });
    });
    request.addEventListener('error', () => resolve({ name: file.name, ok: false, status: 0, shown: false }));
    request.addEventListener('abort', () => resolve({ name: file.name, ok: false, status: 0, shown: false }));
    request.open('POST', FILES + folderQuery(folder));
    request.send(form);
  });
}

async function uploadSelected(event) {
  event.preventDefault();
  const files = Array.from(page.uploadInput.files);
  if (files.length === 0) return;
  page.uploadButton.disabled = true;
  page.uploadStatus.hidden = false;
  document.body.dataset.upload = 'running';
  const failed = [];
  const folder = shownFolder;
  for (let i = 0; i < files.length; i++) {
    const result = await uploadOne(files[i], i, files.length, folder);
    if (!result.ok) failed.push(result);
    if (!result.shown) await refresh();
  }
  page.uploadButton.disabled = false;
  page.uploadForm.reset();
  if (failed.length === 0) {
    page.uploadText.textContent = files.length === 1 ? files[0].name + ' uploaded.' : files.length + ' files uploaded.';
    showMessage('');
  } else {
    page.uploadText.textContent = 'Upload failed.';
    showMessage(failed.map((result) => '"' + result.name + '" was not uploaded: ' + failureReason(result.status) + '.').join(' '), true);
  }
  document.body.dataset.upload = failed.length === 0 ? 'done' : 'failed';
}

page.uploadForm.addEventListener('submit', uploadSelected);
page.saveFrame.addEventListener('load', saveRefused);
window.addEventListener('popstate', () => {
  shownFolder = folderFromAddress();
  showMessage('');
  refresh();
});
refresh();
