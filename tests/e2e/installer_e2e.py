#!/usr/bin/env python3
"""End-to-end runs of the installer program on a synthetic game folder.

Each scenario makes a fresh demo game with the payload builder, puts the
installer beside PelloRezozaze.exe, starts it through WebKitWebDriver (the
program allows automation when WISP_AUTOMATION=1) and drives the real page.
The page's own timing is read from a recorder script installed in the page,
which notes when elements appear and what the bar shows, against the page's
clock. A screenshot of every state is saved under --artifacts.

Standard library only (urllib for the WebDriver protocol). Run it under an X
server (tests/e2e/xvfb-run.sh).

usage: installer_e2e.py --installer PATH --builder PATH --artifacts DIR [--only NAME ...]
"""

import argparse
import base64
import hashlib
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.error
import urllib.request

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

# The page notes every change of the things the checks look at, with the time
# since the recorder was installed (the click comes right after).
RECORDER = r"""
const log = [];
const t0 = performance.now();
const note = (what, value) => log.push({t: performance.now() - t0, what, value});
const watch = (id, attr, read) => {
  const el = document.getElementById(id);
  note(id + '.' + attr, read(el));
  new MutationObserver(() => note(id + '.' + attr, read(el)))
    .observe(el, {attributes: true, attributeFilter: [attr], childList: true, characterData: true, subtree: true});
};
watch('name-choice', 'hidden', el => el.hidden);
watch('progress', 'hidden', el => el.hidden);
watch('result', 'hidden', el => el.hidden);
watch('error', 'hidden', el => el.hidden);
watch('apply', 'hidden', el => el.hidden);
watch('close', 'disabled', el => el.disabled);
watch('progress-bar', 'aria-valuenow', el => Number(el.getAttribute('aria-valuenow')));
watch('link-note', 'text', el => el.textContent);
window.__e2e = {log};
"""


class Failure(Exception):
    pass


def check(cond, message):
    if not cond:
        raise Failure(message)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def tree_digest(root):
    out = {}
    for dirpath, _, files in os.walk(root):
        for name in files:
            path = os.path.join(dirpath, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, root)] = hashlib.sha256(f.read()).hexdigest()
    return out


def changes(before, after):
    added = sorted(set(after) - set(before))
    removed = sorted(set(before) - set(after))
    changed = sorted(k for k in set(before) & set(after) if before[k] != after[k])
    return added, removed, changed


