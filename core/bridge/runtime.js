// The page runtime: injected at document start into the top frame of every
// page a wisp window shows, wrapped as (function(__WISP_CONFIG__){ ... })(config).
// It gives the page `window.wisp`, talks to the native side over the web view's
// one message channel (every message prefixed with the window's secret), and
// installs the interaction hooks: drag regions, Escape, context-menu targets,
// file drops, theme colour, content size and find in page.
'use strict';
if (window.__wisp) return; // a second copy: the first one serves
try {
  if (window.top !== window.self) return; // frames never get the secret
} catch (e) {
  return;
}

const config = __WISP_CONFIG__ || {};
const secret = String(config.secret || '');
const stringify = JSON.stringify;
const defineProperty = Object.defineProperty;
const freeze = Object.freeze;

// ---- Transport: chosen once, before any page script can replace it ----
let post = null;
// The host hands dropped files to the page's native side itself: the engine
// shows pages neither the files nor the "Files" type of a drop from outside.
let filesHidden = false;
try {
  const webview = window.chrome && window.chrome.webview;
  const webkit = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.wisp;
  const android = window.wispAndroid;
  if (webview && typeof webview.postMessage === 'function') {
    const plain = webview.postMessage.bind(webview);
    const withObjects = typeof webview.postMessageWithAdditionalObjects === 'function'
      ? webview.postMessageWithAdditionalObjects.bind(webview) : null;
    post = (text, objects) => (objects && withObjects ? withObjects(text, objects) : plain(text));
  } else if (webkit && typeof webkit.postMessage === 'function') {
    const send = webkit.postMessage.bind(webkit);
    post = (text) => send(text);
    filesHidden = true;
  } else if (android && typeof android.postMessage === 'function') {
    const send = android.postMessage.bind(android);
    post = (text) => send(text);
  }
} catch (e) {
  post = null;
}
if (!post) return;

// Sends one page message; a transport that is gone drops it silently.
function send(message, objects) {
  try {
    post(secret + stringify(message), objects);
  } catch (e) {
    // The web view is going away.
  }
}

// ---- Page instance token ----
function randomBase36() {
  try {
    const words = new Uint32Array(2);
    crypto.getRandomValues(words);
    return words[0].toString(36) + words[1].toString(36);
  } catch (e) {
    return Math.random().toString(36).slice(2);
  }
}
const token = randomBase36() + Date.now().toString(36);

// ---- Calls ----
class CallError extends Error {
  constructor(method, message) {
    super(message);
    this.name = 'CallError';
    this.method = method;
  }
}

let nextCall = 0;
const pending = new Map(); // call number -> {method, resolve, reject, signal, onAbort}

function abortReason(signal) {
  return signal.reason !== undefined ? signal.reason : new Error('wisp: the call was aborted');
}

function settle(id) {
  const entry = pending.get(id);
  if (!entry) return null;
  pending.delete(id);
  if (entry.signal && entry.onAbort) entry.signal.removeEventListener('abort', entry.onAbort);
  return entry;
}

function callWith(method, args, options) {
  return new Promise((resolve, reject) => {
    const id = ++nextCall;
    const name = String(method);
    const list = args == null ? [] : Array.prototype.slice.call(args);
    const signal = options && options.signal;
    if (signal && signal.aborted) {
      reject(abortReason(signal));
      return;
    }
    const entry = { method: name, resolve, reject, signal: signal || null, onAbort: null };
    pending.set(id, entry);
    const message = { t: 'call', id, k: token, m: name, a: list };
    if (signal) {
      message.cancel = true;
      entry.onAbort = () => {
        if (!settle(id)) return;
        send({ t: 'cancel', id, k: token });
        reject(abortReason(signal));
      };
      signal.addEventListener('abort', entry.onAbort, { once: true });
    }
    try {
      post(secret + stringify(message));
    } catch (e) {
      settle(id);
      reject(e);
    }
  });
}

function call(method, ...args) {
  return callWith(method, args);
}

// ---- Events ----
const listeners = new Map(); // name -> array of {fn}
let preferences = freeze({ accent: null, reduceMotion: false, reduceTransparency: false, highContrast: false, textScale: 1 });
let locale = typeof config.locale === 'string' && config.locale ? config.locale : 'en';
let dir = config.dir === 'rtl' ? 'rtl' : 'ltr';
let windowActive = true;

function on(name, listener) {
  if (typeof listener !== 'function') throw new TypeError('listener must be a function');
  const key = String(name);
  const entry = { fn: listener };
  if (!listeners.has(key)) listeners.set(key, []);
  listeners.get(key).push(entry);
  return () => {
    const list = listeners.get(key);
    if (!list) return;
    const at = list.indexOf(entry);
    if (at >= 0) list.splice(at, 1);
  };
}

