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

// ---- Built-ins, taken before any page script runs ----
// The page owns every global and prototype once it runs: it may replace
// JSON.stringify, Array.isArray or Map.prototype.get, or plant toJSON or a
// getter on Object.prototype. What the runtime needs later is kept here, and
// prototype methods are kept as plain functions of their receiver.
const uncurry = Function.prototype.call.bind(Function.prototype.bind, Function.prototype.call);
const stringify = JSON.stringify;
const isArray = Array.isArray;
const objectKeys = Object.keys;
const defineProperty = Object.defineProperty;
const defineProperties = Object.defineProperties;
const freeze = Object.freeze;
const assign = Object.assign;
const StringOf = String;
const PromiseOf = Promise;
const MapOf = Map;
const mapGet = uncurry(Map.prototype.get);
const mapSet = uncurry(Map.prototype.set);
const mapHas = uncurry(Map.prototype.has);
const mapDelete = uncurry(Map.prototype.delete);
const mapKeys = uncurry(Map.prototype.keys);
const iteratorNext = uncurry(Object.getPrototypeOf(new Map().keys()).next);
const arraySlice = uncurry(Array.prototype.slice);
const arrayPush = uncurry(Array.prototype.push);
const arrayIndexOf = uncurry(Array.prototype.indexOf);
const arraySplice = uncurry(Array.prototype.splice);
const charCodeAt = uncurry(String.prototype.charCodeAt);
const stringSlice = uncurry(String.prototype.slice);
const asyncIteratorKey = Symbol.asyncIterator;
const later = setTimeout;
const round = Math.round;
const ceil = Math.ceil;

// A number the runtime measured, or 0: a page can make an engine getter
// answer anything.
function num(v) {
  return typeof v === 'number' && v === v && v !== Infinity && v !== -Infinity ? v : 0;
}

// The JSON text of a page message the runtime built itself: its own keys in
// order, texts, numbers and booleans only. No toJSON, getter or replaced
// built-in of the page takes part.
function encode(message) {
  const keys = objectKeys(message);
  let text = '{';
  for (let i = 0; i < keys.length; i++) {
    const v = message[keys[i]];
    let json;
    if (typeof v === 'string') json = stringify(v);
    else if (typeof v === 'number') json = stringify(num(v));
    else if (typeof v === 'boolean') json = v ? 'true' : 'false';
    else continue;
    text += (text.length > 1 ? ',' : '') + stringify(keys[i]) + ':' + json;
  }
  return text + '}';
}

// UTF-8 bytes of `text`, counting every UTF-16 unit above 0x7ff as three
// (a pair as six): never less than the host will count.
function byteLength(text) {
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    const c = charCodeAt(text, i);
    n += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  }
  return n;
}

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

