#include "screenrec/page_js.hpp"

namespace zorvik::screenrec {
namespace {

// Everything the helper draws lies in one fixed layer at the top of the page's stacking order
// and takes no pointer events, so the page reacts as if it were not there. Styles are set with
// the "important" priority so page style sheets cannot override them (the ring's box shadow
// aside, which its animation drives).
constexpr std::string_view kPageHelper = R"JS((function () {
  if (window.__zvrec) return;
  var Z = '2147483646';
  var LAYER = '__zvrec_layer';
  var state = { ring: null, target: null, frame: 0, pointer: null };
  function imp(el, styles) {
    for (var k in styles) el.style.setProperty(k, String(styles[k]), 'important');
  }
  function elOf(node) {
    if (!node) return null;
    if (node.nodeType === 1) return node;
    if (node.nodeType === 3) return node.parentElement;
    return null;
  }
  function vis(el) {
    if (!el || !el.getBoundingClientRect) return false;
    var r = el.getBoundingClientRect();
    if (!r || r.width < 1 || r.height < 1) return false;
    var cs = getComputedStyle(el);
    if (cs.visibility === 'hidden' || cs.display === 'none') return false;
    return parseFloat(cs.opacity) > 0.02;
  }
  function norm(t) {
    return String(t == null ? '' : t).replace(/\s+/g, ' ').trim().toLowerCase();
  }
  function layer() {
    var l = document.getElementById(LAYER);
    if (!l) {
      l = document.createElement('div');
      l.id = LAYER;
      imp(l, { position: 'fixed', inset: '0', 'pointer-events': 'none', 'z-index': Z,
               overflow: 'visible', margin: '0', padding: '0', border: '0',
               background: 'transparent' });
      (document.body || document.documentElement).appendChild(l);
    }
    return l;
  }
  function findText(text, index) {
    var want = norm(text);
    if (!want) return null;
    var root = document.body || document.documentElement;
    if (!root) return null;
    var all = [root].concat(Array.prototype.slice.call(root.querySelectorAll('*')));
    var hits = [];
    for (var i = 0; i < all.length; i++) {
      var el = all[i];
      if (el.id === LAYER || !vis(el)) continue;
      var own = norm(el.innerText !== undefined ? el.innerText : el.textContent);
      var label = el.getAttribute('aria-label') || el.getAttribute('placeholder') ||
                  el.getAttribute('title');
      if (!label) label = el.value;
      if (own.indexOf(want) >= 0 || norm(label) === want) hits.push(el);
    }
    var inner = hits.filter(function (h) {
      return !hits.some(function (o) { return o !== h && h.contains(o); });
    });
    var exact = [], rest = [];
    inner.forEach(function (h) { (norm(h.innerText) === want ? exact : rest).push(h); });
    return exact.concat(rest)[index || 0] || null;
  }
  function info(node) {
    var el = elOf(node);
    if (el && el.isConnected && el.getBoundingClientRect) {
      var r = el.getBoundingClientRect();
      return { visible: vis(el), x: r.left, y: r.top, w: r.width, h: r.height,
               tag: el.tagName.toLowerCase(), editable: !!el.isContentEditable };
    }
    return { visible: false, x: 0, y: 0, w: 0, h: 0, tag: '' };
  }
  function scrollTo(node, smooth) {
    var el = elOf(node);
    if (!el) return;
    el.scrollIntoView({ block: 'center', inline: 'nearest',
                        behavior: smooth ? 'smooth' : 'instant' });
  }
  function scrollable(el) { return el.scrollHeight - el.clientHeight > 4; }
  function scrollBy(d) {
    var se = document.scrollingElement || document.documentElement;
    if (se && scrollable(se)) {
      window.scrollBy({ top: d, behavior: 'smooth' });
      return 'page';
    }
    var best = null, area = 0, all = document.querySelectorAll('*');
    for (var i = 0; i < all.length; i++) {
      var el = all[i];
      if (!scrollable(el)) continue;
      var oy = getComputedStyle(el).overflowY;
      if (oy !== 'auto' && oy !== 'scroll') continue;
      var r = el.getBoundingClientRect(), a = r.width * r.height;
      if (a > area) { area = a; best = el; }
    }
    if (best) {
      best.scrollBy({ top: d, behavior: 'smooth' });
      return 'inner';
    }
    return 'none';
  }
  function clearRing() {
    if (state.frame) cancelAnimationFrame(state.frame);
    state.frame = 0;
    if (state.ring && state.ring.parentNode) state.ring.parentNode.removeChild(state.ring);
    state.ring = null;
    state.target = null;
  }
  function place() {
    state.frame = 0;
    var ring = state.ring, t = state.target;
    if (!ring || !t) return;
    if (!t.isConnected) { imp(ring, { opacity: '0' }); return; }
    var r = t.getBoundingClientRect();
    imp(ring, { left: (r.left - 6) + 'px', top: (r.top - 6) + 'px',
                width: (r.width + 12) + 'px', height: (r.height + 12) + 'px' });
    state.frame = requestAnimationFrame(place);
  }
  function ring(node) {
    clearRing();
    var el = elOf(node);
    if (!el) return;
    var d = document.createElement('div');
    d.style.boxShadow = '0 0 0 4px rgba(255,184,0,.28), 0 0 24px rgba(255,184,0,.55)';
    imp(d, { position: 'fixed', border: '3px solid #FFB800', 'border-radius': '12px',
             'pointer-events': 'none', 'z-index': Z, opacity: '0',
             transition: 'opacity 220ms ease', 'box-sizing': 'border-box', margin: '0',
             padding: '0', background: 'transparent' });
    try {
      d.animate([{ boxShadow: '0 0 0 3px rgba(255,184,0,.30), 0 0 18px rgba(255,184,0,.45)' },
                 { boxShadow: '0 0 0 9px rgba(255,184,0,.10), 0 0 30px rgba(255,184,0,.65)' }],
                { duration: 900, iterations: Infinity, direction: 'alternate',
                  easing: 'ease-in-out' });
    } catch (e) {}
    layer().appendChild(d);
    state.ring = d;
    state.target = el;
    place();
    requestAnimationFrame(function () {
      if (state.ring === d && el.isConnected) imp(d, { opacity: '1' });
    });
  }
  var SVG = 'http://www.w3.org/2000/svg';
  function arrow() {
    var svg = document.createElementNS(SVG, 'svg');
    svg.setAttribute('width', '26');
    svg.setAttribute('height', '26');
    svg.setAttribute('viewBox', '0 0 26 26');
    var path = document.createElementNS(SVG, 'path');
    path.setAttribute('d', 'M3 2 L3 21 L8.2 16.4 L11.6 24 L15 22.5 L11.7 15.2 L18.6 15.2 Z');
    path.setAttribute('fill', '#111827');
    path.setAttribute('stroke', 'white');
    path.setAttribute('stroke-width', '1.6');
    path.setAttribute('stroke-linejoin', 'round');
    svg.appendChild(path);
    return svg;
  }
  function cursorTo(x, y, ms, mobile) {
    var p = state.pointer;
    if (!p || !p.isConnected) {
      p = document.createElement('div');
      if (mobile) {
        imp(p, { position: 'fixed', width: '34px', height: '34px', 'margin-left': '-17px',
                 'margin-top': '-17px', 'border-radius': '50%',
                 background: 'rgba(255,255,255,.55)', border: '2px solid rgba(17,24,39,.55)',
                 'box-shadow': '0 2px 10px rgba(0,0,0,.25)', 'pointer-events': 'none',
                 'z-index': Z, left: (innerWidth / 2) + 'px', top: (innerHeight * 0.75) + 'px',
                 opacity: '0' });
      } else {
        imp(p, { position: 'fixed', width: '26px', height: '26px', 'pointer-events': 'none',
                 'z-index': Z, left: (innerWidth / 2) + 'px', top: (innerHeight / 2) + 'px',
                 opacity: '0', margin: '0', padding: '0', background: 'transparent',
                 border: '0' });
        p.appendChild(arrow());
      }
      layer().appendChild(p);
      state.pointer = p;
      p.getBoundingClientRect();  // the start is laid out, so the glide runs from it
    }
    imp(p, { transition: 'left ' + ms + 'ms cubic-bezier(.4,0,.2,1), top ' + ms +
                         'ms cubic-bezier(.4,0,.2,1), opacity 200ms',
             opacity: '1', left: x + 'px', top: y + 'px' });
  }
  function hideCursor() { if (state.pointer) imp(state.pointer, { opacity: '0' }); }
  function pulse(x, y) {
    var d = document.createElement('div');
    imp(d, { position: 'fixed', width: '44px', height: '44px', left: (x - 22) + 'px',
             top: (y - 22) + 'px', 'border-radius': '50%', border: '3px solid #FFB800',
             background: 'rgba(255,184,0,.18)', 'box-sizing': 'border-box',
             'pointer-events': 'none', 'z-index': Z, margin: '0', padding: '0' });
    layer().appendChild(d);
    try {
      var a = d.animate([{ transform: 'scale(0.4)', opacity: 1 },
                         { transform: 'scale(1.6)', opacity: 0 }],
                        { duration: 520, easing: 'ease-out' });
      a.onfinish = function () { if (d.parentNode) d.parentNode.removeChild(d); };
    } catch (e) {
      if (d.parentNode) d.parentNode.removeChild(d);
    }
  }
  function prepFill(node) {
    var el = elOf(node);
    if (!el) return 'none';
    if (el.tagName === 'SELECT') return 'select';
    try { el.focus(); } catch (e) {}
    if ((el.tagName === 'INPUT' || el.tagName === 'TEXTAREA') && typeof el.select === 'function') {
      try { el.select(); } catch (e) {}
      return 'text';
    }
    if (el.isContentEditable) {
      var s = window.getSelection(), r = document.createRange();
      r.selectNodeContents(el);
      s.removeAllRanges();
      s.addRange(r);
      return 'text';
    }
    return 'other';
  }
  function chooseOption(node, text) {
    var el = elOf(node);
    if (!el || el.tagName !== 'SELECT') return false;
    var want = norm(text), opts = Array.prototype.slice.call(el.options), pick = null, i;
    for (i = 0; i < opts.length && !pick; i++) if (norm(opts[i].text) === want) pick = opts[i];
    for (i = 0; i < opts.length && !pick; i++) {
      if (norm(opts[i].text).indexOf(want) >= 0 || norm(opts[i].value) === want) pick = opts[i];
    }
    if (!pick) return false;
    el.value = pick.value;
    el.dispatchEvent(new Event('input', { bubbles: true }));
    el.dispatchEvent(new Event('change', { bubbles: true }));
    return true;
  }
  function bodyTextLength() {
    return document.body ? String(document.body.innerText || '').trim().length : 0;
  }
  Object.defineProperty(window, '__zvrec', {
    value: { vis: vis, elOf: elOf, findText: findText, info: info, scrollTo: scrollTo,
             scrollBy: scrollBy, ring: ring, clearRing: clearRing, cursorTo: cursorTo,
             hideCursor: hideCursor, pulse: pulse, prepFill: prepFill,
             chooseOption: chooseOption, bodyTextLength: bodyTextLength },
    configurable: false, enumerable: false, writable: false
  });
})();)JS";

