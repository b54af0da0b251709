'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { Harness, SECRET } = require('./harness');

const h = new Harness();
before(() => h.start());
after(() => h.stop());

const plain = '<!doctype html><html><head><title>t</title></head><body><p>hello</p></body></html>';

test('globals, configuration and dom-ready', async () => {
  const page = await h.open(plain, { config: { locale: 'zh-Hans', dir: 'rtl', windowId: 9 } });
  const info = await page.evaluate(() => ({
    keys: Object.keys(window.wisp),
    platform: wisp.platform, windowId: wisp.windowId, version: wisp.version,
    locale: wisp.locale, dir: wisp.dir, active: wisp.windowActive, prefs: wisp.preferences,
    internal: Object.keys(window.__wisp).sort(),
    frozen: Object.isFrozen(wisp) && Object.isFrozen(wisp.window),
    writable: (() => { try { window.wisp = 1; } catch (e) { /* strict pages throw */ } return typeof window.wisp; })(),
    windowCommands: Object.keys(wisp.window),
  }));
  assert.deepEqual(info.keys, ['call', 'callWith', 'channel', 'on', 'once', 'CallError', 'platform', 'windowId', 'version',
    'preferences', 'locale', 'dir', 'windowActive', 'window']);
  assert.equal(info.platform, 'win32');
  assert.equal(info.windowId, 9);
  assert.equal(info.version, '0.10.0');
  assert.equal(info.locale, 'zh-Hans');
  assert.equal(info.dir, 'rtl');
  assert.equal(info.active, true);
  assert.deepEqual(info.prefs, { accent: null, reduceMotion: false, reduceTransparency: false, highContrast: false, textScale: 1 });
  assert.deepEqual(info.internal, ['find', 'receive', 'stopFind']);
  assert.equal(info.frozen, true);
  assert.equal(info.writable, 'object');
  assert.deepEqual(info.windowCommands, ['minimize', 'maximize', 'unmaximize', 'toggleMaximize', 'isMaximized',
    'toggleFullScreen', 'close', 'setTitle']);
  const sent = await page.sent();
  assert.ok(sent.every((m) => !m.unsigned), 'every message carries the secret');
  assert.deepEqual(sent.map((m) => m.t), ['theme-color', 'dom-ready']);
  await page.close();
});

test('calls: message form, replies, errors, other pages\' replies', async () => {
  const page = await h.open(plain);
  await page.clearSent();
  const outcome = await page.evaluate(async () => {
    const p1 = wisp.call('Installer.Apply', 'pello', undefined);
    const p2 = wisp.call('Installer.Init');
    const sent = window.__sent.slice();
    const k = sent[0].k;
    // Another page's reply, and an unknown number: both ignored.
    __wisp.receive({ t: 'reply', id: 1, k: k + 'x', ok: true, v: 'wrong' });
    __wisp.receive([{ t: 'reply', id: 99, k, ok: true, v: 'nobody' },
      { t: 'reply', id: 2, k, ok: false, e: 'method Installer.Init is not bound' }]);
    __wisp.receive({ t: 'reply', id: 1, k, ok: true, v: { code: 0 } });
    const r1 = await p1;
    let e2;
    try { await p2; } catch (e) { e2 = { name: e.name, method: e.method, message: e.message, isError: e instanceof Error, isCallError: e instanceof wisp.CallError }; }
    const p3 = wisp.call('X.Y');
    __wisp.receive({ t: 'reply', id: 3, k, ok: false });
    let e3;
    try { await p3; } catch (e) { e3 = e.message; }
    return { sent, r1, e2, e3, raw: window.__rawFirst };
  });
  assert.deepEqual(outcome.sent[0], { t: 'call', id: 1, k: outcome.sent[0].k, m: 'Installer.Apply', a: ['pello', null] });
  assert.deepEqual(outcome.sent[1], { t: 'call', id: 2, k: outcome.sent[0].k, m: 'Installer.Init', a: [] });
  assert.match(outcome.sent[0].k, /^[0-9a-z]+$/);
  assert.deepEqual(outcome.r1, { code: 0 });
  assert.deepEqual(outcome.e2, { name: 'CallError', method: 'Installer.Init', message: 'method Installer.Init is not bound', isError: true, isCallError: true });
  assert.equal(outcome.e3, 'unknown error');
  await page.close();
});

