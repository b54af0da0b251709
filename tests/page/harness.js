// Shared set-up for the page-side tests: one headless Chromium (Debian's), a
// loopback-only static server for the test pages, and pages that get the page
// runtime exactly as a window installs it, over a stub transport that records
// every message.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const bridgeDir = path.join(__dirname, '..', '..', 'core', 'bridge');
const runtimeSource = fs.readFileSync(path.join(bridgeDir, 'runtime.js'), 'utf8');
const keysSource = fs.readFileSync(path.join(bridgeDir, 'unhandled_keys.js'), 'utf8');
const SECRET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';

function bridgeScript(config) {
  const full = Object.assign(
    { platform: 'win32', windowId: 4, version: '0.10.0', secret: SECRET, locale: 'en', dir: 'ltr' }, config || {});
  return '(function(__WISP_CONFIG__){\n' + runtimeSource + '})(' + JSON.stringify(full) + ');';
}

// Records messages as the host receives them, without the secret; a message
// that does not start with it is recorded as such so tests can see it.
function transportStub(kind) {
  const record = `(m, objs) => {
    const text = String(m);
    (window.__raw = window.__raw || []).push(text);
    const body = text.startsWith(${JSON.stringify(SECRET)}) ? JSON.parse(text.slice(${SECRET.length})) : { unsigned: text };
    if (objs) body.files = Array.from(objs).map((f) => f.name);
    (window.__sent = window.__sent || []).push(body);
    if (window.__failSend) throw new Error('transport gone');
  }`;
  if (kind === 'webkit') {
    return `window.webkit = { messageHandlers: { wisp: { postMessage: (m) => (${record})(m) } } };`;
  }
  if (kind === 'none') return '';
  return `window.chrome = window.chrome || {};
    window.chrome.webview = { postMessage: (m) => (${record})(m),
      postMessageWithAdditionalObjects: (m, objs) => (${record})(m, objs) };`;
}

class Harness {
  async start() {
    this.pages = new Map();
    this.server = http.createServer((req, res) => {
      const body = this.pages.get(req.url.split('?')[0]);
      if (body === undefined) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end(body);
    });
    await new Promise((resolve) => this.server.listen(0, '127.0.0.1', resolve));
    this.base = `http://127.0.0.1:${this.server.address().port}`;
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'wisp-page-'));
    // A fresh profile folder: the persistent form is how the user data dir is given.
    this.context = await chromium.launchPersistentContext(this.profile, {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--no-first-run'],
    });
  }

  async stop() {
    if (this.context) await this.context.close();
    if (this.server) await new Promise((resolve) => this.server.close(resolve));
    if (this.profile) fs.rmSync(this.profile, { recursive: true, force: true });
  }

  // Opens `html` with the runtime installed; options: config, transport, keys.
  async open(html, options = {}) {
    const name = `/p${this.pages.size}.html`;
    this.pages.set(name, html);
    const page = await this.context.newPage();
    await page.addInitScript({ content: transportStub(options.transport) });
    await page.addInitScript({ content: bridgeScript(options.config) });
    if (options.keys) {
      await page.addInitScript({ content: 'window.__keys = []; window.wispUnhandledKey = (j) => window.__keys.push(JSON.parse(j));' });
      await page.addInitScript({ content: keysSource });
    }
    await page.goto(this.base + name);
    page.sent = () => page.evaluate(() => window.__sent || []);
    page.clearSent = () => page.evaluate(() => { window.__sent = []; });
    page.kinds = async () => (await page.sent()).map((m) => m.t);
    // Messages are sent after a task turn for some hooks: give the page one.
    page.settle = () => page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
    return page;
  }
}

module.exports = { Harness, SECRET, bridgeScript };
