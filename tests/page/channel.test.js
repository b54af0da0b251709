'use strict';
// Channels on the page side: the runtime is driven with the messages the
// native side would send, and what it sends back is read from the stub
// transport.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

const h = new Harness();
before(() => h.start());
after(() => h.stop());

const plain = '<!doctype html><body>x</body>';

// Page helpers, installed in every test page: `open(method, ...args)` makes a
// call and returns its number; `token` is this page's token; `chan`, `end` and
// `reply` build what the native side sends.
const helpers = `
  window.__calls = [];
  window.open = (m, ...a) => { const p = wisp.call(m, ...a); window.__calls.push(p); p.catch(() => {}); return window.__sent.filter((x) => x.t === 'call').pop().id; };
  window.token = () => window.__sent.find((x) => x.t === 'call').k;
  window.chan = (c, p, ask, k) => Object.assign({ t: 'chan', c, k: k || token(), p }, ask ? { a: 1 } : {});
  window.end = (c) => ({ t: 'chan', c, k: token(), end: true });
  window.reply = (id) => ({ t: 'reply', id, k: token(), ok: true, v: null });
  window.sentOf = (t) => window.__sent.filter((x) => x.t === t).map(({ t: _, k, ...rest }) => rest);
`;

async function openPage() {
  const page = await h.open(plain);
  await page.evaluate(helpers);
  await page.clearSent();
  return page;
}

test('numbers: taken when passed, one call per channel, given back when the call cannot be sent', async () => {
  const page = await openPage();
  const r = await page.evaluate(async () => {
    const a = wisp.channel();
    const b = wisp.channel();
    const before = JSON.stringify(a);
    open('Svc.Stream', a, 'x', { n: 1 }, b);
    const args = window.__sent[0].a;
    const refusal = async (p) => { try { await p; return 'resolved'; } catch (e) { return [e.name, e.message]; } };
    const count = window.__sent.length;
    // Again to another call, twice in one call, and closed before any call.
    const again = await refusal(wisp.call('Svc.Again', a));
    const c = wisp.channel();
    const twice = await refusal(wisp.call('Svc.Twice', c, c));
    const d = wisp.channel();
    d.close();
    const closed = await refusal(wisp.call('Svc.Closed', d));
    const quiet = window.__sent.length === count;
    // A call the transport refuses gives its numbers back; `c` got 3 above and
    // gave it back too.
    window.__failSend = true;
    const failed = await refusal(wisp.call('Svc.Fail', c, wisp.channel()));
    window.__failSend = false;
    open('Svc.Retry', c);
    return { before, args, json: JSON.stringify({ a, b }), again, twice, closed, quiet, failed,
      retried: window.__sent[window.__sent.length - 1].a, closedAfter: d.closed };
  });
  assert.equal(r.before, 'null');
  assert.deepEqual(r.args, [1, 'x', { n: 1 }, 2]);
  assert.equal(r.json, '{"a":1,"b":2}');
  const refused = ['CallError', 'wisp: a channel can be passed to one call, before it is closed'];
  assert.deepEqual(r.again, refused);
  assert.deepEqual(r.twice, refused);
  assert.deepEqual(r.closed, refused);
  assert.equal(r.quiet, true, 'a refused call sends nothing');
  assert.deepEqual(r.failed, ['Error', 'transport gone']);
  assert.deepEqual(r.retried, [3]);
  assert.equal(r.closedAfter, true);
  await page.close();
});

test('values reach the listener in order; acknowledged only when asked; other pages and numbers ignored', async () => {
  const page = await openPage();
  const r = await page.evaluate(() => {
    const got = [];
    const ch = wisp.channel((v) => got.push(v));
    open('Svc.Stream', ch);
    __wisp.receive([chan(1, 'a'), chan(1, { b: [2] }, true), chan(1, 'other page', true, 'k0ther'),
      chan(7, 'unknown number', true), chan(1, 'c'), chan(1, 'd', true)]);
    return { got, acks: sentOf('chan-ack') };
  });
  assert.deepEqual(r.got, ['a', { b: [2] }, 'c', 'd']);
  assert.deepEqual(r.acks, [{ c: 1, n: 2 }, { c: 1, n: 4 }]);
  await page.close();
});

