'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

const h = new Harness();
before(() => h.start());
after(() => h.stop());

const dragPage = `<!doctype html><html><head><style>
  body { margin: 0; font: 16px sans-serif; }
  header { --app-region: drag; height: 60px; }
  .old { -webkit-app-region: drag; height: 40px; }
  .keep { --app-region: no-drag; }
</style></head><body>
  <header><span id="title">Title text</span> <button id="btn">Go</button> <a id="link" href="#x">link</a>
    <span class="keep" id="keep">no drag here</span></header>
  <div class="old"><span id="old">prefixed region</span></div>
  <p id="plain">outside</p>
</body></html>`;

async function press(page, selector, clickCount = 1) {
  const box = await page.locator(selector).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount });
}

test('drag regions: text drags, a double click maximises, controls and no-drag do not', async () => {
  const page = await h.open(dragPage);
  await page.clearSent();
  await press(page, '#btn');
  await press(page, '#link');
  await press(page, '#keep');
  await press(page, '#plain');
  assert.deepEqual(await page.kinds(), []);
  await press(page, '#title');
  assert.deepEqual(await page.kinds(), ['drag']);
  await page.clearSent();
  await press(page, '#title', 2);
  assert.deepEqual(await page.kinds(), ['drag', 'dblclick']);
  await page.clearSent();
  await press(page, '#old');
  assert.deepEqual(await page.kinds(), ['drag']);
  await page.clearSent();
  const box = await page.locator('#title').boundingBox();
  await page.mouse.click(box.x + 2, box.y + 2, { button: 'right' });
  assert.ok(!(await page.kinds()).includes('drag'));
  await page.close();
});

test('Escape: sent when the page leaves it, not when the page handles it', async () => {
  const page = await h.open('<!doctype html><input id="f"><div id="d">x</div>');
  await page.clearSent();
  await page.keyboard.press('Escape');
  await page.settle();
  assert.deepEqual(await page.kinds(), ['escape']);
  await page.clearSent();
  await page.evaluate(() => document.addEventListener('keydown', (e) => { if (e.key === 'Escape') e.preventDefault(); }));
  await page.keyboard.press('Escape');
  await page.settle();
  assert.deepEqual(await page.kinds(), []);
  await page.close();
});

test('context-menu targets: editable fields, password fields, links, images', async () => {
  const page = await h.open(`<!doctype html><body style="font:20px sans-serif">
    <input id="text" value="hello world"><input id="pw" type="password" value="secret">
    <input id="ro" value="fixed" readonly><input id="cb" type="checkbox">
    <a id="link" href="/somewhere">  go there </a>
    <img id="img" width="20" height="20" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=">
    <div id="ce" contenteditable>edit me</div><div id="off" contenteditable="false">fixed</div></body>`);
  await page.evaluate(() => {
    const t = document.getElementById('text'); t.focus(); t.setSelectionRange(0, 5);
  });
  const menuOn = async (selector) => {
    await page.clearSent();
    // Dispatched, not clicked: a real press would move the caret first.
    await page.evaluate((sel) => {
      const el = document.querySelector(sel);
      const r = el.getBoundingClientRect();
      el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2,
        clientX: r.x + r.width / 2, clientY: r.y + r.height / 2 }));
    }, selector);
    const sent = (await page.sent()).filter((m) => m.t === 'context-menu');
    assert.equal(sent.length, 1, selector);
    return sent[0];
  };
  const text = await menuOn('#text');
  assert.equal(text.e, true);
  assert.equal(text.s, 'hello');
  assert.equal(typeof text.x, 'number');
  await page.evaluate(() => { const p = document.getElementById('pw'); p.focus(); p.select(); });
  const pw = await menuOn('#pw');
  assert.equal(pw.e, true);
  assert.equal(pw.s, undefined);
  assert.equal((await menuOn('#ro')).e, undefined);
  assert.equal((await menuOn('#cb')).e, undefined);
  const link = await menuOn('#link');
  assert.equal(link.l, h.base + '/somewhere');
  assert.equal(link.lt, 'go there');
  assert.match((await menuOn('#img')).i, /^data:image\/gif/);
  assert.equal((await menuOn('#ce')).e, true);
  assert.equal((await menuOn('#off')).e, undefined);
  await page.close();
});