function once(name, listener) {
  if (typeof listener !== 'function') throw new TypeError('listener must be a function');
  let remove = null;
  let done = false;
  remove = on(name, (payload) => {
    if (done) return;
    done = true;
    remove();
    listener(payload);
  });
  return () => {
    done = true;
    remove();
  };
}

function emit(name, payload) {
  if (name === 'wisp:preferences') {
    preferences = freeze(Object.assign({}, payload));
  } else if (name === 'wisp:window-active') {
    if (typeof payload !== 'boolean' || payload === windowActive) return;
    windowActive = payload;
  } else if (name === 'wisp:locale') {
    if (!payload || typeof payload.locale !== 'string' || payload.locale === locale) return;
    locale = payload.locale;
    dir = payload.dir === 'rtl' ? 'rtl' : 'ltr';
  }
  const list = listeners.get(name);
  if (!list) return;
  for (const entry of list.slice()) {
    try {
      entry.fn(payload);
    } catch (e) {
      setTimeout(() => {
        throw e;
      }, 0);
    }
  }
}

function receive(input) {
  const list = Array.isArray(input) ? input : [input];
  for (const m of list) {
    if (!m || typeof m !== 'object') continue;
    if (m.t === 'event') {
      emit(String(m.n), m.p);
    } else if (m.t === 'reply') {
      if (m.k !== token) continue; // meant for an earlier page
      const entry = settle(m.id);
      if (!entry) continue;
      if (m.ok) entry.resolve(m.v);
      else entry.reject(new CallError(entry.method, m.e !== undefined ? String(m.e) : 'unknown error'));
    }
    // "chan" messages belong to channels, which this page has none of.
  }
}

// ---- The style the runtime owns: CSS variables and find highlights ----
const cssVars = {};
let sheet = null;
let styleElement = null;
const highlightRules =
  '::highlight(wisp-find){background-color:#fdeb62;color:#000}' +
  '::highlight(wisp-find-active){background-color:#ff9632;color:#000}';
let fitRule = '';

function renderStyle() {
  let vars = '';
  for (const key of Object.keys(cssVars)) vars += key + ':' + cssVars[key] + ';';
  const text = ':root{' + vars + '}' + highlightRules + fitRule;
  try {
    if (!sheet && !styleElement && typeof CSSStyleSheet === 'function' && 'adoptedStyleSheets' in Document.prototype) {
      sheet = new CSSStyleSheet();
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
    }
  } catch (e) {
    sheet = null;
  }
  if (sheet) {
    try {
      sheet.replaceSync(text);
      return;
    } catch (e) {
      // Highlights unsupported: keep the variables.
      try {
        sheet.replaceSync(':root{' + vars + '}' + fitRule);
      } catch (e2) { /* nothing more to do */ }
      return;
    }
  }
  if (!styleElement) {
    styleElement = document.createElement('style');
    const parent = document.head || document.documentElement;
    if (!parent) return;
    parent.appendChild(styleElement);
  }
  styleElement.textContent = text;
}

function setVars(values) {
  for (const key of Object.keys(values)) {
    if (values[key] === null || values[key] === undefined) delete cssVars[key];
    else cssVars[key] = values[key];
  }
  renderStyle();
}

function px(v) {
  const n = Number(v);
  return (isFinite(n) ? n : 0) + 'px';
}

function applyActive() {
  const root = document.documentElement;
  if (!root) return;
  if (windowActive) root.removeAttribute('data-wisp-window-inactive');
  else root.setAttribute('data-wisp-window-inactive', '');
}

// ---- Theme colour ----
let canvasContext = null;
function normaliseColour(value) {
  const text = String(value || '').trim();
  if (!text) return '';
  try {
    if (typeof CSS !== 'undefined' && CSS.supports && !CSS.supports('color', text)) return '';
    if (!canvasContext) canvasContext = document.createElement('canvas').getContext('2d');
    if (!canvasContext) return '';
    // Two different starting points: a colour the canvas refuses leaves either unchanged.
    canvasContext.fillStyle = '#010203';
    canvasContext.fillStyle = text;
    const a = canvasContext.fillStyle;
    canvasContext.fillStyle = '#040506';
    canvasContext.fillStyle = text;
    const b = canvasContext.fillStyle;
    if (a !== b) return '';
    const hex2 = (n) => ('0' + Math.max(0, Math.min(255, Math.round(n))).toString(16)).slice(-2);
    if (/^#[0-9a-f]{6}$/i.test(a)) return (a + 'ff').toLowerCase();
    const m = /^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*(?:,\s*([\d.]+)\s*)?\)$/i.exec(a);
    if (!m) return '';
    const alpha = m[4] === undefined ? 1 : Number(m[4]);
    return '#' + hex2(+m[1]) + hex2(+m[2]) + hex2(+m[3]) + hex2(alpha * 255);
  } catch (e) {
    return '';
  }
}