test('a listener set late gets the buffer at once, and the acks go when it does', async () => {
  const page = await openPage();
  const r = await page.evaluate(() => {
    const ch = wisp.channel();
    open('Svc.Stream', ch);
    __wisp.receive([chan(1, 1, true), chan(1, 2), chan(1, 3, true)]);
    const acksBefore = sentOf('chan-ack').length;
    const got = [];
    ch.onmessage = (v) => {
      got.push(v);
      if (v === 1) ch.onmessage = null; // takes one, leaves the rest buffered
    };
    const afterFirst = got.slice();
    ch.onmessage = (v) => got.push(v);
    __wisp.receive([chan(1, 4, true)]);
    return { acksBefore, afterFirst, got, acks: sentOf('chan-ack') };
  });
  assert.equal(r.acksBefore, 0, 'nothing is acknowledged before it is taken');
  assert.deepEqual(r.afterFirst, [1]);
  assert.deepEqual(r.got, [1, 2, 3, 4]);
  assert.deepEqual(r.acks, [{ c: 1, n: 1 }, { c: 1, n: 3 }, { c: 1, n: 4 }]);
  await page.close();
});

test('a listener that throws does not stop the stream; the error surfaces later', async () => {
  const page = await openPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const got = await page.evaluate(() => {
    const got = [];
    const ch = wisp.channel((v) => {
      got.push(v);
      if (v === 1) throw new Error('listener broke');
    });
    open('Svc.Stream', ch);
    __wisp.receive([chan(1, 1, true), chan(1, 2, true), reply(1)]);
    return got;
  });
  await page.settle();
  assert.deepEqual(got, [1, 2]);
  assert.deepEqual(errors, ['listener broke']);
  assert.deepEqual((await page.evaluate(() => sentOf('chan-ack'))), [{ c: 1, n: 1 }, { c: 1, n: 2 }]);
  await page.close();
});

test('the method returns while values are buffered: iteration takes them, then ends', async () => {
  const page = await openPage();
  const r = await page.evaluate(async () => {
    const ch = wisp.channel();
    let closes = 0;
    ch.onclose = () => closes++;
    open('Svc.Stream', ch);
    // Values, then the reply in the same batch: the method has returned.
    __wisp.receive([chan(1, 'a'), chan(1, 'b', true), reply(1), chan(1, 'late')]);
    const closedAtReply = ch.closed;
    const got = [];
    for await (const v of ch) got.push(v);
    // A second channel ended by the native side while a step waits.
    const other = wisp.channel();
    open('Svc.Stream', other);
    const it = other[Symbol.asyncIterator]();
    const step = it.next();
    __wisp.receive([end(2)]);
    return { closedAtReply, got, closes, step: await step, otherClosed: other.closed, acks: sentOf('chan-ack'),
      closesSent: sentOf('chan-close') };
  });
  assert.equal(r.closedAtReply, true);
  assert.deepEqual(r.got, ['a', 'b']);
  assert.equal(r.closes, 1);
  assert.deepEqual(r.step, { value: undefined, done: true });
  assert.equal(r.otherClosed, true);
  assert.deepEqual(r.acks, [], 'the native end is gone: nothing to acknowledge');
  assert.deepEqual(r.closesSent, [], 'a channel the native side ended is not closed again');
  await page.close();
});

test('iteration acknowledges on take; leaving the loop early closes and drops the buffer', async () => {
  const page = await openPage();
  const r = await page.evaluate(async () => {
    const ch = wisp.channel();
    let closes = 0;
    ch.onclose = () => closes++;
    open('Svc.Stream', ch);
    const it = ch[Symbol.asyncIterator]();
    const waiting = it.next(); // a step waits: the value goes to it at once
    __wisp.receive([chan(1, 'x', true)]);
    const first = await waiting;
    const acksAfterStep = sentOf('chan-ack');
    __wisp.receive([chan(1, 'y', true), chan(1, 'z', true)]);
    const got = [];
    for await (const v of ch) {
      got.push(v);
      break; // 'z' stays behind, and is dropped
    }
    __wisp.receive([chan(1, 'after close', true)]);
    const rest = [];
    for await (const v of ch) rest.push(v);
    ch.close(); // again: nothing more
    return { first, acksAfterStep, got, rest, closes, closed: ch.closed, acks: sentOf('chan-ack'), closesSent: sentOf('chan-close') };
  });
  assert.deepEqual(r.first, { value: 'x', done: false });
  assert.deepEqual(r.acksAfterStep, [{ c: 1, n: 1 }]);
  assert.deepEqual(r.got, ['y']);
  assert.deepEqual(r.rest, []);
  assert.equal(r.closes, 1);
  assert.equal(r.closed, true);
  assert.deepEqual(r.acks, [{ c: 1, n: 1 }, { c: 1, n: 2 }]);
  assert.deepEqual(r.closesSent, [{ c: 1 }]);
  await page.close();
});