// A link or form goes where its own target says, else where the document's `<base target>` says
// (a form's submit button may name its own); each one that would open a new window is turned to
// "_self" before the browser reads it (one naming a frame of the page still loads there): links at
// the click, forms in the submit event (which comes before the target is read) and in `submit()`,
// which sends without that event. Attributes are read and written as attributes: a form's `target`
// property may be one of its own fields of that name.
constexpr std::string_view kSameTab = R"JS((function () {
  if (window.__zvrecSameTab) return;
  Object.defineProperty(window, '__zvrecSameTab', { value: true, writable: false });
  function isWindow(w) {
    try { return !!w && w.window === w; } catch (e) { return false; }
  }
  // A target that would open a new window: "_blank", or a name no window or frame has yet.
  function away(target) {
    if (!target) return false;
    var t = String(target).toLowerCase();
    if (t === '_self' || t === '_parent' || t === '_top') return false;
    if (t === '_blank') return true;
    if (window.name === target || isWindow(window.frames[target])) return false;
    try { return !isWindow(window.top.frames[target]); } catch (e) { return true; }
  }
  function baseTarget() {
    var base = document.querySelector('base[target]');
    return base ? base.getAttribute('target') : '';
  }
  function keep(el, attribute) {
    var own = el.hasAttribute(attribute);
    if (away(own ? el.getAttribute(attribute) : baseTarget())) el.setAttribute(attribute, '_self');
  }
  document.addEventListener('click', function (e) {
    var t = e.target, a = t && t.closest ? t.closest('a[href], area[href]') : null;
    if (a) keep(a, 'target');
  }, true);
  function keepForm(form, submitter) {
    if (!(form instanceof HTMLFormElement)) return;
    if (submitter && submitter.hasAttribute('formtarget') &&
        away(submitter.getAttribute('formtarget'))) {
      submitter.setAttribute('formtarget', '_self');
    }
    keep(form, 'target');
  }
  document.addEventListener('submit', function (e) { keepForm(e.target, e.submitter); }, true);
  var submit = HTMLFormElement.prototype.submit;
  HTMLFormElement.prototype.submit = function () {
    keepForm(this, null);
    return submit.apply(this, arguments);
  };
  var open = window.open;
  window.open = function (url) {
    if (url) {
      try { location.assign(url); return window; } catch (e) {}
    }
    return open.apply(window, arguments);
  };
})();)JS";