test('the call message starts with the fast-path prefix, after the secret', async () => {
  const page = await h.open(plain, { transport: 'webkit' });
  const raw = await page.evaluate(() => {
    wisp.callWith('A.B', [1], { signal: new AbortController().signal });
    return window.__raw[window.__raw.length - 1];
  });
  const prefix = SECRET + '{"t":"call",';
  assert.ok(raw.startsWith(prefix), raw);
  assert.match(raw.slice(prefix.length), /^"id":1,"k":"[0-9a-z]+","m":"A\.B","a":\[1\],"cancel":true}$/);
  await page.close();
});

test('aborts: before sending, while pending, and a failing transport', async () => {
  const page = await h.open(plain);
  await page.clearSent();
  const r = await page.evaluate(async () => {
    const out = {};
    const done = new AbortController();
    done.abort('stop');
    try { await wisp.callWith('A.B', [], { signal: done.signal }); } catch (e) { out.early = e; }
    out.sentAfterEarly = window.__sent.length;
    const later = new AbortController();
    const p = wisp.callWith('A.B', [1], { signal: later.signal });
    later.abort();
    try { await p; } catch (e) { out.lateName = e.name; }
    const noReason = { aborted: false, reason: undefined, listeners: [],
      addEventListener(t, f) { this.listeners.push(f); }, removeEventListener() {} };
    const p2 = wisp.callWith('A.C', [], { signal: noReason });
    noReason.aborted = true;
    noReason.listeners.forEach((f) => f());
    try { await p2; } catch (e) { out.noReason = e.message; }
    window.__failSend = true;
    try { await wisp.call('A.D'); } catch (e) { out.sendFailed = e.message; }
    window.__failSend = false;
    out.sent = window.__sent.map((m) => ({ t: m.t, id: m.id, cancel: m.cancel }));
    return out;
  });
  assert.equal(r.early, 'stop');
  assert.equal(r.sentAfterEarly, 0);
  assert.equal(r.lateName, 'AbortError');
  assert.equal(r.noReason, 'wisp: the call was aborted');
  assert.equal(r.sendFailed, 'transport gone');
  assert.deepEqual(r.sent, [
    { t: 'call', id: 2, cancel: true }, { t: 'cancel', id: 2, cancel: undefined },
    { t: 'call', id: 3, cancel: true }, { t: 'cancel', id: 3, cancel: undefined },
    { t: 'call', id: 4, cancel: undefined }]);
  await page.close();
});

