// The installer page: one stamp button that runs the install (or, started with
// --restore, the restore), a progress bar paced by the page itself, the cow's
// name choice, and a bilingual result or problem line. It speaks to the native
// side only through window.wisp: Installer.Init, Installer.Apply,
// Installer.OpenRelease and the window commands.
//
// The JSDoc types are for the build's type check (tsc --checkJs) against the
// declarations generated from the installer's binding; the page runs as is.
// @ts-check
"use strict";

/** @typedef {import("../types/page").Calls} Calls */

(() => {
  // Every text is shown twice: Simplified Chinese first, Traditional second.
  const kLabels = {
    install: ["开始汉化", "開始漢化"],
    restore: ["还原英文", "還原英文"],
    installing: ["正在汉化", "正在漢化"],
    restoring: ["正在还原", "正在還原"],
    installed: ["汉化成功", "漢化成功"],
    restored: ["还原成功", "還原成功"],
  };

  // Keyed by the problem codes Installer.Apply answers, plus restoreFailed.
  /** @type {{[code: string]: string[]}} */
  const kProblems = {
    chooseName: ["请选择奶牛的名字。", "請選擇乳牛的名字。"],
    wrongFolder: ["请把安装器放到 PelloRezozaze.exe 旁边。", "請把安裝程式放到 PelloRezozaze.exe 旁邊。"],
    gameOpen: ["请先退出游戏，再试一次。", "請先關閉遊戲，再試一次。"],
    wrongBuild: ["这个补丁适用于 Steam 版 1.0.2。", "這個補丁適用於 Steam 版 1.0.2。"],
    busy: ["另一个安装程序正在运行。", "另一個安裝程式正在執行。"],
    failed: ["安装未完成。详情见 Pello-Installer.log。", "安裝未完成。詳情請見 Pello-Installer.log。"],
    restoreFailed: ["还原未完成。详情见 Pello-Installer.log。", "還原未完成。詳情請見 Pello-Installer.log。"],
  };

  const kLinkPending = "发布链接待补";
  const kLinkFailed = "暂时无法打开发布页";
  const kLinkNoteMs = 3500;

  const kTickMs = 50;
  const kStartRatio = 0.03;
  const kChoiceRatio = 0.5;   // where the bar waits while the name is chosen
  const kChoiceRampMs = 850;  // the ramp to kChoiceRatio...
  const kChoiceAfterMs = 900; // ...and when the name choice appears
  const kCapRatio = 0.9;      // the bar never passes this before the answer
  const kInstallMinMs = 900;
  const kRestoreMinMs = 1800;
  const kResultDelayMs = 200;

  // Every id the script asks for is in index.html; a missing one is a broken
  // page, said at once rather than as a TypeError somewhere later.
  /** @param {string} id */
  const $ = (id) => {
    const element = document.getElementById(id);
    if (!element) throw new Error("app.js: index.html has no element #" + id);
    return element;
  };
  const apply = /** @type {HTMLButtonElement} */ ($("apply"));
  const close = /** @type {HTMLButtonElement} */ ($("close"));
  const progress = $("progress");
  const status = $("progress-status");
  const bar = $("progress-bar");
  const fill = $("progress-fill");
  const nameChoice = $("name-choice");
  const result = $("result");
  const error = $("error");
  const linkNote = $("link-note");

  let isRestore = false;
  let installing = false;
  let noteTimer = 0;

  /** @param {number} ms */
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // A page opened outside the installer has no bridge: every call rejects.
  /**
   * @template {keyof Calls} M
   * @param {M} method
   * @param {Parameters<Calls[M]>} args
   * @returns {ReturnType<Calls[M]>}
   */
  function call(method, ...args) {
    if (!window.wisp) return /** @type {ReturnType<Calls[M]>} */ (Promise.reject(new Error("no bridge")));
    return /** @type {ReturnType<Calls[M]>} */ (window.wisp.call(method, ...args));
  }

  /**
   * @param {string} prefix
   * @param {string[]} pair
   */
  function setPair(prefix, pair) {
    $(prefix + "-cn").textContent = pair[0];
    $(prefix + "-tw").textContent = pair[1];
  }

  /** @param {number} ratio */
  function setProgress(ratio) {
    fill.style.transform = "scaleX(" + ratio + ")";
    bar.setAttribute("aria-valuenow", String(Math.round(ratio * 100)));
  }

  // Moves the bar from `from` towards `to` over `ms`, one step every 50 ms,
  // never past `to`. Returns the function that stops it.
  /**
   * @param {number} from
   * @param {number} to
   * @param {number} ms
   */
  function pace(from, to, ms) {
    const started = performance.now();
    const id = setInterval(() => {
      const elapsed = performance.now() - started;
      setProgress(Math.min(to, from + (to - from) * elapsed / ms));
    }, kTickMs);
    return () => clearInterval(id);
  }

  // Focus the page moves itself always shows its ring: the engines' own rule
  // shows script focus only after keyboard use, and after a click on the
  // stamp the player would not see where the focus went. The mark goes with
  // the focus, so a later click on the same element shows no ring.
  /** @param {HTMLElement} element */
  function moveFocus(element) {
    element.classList.add("focus-moved");
    element.addEventListener("blur", () => element.classList.remove("focus-moved"), { once: true });
    element.focus();
  }

  // Only the table's own codes: a code like "constructor" must not find
  // something on Object.prototype.
  /** @param {string} code */
  function showProblem(code) {
    const pair = Object.prototype.hasOwnProperty.call(kProblems, code) ? kProblems[code] : kProblems.failed;
    setPair("error", pair);
    error.hidden = false;
  }

  // Resolves with the data-cow-name of the name button the user clicks.
  /** @returns {Promise<string>} */
  function chooseName() {
    /** @type {HTMLButtonElement[]} */
    const buttons = Array.from(nameChoice.querySelectorAll("button[data-cow-name]"));
    return new Promise((resolve) => {
      /** @param {Event} event */
      const onClick = (event) => {
        for (const button of buttons) button.removeEventListener("click", onClick);
        const chosen = /** @type {HTMLButtonElement} */ (event.currentTarget);
        resolve(chosen.dataset.cowName || "");
      };
      for (const button of buttons) button.addEventListener("click", onClick);
      nameChoice.hidden = false;
      moveFocus(nameChoice);
    });
  }

  async function run() {
    if (installing) return;
    installing = true;
    apply.hidden = true;
    error.hidden = true;
    setPair("progress", isRestore ? kLabels.restoring : kLabels.installing);
    progress.hidden = false;
    setProgress(kStartRatio);

    let name = "";
    let start = kStartRatio;
    let minimum = kRestoreMinMs;
    if (!isRestore) {
      const stop = pace(kStartRatio, kChoiceRatio, kChoiceRampMs);
      await sleep(kChoiceAfterMs);
      stop();
      setProgress(kChoiceRatio);
      status.hidden = true;
      name = await chooseName();
      nameChoice.hidden = true;
      status.hidden = false;
      start = kChoiceRatio;
      minimum = kInstallMinMs;
    }

    // From the name's answer on, the window must stay: the native side vetoes
    // the close anyway, the disabled button says so.
    close.disabled = true;
    const begun = performance.now();
    const stop = pace(start, kCapRatio, minimum);

    let problem;
    try {
      problem = await call("Installer.Apply", name);
      if (typeof problem !== "string") problem = "failed";
    } catch (err) {
      problem = "failed";
    }
    const ok = problem === "";
    if (ok) {
      const rest = minimum - (performance.now() - begun);
      if (rest > 0) await sleep(rest);
    }
    stop();

    if (ok) {
      setProgress(1);
      await sleep(kResultDelayMs);
      setPair("result", isRestore ? kLabels.restored : kLabels.installed);
      result.hidden = false;
    } else {
      showProblem(isRestore && problem === "failed" ? "restoreFailed" : problem);
      apply.hidden = false;
      moveFocus(apply);
    }

    progress.hidden = true;
    close.disabled = false;
    installing = false;
    if (ok) moveFocus(close);
  }

  async function openRelease() {
    let outcome;
    try {
      outcome = await call("Installer.OpenRelease");
    } catch (err) {
      outcome = "linkError";
    }
    if (!outcome) return;
    clearTimeout(noteTimer);
    linkNote.textContent = outcome === "pending" ? kLinkPending : kLinkFailed;
    noteTimer = setTimeout(() => {
      linkNote.textContent = "";
      noteTimer = 0;
    }, kLinkNoteMs);
  }

  async function load() {
    try {
      const state = await call("Installer.Init");
      isRestore = Boolean(state && state.restore);
      setPair("apply", isRestore ? kLabels.restore : kLabels.install);
      apply.disabled = false;
    } catch (err) {
      showProblem("failed");
    }
  }

  // Window commands answer promises; a refused close (a run is going on) is
  // not an error the page needs to show.
  const ignore = () => {};
  $("minimize").addEventListener("click", () => {
    if (window.wisp) window.wisp.window.minimize().catch(ignore);
  });
  close.addEventListener("click", () => {
    if (!close.disabled && window.wisp) window.wisp.window.close().catch(ignore);
  });
  apply.addEventListener("click", run);
  $("credit").addEventListener("click", openRelease);

  load();
})();