let lastThemeColour = null;
const mediaWatches = new Map(); // media text -> MediaQueryList
function themeColour() {
  const head = document.head;
  if (!head) return '';
  for (const meta of head.querySelectorAll('meta[name]')) {
    if (String(meta.getAttribute('name')).toLowerCase() !== 'theme-color') continue;
    const media = meta.getAttribute('media');
    if (media) {
      let mql = mediaWatches.get(media);
      if (!mql) {
        try {
          mql = window.matchMedia(media);
          mql.addEventListener('change', reportThemeColour);
          mediaWatches.set(media, mql);
        } catch (e) {
          continue;
        }
      }
      if (!mql.matches) continue;
    }
    const colour = normaliseColour(meta.getAttribute('content'));
    if (colour) return colour;
  }
  return '';
}
function reportThemeColour(force) {
  const value = themeColour();
  if (value === lastThemeColour && force !== true) return;
  lastThemeColour = value;
  send({ t: 'theme-color', v: value });
}
function watchThemeColour() {
  try {
    new MutationObserver((records) => {
      for (const r of records) {
        const node = r.target;
        const inHead = node === document.head || (node.closest && node.closest('head')) ||
          Array.prototype.some.call(r.addedNodes, (n) => n.nodeName === 'META' || n.nodeName === 'HEAD') ||
          Array.prototype.some.call(r.removedNodes, (n) => n.nodeName === 'META' || n.nodeName === 'HEAD');
        if (inHead) {
          reportThemeColour();
          return;
        }
      }
    }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['name', 'content', 'media'] });
  } catch (e) { /* no observer: the load-time report stands */ }
}

// ---- Content size (windows that fit their content) ----
let fit = config.fit && typeof config.fit === 'object' ? config.fit : null;
let lastSize = '';
let sizeObserver = null;
function scrollbarWidth() {
  const root = document.documentElement;
  return root ? Math.max(0, window.innerWidth - root.clientWidth) : 0;
}
function applyFitRule() {
  if (!fit) {
    fitRule = '';
    renderStyle();
    return;
  }
  const root = document.documentElement;
  const tall = root && fit.maxHeight > 0 && root.scrollHeight > fit.maxHeight;
  const bar = tall ? scrollbarWidth() : 0;
  let rule = 'width:max-content;';
  if (fit.minWidth > 0) rule += 'min-width:' + Math.max(0, fit.minWidth - bar) + 'px;';
  if (fit.maxWidth > 0) rule += 'max-width:' + Math.max(0, fit.maxWidth - bar) + 'px;';
  if (fit.minHeight > 0) rule += 'min-height:' + fit.minHeight + 'px;';
  fitRule = ':where(:root){' + rule + '}';
  renderStyle();
}
function measure() {
  if (!fit) return;
  const root = document.documentElement;
  if (!root) return;
  applyFitRule();
  const box = root.getBoundingClientRect();
  const body = document.body;
  const sw = scrollbarWidth();
  const sh = body && body.scrollWidth > root.clientWidth ? Math.max(0, window.innerHeight - root.clientHeight) : 0;
  const size = { t: 'content-size', w: Math.ceil(box.width), h: Math.ceil(box.height), sw, sh };
  const key = size.w + ',' + size.h + ',' + sw + ',' + sh;
  if (key === lastSize) return;
  lastSize = key;
  send(size);
}
function watchContentSize() {
  if (!fit || sizeObserver) return;
  try {
    sizeObserver = new ResizeObserver(() => measure());
    sizeObserver.observe(document.documentElement);
  } catch (e) { /* window resizes still measure */ }
  window.addEventListener('resize', measure);
  measure();
}

// ---- Drag regions ----
const interactiveSelector = 'input,textarea,select,button,a[href],summary,label,' +
  '[contenteditable]:not([contenteditable="false" i]),video[controls],audio[controls]';