test('events: listeners, once, removal, a throwing listener, built-in state', async () => {
  const page = await h.open(plain);
  const r = await page.evaluate(async () => {
    const seen = [];
    let typeError = null;
    try { wisp.on('x', 5); } catch (e) { typeError = e instanceof TypeError && e.message; }
    const off = wisp.on('x', (p) => seen.push('a' + p));
    wisp.on('x', () => { throw new Error('listener broke'); });
    wisp.on('x', (p) => seen.push('c' + p));
    wisp.once('x', (p) => seen.push('once' + p));
    const errors = [];
    window.addEventListener('error', (e) => { errors.push(e.message); e.preventDefault(); });
    __wisp.receive([{ t: 'event', n: 'x', p: 1 }, { t: 'event', n: 'x', p: 2 }]);
    off();
    __wisp.receive({ t: 'event', n: 'x', p: 3 });
    await new Promise((r) => setTimeout(r, 10));

    const active = [];
    wisp.on('wisp:window-active', (p) => active.push(p));
    __wisp.receive([{ t: 'event', n: 'wisp:window-active', p: true }, { t: 'event', n: 'wisp:window-active', p: 'no' },
      { t: 'event', n: 'wisp:window-active', p: false }]);
    const inactiveAttr = document.documentElement.hasAttribute('data-wisp-window-inactive');
    const locales = [];
    wisp.on('wisp:locale', (p) => locales.push(p.locale));
    __wisp.receive([{ t: 'event', n: 'wisp:locale', p: { locale: 'en' } }, { t: 'event', n: 'wisp:locale', p: { locale: 'ar', dir: 'rtl' } }]);
    __wisp.receive({ t: 'event', n: 'wisp:preferences', p: { accent: '#336699', reduceMotion: true, reduceTransparency: false, highContrast: false, textScale: 1.25 } });
    __wisp.receive({ t: 'event', n: 'wisp:title-bar', p: { height: 32, left: 0, right: 138, bottom: 30 } });
    const css = getComputedStyle(document.documentElement);
    return {
      typeError, seen, errors, active, inactiveAttr, windowActive: wisp.windowActive, locales, locale: wisp.locale, dir: wisp.dir,
      prefs: wisp.preferences, prefsFrozen: Object.isFrozen(wisp.preferences),
      vars: ['--wisp-accent', '--wisp-text-scale', '--wisp-titlebar-height', '--wisp-titlebar-inset-left',
        '--wisp-titlebar-inset-right', '--wisp-titlebar-controls-bottom'].map((v) => css.getPropertyValue(v).trim()),
    };
  });
  assert.equal(r.typeError, 'listener must be a function');
  assert.deepEqual(r.seen, ['a1', 'c1', 'once1', 'a2', 'c2', 'c3']);
  assert.equal(r.errors.length, 3);
  assert.ok(r.errors.every((m) => m.includes('listener broke')));
  assert.deepEqual(r.active, [false]);
  assert.equal(r.inactiveAttr, true);
  assert.equal(r.windowActive, false);
  assert.deepEqual(r.locales, ['ar']);
  assert.equal(r.locale, 'ar');
  assert.equal(r.dir, 'rtl');
  assert.equal(r.prefs.textScale, 1.25);
  assert.equal(r.prefsFrozen, true);
  assert.deepEqual(r.vars, ['#336699', '1.25', '32px', '0px', '138px', '30px']);
  await page.close();
});

test('shown again from the back-forward cache: pending calls fail, dom-ready again', async () => {
  const page = await h.open(plain);
  await page.clearSent();
  const r = await page.evaluate(async () => {
    const p = wisp.call('Slow.Wait');
    window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true }));
    try { await p; return null; } catch (e) { return { name: e.name, method: e.method, message: e.message }; }
  });
  assert.deepEqual(r, { name: 'CallError', method: 'Slow.Wait', message: 'the page was left before the call returned' });
  assert.deepEqual(await page.kinds(), ['call', 'theme-color', 'dom-ready']);
  await page.close();
});

test('one runtime per page; no transport, no runtime; frames get none', async () => {
  const page = await h.open(plain);
  const second = await page.evaluate((src) => {
    const before = window.__wisp;
    (0, eval)(src);
    return window.__wisp === before;
  }, require('./harness').bridgeScript({}));
  assert.equal(second, true);
  await page.close();

  const bare = await h.open(plain, { transport: 'none' });
  assert.equal(await bare.evaluate(() => typeof window.wisp), 'undefined');
  await bare.close();

  h.pages.set('/child.html', plain);
  const framed = await h.open('<!doctype html><iframe src="/child.html"></iframe>');
  await framed.waitForFunction(() => document.querySelector('iframe').contentDocument &&
    document.querySelector('iframe').contentDocument.readyState === 'complete');
  const inFrame = await framed.evaluate(() => typeof document.querySelector('iframe').contentWindow.wisp);
  assert.equal(inFrame, 'undefined');
  assert.equal(await framed.evaluate(() => typeof window.wisp), 'object');
  await framed.close();
});