class Driver:
    """One WebKitWebDriver process and one session on the installer."""

    def __init__(self, driver, binary, args, env, log_path):
        self.port = free_port()
        self.log = open(log_path, "wb")
        self.proc = subprocess.Popen([driver, "--port=%d" % self.port], env=env, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        self.base = "http://127.0.0.1:%d" % self.port
        deadline = time.time() + 20
        while True:
            try:
                self.request("GET", "/status")
                break
            except (urllib.error.URLError, ConnectionError):
                if time.time() > deadline:
                    raise Failure("WebKitWebDriver did not start")
                time.sleep(0.1)
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": args}}}}
        self.session = self.request("POST", "/session", caps)["sessionId"]

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            payload = e.read().decode(errors="replace")
            raise Failure("WebDriver %s %s: %s %s" % (method, path, e.code, payload[:400]))

    def s(self, path):
        return "/session/%s%s" % (self.session, path)

    def js(self, script, *args):
        return self.request("POST", self.s("/execute/sync"), {"script": script, "args": list(args)})

    def find(self, css):
        return self.request("POST", self.s("/element"), {"using": "css selector", "value": css})[ELEMENT]

    def click(self, css):
        self.request("POST", self.s("/element/%s/click" % self.find(css)), {})

    def click_to_close(self, css):
        """A click whose window goes away: the driver may report the click lost."""
        try:
            self.click(css)
        except Failure:
            pass
        deadline = time.time() + 20
        while not self.window_gone():
            if time.time() > deadline:
                raise Failure("the window did not close")
            time.sleep(0.2)

    def double_click(self, css):
        element = {ELEMENT: self.find(css)}
        pointer = {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "origin": element, "x": 0, "y": 0},
            {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0},
            {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}
        self.request("POST", self.s("/actions"), {"actions": [pointer]})

    def screenshot(self, path):
        png = base64.b64decode(self.request("GET", self.s("/screenshot")))
        with open(path, "wb") as f:
            f.write(png)

    def wait(self, script, what, timeout=60):
        deadline = time.time() + timeout
        while True:
            value = self.js(script)
            if value:
                return value
            if time.time() > deadline:
                raise Failure("timed out waiting for " + what)
            time.sleep(0.05)

    def window_gone(self):
        try:
            self.request("GET", self.s("/title"), timeout=10)
            return False
        except Failure:
            return True

    def close(self):
        try:
            self.request("DELETE", self.s(""), timeout=10)
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.log.close()


class Env:
    """A game folder with the installer beside the game, and what runs it."""

    def __init__(self, opts, name):
        self.opts = opts
        self.name = name
        self.work = tempfile.mkdtemp(prefix="wisp-e2e-%s-" % name)
        self.game = os.path.join(self.work, "game")
        subprocess.run([opts.builder, "demo-game", self.game], check=True, stdout=subprocess.DEVNULL)
        self.installer = os.path.join(self.game, os.path.basename(opts.installer))
        shutil.copy2(opts.installer, self.installer)
        self.tmp = os.path.join(self.work, "tmp")
        os.makedirs(self.tmp)
        self.opened = os.path.join(self.work, "opened.txt")
        self.env = dict(os.environ)
        self.env["WISP_AUTOMATION"] = "1"
        self.env["TMPDIR"] = self.tmp
        pwsh = shutil.which("pwsh") or os.path.expanduser("~/.dotnet/tools/pwsh")
        self.env["PATH"] = os.path.dirname(pwsh) + os.pathsep + self.env.get("PATH", "")
        self.recording_opener()

    def recording_opener(self):
        """Makes a recorder the desktop's default handler for https links."""
        apps = os.path.join(self.work, "data", "applications")
        os.makedirs(apps)
        script = os.path.join(self.work, "record-link.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % self.opened)
        os.chmod(script, 0o755)
        with open(os.path.join(apps, "wisp-e2e-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\n"
                    "MimeType=x-scheme-handler/https;\nNoDisplay=true\n" % script)
        config = os.path.join(self.work, "config")
        os.makedirs(config)
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/https=wisp-e2e-recorder.desktop\n")
        self.env["XDG_DATA_HOME"] = os.path.join(self.work, "data")
        self.env["XDG_CONFIG_HOME"] = config
        self.env["XDG_DATA_DIRS"] = os.pathsep.join([os.path.join(self.work, "data"), "/usr/local/share", "/usr/share"])

    def start(self, args=()):
        log = os.path.join(self.opts.artifacts, "%s-driver.log" % self.name)
        d = Driver(self.opts.driver, self.installer, list(args), self.env, log)
        d.wait("return document.readyState === 'complete' && !document.getElementById('apply').disabled",
               "the page to be ready")
        return d

    def shot(self, d, state):
        d.screenshot(os.path.join(self.opts.artifacts, "%s-%s.png" % (self.name, state)))

    def cleanup(self):
        shutil.rmtree(self.work, ignore_errors=True)


# The focus ring (the stylesheet's 3 px outline) on the focused element.
RING = "const s = getComputedStyle(document.activeElement); return s.outlineStyle + ' ' + s.outlineWidth"


def record(d):
    d.js(RECORDER)


def timeline(d, what):
    return [(e["t"], e["value"]) for e in d.js("return window.__e2e.log") if e["what"] == what]


def first_time(events, value):
    for t, v in events:
        if v == value:
            return t
    return None


def texts(d, *ids):
    return [d.js("return document.getElementById(arguments[0]).textContent", i) for i in ids]


# ---- Scenarios --------------------------------------------------------------

def scenario_install(opts):
    e = Env(opts, "install")
    try:
        before = tree_digest(e.game)
        d = e.start()
        try:
            e.shot(d, "1-ready")
            check(texts(d, "apply-cn", "apply-tw") == ["开始汉化", "開始漢化"], "install label")
            record(d)
            d.click("#apply")
            d.wait("return !document.getElementById('name-choice').hidden", "the name choice")
            e.shot(d, "2-name-choice")
            shown = first_time(timeline(d, "name-choice.hidden"), False)
            check(shown is not None and shown >= 900, "name choice shown at %s ms, not after 900 ms" % shown)
            check(d.js("return document.activeElement.id") == "name-choice", "name choice has the focus")
            ring = d.js(RING)
            check(ring == "solid 3px", "the name choice shows the focus ring after a click: %s" % ring)
            d.click("button[data-cow-name=tuffa]")
            d.wait("return document.getElementById('close').disabled", "close to be disabled")
            e.shot(d, "3-running")
            d.wait("return !document.getElementById('result').hidden", "the result", timeout=120)
            e.shot(d, "4-installed")
            check(texts(d, "result-cn", "result-tw") == ["汉化成功", "漢化成功"], "installed label")
            check(d.js("return document.getElementById('apply').hidden"), "apply stays hidden")
            check(d.js("return document.getElementById('error').hidden"), "no error")
            closes = timeline(d, "close.disabled")
            check([v for _, v in closes] == [False, True, False], "close disabled once, then enabled: %s" % closes)
            check(closes[1][0] >= shown, "close disabled only after the name's answer")
        finally:
            d.close()
        added, removed, changed = changes(before, tree_digest(e.game))
        print("install: added %d, removed %d, changed %d files" % (len(added), len(removed), len(changed)))
        if opts.verbose:
            for name in added:
                print("  added   " + name)
            for name in changed:
                print("  changed " + name)
        check(changed, "the game's files changed")
        check(not removed, "nothing removed: %s" % removed)
        return added, changed
    finally:
        e.cleanup()


def scenario_restore(opts):
    e = Env(opts, "restore")
    try:
        original = tree_digest(e.game)
        d = e.start()
        try:
            d.click("#apply")
            d.wait("return !document.getElementById('name-choice').hidden", "the name choice")
            d.click("button[data-cow-name=pello]")
            d.wait("return !document.getElementById('result').hidden", "the install", timeout=120)
            d.click_to_close("#close")
        finally:
            d.close()
        installed = tree_digest(e.game)
        check(installed != original, "installed first")

        d = e.start(["--restore"])
        try:
            check(texts(d, "apply-cn", "apply-tw") == ["还原英文", "還原英文"], "restore label")
            e.shot(d, "1-ready")
            record(d)
            d.click("#apply")
            time.sleep(0.6)
            e.shot(d, "2-running")
            d.wait("return !document.getElementById('result').hidden", "the result", timeout=120)
            e.shot(d, "3-restored")
            check(texts(d, "result-cn", "result-tw") == ["还原成功", "還原成功"], "restored label")
            check(first_time(timeline(d, "name-choice.hidden"), False) is None, "no name choice in restore mode")
            bar = timeline(d, "progress-bar.aria-valuenow")
            early = [(t, v) for t, v in bar if v > 90 and v < 100]
            check(not early, "the bar passed 90 %% before the answer: %s" % early)
            full = first_time(bar, 100)
            check(full is not None and full >= 1800, "the bar reached 100 %% at %s ms, before 1800 ms" % full)
        finally:
            d.close()
        added, removed, changed = changes(original, tree_digest(e.game))
        # The restore leaves the game as it was; the localization's own folder
        # with its backups may stay.
        check(not changed, "restored files equal the originals: %s" % changed)
        check(not removed, "nothing of the game removed: %s" % removed)
    finally:
        e.cleanup()


def scenario_wrong_build(opts):
    e = Env(opts, "wrong-build")
    try:
        assembly = os.path.join(e.game, "PelloRezozaze_Data", "Managed", "Assembly-CSharp.dll")
        check(os.path.exists(assembly), "the demo game has %s" % assembly)
        with open(assembly, "ab") as f:
            f.write(b"not the build the patch was made for")
        before = tree_digest(e.game)
        d = e.start()
        try:
            d.click("#apply")
            d.wait("return !document.getElementById('name-choice').hidden", "the name choice")
            d.click("button[data-cow-name=pello]")
            d.wait("return !document.getElementById('error').hidden", "the error", timeout=120)
            e.shot(d, "1-error")
            check(texts(d, "error-cn", "error-tw") ==
                  ["这个补丁适用于 Steam 版 1.0.2。", "這個補丁適用於 Steam 版 1.0.2。"], "wrong-build message")
            check(not d.js("return document.getElementById('apply').hidden"), "apply offered again")
            check(d.js("return document.activeElement.id") == "apply", "apply has the focus")
            ring = d.js(RING)
            check(ring == "solid 3px", "apply shows the focus ring: %s" % ring)
            check(not d.js("return document.getElementById('close').disabled"), "close enabled again")
            # The next run hides the message.
            d.click("#apply")
            d.wait("return document.getElementById('error').hidden", "the message to go")
            e.shot(d, "2-again")
        finally:
            d.close()
        check(tree_digest(e.game) == before, "a refused install changes nothing")
        log = os.path.join(e.tmp, "Pello-Installer.log")
        check(os.path.exists(log), "the installer log was written")
    finally:
        e.cleanup()


def scenario_double_click_and_close_veto(opts):
    e = Env(opts, "veto")
    try:
        d = e.start()
        try:
            record(d)
            d.double_click("#apply")
            d.wait("return !document.getElementById('name-choice').hidden", "the name choice")
            d.click("button[data-cow-name=pello]")
            d.wait("return document.getElementById('close').disabled", "close to be disabled")
            # The button is disabled, and the native veto refuses the window's
            # close command while the install runs.
            d.js("window.wisp.window.close().catch(() => {}); return true")
            time.sleep(0.5)
            check(not d.window_gone(), "the window stayed during the install")
            e.shot(d, "1-close-refused")
            d.wait("return !document.getElementById('result').hidden", "the result", timeout=120)
            starts = [v for _, v in timeline(d, "progress-bar.aria-valuenow") if v == 3]
            check(len(starts) == 1, "a double click starts one run (%d)" % len(starts))
            check(d.js("return document.getElementById('error').hidden"), "no busy error")
            e.shot(d, "2-done")
            d.click_to_close("#close")  # closes once the install has ended
        finally:
            d.close()
    finally:
        e.cleanup()


def installer_processes(path):
    """Ids of the running processes started from the program file at `path`."""
    found = []
    target = os.path.realpath(path)
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink("/proc/%s/exe" % entry) == target:
                    found.append(int(entry))
            except OSError:
                pass
    return found


def install_finished(e, before):
    """The game's files changed and the script's temporary folder is gone."""
    try:
        if any(name.startswith("pello-patch-") for name in os.listdir(e.tmp)):
            return False
        return tree_digest(e.game) != before
    except OSError:  # a file of the running script went while it was read
        return False


def scenario_close_while_apply_is_sent(opts):
    # The page sends Apply and the window's close command in one go, so the
    # close reaches the UI thread while the Apply is on its way to its worker.
    # Either the close is refused (the window stays and the install runs) or
    # it goes through (then no install starts and the program ends): never a
    # program that lives on without its window.
    e = Env(opts, "close-race")
    try:
        before = tree_digest(e.game)
        d = e.start()
        try:
            try:
                d.js("window.wisp.call('Installer.Apply', 'pello').catch(() => {});"
                     "window.wisp.window.close().catch(() => {}); return true")
            except Failure:
                pass  # the window may go before the driver has its answer
            time.sleep(1)
            if d.window_gone():
                deadline = time.time() + 20
                while installer_processes(e.installer):
                    if time.time() > deadline:
                        raise Failure("the program lives on without its window")
                    time.sleep(0.2)
                check(tree_digest(e.game) == before, "no install ran behind the closed window")
                print("close-race: the close went through first")
            else:
                e.shot(d, "1-close-refused")
                deadline = time.time() + 120
                while not install_finished(e, before):
                    if time.time() > deadline:
                        raise Failure("the install did not finish")
                    time.sleep(0.5)
                try:
                    d.js("window.wisp.window.close().catch(() => {}); return true")
                except Failure:
                    pass  # as above
                deadline = time.time() + 20
                while not d.window_gone() or installer_processes(e.installer):
                    if time.time() > deadline:
                        raise Failure("the program did not end after the install")
                    time.sleep(0.2)
                print("close-race: the Apply came first")
        finally:
            d.close()
    finally:
        e.cleanup()


def scenario_log_before_the_window(opts):
    # No display: the program ends before it has a window and logs why. With
    # no usable temporary folder the log goes to the fallback folder, never
    # into whatever folder the program was started from.
    e = Env(opts, "no-display")
    try:
        env = {k: v for k, v in e.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        not_a_folder = os.path.join(e.work, "not-a-folder")
        with open(not_a_folder, "w") as f:
            f.write("a file where the temporary folder should be\n")
        env["TMPDIR"] = not_a_folder
        cwd = os.path.join(e.work, "started-from")
        os.makedirs(cwd)
        started = time.time()
        run = subprocess.run([e.installer], env=env, cwd=cwd, timeout=60, capture_output=True)
        check(run.returncode == 0, "exit status %d" % run.returncode)
        check(not os.listdir(cwd), "the log went to the folder the program was started from: %s" % os.listdir(cwd))
        log = os.path.join("/tmp", "Pello-Installer.log")
        check(os.path.exists(log) and os.path.getmtime(log) >= started - 1, "no log in the fallback folder")
    finally:
        e.cleanup()


def scenario_release_link(opts):
    e = Env(opts, "release-link")
    try:
        # A link that is not HTTPS is no link: the page says it is pending.
        with open(os.path.join(e.game, "Pello-发布链接.txt"), "w", encoding="utf-8") as f:
            f.write("http://example.invalid/topic\n")
        d = e.start()
        try:
            record(d)
            d.click("#credit")
            d.wait("return document.getElementById('link-note').textContent !== ''", "the note")
            e.shot(d, "1-pending")
            check(texts(d, "link-note") == ["发布链接待补"], "pending note")
            time.sleep(1.0)
            d.click("#credit")  # restarts the 3.5 s
            d.wait("return document.getElementById('link-note').textContent === ''", "the note to clear", 10)
            notes = timeline(d, "link-note.text")
            shown = [t for t, v in notes if v == "发布链接待补"]
            cleared = [t for t, v in notes if v == ""]
            check(len(shown) >= 1 and cleared[-1] - shown[-1] >= 3500 - 50,
                  "the note stays 3.5 s after the second click: %s" % notes)
            check(cleared[-1] - shown[0] >= 4400, "the second click restarted the timer: %s" % notes)
            check(not os.path.exists(e.opened), "no link was opened")
        finally:
            d.close()
        # A valid link goes to the desktop's handler, and no note is shown.
        with open(os.path.join(e.game, "Pello-发布链接.txt"), "w", encoding="utf-8") as f:
            f.write("\ufeff  https://example.org/pello/release  \n")
        d = e.start()
        try:
            record(d)
            d.click("#credit")
            deadline = time.time() + 20
            while not os.path.exists(e.opened):
                check(time.time() < deadline, "the recording opener was called")
                time.sleep(0.1)
            e.shot(d, "2-opened")
            with open(e.opened) as f:
                check(f.read().split() == ["https://example.org/pello/release"], "the opened link")
            check(texts(d, "link-note") == [""], "no note after a successful open")
        finally:
            d.close()
    finally:
        e.cleanup()


SCENARIOS = {
    "install": scenario_install,
    "restore": scenario_restore,
    "wrong-build": scenario_wrong_build,
    "veto": scenario_double_click_and_close_veto,
    "close-race": scenario_close_while_apply_is_sent,
    "no-display": scenario_log_before_the_window,
    "release-link": scenario_release_link,
}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--installer", required=True)
    p.add_argument("--builder", required=True)
    p.add_argument("--artifacts", required=True)
    p.add_argument("--driver", default=shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver")
    p.add_argument("--only", nargs="*")
    p.add_argument("--verbose", action="store_true", help="list the files an install adds and changes")
    opts = p.parse_args()
    os.makedirs(opts.artifacts, exist_ok=True)
    passed = failed = 0
    for name, fn in SCENARIOS.items():
        if opts.only and name not in opts.only:
            continue
        started = time.time()
        try:
            fn(opts)
            passed += 1
            print("[  PASSED  ] %s (%.1f s)" % (name, time.time() - started), flush=True)
        except Exception as err:  # every scenario runs; each failure is reported
            failed += 1
            print("[  FAILED  ] %s: %s" % (name, err), flush=True)
            if not isinstance(err, Failure):
                traceback.print_exc()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