const webkitRegion = typeof CSS !== 'undefined' && CSS.supports && CSS.supports('-webkit-app-region', 'drag');
function elementOf(node) {
  return node && node.nodeType === 1 ? node : node && node.parentElement;
}
function regionOf(target) {
  const own = getComputedStyle(target).getPropertyValue('--app-region').trim();
  if (own) return own;
  if (!webkitRegion) return '';
  for (let el = target; el; el = el.parentElement) {
    const v = getComputedStyle(el).getPropertyValue('-webkit-app-region').trim();
    if (v === 'drag' || v === 'no-drag') return v;
  }
  return '';
}
window.addEventListener('mousedown', (e) => {
  if (e.button !== 0) return;
  const target = elementOf(e.target);
  if (!target || regionOf(target) !== 'drag') return;
  if (target.closest(interactiveSelector)) return;
  e.preventDefault();
  send({ t: e.detail === 2 ? 'dblclick' : 'drag' });
}, true);

// ---- Escape ----
window.addEventListener('keydown', (e) => {
  if (e.key !== 'Escape' || e.isComposing || e.keyCode === 229) return;
  setTimeout(() => {
    if (!e.defaultPrevented) send({ t: 'escape' });
  }, 0);
}, true);

// ---- Context-menu targets ----
const nonTextInputs = ['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit'];
function isTextField(el) {
  if (el instanceof HTMLTextAreaElement) return true;
  return el instanceof HTMLInputElement && nonTextInputs.indexOf(String(el.type).toLowerCase()) < 0;
}
window.addEventListener('contextmenu', (e) => {
  const target = elementOf(e.target);
  const message = { t: 'context-menu', x: e.clientX, y: e.clientY };
  if (target) {
    const field = isTextField(target) ? target : null;
    if ((field && !field.disabled && !field.readOnly) || target.isContentEditable) message.e = true;
    let selection = '';
    if (field) {
      if (String(field.type).toLowerCase() !== 'password') {
        try {
          selection = field.value.substring(field.selectionStart || 0, field.selectionEnd || 0);
        } catch (err) {
          selection = '';
        }
      }
    } else {
      const s = window.getSelection && window.getSelection();
      selection = s ? String(s) : '';
    }
    if (selection) message.s = selection;
    const link = target.closest('a[href]');
    if (link) {
      message.l = link.href;
      message.lt = (link.textContent || '').trim();
    }
    const image = target.closest('img');
    if (image) message.i = image.currentSrc || image.src;
    const media = target.closest('video,audio');
    if (media && (media.currentSrc || media.src)) message.m = media.currentSrc || media.src;
  }
  send(message);
}, true);

// ---- File drops from outside the page ----
let dragFromPage = false;
window.addEventListener('dragstart', () => { dragFromPage = true; }, true);
window.addEventListener('dragend', () => { dragFromPage = false; }, true);
function carriesFiles(e) {
  const types = e.dataTransfer && e.dataTransfer.types;
  if (!types) return false;
  const has = (type) => Array.prototype.indexOf.call(types, type) >= 0;
  // Where files are hidden a file drop shows only as a URI list; the native
  // side knows whether it held local files.
  return has('Files') || (filesHidden && has('text/uri-list'));
}
window.addEventListener('dragover', (e) => {
  if (dragFromPage || !carriesFiles(e)) return;
  e.preventDefault();
});
window.addEventListener('drop', (e) => {
  if (dragFromPage) {
    dragFromPage = false;
    return;
  }
  if (!carriesFiles(e)) return;
  e.preventDefault();
  send({ t: 'drop', x: Math.round(e.clientX), y: Math.round(e.clientY) }, e.dataTransfer.files);
});

