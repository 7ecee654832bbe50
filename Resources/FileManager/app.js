// The Wi-Fi transfer page: lists the vault folder that the server has as its current folder,
// and opens, downloads, saves, deletes and uploads through the routes under /files.
//
// Names come from the vault and may hold anything a file name can hold, so they only ever
// reach the page as text nodes and attribute values built here; the listing is parsed by a
// small reader of its own format and never evaluated.
'use strict';

const FILES = '/files';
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

function itemPath(name) {
  return FILES + '/' + encodeURIComponent(name);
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

async function refresh() {
  try {
    const response = await fetch(FILES, { cache: 'no-store' });
    if (!response.ok) throw new Error('the server answered ' + response.status);
    render(parseListing(await response.text()));
    document.body.dataset.state = 'ready';
  } catch (error) {
    showMessage('Could not read the folder: ' + error.message, true);
    document.body.dataset.state = 'error';
  }
}

// Opening a folder or going up changes the server's current folder and answers with a
// redirect to the page; the listing is then read again.
async function openItem(name) {
  try {
    const response = await fetch(itemPath(name), { cache: 'no-store' });
    if (!response.ok) showMessage('"' + name + '" is no longer there.', true);
    else showMessage('');
  } catch (error) {
    showMessage('Could not open "' + name + '": ' + error.message, true);
  }
  await refresh();
}

function saveItem(name) {
  page.saveForm.action = itemPath(name);
  page.saveForm.submit();
}

async function deleteItem(name) {
  if (!window.confirm('Delete "' + name + '"?')) return;
  try {
    const response = await fetch(itemPath(name), {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: '_method=delete',
    });
    if (!response.ok) throw new Error('the server answered ' + response.status);
  } catch (error) {
    showMessage('Could not delete "' + name + '": ' + error.message, true);
    await refresh();
    return;
  }
  // The fixed folders answer like any other item but stay; only the listing tells.
  await refresh();
  const stillThere = Array.from(page.rows.children).some((row) => row.dataset.name === name);
  showMessage(stillThere ? '"' + name + '" cannot be deleted.' : '"' + name + '" deleted.', stillThere);
}

// Why the device did not keep a file, from the status it answered.
function failureReason(status) {
  switch (status) {
    case 0: return 'the connection to the device was lost';
    case 400: return 'the device refused it or it arrived incomplete';
    case 413: return 'it is too large';
    case 507: return 'the device has no space left';
    default: return 'the device could not store it (error ' + status + ')';
  }
}

// One request per file: the server stores the first file of a request only.
function uploadOne(file, index, count) {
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
      if (ok) page.uploadProgress.value = 1;
      resolve({ name: file.name, ok, status: request.status });
    });
    request.addEventListener('error', () => resolve({ name: file.name, ok: false, status: 0 }));
    request.addEventListener('abort', () => resolve({ name: file.name, ok: false, status: 0 }));
    request.open('POST', FILES);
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
  for (let i = 0; i < files.length; i++) {
    const result = await uploadOne(files[i], i, files.length);
    if (!result.ok) failed.push(result);
    await refresh();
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
refresh();
