// Reports keys the page leaves alone to the native host, which may then run a
// menu accelerator for them: window.wispUnhandledKey('{"k":code,"m":bits,"r":repeat}').
// Modifier bits: shift 1, control 2, alt 4, meta 8. Installed once per page.
(function () {
  'use strict';
  if (window.__wispUnhandledKeys) return;
  Object.defineProperty(window, '__wispUnhandledKeys', { value: true });

  const nonText = ['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit'];
  const modifiers = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'Super', 'Hyper', 'Fn', 'FnLock',
    'CapsLock', 'NumLock', 'ScrollLock', 'Symbol', 'SymbolLock'];
  const editingKeys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown',
    'Backspace', 'Delete', 'Insert'];
  const navigationKeys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown'];
  const clipboardCodes = [65, 67, 86, 88, 89, 90]; // A C V X Y Z

  // Taken before page script runs: the page may replace either later.
  const later = setTimeout;

  let lastPressed = null;
  window.addEventListener('pointerdown', (e) => { lastPressed = e.target; }, true);

  function classOf(el) {
    if (!el || el.nodeType !== 1) return 'other';
    if (el.isContentEditable || el.nodeName === 'TEXTAREA' || el.nodeName === 'SELECT') return 'text';
    if (el.nodeName === 'INPUT' && nonText.indexOf(String(el.type).toLowerCase()) < 0) return 'text';
    if (el.closest('input[type=range i],input[type=radio i],video[controls],audio[controls],[role=slider],[role=radiogroup]')) {
      return 'adjustable';
    }
    if (el.closest('a[href],button,summary,input,[role=button],[role=link],[role=checkbox],[role=tab]')) return 'control';
    return 'other';
  }

  function overlayShowing() {
    try {
      if (document.fullscreenElement) return true;
      if (document.querySelector('dialog:modal')) return true;
      if (document.querySelector(':popover-open')) return true;
    } catch (e) { /* selectors this engine does not know */ }
    return false;
  }

  // Whether something from `start` up can still scroll in direction (dx, dy).
  function canScroll(start, dx, dy) {
    const root = document.scrollingElement || document.documentElement;
    for (let el = start && start.nodeType === 1 ? start : root; el; el = el.parentElement) {
      const style = getComputedStyle(el);
      const isRoot = el === root;
      const scrollsY = isRoot || /(auto|scroll|overlay)/.test(style.overflowY);
      const scrollsX = isRoot || /(auto|scroll|overlay)/.test(style.overflowX);
      if (dy < 0 && scrollsY && el.scrollTop > 0) return true;
      if (dy > 0 && scrollsY && el.scrollTop + el.clientHeight < el.scrollHeight - 1) return true;
      if (dx < 0 && scrollsX && el.scrollLeft > 0) return true;
      if (dx > 0 && scrollsX && el.scrollLeft + el.clientWidth < el.scrollWidth - 1) return true;
      if (isRoot) break;
    }
    return false;
  }

  function scrollDirection(e, chord) {
    if (e.altKey || e.metaKey) return null;
    switch (e.key) {
      case 'ArrowUp': return [0, -1];
      case 'ArrowDown': return [0, 1];
      case 'ArrowLeft': return [-1, 0];
      case 'ArrowRight': return [1, 0];
      case 'PageUp': return [0, -1];
      case 'PageDown': return [0, 1];
      case 'Home': return [0, -1];
      case 'End': return [0, 1];
      case ' ': return chord ? null : [0, e.shiftKey ? -1 : 1];
      default: return null;
    }
  }

  function reported(e) {
    if (e.isComposing || e.keyCode === 229) return false;
    if (e.getModifierState && e.getModifierState('AltGraph')) return false;
    const key = e.key;
    if (key === 'Tab' || key === 'Dead' || key === 'Process' || modifiers.indexOf(key) >= 0) return false;
    if (key === 'Escape') return !overlayShowing();
    if (/^F\d+$/.test(key)) return true;
    const chord = (e.ctrlKey || e.metaKey) && !(e.ctrlKey && e.altKey);
    if (chord && clipboardCodes.indexOf(e.keyCode) >= 0) return false;
    const focused = document.activeElement;
    const kind = classOf(focused);
    if (kind === 'text') return chord && editingKeys.indexOf(key) < 0;
    if ((key === 'Enter' || key === ' ') && !chord && !e.altKey && kind !== 'other') return false;
    if (navigationKeys.indexOf(key) >= 0 && !chord && !e.altKey && kind === 'adjustable') return false;
    const dir = scrollDirection(e, chord);
    if (dir) {
      const from = focused && focused !== document.body ? focused : lastPressed;
      return !canScroll(from, dir[0], dir[1]);
    }
    return true;
  }

  window.addEventListener('keydown', (e) => {
    if (!e.isTrusted || !reported(e)) return;
    // Written by hand, not with JSON.stringify: the record is three numbers
    // and a flag whatever the page did to JSON or to Object.prototype.
    const record = '{"k":' + (e.keyCode >>> 0) +
      ',"m":' + ((e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0)) +
      ',"r":' + (e.repeat ? 'true' : 'false') + '}';
    later(() => {
      if (e.defaultPrevented) return;
      if (typeof window.wispUnhandledKey === 'function') window.wispUnhandledKey(record);
    }, 0);
  }, true);
})();