test('theme colour: the matching meta, normalised, reported on change only', async () => {
  const page = await h.open(`<!doctype html><html><head>
    <meta name="Theme-Color" media="(prefers-color-scheme: dark)" content="rgb(0 0 0 / 50%)">
    <meta name="theme-color" media="(prefers-color-scheme: light)" content="#ABC">
  </head><body></body></html>`);
  await page.emulateMedia({ colorScheme: 'light' });
  await page.settle();
  let colours = (await page.sent()).filter((m) => m.t === 'theme-color').map((m) => m.v);
  assert.equal(colours[colours.length - 1], '#aabbccff');
  await page.clearSent();
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.waitForFunction(() => (window.__sent || []).some((m) => m.t === 'theme-color'));
  colours = (await page.sent()).filter((m) => m.t === 'theme-color').map((m) => m.v);
  assert.deepEqual(colours, ['#00000080']);
  await page.clearSent();
  await page.evaluate(() => {
    document.querySelector('meta[media*=dark]').setAttribute('content', 'not a colour');
    document.querySelector('meta[media*=dark]').setAttribute('data-x', '1');
  });
  await page.waitForFunction(() => (window.__sent || []).some((m) => m.t === 'theme-color'));
  await page.evaluate(() => document.head.appendChild(document.createElement('title')));
  await page.settle();
  colours = (await page.sent()).filter((m) => m.t === 'theme-color').map((m) => m.v);
  assert.deepEqual(colours, ['']);
  await page.close();
});

test('theme colour: a meta added after load, changed, renamed and removed', async () => {
  const page = await h.open('<!doctype html><html><head><title>t</title></head><body></body></html>');
  await page.settle();
  const steps = [
    ['added', () => {
      const meta = document.createElement('meta');
      meta.id = 'tc';
      meta.setAttribute('content', '#102030');
      meta.setAttribute('name', 'theme-color');
      document.head.appendChild(meta);
    }, '#102030ff'],
    ['content changed', () => document.getElementById('tc').setAttribute('content', 'rgba(255, 0, 0, 0.5)'), '#ff000080'],
    ['renamed away', () => document.getElementById('tc').setAttribute('name', 'description'), ''],
    ['renamed back', () => document.getElementById('tc').setAttribute('name', 'THEME-COLOR'), '#ff000080'],
    ['removed', () => document.getElementById('tc').remove(), ''],
  ];
  for (const [what, action, expected] of steps) {
    await page.clearSent();
    await page.evaluate(action);
    await page.waitForFunction(() => (window.__sent || []).some((m) => m.t === 'theme-color'), null, { timeout: 2000 })
      .catch(() => {});
    const colours = (await page.sent()).filter((m) => m.t === 'theme-color').map((m) => m.v);
    assert.deepEqual(colours, [expected], what);
  }
  await page.close();
});

test('find in page: counts, cycles, highlights, and nothing found clears', async () => {
  const page = await h.open(`<!doctype html><body><p>Apple apple APPLE</p>
    <script>var apple = 1;</script><textarea>apple</textarea><p style="display:none">apple</p>
    <div>pineapple</div></body>`);
  const r = await page.evaluate(() => {
    const out = [];
    out.push(__wisp.find('apple', { matchCase: false, backward: false, next: false }));
    out.push(__wisp.find('apple', { matchCase: false, backward: false, next: true }));
    out.push(__wisp.find('apple', { matchCase: false, backward: true, next: true }));
    out.push(__wisp.find('apple', { matchCase: false, backward: true, next: false }));
    out.push(__wisp.find('apple', { matchCase: true, backward: false, next: true }));
    out.push(CSS.highlights.has('wisp-find') && CSS.highlights.get('wisp-find').size);
    out.push(__wisp.find('banana', { matchCase: false, backward: false, next: false }));
    out.push(CSS.highlights.has('wisp-find') || CSS.highlights.has('wisp-find-active'));
    __wisp.find('apple', {});
    __wisp.stopFind();
    out.push(CSS.highlights.has('wisp-find'));
    return out;
  });
  assert.deepEqual(r, [
    { matches: 4, active: 1 }, { matches: 4, active: 2 }, { matches: 4, active: 1 }, { matches: 4, active: 4 },
    { matches: 2, active: 1 }, 2, { matches: 0, active: 0 }, false, false]);
  await page.close();
});