test('an aborted call ends its channels; a failed reply does too', async () => {
  const page = await openPage();
  const r = await page.evaluate(async () => {
    const ctl = new AbortController();
    const a = wisp.channel();
    wisp.callWith('Svc.Stream', [a], { signal: ctl.signal }).catch(() => {});
    const b = wisp.channel();
    open('Svc.Stream', b);
    ctl.abort();
    __wisp.receive([chan(1, 'after abort'), { t: 'reply', id: 2, k: token(), ok: false, e: 'boom' }, chan(2, 'after reply')]);
    const seen = [];
    a.onmessage = (v) => seen.push(v);
    b.onmessage = (v) => seen.push(v);
    return { a: a.closed, b: b.closed, seen, kinds: window.__sent.map((m) => m.t) };
  });
  assert.equal(r.a, true);
  assert.equal(r.b, true);
  assert.deepEqual(r.seen, []);
  assert.deepEqual(r.kinds, ['call', 'call', 'cancel']);
  await page.close();
});

test('a page that replaced the built-ins still passes numbers, receives values and sends the runtime\'s own messages', async () => {
  const page = await openPage();
  const r = await page.evaluate(async () => {
    const ch = wisp.channel();
    let got = null;
    ch.onmessage = (v) => { got = v; };
    const it = wisp.channel();
    let leaked = 0;
    const saved = { stringify: JSON.stringify, iterate: Array.prototype[Symbol.iterator], get: Map.prototype.get,
      set: Map.prototype.set, del: Map.prototype.delete, then: Promise.prototype.then, resolve: Promise.resolve,
      Symbol: window.Symbol };
    const asyncIterator = Symbol.asyncIterator;
    // The stub transport keeps working: its arrays have an own first element.
    window.__raw = [''];
    window.__sent = [{}];
    JSON.stringify = () => '"forged"';
    Object.prototype.toJSON = function () { return 'forged'; };
    Object.defineProperty(Array.prototype, '0', { set() { leaked++; }, configurable: true });
    Array.prototype[Symbol.iterator] = function () { leaked++; return saved.iterate.call(this); };
    Map.prototype.get = function () { leaked++; };
    Map.prototype.set = function () { leaked++; return this; };
    Map.prototype.delete = function () { leaked++; return true; };
    Promise.prototype.then = function (a, b) { leaked++; return saved.then.call(this, a, b); };
    Promise.resolve = () => { throw new Error('forged'); };
    window.Symbol = { asyncIterator: 'forged' };
    let step;
    try {
      wisp.call('Svc.Stream', ch, it);
      const k = /"k":"([0-9a-z]+)"/.exec(window.__raw[1])[1];
      __wisp.receive([{ t: 'chan', c: 1, k, a: 1, p: 'one' }, { t: 'chan', c: 2, k, a: 1, p: 'two' }]);
      step = it[asyncIterator]().next();
    } finally {
      delete Array.prototype[0];
      delete Object.prototype.toJSON;
      JSON.stringify = saved.stringify;
      Array.prototype[Symbol.iterator] = saved.iterate;
      Map.prototype.get = saved.get;
      Map.prototype.set = saved.set;
      Map.prototype.delete = saved.del;
      Promise.prototype.then = saved.then;
      Promise.resolve = saved.resolve;
      window.Symbol = saved.Symbol;
    }
    return { raw: window.__raw.slice(1), got, leaked, step: await step };
  });
  const k = /"k":"([0-9a-z]+)"/.exec(r.raw[0])[1];
  assert.deepEqual(r.raw.map((m) => m.slice(26)), [
    `{"t":"call","id":1,"k":"${k}","m":"Svc.Stream","a":[1,2]}`,
    `{"t":"chan-ack","c":1,"k":"${k}","n":1}`,
    `{"t":"chan-ack","c":2,"k":"${k}","n":1}`,
  ]);
  assert.equal(r.got, 'one');
  assert.equal(r.leaked, 0);
  assert.deepEqual(r.step, { value: 'two', done: false });
  await page.close();
});

test('the channel object: its members, a listener that is not a function', async () => {
  const page = await openPage();
  const r = await page.evaluate(() => {
    const ch = wisp.channel();
    let thrown;
    try { wisp.channel(5); } catch (e) { thrown = [e.name, e.message]; }
    ch.onmessage = 'not a function';
    try { ch.closed = true; } catch (e) { /* strict callers throw */ }
    return { keys: Object.keys(ch), iterable: typeof ch[Symbol.asyncIterator], json: typeof ch.toJSON,
      thrown, onmessage: ch.onmessage, closed: ch.closed, frozen: Object.isFrozen(ch) };
  });
  assert.deepEqual(r.keys, ['onmessage', 'onclose', 'closed', 'close']);
  assert.equal(r.iterable, 'function');
  assert.equal(r.json, 'function');
  assert.deepEqual(r.thrown, ['TypeError', 'listener must be a function']);
  assert.equal(r.onmessage, null);
  assert.equal(r.closed, false);
  assert.equal(r.frozen, true);
  await page.close();
});
