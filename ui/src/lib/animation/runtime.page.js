// The time controller every scene page carries inline, ahead of its own code. It makes the page a
// pure function of time: clocks, timers, animation frames and random numbers become virtual and
// seeded; CSS, Web and SVG animations are paused and set from the virtual time; the built-in
// characters are posed, breathe and blink; and `window.__zorvik.seek(t)` moves everything to t.
// Written for the render browser as it is: plain script, no modules, nothing loaded.
(function () {
  "use strict";
  var W = window;
  var D = document;
  var cfg = W.__ZORVIK_CFG || {};
  var assets = W.__ZV_ASSETS || {};

  function num(value, fallback) {
    return typeof value === "number" && isFinite(value) ? value : fallback;
  }

  var duration = num(cfg.duration, 5);
  var fps = num(cfg.fps, 30);
  var width = num(cfg.width, 1080);
  var height = num(cfg.height, 1920);
  var safe = cfg.safe && typeof cfg.safe === "object" ? cfg.safe : { top: 0, bottom: 0, x: 0 };
  var colors = Array.isArray(cfg.colors) ? cfg.colors.slice() : [];
  var clipPos = cfg.clip && num(cfg.clip.total, 0) > 0 ? cfg.clip : null;
  var poses = cfg.poses && typeof cfg.poses === "object" ? cfg.poses : {};
  var mascotPose = cfg.mascotPose && typeof cfg.mascotPose === "object" ? cfg.mascotPose : {};
  var assetAlias = cfg.assetAlias && typeof cfg.assetAlias === "object" ? cfg.assetAlias : {};
  var speed = num(cfg.speed, 1) > 0 ? cfg.speed : 1;

  var realSetTimeout = W.setTimeout.bind(W);
  var realClearTimeout = W.clearTimeout.bind(W);
  var realRaf = W.requestAnimationFrame.bind(W);

  var now = 0;
  var errors = [];
  var frames = [];
  var members = [];

  function record(error) {
    if (errors.length >= 20) return;
    var text = "";
    if (error && typeof error === "object") text = error.message || error.stack || "";
    if (!text) text = String(error);
    errors.push(String(text).slice(0, 300));
  }

  function guard(fn, self, args) {
    try {
      return fn.apply(self, args || []);
    } catch (error) {
      record(error);
      return undefined;
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Numbers

  function rand(i, salt) {
    var s = (num(salt, 0) | 0) + 1;
    var h = Math.imul((Math.floor(num(i, 0) * 1000) | 0) ^ 0x9e3779b9, 0x85ebca6b);
    h ^= Math.imul(s | 0, 0xc2b2ae35);
    h ^= h >>> 16;
    h = Math.imul(h, 0x7feb352d);
    h ^= h >>> 15;
    h = Math.imul(h, 0x846ca68b);
    h ^= h >>> 16;
    return (h >>> 0) / 4294967296;
  }

  function clamp(x, lo, hi) {
    if (lo === undefined) lo = 0;
    if (hi === undefined) hi = 1;
    return Math.min(hi, Math.max(lo, x));
  }

  function mix(a, b, k) {
    return a + (b - a) * k;
  }

  var ease = {
    linear: function (x) {
      return x;
    },
    inQuad: function (x) {
      return x * x;
    },
    outQuad: function (x) {
      return 1 - (1 - x) * (1 - x);
    },
    inOutQuad: function (x) {
      return x < 0.5 ? 2 * x * x : 1 - Math.pow(-2 * x + 2, 2) / 2;
    },
    inCubic: function (x) {
      return x * x * x;
    },
    outCubic: function (x) {
      return 1 - Math.pow(1 - x, 3);
    },
    inOutCubic: function (x) {
      return x < 0.5 ? 4 * x * x * x : 1 - Math.pow(-2 * x + 2, 3) / 2;
    },
    outQuart: function (x) {
      return 1 - Math.pow(1 - x, 4);
    },
    outExpo: function (x) {
      return x >= 1 ? 1 : 1 - Math.pow(2, -10 * x);
    },
    inOutSine: function (x) {
      return -(Math.cos(Math.PI * x) - 1) / 2;
    },
    outBack: function (x) {
      var c1 = 1.70158;
      var c3 = c1 + 1;
      return 1 + c3 * Math.pow(x - 1, 3) + c1 * Math.pow(x - 1, 2);
    },
    outElastic: function (x) {
      var c4 = (2 * Math.PI) / 3;
      if (x <= 0) return 0;
      if (x >= 1) return 1;
      return Math.pow(2, -10 * x) * Math.sin((x * 10 - 0.75) * c4) + 1;
    },
  };

  function easeOf(name, fallback) {
    if (typeof name === "function") return name;
    return Object.prototype.hasOwnProperty.call(ease, name) ? ease[name] : ease[fallback];
  }

  function progress(t, start, dur, easing) {
    var s = num(start, 0);
    var d = dur === undefined || dur === null ? 0.6 : num(dur, 0.6);
    var x = clamp((num(t, 0) - s) / Math.max(0.000001, d));
    return easeOf(easing === undefined || easing === null ? "outCubic" : easing, "outCubic")(x);
  }

  function format(n, decimals) {
    var places = Math.max(0, Math.min(10, Math.floor(num(decimals, 0))));
    var text = Math.abs(num(n, 0)).toFixed(places);
    var negative = num(n, 0) < 0 && Number(text) !== 0;
    var parts = text.split(".");
    var whole = parts[0].replace(/\B(?=(\d{3})+(?!\d))/g, ",");
    return (negative ? "-" : "") + whole + (parts.length > 1 ? "." + parts[1] : "");
  }

  function count(t, start, dur, to, options) {
    var o = options || {};
    var from = num(o.from, 0);
    var k = progress(t, start, dur, o.ease === undefined ? "outExpo" : o.ease);
    return (o.prefix || "") + format(mix(from, num(to, 0), k), o.decimals) + (o.suffix || "");
  }

  var segmenter = null;
  try {
    if (typeof Intl !== "undefined" && Intl.Segmenter) {
      segmenter = new Intl.Segmenter("th", { granularity: "grapheme" });
    }
  } catch (error) {
    segmenter = null;
  }

  function graphemes(text) {
    var s = String(text === undefined || text === null ? "" : text);
    if (!segmenter) return Array.from(s);
    var out = [];
    var it = segmenter.segment(s)[Symbol.iterator]();
    for (var step = it.next(); !step.done; step = it.next()) out.push(step.value.segment);
    return out;
  }

  function typeText(text, t, start, cps) {
    var rate = cps === undefined ? 18 : num(cps, 18);
    var n = Math.floor(Math.max(0, num(t, 0) - num(start, 0)) * rate);
    return graphemes(text).slice(0, Math.max(0, n)).join("");
  }

  // ---------------------------------------------------------------------------------------------
  // Elements

  function $(selector) {
    return D.querySelector(selector);
  }

  function $$(selector) {
    return Array.prototype.slice.call(D.querySelectorAll(selector));
  }

  function targets(target) {
    if (!target) return [];
    if (typeof target === "string") return $$(target);
    if (target.length !== undefined && typeof target !== "function" && !target.nodeType) {
      return Array.prototype.slice.call(target);
    }
    return [target];
  }

  var TRANSFORM_KEYS = ["x", "y", "scale", "rotate"];

  function set(target, values) {
    var v = values || {};
    var list = targets(target);
    var hasTransform = TRANSFORM_KEYS.some(function (key) {
      return v[key] !== undefined;
    });
    var transform = "";
    if (hasTransform) {
      var x = num(v.x, 0);
      var y = num(v.y, 0);
      var parts = [];
      if (x !== 0 || y !== 0) parts.push("translate(" + x + "px," + y + "px)");
      var scale = num(v.scale, 1);
      if (scale !== 1) parts.push("scale(" + scale + ")");
      var rotate = num(v.rotate, 0);
      if (rotate !== 0) parts.push("rotate(" + rotate + "deg)");
      transform = parts.join(" ");
    }
    for (var i = 0; i < list.length; i++) {
      var style = list[i].style;
      if (!style) continue;
      if (hasTransform) style.transform = transform;
      if (v.opacity !== undefined) style.opacity = String(clamp(num(v.opacity, 1)));
      if (v.blur !== undefined) {
        var blur = num(v.blur, 0);
        style.filter = blur <= 0.01 ? "" : "blur(" + blur + "px)";
      }
    }
  }

  var NORMAL = { x: 0, y: 0, scale: 1, rotate: 0, opacity: 1, blur: 0 };

  function blend(from, to, k) {
    var out = {};
    var keys = Object.keys(from).concat(Object.keys(to));
    for (var i = 0; i < keys.length; i++) {
      var key = keys[i];
      if (!Object.prototype.hasOwnProperty.call(NORMAL, key)) continue;
      var a = from[key] !== undefined ? num(from[key], NORMAL[key]) : NORMAL[key];
      var b = to[key] !== undefined ? num(to[key], NORMAL[key]) : NORMAL[key];
      out[key] = mix(a, b, k);
    }
    return out;
  }

  function enter(target, t, start, options) {
    var o = options || {};
    var from = o.from || { y: 40, opacity: 0 };
    var k = progress(t, start, o.dur === undefined ? 0.6 : o.dur, o.ease || "outCubic");
    set(target, blend(from, {}, k));
  }

  function exit(target, t, start, options) {
    var o = options || {};
    var to = o.to || { y: -30, opacity: 0 };
    var k = progress(t, start, o.dur === undefined ? 0.4 : o.dur, o.ease || "inOutQuad");
    set(target, blend({}, to, k));
  }

  function stagger(i, step, start) {
    return num(start, 0) + num(i, 0) * (step === undefined ? 0.12 : num(step, 0.12));
  }

  function draw(path, k) {
    var list = targets(path);
    for (var i = 0; i < list.length; i++) {
      var el = list[i];
      if (!el.getTotalLength) continue;
      var length = el.getTotalLength();
      el.style.strokeDasharray = String(length);
      el.style.strokeDashoffset = String(length * (1 - clamp(num(k, 0))));
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Clocks, timers and frames

  var seed = 0;
  Math.random = function () {
    seed += 1;
    return rand(seed, 7);
  };

  var EPOCH = 1767225600000;
  Date.now = function () {
    return EPOCH + now * 1000;
  };
  try {
    Object.defineProperty(W.performance, "now", {
      configurable: true,
      value: function () {
        return now * 1000;
      },
    });
  } catch (error) {
    // Some platforms keep performance.now as it is; the page's own clock then stays real.
  }

  var rafQueue = [];
  var rafId = 0;
  W.requestAnimationFrame = function (callback) {
    rafId += 1;
    if (typeof callback === "function") rafQueue.push({ id: rafId, fn: callback });
    return rafId;
  };
  W.cancelAnimationFrame = function (id) {
    rafQueue = rafQueue.filter(function (entry) {
      return entry.id !== id;
    });
  };

  var timers = [];
  var timerId = 0;
  var MAX_TIMER_RUNS = 5000;

  function addTimer(callback, ms, args, repeat) {
    timerId += 1;
    // A code string is never run: the page's policy allows no eval.
    if (typeof callback !== "function") return timerId;
    var delay = Math.max(0, num(Number(ms), 0)) / 1000;
    timers.push({
      id: timerId,
      due: now + delay,
      fn: callback,
      args: args,
      every: repeat ? Math.max(0.001, delay) : 0,
    });
    return timerId;
  }

  function removeTimer(id) {
    timers = timers.filter(function (timer) {
      return timer.id !== id;
    });
  }

  W.setTimeout = function (callback, ms) {
    return addTimer(callback, ms, Array.prototype.slice.call(arguments, 2), false);
  };
  W.setInterval = function (callback, ms) {
    return addTimer(callback, ms, Array.prototype.slice.call(arguments, 2), true);
  };
  W.clearTimeout = removeTimer;
  W.clearInterval = removeTimer;

  function runTimers() {
    for (var runs = 0; runs < MAX_TIMER_RUNS; runs++) {
      var next = null;
      for (var i = 0; i < timers.length; i++) {
        var timer = timers[i];
        if (timer.due > now) continue;
        if (!next || timer.due < next.due || (timer.due === next.due && timer.id < next.id)) {
          next = timer;
        }
      }
      if (!next) return;
      if (next.every > 0) next.due += next.every;
      else removeTimer(next.id);
      guard(next.fn, W, next.args);
    }
  }

  function flushFrames() {
    var queue = rafQueue;
    rafQueue = [];
    for (var i = 0; i < queue.length; i++) guard(queue[i].fn, W, [now * 1000]);
  }

  var firstSeen = new WeakMap();

  function syncAnimations() {
    if (!D.getAnimations) return;
    var list = D.getAnimations();
    for (var i = 0; i < list.length; i++) {
      var animation = list[i];
      guard(function () {
        if (!firstSeen.has(animation)) firstSeen.set(animation, now);
        animation.pause();
        animation.currentTime = (now - firstSeen.get(animation)) * 1000;
      });
    }
  }

  function syncSvg() {
    var list = D.querySelectorAll("svg");
    for (var i = 0; i < list.length; i++) {
      var svg = list[i];
      if (svg.parentElement && svg.parentElement.closest("svg")) continue;
      guard(function () {
        if (svg.pauseAnimations) svg.pauseAnimations();
        if (svg.setCurrentTime) svg.setCurrentTime(now);
      });
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Pictures

  var missing = "data-zv-missing";

  function assetUrl(key) {
    if (Object.prototype.hasOwnProperty.call(assets, key) && assets[key]) return assets[key];
    var other = assetAlias[key];
    if (typeof other === "string" && Object.prototype.hasOwnProperty.call(assets, other)) {
      return assets[other] || "";
    }
    return "";
  }

  function fillAssets() {
    var slots = D.querySelectorAll("[data-zv-asset]");
    for (var i = 0; i < slots.length; i++) {
      var el = slots[i];
      var url = assetUrl(el.getAttribute("data-zv-asset") || "");
      if (!url) {
        el.setAttribute(missing, "");
        el.style.display = "none";
        continue;
      }
      if (el.tagName.toLowerCase() === "img") el.src = url;
      else if (typeof SVGImageElement !== "undefined" && el instanceof SVGImageElement) {
        el.setAttribute("href", url);
      } else el.style.backgroundImage = 'url("' + url + '")';
    }
  }

  function decodeAll() {
    var waits = [];
    var images = D.images;
    for (var i = 0; i < images.length; i++) {
      if (images[i].decode) waits.push(images[i].decode().catch(function () {}));
    }
    Object.keys(assets).forEach(function (key) {
      var url = assets[key];
      if (typeof url !== "string" || !url) return;
      var img = new Image();
      img.src = url;
      if (img.decode) waits.push(img.decode().catch(function () {}));
    });
    return Promise.all(waits);
  }

  // ---------------------------------------------------------------------------------------------
  // Characters

  function poseAngles(name) {
    var p = poses[name] || poses.stand;
    var fallback = [9, 4];
    var r = p && Array.isArray(p.r) ? p.r : fallback;
    var l = p && Array.isArray(p.l) ? p.l : fallback;
    return { r: [num(r[0], 9), num(r[1], 4)], l: [num(l[0], 9), num(l[1], 4)] };
  }

  function collectMembers() {
    var list = D.querySelectorAll("[data-member]");
    members = [];
    for (var i = 0; i < list.length; i++) {
      var el = list[i];
      var arm = function (side) {
        var group = el.querySelector('[data-arm="' + side + '"]');
        if (!group) return null;
        return {
          el: group,
          x: num(parseFloat(group.getAttribute("data-x")), 0),
          y: num(parseFloat(group.getAttribute("data-y")), 0),
          fore: group.querySelector("[data-fore]"),
          foreY: 0,
        };
      };
      var m = {
        id: el.getAttribute("data-member") || "",
        el: el,
        kind: el.getAttribute("data-kind") || "kit",
        base: el.getAttribute("data-pose") || "stand",
        phase: i * 1.7 + 0.4,
        flip: el.classList.contains("zv-flip"),
        body: el.querySelector(".zv-body") || el.querySelector("img"),
        arms: { r: arm("r"), l: arm("l") },
        eyes: el.querySelector("[data-eyes]"),
        head: el.querySelector("[data-head]"),
        smile: el.querySelector('[data-mouth="smile"]'),
        open: el.querySelector('[data-mouth="open"]'),
        pictures: Array.prototype.slice.call(el.querySelectorAll("[data-mpose]")),
      };
      ["r", "l"].forEach(function (side) {
        var a = m.arms[side];
        if (a && a.fore) a.foreY = num(parseFloat(a.fore.getAttribute("data-y")), 0);
      });
      members.push(m);
      resetMember(m);
    }
  }

  function resetMember(m) {
    var angles = poseAngles(m.base);
    m.ang = angles;
    m.wave = m.base === "wave" ? 1 : 0;
    m.talking = false;
    m.pose = m.base;
    m.popAt = -Infinity;
  }

  function memberOf(id) {
    for (var i = 0; i < members.length; i++) if (members[i].id === String(id)) return members[i];
    return null;
  }

  function knownPose(name) {
    return (
      Object.prototype.hasOwnProperty.call(poses, name) ||
      Object.prototype.hasOwnProperty.call(mascotPose, name)
    );
  }

  function pose(id, name, t, start, dur) {
    var m = memberOf(id);
    if (!m || !knownPose(name)) return;
    var s = num(start, 0);
    if (m.kind === "mascot") {
      if (num(t, 0) >= s) {
        m.pose = name;
        m.popAt = s;
      }
      return;
    }
    var k = progress(t, s, dur === undefined ? 0.5 : dur, "inOutCubic");
    var target = poseAngles(name);
    ["r", "l"].forEach(function (side) {
      m.ang[side] = [
        mix(m.ang[side][0], target[side][0], k),
        mix(m.ang[side][1], target[side][1], k),
      ];
    });
    m.wave = mix(m.wave, name === "wave" ? 1 : 0, k);
    m.pose = name;
  }

  function talk(id, t, start, dur) {
    var m = memberOf(id);
    if (!m) return;
    var s = num(start, 0);
    var d = dur === undefined ? 1 : num(dur, 1);
    if (num(t, 0) >= s && num(t, 0) < s + d) m.talking = true;
  }

  function member(id) {
    var m = memberOf(id);
    return m ? m.el : null;
  }

  function finishDrawn(m) {
    var osc = m.wave * Math.sin(now * 9 + m.phase) * 18;
    ["r", "l"].forEach(function (side) {
      var a = m.arms[side];
      if (!a) return;
      var sign = side === "r" ? -1 : 1;
      var upper = m.ang[side][0];
      var fore = m.ang[side][1] + (side === "r" ? osc : 0);
      a.el.setAttribute(
        "transform",
        "translate(" + a.x + " " + a.y + ") rotate(" + sign * upper + ")",
      );
      if (a.fore) {
        a.fore.setAttribute(
          "transform",
          "translate(0 " + a.foreY + ") rotate(" + sign * fore + ")",
        );
      }
    });
    if (m.body && m.body.style) {
      var breath = Math.sin(now * 2.1 + m.phase) * 0.5;
      m.body.style.transform = "translateY(" + breath + "%)" + (m.flip ? " scaleX(-1)" : "");
    }
    if (m.eyes) {
      var c = (((now + m.phase * 0.9) % 3.6) + 3.6) % 3.6;
      if (c > 3.42) {
        var s = Math.min(1, Math.max(0.1, Math.abs(c - 3.51) / 0.09));
        m.eyes.setAttribute("transform", "translate(0 89) scale(1 " + s + ") translate(0 -89)");
      } else m.eyes.removeAttribute("transform");
    }
    if (m.head && m.kind === "creator" && m.head.style) {
      var sway = Math.sin(now * 1.8 + m.phase) * 2.5 + m.wave * Math.sin(now * 9) * 3;
      m.head.style.transform = "rotate(" + sway + "deg)";
    }
    var open = m.talking && Math.sin(now * 15 + m.phase) > -0.1;
    if (m.open) m.open.style.display = open ? "" : "none";
    if (m.smile) m.smile.style.display = open ? "none" : "";
  }

  function finishMascot(m) {
    var wanted = mascotPose[m.pose] || "normal";
    var present = m.pictures.filter(function (pic) {
      return !pic.hasAttribute(missing);
    });
    var own = null;
    for (var i = 0; i < present.length; i++) {
      if (present[i].getAttribute("data-mpose") === wanted) own = present[i];
    }
    var shown = own;
    if (!shown) {
      for (var j = 0; j < present.length; j++) {
        if (present[j].getAttribute("data-mpose") === "normal") shown = present[j];
      }
    }
    if (!shown) shown = present[0] || null;
    for (var n = 0; n < present.length; n++) {
      present[n].style.display = present[n] === shown ? "" : "none";
    }
    if (!m.body || !m.body.style) return;
    var bob = Math.sin(now * 2.4 + m.phase) * 2;
    var pop = 1 + 0.12 * (1 - ease.outCubic(clamp((now - m.popAt) / 0.3)));
    var parts = [];
    var hop = 0;
    var turn = 0;
    if (!own && wanted === "wave") turn = Math.sin(now * 8) * 8;
    if (!own && (wanted === "happy" || wanted === "surprised"))
      hop = -Math.abs(Math.sin(now * 7)) * 6;
    parts.push("translateY(" + (bob + hop) + "%)");
    parts.push("scale(" + pop + ")");
    if (turn !== 0) parts.push("rotate(" + turn + "deg)");
    if (m.flip) parts.push("scaleX(-1)");
    m.body.style.transform = parts.join(" ");
  }

  function finishMembers() {
    for (var i = 0; i < members.length; i++) {
      var m = members[i];
      guard(m.kind === "mascot" ? finishMascot : finishDrawn, null, [m]);
    }
  }

  function finishHeader() {
    var bar = D.querySelector("#zv-header .zv-progress i");
    if (!bar) return;
    var k = clipPos
      ? (num(clipPos.start, 0) + now) / num(clipPos.total, 1)
      : now / Math.max(0.001, duration);
    bar.style.width = clamp(k) * 100 + "%";
  }

  // ---------------------------------------------------------------------------------------------
  // Seeking

  function settle() {
    return new Promise(function (resolve) {
      var done = false;
      var finish = function () {
        if (done) return;
        done = true;
        realClearTimeout(timer);
        resolve(errors.slice());
      };
      var timer = realSetTimeout(finish, 120);
      realRaf(finish);
    });
  }

  function seek(t) {
    now = Math.max(0, num(Number(t), 0)) * speed;
    seed = 0;
    guard(runTimers);
    for (var i = 0; i < members.length; i++) resetMember(members[i]);
    for (var f = 0; f < frames.length; f++) guard(frames[f], null, [now, duration]);
    guard(finishMembers);
    guard(finishHeader);
    guard(flushFrames);
    guard(syncAnimations);
    guard(syncSvg);
    return settle();
  }

  W.addEventListener("error", function (event) {
    record(event.error || event.message);
  });
  W.addEventListener("unhandledrejection", function (event) {
    record(event.reason);
  });

  var ZV = {
    duration: duration,
    fps: fps,
    width: width,
    height: height,
    safe: safe,
    colors: colors,
    timeline: function (fn) {
      if (typeof fn === "function") frames.push(fn);
    },
    p: progress,
    progress: progress,
    ease: ease,
    clamp: clamp,
    mix: mix,
    count: count,
    format: format,
    set: set,
    enter: enter,
    exit: exit,
    stagger: stagger,
    type: typeText,
    graphemes: graphemes,
    draw: draw,
    rand: rand,
    pose: pose,
    talk: talk,
    member: member,
    $: $,
    $$: $$,
  };
  Object.defineProperty(ZV, "t", {
    enumerable: true,
    get: function () {
      return now;
    },
  });
  W.ZV = ZV;

  var ready = new Promise(function (resolve) {
    var start = function () {
      guard(fillAssets);
      guard(collectMembers);
      var fonts = D.fonts && D.fonts.ready ? D.fonts.ready.catch(function () {}) : null;
      Promise.resolve(fonts)
        .then(decodeAll)
        .catch(record)
        .then(function () {
          return seek(0);
        })
        .then(resolve, function (error) {
          record(error);
          resolve(errors.slice());
        });
    };
    if (D.readyState === "loading") D.addEventListener("DOMContentLoaded", start);
    else start();
  });

  W.__zorvik = { ready: ready, seek: seek, errors: errors, config: cfg };
})();
