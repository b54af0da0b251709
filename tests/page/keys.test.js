'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

const h = new Harness();
before(() => h.start());
after(() => h.stop());

async function keysAfter(page, action) {
  await page.evaluate(() => { window.__keys = []; });
  await action();
  await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
  return page.evaluate(() => window.__keys);
}

test('unhandled keys: text fields keep their keys, F5 always reported', async () => {
  const page = await h.open(`<!doctype html><body><input id="f" value="abc"><button id="b">b</button>
    <dialog id="dlg">modal</dialog><div style="height:3000px">tall</div></body>`, { keys: true });
  await page.focus('#f');
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('Control+C')), []);
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('a')), []);
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('Control+ArrowLeft')), []);
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('Control+S')), [{ k: 83, m: 2, r: false }]);
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('F5')), [{ k: 116, m: 0, r: false }]);
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('Tab')), []);
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('Shift')), []);

  await page.focus('#b');
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('Enter')), []);
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('Shift+F5')), [{ k: 116, m: 1, r: false }]);

  await page.evaluate(() => document.activeElement.blur());
  // At the top nothing can scroll up: reported. The page can scroll down: the arrow is the page's.
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('ArrowUp')), [{ k: 38, m: 0, r: false }]);
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('ArrowDown')), []);
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('Escape')), [{ k: 27, m: 0, r: false }]);
  await page.evaluate(() => document.getElementById('dlg').showModal());
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('Escape')), []);
  await page.close();
});

test('unhandled keys: a key the page handled is not reported', async () => {
  const page = await h.open('<!doctype html><body>x</body>', { keys: true });
  await page.evaluate(() => document.addEventListener('keydown', (e) => e.preventDefault()));
  assert.deepEqual(await keysAfter(page, () => page.keyboard.press('F5')), []);
  await page.close();
});