test('file drops from outside are sent with their files; drags from inside are not', async () => {
  const page = await h.open('<!doctype html><body style="height:300px"><div id="src" draggable="true">drag me</div></body>');
  await page.clearSent();
  const prevented = await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(['x'], 'notes.txt'));
    const over = new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true, clientX: 11, clientY: 20 });
    document.body.dispatchEvent(over);
    const drop = new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true, clientX: 11, clientY: 20 });
    document.body.dispatchEvent(drop);
    // A drag that starts inside the page and drops inside it.
    document.getElementById('src').dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: dt }));
    const inner = new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true });
    document.body.dispatchEvent(inner);
    return [over.defaultPrevented, drop.defaultPrevented, inner.defaultPrevented];
  });
  assert.deepEqual(prevented, [true, true, false]);
  assert.deepEqual(await page.sent(), [{ t: 'drop', x: 11, y: 20, files: ['notes.txt'] }]);
  await page.close();
});

test('where the engine hides dropped files, a URI-list drop from outside is sent for the host to resolve', async () => {
  // A URI list without "Files": what WebKitGTK shows of a file drop, and what
  // any engine shows of a dropped link.
  const drop = () => {
    const dt = new DataTransfer();
    dt.setData('text/uri-list', 'https://example.invalid/');
    const over = new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true, clientX: 3, clientY: 4 });
    document.body.dispatchEvent(over);
    const dropped = new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true, clientX: 3, clientY: 4 });
    document.body.dispatchEvent(dropped);
    return [over.defaultPrevented, dropped.defaultPrevented];
  };
  const cases = [
    { transport: 'webkit', prevented: [true, true], sent: [{ t: 'drop', x: 3, y: 4 }] },
    { transport: 'webview2', prevented: [false, false], sent: [] },
  ];
  for (const c of cases) {
    const page = await h.open('<!doctype html><body style="height:300px"></body>', { transport: c.transport });
    await page.clearSent();
    assert.deepEqual(await page.evaluate(drop), c.prevented, c.transport);
    assert.deepEqual(await page.sent(), c.sent, c.transport);
    await page.close();
  }
});

test('content size: measured for fitting windows, sent when it changes', async () => {
  const fit = { minWidth: 200, minHeight: 100, maxWidth: 500, maxHeight: 400 };
  const page = await h.open('<!doctype html><body style="margin:0"><div id="box" style="width:300px;height:150px"></div></body>',
    { config: { fit } });
  await page.waitForFunction(() => (window.__sent || []).some((m) => m.t === 'content-size'));
  let sizes = (await page.sent()).filter((m) => m.t === 'content-size');
  assert.deepEqual(sizes[sizes.length - 1], { t: 'content-size', w: 300, h: 150, sw: 0, sh: 0 });
  await page.clearSent();
  await page.evaluate(() => { document.getElementById('box').style.width = '900px'; });
  await page.waitForFunction(() => (window.__sent || []).some((m) => m.t === 'content-size'));
  sizes = (await page.sent()).filter((m) => m.t === 'content-size');
  assert.equal(sizes[sizes.length - 1].w, 500);
  const none = await h.open('<!doctype html><body>x</body>');
  await none.settle();
  assert.ok(!(await none.kinds()).includes('content-size'));
  await none.close();
  await page.close();
});