// The same script serves pages and workers, so it names the global object rather than `window`
// (a worker has none). WebSocketStream opens the same connections as WebSocket, and Chromium still
// has the old name of RTCPeerConnection.
constexpr std::string_view kNoSockets = R"JS((function () {
  var g = globalThis;
  if (g.__zvrecNoSockets) return;
  Object.defineProperty(g, '__zvrecNoSockets', { value: true, writable: false });
  function Blocked() {
    throw new DOMException('WebSocket ถูกปิดในโหมดทดลอง', 'SecurityError');
  }
  Blocked.CONNECTING = 0;
  Blocked.OPEN = 1;
  Blocked.CLOSING = 2;
  Blocked.CLOSED = 3;
  try {
    Object.defineProperty(g, 'WebSocket', { value: Blocked, configurable: false, writable: false });
  } catch (e) {}
  var others = ['WebSocketStream', 'WebTransport', 'RTCPeerConnection', 'webkitRTCPeerConnection'];
  others.forEach(function (name) {
    try {
      Object.defineProperty(g, name, { value: undefined, configurable: false, writable: false });
    } catch (e) {}
  });
})();)JS";

}  // namespace

std::string_view page_helper_script() {
  return kPageHelper;
}

std::string_view same_tab_script() {
  return kSameTab;
}

std::string_view no_sockets_script() {
  return kNoSockets;
}

}  // namespace zorvik::screenrec