// Sends one page message the runtime built; a transport that is gone drops
// it silently.
function send(message, objects) {
  try {
    post(secret + encode(message), objects);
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
const pending = new MapOf(); // call number -> {method, resolve, reject, signal, onAbort, channels}

function abortReason(signal) {
  return signal.reason !== undefined ? signal.reason : new Error('wisp: the call was aborted');
}

// Takes a call out of the pending set; the channels passed to it end with it,
// whichever way it ended (reply, abort, page left).
function settle(id) {
  const entry = mapGet(pending, id);
  if (!entry) return null;
  mapDelete(pending, id);
  // The signal is the page's own object: its methods are the page's business.
  if (entry.signal && entry.onAbort) entry.signal.removeEventListener('abort', entry.onAbort);
  while (entry.channels.size()) entry.channels.shift().end();
  return entry;
}

// The channel ends met while one call's arguments are written, or null
// outside of that. A channel's JSON form reads it to take its number.
let passing = null;
const channelPassedText = 'wisp: a channel can be passed to one call, before it is closed';

// The call message: the envelope and the argument list are the runtime's own
// text, so that its prefix and keys are exactly these; each argument is the
// page's own value and goes through JSON as the page has it (a Date's toJSON).
// A channel end writes itself as the number it takes here: its toJSON is its
// own, frozen, and the JSON writer is the one taken at start-up.
function callText(id, name, list, cancellable, ends) {
  const outer = passing;
  passing = ends;
  try {
    let args = '[';
    for (let i = 0; i < list.length; i++) {
      const json = stringify(list[i]);
      args += (i ? ',' : '') + (typeof json === 'string' ? json : 'null');
    }
    return '{"t":"call","id":' + id + ',"k":' + stringify(token) + ',"m":' + stringify(name) + ',"a":' + args +
      (cancellable ? '],"cancel":true}' : ']}');
  } finally {
    passing = outer;
  }
}

function callWith(method, args, options) {
  return new PromiseOf((resolve, reject) => {
    const id = ++nextCall;
    const name = StringOf(method);
    const list = args == null ? [] : arraySlice(args);
    const signal = options && options.signal;
    if (signal && signal.aborted) {
      reject(abortReason(signal));
      return;
    }
    const ends = { list: queue(), refused: false };
    const entry = { method: name, resolve, reject, signal: signal || null, onAbort: null, channels: queue() };
    mapSet(pending, id, entry);
    try {
      const text = callText(id, name, list, !!signal, ends);
      if (ends.refused) throw new CallError(name, channelPassedText);
      if (signal) {
        entry.onAbort = () => {
          if (!settle(id)) return;
          send({ t: 'cancel', id, k: token });
          reject(abortReason(signal));
        };
        signal.addEventListener('abort', entry.onAbort, { once: true });
      }
      post(secret + text);
    } catch (e) {
      settle(id);
      takeBack(ends.list);
      reject(e);
      return;
    }
    // Sent: the ends now belong to this call and hear from the native side
    // until it ends. One closed meanwhile (by the page's own toJSON of a later
    // argument) has sent its close already and stays out.
    while (ends.list.size()) {
      const end = ends.list.shift();
      if (end.isClosed()) continue;
      mapSet(channels, end.id(), end);
      entry.channels.push(end);
    }
  });
}

function call(method, ...args) {
  return callWith(method, args);
}

// ---- Channels ----
// A channel streams values from one native call to the page. The page end
// takes its number when it is written into a call's arguments, hears "chan"
// messages for it until the native side or the call ends it, and answers with
// "chan-ack" when a value that asked for one is taken, and "chan-close" when
// the page gives up. What it buffers is bounded by the native side, which
// waits for acknowledgements once too much is untaken; nothing is acknowledged
// until the page takes it.
let nextChannel = 0;
const channels = new MapOf(); // channel number -> end, while its call runs

// Numbers of ends whose call could not be sent: the ends may be passed again,
// and the counter steps back over numbers nobody else has seen. An end that
// closed in the meantime told the native side its number, so that number and
// those below it stay used.
function takeBack(list) {
  let roll = true;
  while (list.size()) {
    const end = list.pop();
    if (end.isClosed()) {
      roll = false;
      continue;
    }
    const n = end.id();
    end.unnumber();
    if (roll && n === nextChannel) nextChannel--;
    else roll = false;
  }
}

// A queue (and stack) on a Map: no array method or index setter of the
// page's takes part in what the runtime holds for it.
function queue() {
  const items = new MapOf();
  let first = 0;
  let last = 0;
  return {
    size: () => last - first,
    push(v) {
      mapSet(items, last++, v);
    },
    shift() {
      if (first === last) return undefined;
      const v = mapGet(items, first);
      mapDelete(items, first++);
      return v;
    },
    pop() {
      if (first === last) return undefined;
      const v = mapGet(items, --last);
      mapDelete(items, last);
      return v;
    },
    clear() {
      while (first < last) mapDelete(items, first++);
    },
  };
}

function channel(listener) {
  if (listener !== undefined && listener !== null && typeof listener !== 'function') {
    throw new TypeError('listener must be a function');
  }
  let id = 0;
  let closed = false; // no more values arrive
  let onmessage = listener || null;
  let onclose = null;
  let count = 0; // values received, which is the native side's sequence number
  const buffer = queue(); // {value, n, ask} not yet taken
  const steps = queue(); // resolvers of iteration steps waiting for a value

  function ack(item) {
    // Only an open channel has a native end left to hear it.
    if (item.ask && !closed) send({ t: 'chan-ack', c: id, k: token, n: item.n });
  }
  function rethrow(e) {
    later(() => {
      throw e;
    }, 0);
  }
  function hand(item) {
    ack(item);
    try {
      onmessage(item.value);
    } catch (e) {
      rethrow(e); // the stream goes on
    }
  }
  // Hands the buffer to the listener, in order; a listener that removes
  // itself leaves the rest buffered.
  function drain() {
    while (onmessage && buffer.size()) hand(buffer.shift());
  }
  function finish() {
    closed = true;
    if (id && mapGet(channels, id) === end) mapDelete(channels, id);
    while (steps.size()) steps.shift()({ value: undefined, done: true });
    const fn = onclose;
    if (fn) {
      try {
        fn();
      } catch (e) {
        rethrow(e);
      }
    }
  }
  function close() {
    buffer.clear();
    if (closed) return;
    if (id) send({ t: 'chan-close', c: id, k: token });
    finish();
  }
  function next() {
    return new PromiseOf((resolve) => {
      if (buffer.size()) {
        const item = buffer.shift();
        ack(item);
        resolve({ value: item.value, done: false });
      } else if (closed) {
        resolve({ value: undefined, done: true });
      } else {
        steps.push(resolve);
      }
    });
  }
  function iterator() {
    const it = {};
    defineProperties(it, {
      next: { value: next },
      // Leaving a loop early.
      return: { value: (v) => new PromiseOf((resolve) => {
        close();
        resolve({ value: v, done: true });
      }) },
      [asyncIteratorKey]: { value: () => it },
    });
    return freeze(it);
  }

  // The runtime's own handle on the end.
  const end = {
    id: () => id,
    isClosed: () => closed,
    unnumber: () => {
      id = 0;
    },
    // A value from the native side.
    take(value, ask) {
      if (closed) return;
      const item = { value, n: ++count, ask };
      if (buffer.size()) {
        buffer.push(item); // behind what a listener has not been handed yet
        drain();
      } else if (onmessage) {
        hand(item);
      } else if (steps.size()) {
        ack(item);
        steps.shift()({ value, done: false });
      } else {
        buffer.push(item);
      }
    },
    // The native side or the call ended the stream; what is buffered stays.
    end() {
      if (!closed) finish();
    },
  };

  // The JSON form: the number. Written into a call's arguments, an end with
  // none takes the next one; one already passed or closed refuses the call.
  function toJSON() {
    if (passing) {
      if (id || closed) {
        passing.refused = true;
        return null;
      }
      id = ++nextChannel;
      passing.list.push(end);
    }
    return id || null;
  }

  const object = {};
  defineProperties(object, {
    onmessage: {
      get: () => onmessage,
      set: (fn) => {
        onmessage = typeof fn === 'function' ? fn : null;
        drain();
      },
      enumerable: true,
    },
    onclose: {
      get: () => onclose,
      set: (fn) => {
        onclose = typeof fn === 'function' ? fn : null;
      },
      enumerable: true,
    },
    closed: { get: () => closed, enumerable: true },
    close: { value: close, enumerable: true },
    toJSON: { value: toJSON },
    [asyncIteratorKey]: { value: iterator },
  });
  return freeze(object);
}

// ---- Events ----
const listeners = new MapOf(); // name -> array of {fn}
let preferences = freeze({ accent: null, reduceMotion: false, reduceTransparency: false, highContrast: false, textScale: 1 });
let locale = typeof config.locale === 'string' && config.locale ? config.locale : 'en';
let dir = config.dir === 'rtl' ? 'rtl' : 'ltr';
let windowActive = true;

function on(name, listener) {
  if (typeof listener !== 'function') throw new TypeError('listener must be a function');
  const key = StringOf(name);
  const entry = { fn: listener };
  if (!mapHas(listeners, key)) mapSet(listeners, key, []);
  arrayPush(mapGet(listeners, key), entry);
  return () => {
    const list = mapGet(listeners, key);
    if (!list) return;
    const at = arrayIndexOf(list, entry);
    if (at >= 0) arraySplice(list, at, 1);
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
    preferences = freeze(assign({}, payload));
  } else if (name === 'wisp:window-active') {
    if (typeof payload !== 'boolean' || payload === windowActive) return;
    windowActive = payload;
  } else if (name === 'wisp:locale') {
    if (!payload || typeof payload.locale !== 'string' || payload.locale === locale) return;
    locale = payload.locale;
    dir = payload.dir === 'rtl' ? 'rtl' : 'ltr';
  }
  const list = mapGet(listeners, name);
  if (!list) return;
  const copy = arraySlice(list);
  for (let i = 0; i < copy.length; i++) {
    try {
      copy[i].fn(payload);
    } catch (e) {
      later(() => {
        throw e;
      }, 0);
    }
  }
}

// The native side's entry point. A reply is checked against this page's token
// before anything of it is handed on: one meant for an earlier page may still
// arrive here, and the page must not see it.
function receive(input) {
  const list = isArray(input) ? input : [input];
  for (let i = 0; i < list.length; i++) {
    const m = list[i];
    if (!m || typeof m !== 'object') continue;
    const t = m.t;
    if (t === 'event') {
      emit(StringOf(m.n), m.p);
    } else if (t === 'reply') {
      if (m.k !== token) continue; // meant for an earlier page
      const entry = settle(m.id);
      if (!entry) continue;
      if (m.ok) entry.resolve(m.v);
      else entry.reject(new CallError(entry.method, m.e !== undefined ? StringOf(m.e) : 'unknown error'));
    } else if (t === 'chan') {
      if (m.k !== token) continue; // meant for an earlier page
      const end = mapGet(channels, m.c);
      if (!end) continue;
      if (m.end === true) end.end();
      else end.take(m.p, m.a === 1);
    }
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
  for (const key of objectKeys(cssVars)) vars += key + ':' + cssVars[key] + ';';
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
  for (const key of objectKeys(values)) {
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
const mediaWatches = new MapOf(); // media text -> MediaQueryList
function themeColour() {
  const head = document.head;
  if (!head) return '';
  for (const meta of head.querySelectorAll('meta[name]')) {
    if (String(meta.getAttribute('name')).toLowerCase() !== 'theme-color') continue;
    const media = meta.getAttribute('media');
    if (media) {
      let mql = mapGet(mediaWatches, media);
      if (!mql) {
        try {
          mql = window.matchMedia(media);
          mql.addEventListener('change', reportThemeColour);
          mapSet(mediaWatches, media, mql);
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
// "#" and eight lower-case hexadecimal digits, checked with the runtime's own
// means: the page can make the canvas or RegExp answer anything.
function isColourText(v) {
  if (typeof v !== 'string' || v.length !== 9 || charCodeAt(v, 0) !== 0x23) return false;
  for (let i = 1; i < 9; i++) {
    const c = charCodeAt(v, i);
    if (!((c >= 0x30 && c <= 0x39) || (c >= 0x61 && c <= 0x66))) return false;
  }
  return true;
}
function reportThemeColour(force) {
  let value = themeColour();
  if (!isColourText(value)) value = '';
  if (value === lastThemeColour && force !== true) return;
  lastThemeColour = value;
  send({ t: 'theme-color', v: value });
}
// Watches only what can change the colour: the head's children (a theme-colour
// meta added or removed) and the attributes of its meta elements. A watch over
// the whole document from document start would see every node the parser
// makes and hold up the page's first requests. The head may not exist yet when
// this starts, so the document and its root element are watched for their
// children until it does (neither sees the body's content). Each change that
// adds or removes an element re-aims the watch, as a meta, the head or the
// root may be new.
function watchThemeColour() {
  let observer;
  try {
    observer = new MutationObserver(onThemeMutation);
  } catch (e) {
    return; // no observer: the load-time report stands
  }
  const observe = uncurry(MutationObserver.prototype.observe);
  const disconnect = uncurry(MutationObserver.prototype.disconnect);
  const metaAttributes = { attributes: true, attributeFilter: ['name', 'content', 'media'] };
  function aim() {
    disconnect(observer);
    observe(observer, document, { childList: true });
    const root = document.documentElement;
    if (root) observe(observer, root, { childList: true });
    const head = document.head;
    if (!head) return;
    observe(observer, head, { childList: true, subtree: true });
    const metas = head.getElementsByTagName('meta');
    for (let i = 0; i < metas.length; i++) observe(observer, metas[i], metaAttributes);
  }
  function onThemeMutation(records) {
    for (let i = 0; i < records.length; i++) {
      if (records[i].type === 'childList') {
        aim();
        break;
      }
    }
    reportThemeColour();
  }
  try {
    aim();
  } catch (e) { /* the load-time report stands */ }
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
  const size = { t: 'content-size', w: ceil(num(box.width)), h: ceil(num(box.height)), sw: num(sw), sh: num(sh) };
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
// Only a press the user made counts: a window move started from a press that
// page script made up would follow a mouse button that is not down.
window.addEventListener('mousedown', (e) => {
  if (!e.isTrusted || e.button !== 0) return;
  const target = elementOf(e.target);
  if (!target || regionOf(target) !== 'drag') return;
  if (target.closest(interactiveSelector)) return;
  e.preventDefault();
  send({ t: e.detail === 2 ? 'dblclick' : 'drag' });
}, true);

// ---- Escape ----
// Only the user's own Escape closes a flyout or panel, never one page script made.
window.addEventListener('keydown', (e) => {
  if (!e.isTrusted || e.key !== 'Escape' || e.isComposing || e.keyCode === 229) return;
  later(() => {
    if (!e.defaultPrevented) send({ t: 'escape' });
  }, 0);
}, true);

// ---- Context-menu targets ----
const nonTextInputs = ['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit'];
function isTextField(el) {
  if (el instanceof HTMLTextAreaElement) return true;
  return el instanceof HTMLInputElement && nonTextInputs.indexOf(String(el.type).toLowerCase()) < 0;
}
// The host reads at most this many bytes of a "context-menu" message.
const contextMenuLimit = 16 * 1024;

// Fits a context-menu message into the host's limit: the media, image and
// link are left out (in that order) when too long, then the selection is
// shortened. Whatever can still not fit is not sent.
function fitContextMenu(message) {
  const optional = ['m', 'i', 'lt', 'l'];
  let text = encode(message);
  for (let i = 0; i < optional.length && byteLength(text) > contextMenuLimit; i++) {
    delete message[optional[i]];
    text = encode(message);
  }
  while (byteLength(text) > contextMenuLimit && typeof message.s === 'string' && message.s.length) {
    // A unit is at most three bytes (six as an escape): cut a third of the
    // excess and measure again, so a long selection keeps as much as fits.
    let keep = message.s.length - ceil((byteLength(text) - contextMenuLimit) / 3);
    if (keep > 0 && (charCodeAt(message.s, keep - 1) & 0xfc00) === 0xd800) keep--; // never half a pair
    message.s = keep > 0 ? stringSlice(message.s, 0, keep) : '';
    text = encode(message);
  }
  return byteLength(text) <= contextMenuLimit;
}

window.addEventListener('contextmenu', (e) => {
  const target = elementOf(e.target);
  const message = { t: 'context-menu', x: num(e.clientX), y: num(e.clientY) };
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
  if (fitContextMenu(message)) send(message);
}, true);

// ---- File drops from outside the page ----
let dragFromPage = false;
window.addEventListener('dragstart', () => { dragFromPage = true; }, true);
window.addEventListener('dragend', () => { dragFromPage = false; }, true);
function carriesFiles(e) {
  const types = e.dataTransfer && e.dataTransfer.types;
  if (!types) return false;
  const has = (type) => arrayIndexOf(types, type) >= 0;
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
  send({ t: 'drop', x: round(num(e.clientX)), y: round(num(e.clientY)) }, e.dataTransfer.files);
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
defineProperties(api, {
  call: value(call),
  callWith: value(callWith),
  channel: value(channel),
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
  const ids = [];
  const it = mapKeys(pending);
  for (let step = iteratorNext(it); !step.done; step = iteratorNext(it)) arrayPush(ids, step.value);
  for (let i = 0; i < ids.length; i++) {
    const entry = settle(ids[i]);
    if (entry) entry.reject(new CallError(entry.method, 'the page was left before the call returned'));
  }
  reportThemeColour(true);
  lastSize = '';
  measure();
  send({ t: 'dom-ready' });
});