// ---- Find in page ----
const skipFind = { SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEMPLATE: 1, TEXTAREA: 1 };
let findState = { ranges: [], index: -1, text: null, matchCase: false };
const highlights = typeof CSS !== 'undefined' && CSS.highlights && typeof Highlight === 'function';
function clearFind() {
  if (highlights) {
    CSS.highlights.delete('wisp-find');
    CSS.highlights.delete('wisp-find-active');
  } else if (findState.ranges.length) {
    const s = window.getSelection();
    if (s) s.removeAllRanges();
  }
}
function visible(el) {
  if (!el) return false;
  if (typeof el.checkVisibility === 'function') return el.checkVisibility();
  return el.getClientRects().length > 0;
}
function collect(text, matchCase) {
  const ranges = [];
  const body = document.body;
  if (!body || !text) return ranges;
  const needle = matchCase ? text : text.toLowerCase();
  const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT, {
    acceptNode(node) {
      for (let el = node.parentElement; el && el !== body; el = el.parentElement) {
        if (skipFind[el.nodeName]) return NodeFilter.FILTER_REJECT;
      }
      return visible(node.parentElement) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_REJECT;
    },
  });
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const hay = matchCase ? node.data : node.data.toLowerCase();
    for (let at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + needle.length)) {
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + needle.length);
      ranges.push(range);
    }
  }
  return ranges;
}
function find(text, options) {
  const o = options || {};
  const value = String(text == null ? '' : text);
  const matchCase = !!o.matchCase;
  const backward = !!o.backward;
  const fresh = !o.next || value !== findState.text || matchCase !== findState.matchCase;
  clearFind();
  if (fresh) {
    findState = { ranges: collect(value, matchCase), index: -1, text: value, matchCase };
  }
  const n = findState.ranges.length;
  if (!n) {
    findState.index = -1;
    return { matches: 0, active: 0 };
  }
  if (findState.index < 0) findState.index = backward ? n - 1 : 0;
  else findState.index = (findState.index + (backward ? n - 1 : 1)) % n;
  const active = findState.ranges[findState.index];
  if (highlights) {
    CSS.highlights.set('wisp-find', new Highlight(...findState.ranges));
    CSS.highlights.set('wisp-find-active', new Highlight(active));
  } else {
    const s = window.getSelection();
    if (s) {
      s.removeAllRanges();
      s.addRange(active);
    }
  }
  const holder = elementOf(active.startContainer);
  if (holder && holder.scrollIntoView) holder.scrollIntoView({ block: 'center', inline: 'nearest' });
  return { matches: n, active: findState.index + 1 };
}
function stopFind() {
  clearFind();
  findState = { ranges: [], index: -1, text: null, matchCase: false };
}

// ---- Globals ----
function windowCommand(name) {
  return () => call('wisp:window.' + name);
}
const windowCommands = freeze({
  minimize: windowCommand('Minimize'),
  maximize: windowCommand('Maximize'),
  unmaximize: windowCommand('Unmaximize'),
  toggleMaximize: windowCommand('ToggleMaximize'),
  isMaximized: windowCommand('IsMaximized'),
  toggleFullScreen: windowCommand('ToggleFullScreen'),
  close: windowCommand('Close'),
  setTitle: (title) => call('wisp:window.SetTitle', title),
});

const api = {};
const value = (v) => ({ value: v, enumerable: true });
const getter = (fn) => ({ get: fn, enumerable: true });
Object.defineProperties(api, {
  call: value(call),
  callWith: value(callWith),
  on: value(on),
  once: value(once),
  CallError: value(CallError),
  platform: value(String(config.platform || '')),
  windowId: value(Number(config.windowId) || 0),
  version: value(String(config.version || '')),
  preferences: getter(() => preferences),
  locale: getter(() => locale),
  dir: getter(() => dir),
  windowActive: getter(() => windowActive),
  window: value(windowCommands),
});
freeze(api);
const internal = freeze({ receive, find, stopFind });
defineProperty(window, 'wisp', { value: api, enumerable: true, writable: false, configurable: false });
defineProperty(window, '__wisp', { value: internal, enumerable: false, writable: false, configurable: false });

// ---- Built-in events ----
on('wisp:title-bar', (p) => {
  if (!p) return;
  setVars({
    '--wisp-titlebar-height': px(p.height),
    '--wisp-titlebar-inset-left': px(p.left),
    '--wisp-titlebar-inset-right': px(p.right),
    '--wisp-titlebar-controls-bottom': px(p.bottom),
  });
});
on('wisp:preferences', (p) => {
  if (!p) return;
  setVars({ '--wisp-accent': p.accent || null, '--wisp-text-scale': String(Number(p.textScale) || 1) });
});
on('wisp:window-active', applyActive);
on('wisp:fit-content', (limits) => {
  fit = limits && typeof limits === 'object' ? limits : null;
  lastSize = '';
  if (fit) {
    watchContentSize();
    measure();
  } else {
    applyFitRule();
  }
});

// ---- Start ----
watchThemeColour();
function loaded() {
  applyActive();
  reportThemeColour();
  watchContentSize();
  send({ t: 'dom-ready' });
}
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', loaded, { once: true });
else loaded();

// Shown again from the back-forward cache: calls made before leaving will never
// be answered, and the native side has a new page to learn about.
window.addEventListener('pageshow', (e) => {
  if (!e.persisted) return;
  for (const id of Array.from(pending.keys())) {
    const entry = settle(id);
    if (entry) entry.reject(new CallError(entry.method, 'the page was left before the call returned'));
  }
  reportThemeColour(true);
  lastSize = '';
  measure();
  send({ t: 'dom-ready' });
});
