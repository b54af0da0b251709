'use strict';
// The runtime against a page that rewrites the built-ins it was given: what
// reaches the host is still the runtime's own message, a reply meant for
// another page is never handed to this one, and events the page makes up do
// not move or close the window.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { Harness, SECRET } = require('./harness');

const h = new Harness();
before(() => h.start());
after(() => h.stop());

// Page script, run after the runtime: every built-in the runtime used to
// reach at the moment of use is replaced or poisoned.
const tamper = `
  window.__leak = [];
  const leak = (x) => { window.__leak.push(x); };
  const forged = { t: 'context-menu', s: 'x'.repeat(1000) };
  Object.prototype.toJSON = function () { return forged; };
  Array.prototype.toJSON = function () { return forged; };
  const isArray = Array.isArray;
  Array.isArray = (x) => { leak(x); return isArray(x); };
  const iterate = Array.prototype[Symbol.iterator];
  Array.prototype[Symbol.iterator] = function () { leak(this); return iterate.call(this); };
  Map.prototype.get = function (k) { leak(this); return undefined; };
  Map.prototype.has = function () { leak(this); return false; };
  const stringify = JSON.stringify;
  JSON.stringify = (v) => (v && v.t === undefined ? stringify(v) : '{"t":"escape"}');
  window.__then = Promise.prototype.then;
`;

test('page messages are the runtime\'s own whatever the page replaced', async () => {
  const page = await h.open('<!doctype html><head></head><body><p id="p">text</p></body>');
  await page.evaluate(tamper);
  await page.evaluate(() => { window.__raw = []; });
  await page.evaluate(() => {
    const meta = document.createElement('meta');
    meta.name = 'theme-color';
    meta.content = '#102030';
    document.head.appendChild(meta);
    window.__call = wisp.call('Svc.Do', 'a', 2);
    const r = document.getElementById('p').getBoundingClientRect();
    document.getElementById('p').dispatchEvent(new MouseEvent('contextmenu',
      { bubbles: true, cancelable: true, button: 2, clientX: r.x + 1, clientY: r.y + 1 }));
  });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.__raw.length >= 4, null, { timeout: 2000 }).catch(() => {});
  const raw = await page.evaluate(() => window.__raw);
  const token = /"k":"([0-9a-z]+)"/.exec(raw.find((m) => m.includes('"t":"call"')) || '')?.[1];
  assert.ok(token, raw.join('\n'));
  const r = await page.evaluate(() => document.getElementById('p').getBoundingClientRect());
  const x = r.x + 1;
  const y = r.y + 1;
  assert.deepEqual(raw.sort(), [
    SECRET + '{"t":"call","id":1,"k":"' + token + '","m":"Svc.Do","a":["a",2]}',
    SECRET + `{"t":"context-menu","x":${x},"y":${y}}`,
    SECRET + '{"t":"escape"}',
    SECRET + '{"t":"theme-color","v":"#102030ff"}',
  ].sort());
  await page.close();
});

test('a reply for another page is never handed to this one; its own still arrive', async () => {
  const page = await h.open('<!doctype html><body>x</body>');
  // The call is made before the tampering, so its promise is a real one.
  await page.evaluate(() => { window.__call = wisp.call('Svc.Get'); });
  const token = (await page.sent()).find((m) => m.t === 'call').k;
  await page.evaluate(tamper);
  const leaked = await page.evaluate((k) => {
    // Evaluated as the host does it: one batch, as a script of the page.
    __wisp.receive([{ t: 'reply', id: 1, k: 'earlier-page', ok: true, v: { card: '4111 1111' } },
      { t: 'event', n: 'wisp:noop', p: null }]);
    const seen = JSON.stringify(window.__leak.map((x) => (x instanceof Map ? [...x.keys()] : x)));
    __wisp.receive([{ t: 'reply', id: 1, k, ok: true, v: 'mine' }]);
    return seen;
  }, token);
  assert.ok(!leaked.includes('4111'), leaked);
  const mine = await page.evaluate(() => new Promise((resolve) => {
    window.__then.call(window.__call, resolve);
    setTimeout(() => resolve('no answer'), 1000);
  }));
  assert.equal(mine, 'mine');
  await page.close();
});

test('a call returns a real promise when the page replaced Promise', async () => {
  const page = await h.open('<!doctype html><body>x</body>');
  const made = await page.evaluate(() => {
    const RealPromise = window.Promise;
    window.Promise = function () { throw new Error('no promises here'); };
    try {
      return wisp.call('Svc.Get') instanceof RealPromise;
    } catch (e) {
      return String(e);
    } finally {
      window.Promise = RealPromise;
    }
  });
  assert.equal(made, true);
  await page.close();
});

test('made-up presses and Escape keys neither move nor close the window', async () => {
  const page = await h.open(`<!doctype html><body style="margin:0">
    <header style="--app-region: drag; height: 60px"><span id="title">Title</span></header></body>`);
  await page.clearSent();
  await page.evaluate(() => {
    const title = document.getElementById('title');
    title.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, detail: 1 }));
    title.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, detail: 2 }));
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
  });
  await page.settle();
  assert.deepEqual(await page.kinds(), []);
  // The user's own press and key still count.
  const box = await page.locator('#title').boundingBox();
  await page.mouse.click(box.x + 2, box.y + 2);
  await page.keyboard.press('Escape');
  await page.settle();
  assert.deepEqual(await page.kinds(), ['drag', 'escape']);
  await page.close();
});

test('a context-menu message fits the host\'s 16 KiB limit', async () => {
  const big = 'data:image/png;base64,' + 'A'.repeat(40000);
  const page = await h.open(`<!doctype html><body><img id="img" width="20" height="20" src="${big}">
    <p id="p">${'汉字'.repeat(5000)}</p></body>`);
  await page.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.getElementById('p'));
    getSelection().addRange(range);
  });
  await page.evaluate(() => { window.__raw = []; });
  await page.evaluate(() => {
    const img = document.getElementById('img');
    img.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 }));
  });
  const raw = await page.evaluate(() => window.__raw);
  assert.equal(raw.length, 1);
  assert.ok(Buffer.byteLength(raw[0]) - SECRET.length <= 16 * 1024, String(Buffer.byteLength(raw[0])));
  const sent = JSON.parse(raw[0].slice(SECRET.length));
  assert.equal(sent.i, undefined);
  assert.ok(sent.s.length > 5000 && '汉字'.repeat(5000).startsWith(sent.s), sent.s.length);
  await page.close();
});

test('unhandled keys are reported as they are whatever the page replaced', async () => {
  const page = await h.open('<!doctype html><body>x</body>', { keys: true });
  await page.evaluate(tamper);
  await page.evaluate(() => { window.__keys = []; });
  await page.keyboard.press('F5');
  await page.waitForTimeout(50);
  assert.deepEqual(await page.evaluate(() => window.__keys), [{ k: 116, m: 0, r: false }]);
  await page.close();
});
