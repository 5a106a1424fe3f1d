// Finished scene pages made without the AI: the fallback when the AI's pages cannot be used, the
// few-shot samples and reference examples of the prompt, and the page templates the dialog offers.
// Each takes its own inputs; the templates mark their changeable texts with data-zv-edit.
import { graphemeList } from "./text";

const esc = (value: unknown): string =>
  String(value ?? "")
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;");

const js = (value: unknown): string => JSON.stringify(value).replace(/</g, "\\u003c");

const edit = (key: string | undefined) => (key ? ` data-zv-edit="${key}"` : "");

/** A page: its own CSS, the markup in the safe area, and one script that registers the frame. */
function page(css: string, markup: string, script: string): string {
  return [
    `<style>${css}</style>`,
    `<div class="zv-safe">${markup}</div>`,
    `<script>(function(){${script}})();</script>`,
  ].join("\n");
}

const U = (n: number) => `calc(var(--u) * ${n})`;

const CENTRE = `.zv-safe{align-items:center;justify-content:center;gap:${U(3)};text-align:center;}`;

// Every frame but the tall 9:16 one leaves a safe area wider than it is tall: two blocks go side
// by side there; four go in one row only on a wide frame.
const ROOMY = "@media (min-aspect-ratio: 3/4)";
const WIDE = "@media (min-aspect-ratio: 6/5)";

/** A size that is `n` units, but never more than `share` of the safe area's height. */
const fitU = (n: number, share: number) =>
  `min(${U(n)},calc((var(--h) - var(--safe-top) - var(--safe-bottom)) * ${share}))`;

// ---------------------------------------------------------------------------------------------
// Texts

/** Word chunks of a line: runs joined up to 9 characters, at most 18 chunks. */
export function textChunks(text: string): string[] {
  const words = text.split(/\s+/).filter(Boolean);
  const pieces = words.length > 1 ? words : segmentThai(text);
  const chunks: string[] = [];
  for (const piece of pieces) {
    const last = chunks[chunks.length - 1];
    if (last !== undefined && graphemeList(last + piece).length <= 9) {
      chunks[chunks.length - 1] = words.length > 1 ? `${last} ${piece}` : last + piece;
    } else chunks.push(piece);
  }
  if (chunks.length <= 18) return chunks;
  const head = chunks.slice(0, 17);
  head.push(chunks.slice(17).join(words.length > 1 ? " " : ""));
  return head;
}

function segmentThai(text: string): string[] {
  const Seg = (Intl as { Segmenter?: typeof Intl.Segmenter }).Segmenter;
  if (!Seg) return graphemeList(text);
  return Array.from(new Seg("th", { granularity: "word" }).segment(text), (s) => s.segment).filter(
    (s) => s.trim() !== "",
  );
}

export interface KineticTextInput {
  text: string;
  kicker?: string;
}

/** A line in word chunks, the longest highlighted; the fallback page. */
export function kineticText(input: KineticTextInput): string {
  const text = input.text.trim() === "" ? "…" : input.text.trim();
  const chunks = textChunks(text);
  let longest = 0;
  chunks.forEach((c, i) => {
    if (graphemeList(c).length > graphemeList(chunks[longest]!).length) longest = i;
  });
  const words = chunks
    .map((c, i) => `<span class="kt-w${i === longest ? " zv-hl" : ""}">${esc(c)}</span>`)
    .join(" ");
  return page(
    `${CENTRE}.kt-k{font-size:${U(4)};color:var(--muted);letter-spacing:.08em}.kt-line{font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(9)};line-height:1.2;max-width:100%}.kt-w{display:inline-block;opacity:0;white-space:nowrap}`,
    (input.kicker ? `<p class="kt-k">${esc(input.kicker)}</p>` : "") +
      `<h1 class="kt-line">${words}</h1>`,
    `var ws=ZV.$$('.kt-w');ZV.timeline(function(t){ws.forEach(function(w,i){var s=ZV.stagger(i,0.14,0.05);ZV.enter(w,t,s,{from:{y:30,opacity:0,scale:0.9},dur:0.45});});});`,
  );
}

export interface StatCounterInput {
  value: number;
  decimals?: number;
  prefix?: string;
  suffix?: string;
  kicker?: string;
  label?: string;
  note?: string;
}

/** A number counting up inside a ring with a sweep. */
export function statCounter(input: StatCounterInput): string {
  const r = 42;
  const len = Math.round(2 * Math.PI * r * 100) / 100;
  return page(
    `${CENTRE}.sc-k{font-size:${U(4)};color:var(--muted)}.sc-ring{position:relative;width:${fitU(62, 0.55)};aspect-ratio:1}.sc-ring svg{width:100%;height:100%;transform:rotate(-90deg)}.sc-n{position:absolute;inset:0;display:flex;align-items:center;justify-content:center;font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(12)};color:var(--fg)}.sc-l{font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(6.5)}}.sc-note{font-size:${U(3.8)};color:var(--muted)}`,
    (input.kicker ? `<p class="sc-k">${esc(input.kicker)}</p>` : "") +
      `<div class="sc-ring"><svg viewBox="0 0 100 100"><circle cx="50" cy="50" r="${r}" fill="none" stroke="var(--track)" stroke-width="8"/><circle class="sc-arc" cx="50" cy="50" r="${r}" fill="none" stroke="var(--accent)" stroke-width="8" stroke-linecap="round" stroke-dasharray="${len}" stroke-dashoffset="${len}"/></svg><div class="sc-n">0</div></div>` +
      (input.label ? `<h2 class="sc-l">${esc(input.label)}</h2>` : "") +
      (input.note ? `<p class="sc-note">${esc(input.note)}</p>` : ""),
    `var n=ZV.$('.sc-n'),arc=ZV.$('.sc-arc'),l=ZV.$('.sc-l'),o=ZV.$('.sc-note');var len=${len};ZV.timeline(function(t){n.textContent=ZV.count(t,0.1,1.6,${js(input.value)},{decimals:${js(input.decimals ?? 0)},prefix:${js(input.prefix ?? "")},suffix:${js(input.suffix ?? "")}});arc.style.strokeDashoffset=String(len*(1-ZV.p(t,0.1,1.6,'outExpo')));ZV.set('.sc-ring',{scale:1+0.03*Math.sin(t*2.2)});if(l)ZV.enter(l,t,0.5);if(o)ZV.enter(o,t,0.8);});`,
  );
}

export interface BarChartInput {
  title?: string;
  unit?: string;
  bars: { label: string; value: number }[];
  /** Index of the bar to highlight; the highest when left out. */
  highlight?: number;
}

/** Bars growing with their values counting, the highest highlighted. */
export function barChart(input: BarChartInput): string {
  const bars = input.bars.slice(0, 6);
  const max = Math.max(1, ...bars.map((b) => b.value));
  const top =
    input.highlight ?? bars.reduce((best, b, i) => (b.value > bars[best]!.value ? i : best), 0);
  const rows = bars
    .map(
      (b, i) =>
        `<div class="bc-row"><span class="bc-l">${esc(b.label)}</span><div class="bc-track"><i class="bc-bar${i === top ? " bc-top" : ""}" style="--k:${Math.round((b.value / max) * 1000) / 1000}"></i></div><span class="bc-v" data-v="${b.value}">0</span></div>`,
    )
    .join("");
  return page(
    `.zv-safe{justify-content:center;gap:${U(3.2)}}.bc-t{font-size:${U(7)};text-align:center;margin-bottom:${U(2)}}.bc-row{display:grid;grid-template-columns:${U(24)} 1fr ${U(16)};align-items:center;gap:${U(2)};font-size:${U(4)}}.bc-track{height:${U(6)};border-radius:${U(3)};background:var(--track);overflow:hidden}.bc-bar{display:block;height:100%;width:0;border-radius:${U(3)};background:var(--c2)}.bc-top{background:var(--accent)}.bc-v{font-family:var(--font-head);font-weight:var(--head-weight);text-align:right}`,
    (input.title ? `<h2 class="bc-t">${esc(input.title)}</h2>` : "") + rows,
    `var unit=${js(input.unit ?? "")};var rows=ZV.$$('.bc-row');ZV.timeline(function(t){rows.forEach(function(r,i){var s=ZV.stagger(i,0.18,0.2);var bar=r.querySelector('.bc-bar'),v=r.querySelector('.bc-v');var k=parseFloat(bar.style.getPropertyValue('--k'));bar.style.width=(k*100*ZV.p(t,s,1,'outCubic'))+'%';v.textContent=ZV.count(t,s,1,parseFloat(v.getAttribute('data-v')),{suffix:unit});ZV.enter(r,t,s-0.1,{from:{x:-30,opacity:0},dur:0.4});});var top=ZV.$('.bc-top');if(top)top.style.filter=t>1.6?'brightness('+(1.05+0.05*Math.sin(t*4))+')':'';});`,
  );
}

export interface StepListInput {
  title?: string;
  steps: string[];
}

/** Numbered steps lighting in turn. */
export function stepList(input: StepListInput): string {
  const steps = input.steps.slice(0, 6);
  const rows = steps
    .map(
      (s, i) =>
        `<div class="sl-row zv-card"><b class="sl-n">${i + 1}</b><span>${esc(s)}</span></div>`,
    )
    .join("");
  return page(
    `.zv-safe{justify-content:center;gap:${U(3)}}.sl-t{font-size:${U(7)};text-align:center}.sl-row{display:flex;align-items:center;gap:${U(3)};font-size:${U(4.4)};padding:${U(2.6)} ${U(3.4)}}.sl-n{flex:none;width:${U(8)};height:${U(8)};border-radius:50%;display:flex;align-items:center;justify-content:center;background:var(--track);color:var(--fg);font-family:var(--font-head)}.sl-on .sl-n{background:var(--accent);color:var(--on-accent)}`,
    (input.title ? `<h2 class="sl-t">${esc(input.title)}</h2>` : "") + rows,
    `var rows=ZV.$$('.sl-row');var step=Math.max(0.5,(ZV.duration-1)/Math.max(1,rows.length));ZV.timeline(function(t){rows.forEach(function(r,i){var s=0.2+i*step*0.6;ZV.enter(r,t,s,{from:{y:24,opacity:0}});r.classList.toggle('sl-on',t>=s+0.3);});});`,
  );
}

// ---------------------------------------------------------------------------------------------
// Page templates (the motion recipes)

export interface BouncyWordsInput {
  kicker?: string;
  words: string[];
  /** Index of the word in the accent colour. */
  key?: number;
}

/** Two to five words dropping in with squash and stretch. */
export function bouncyWords(input: BouncyWordsInput): string {
  const words = input.words.filter((w) => w.trim() !== "").slice(0, 5);
  if (words.length < 2) words.push(...["ดู", "นี่"].slice(0, 2 - words.length));
  const list = words
    .map(
      (w, i) =>
        `<span class="bw-w${i === (input.key ?? words.length - 1) ? " zv-hl" : ""}"${edit(`w${i + 1}`)}>${esc(w)}</span>`,
    )
    .join("");
  return page(
    `${CENTRE}.bw-k{font-size:${U(4.2)};color:var(--muted)}.bw{display:flex;flex-wrap:wrap;justify-content:center;gap:${U(2)} ${U(3)}}.bw-w{display:inline-block;font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(11)};transform-origin:50% 100%;opacity:0;white-space:nowrap}`,
    `<p class="bw-k"${edit("kicker")}>${esc(input.kicker ?? "")}</p><div class="bw">${list}</div>`,
    `var ws=ZV.$$('.bw-w');ZV.timeline(function(t){ws.forEach(function(w,i){var s=0.1+i*0.28;var k=ZV.p(t,s,0.5,'outCubic');var land=ZV.clamp((t-s-0.5)/0.25);var sq=land>0&&land<1?Math.sin(land*Math.PI)*0.18:0;w.style.opacity=String(ZV.clamp(k*2));w.style.transform='translateY('+((1-k)*-60)+'%) scale('+(1+sq)+','+(1-sq)+')';});});`,
  );
}

export interface StatRingInput {
  value: number;
  percent: number;
  suffix?: string;
  label: string;
  note?: string;
}

/** A percentage ring with a counter. */
export function statRing(input: StatRingInput): string {
  const pct = Math.min(100, Math.max(0, input.percent));
  const len = Math.round(2 * Math.PI * 40 * 100) / 100;
  return page(
    `${CENTRE}.sr{position:relative;width:${fitU(60, 0.55)};aspect-ratio:1}.sr svg{width:100%;height:100%;transform:rotate(-90deg)}.sr-n{position:absolute;inset:0;display:flex;align-items:center;justify-content:center;font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(12)}}.sr-l{font-size:${U(6.5)}}.sr-note{font-size:${U(3.8)};color:var(--muted)}`,
    `<div class="sr"><svg viewBox="0 0 100 100"><circle cx="50" cy="50" r="40" fill="none" stroke="var(--track)" stroke-width="10"/><circle class="sr-arc" cx="50" cy="50" r="40" fill="none" stroke="var(--accent)" stroke-width="10" stroke-linecap="round" stroke-dasharray="${len}" stroke-dashoffset="${len}"/></svg><div class="sr-n">0</div></div><h2 class="sr-l"${edit("label")}>${esc(input.label)}</h2><p class="sr-note"${edit("note")}>${esc(input.note ?? "")}</p>`,
    `var arc=ZV.$('.sr-arc'),n=ZV.$('.sr-n');ZV.timeline(function(t){var k=ZV.p(t,0.2,1.8,'outExpo');arc.style.strokeDashoffset=String(${len}*(1-k*${pct / 100}));n.textContent=ZV.count(t,0.2,1.8,${js(input.value)},{suffix:${js(input.suffix ?? "%")}});ZV.enter('.sr-l',t,0.6);ZV.enter('.sr-note',t,0.9);ZV.set('.sr',{scale:1+0.02*Math.sin(t*2)});});`,
  );
}

export interface ListRevealInput {
  title: string;
  items: string[];
}

/** List rows read one by one, the current one lit. */
export function listReveal(input: ListRevealInput): string {
  const items = input.items.slice(0, 6);
  const rows = items
    .map(
      (s, i) =>
        `<li class="lr-i zv-card"><span class="lr-dot"></span><span${edit(`item${i + 1}`)}>${esc(s)}</span></li>`,
    )
    .join("");
  return page(
    `.zv-safe{justify-content:center;gap:${U(3)}}.lr-t{font-size:${U(7)}}.lr{list-style:none;margin:0;padding:0;display:flex;flex-direction:column;gap:${U(2.4)}}.lr-i{display:flex;align-items:center;gap:${U(2.6)};font-size:${U(4.4)};padding:${U(2.4)} ${U(3.2)};opacity:.35}.lr-dot{flex:none;width:${U(3)};height:${U(3)};border-radius:50%;background:var(--accent)}`,
    `<h2 class="lr-t"${edit("title")}>${esc(input.title)}</h2><ul class="lr">${rows}</ul>`,
    `var rows=ZV.$$('.lr-i');var each=Math.max(0.45,(ZV.duration-0.8)/Math.max(1,rows.length));ZV.timeline(function(t){ZV.enter('.lr-t',t,0,{dur:0.5});rows.forEach(function(r,i){var s=0.35+i*each;ZV.set(r,{x:(1-ZV.p(t,s,0.4))*-24,opacity:t<s?0.35:0.35+0.65*ZV.p(t,s,0.35)});});});`,
  );
}

export interface LowerThirdInput {
  name: string;
  role?: string;
  tag?: string;
}

/** A name plate above the subtitles. */
export function lowerThird(input: LowerThirdInput): string {
  return page(
    `.zv-safe{justify-content:flex-end}.lt{display:flex;flex-direction:column;align-items:flex-start;gap:${U(1.2)}}.lt-tag{font-size:${U(3.4)}}.lt-name{font-size:${U(7)};padding:${U(1.6)} ${U(3.6)};background:var(--surface);border-left:${U(1.4)} solid var(--accent);border-radius:${U(1.2)};clip-path:inset(0 100% 0 0)}.lt-role{font-size:${U(4)};color:var(--muted);padding-left:${U(2)}}`,
    `<div class="lt"><span class="lt-tag zv-pill"${edit("tag")}>${esc(input.tag ?? "")}</span><h2 class="lt-name"${edit("name")}>${esc(input.name)}</h2><p class="lt-role"${edit("role")}>${esc(input.role ?? "")}</p></div>`,
    `var n=ZV.$('.lt-name');ZV.timeline(function(t){n.style.clipPath='inset(0 '+(100-100*ZV.p(t,0.15,0.6,'outQuart'))+'% 0 0)';ZV.enter('.lt-tag',t,0,{from:{x:-20,opacity:0}});ZV.enter('.lt-role',t,0.55);});`,
  );
}

export interface SplitCompareInput {
  left: string;
  right: string;
  rows: [string, string][];
  /** The winning side. */
  win?: "left" | "right";
}

/** Two columns compared row by row. */
export function splitCompare(input: SplitCompareInput): string {
  const rows = input.rows
    .slice(0, 5)
    .map(
      ([a, b], i) =>
        `<div class="spc-row"><span${edit(`row${i + 1}`)}>${esc(a)}</span><span>${esc(b)}</span></div>`,
    )
    .join("");
  const win = input.win === "left" ? 1 : 2;
  return page(
    `.zv-safe{justify-content:center;gap:${U(2.4)}}.spc-head,.spc-row{display:grid;grid-template-columns:1fr 1fr;gap:${U(2)};text-align:center}.spc-head h2{font-size:${U(6.5)};padding:${U(2)};border-radius:${U(2)};background:var(--surface)}.spc-head h2:nth-child(${win}){background:var(--accent);color:var(--on-accent)}.spc-row span{font-size:${U(4)};padding:${U(2)};border-radius:${U(1.6)};background:color-mix(in srgb,var(--surface) 70%,transparent)}`,
    `<div class="spc-head"><h2${edit("left")}>${esc(input.left)}</h2><h2${edit("right")}>${esc(input.right)}</h2></div>${rows}`,
    `var hs=ZV.$$('.spc-head h2'),rows=ZV.$$('.spc-row');ZV.timeline(function(t){ZV.enter(hs[0],t,0,{from:{x:-60,opacity:0}});ZV.enter(hs[1],t,0.1,{from:{x:60,opacity:0}});rows.forEach(function(r,i){ZV.enter(r,t,0.5+i*0.3,{from:{y:20,opacity:0}});});ZV.set(hs[${win - 1}],{scale:t>1.5?1+0.03*Math.sin(t*4):1});});`,
  );
}

export interface MilestonesInput {
  title: string;
  points: { when: string; text: string }[];
}

/** A time rail with dated points lighting along it. */
export function milestones(input: MilestonesInput): string {
  const points = input.points.slice(0, 5);
  const list = points
    .map(
      (p, i) =>
        `<div class="ms-p"><span class="ms-dot"></span><b class="ms-when"${edit(`when${i + 1}`)}>${esc(p.when)}</b><span class="ms-text"${edit(`text${i + 1}`)}>${esc(p.text)}</span></div>`,
    )
    .join("");
  return page(
    `.zv-safe{justify-content:center;gap:${U(4)}}.ms-t{font-size:${U(7)};text-align:center}.ms{position:relative;display:flex;flex-direction:column;gap:${U(4)};padding-left:${U(8)}}.ms-rail{position:absolute;left:${U(2.6)};top:0;width:${U(0.8)};height:0;background:var(--accent);border-radius:${U(0.4)}}.ms-p{position:relative;display:flex;flex-direction:column;gap:${U(0.6)};opacity:0}.ms-dot{position:absolute;left:${U(-7.2)};top:${U(0.8)};width:${U(3.6)};height:${U(3.6)};border-radius:50%;background:var(--accent);box-shadow:0 0 0 ${U(1)} color-mix(in srgb,var(--accent) 30%,transparent)}.ms-when{font-family:var(--font-head);font-size:${U(4.6)};color:var(--highlight)}.ms-text{font-size:${U(4)}}`,
    `<h2 class="ms-t"${edit("title")}>${esc(input.title)}</h2><div class="ms"><i class="ms-rail"></i>${list}</div>`,
    `var ps=ZV.$$('.ms-p'),rail=ZV.$('.ms-rail');var each=Math.max(0.5,(ZV.duration-1)/Math.max(1,ps.length));ZV.timeline(function(t){ZV.enter('.ms-t',t,0);rail.style.height=(100*ZV.p(t,0.3,each*ps.length,'linear'))+'%';ps.forEach(function(p,i){ZV.enter(p,t,0.3+i*each,{from:{x:30,opacity:0}});});});`,
  );
}

// ---------------------------------------------------------------------------------------------
// Reference examples of the theme presets

export interface RoomTitleInput {
  kicker?: string;
  title: string;
  mark?: string;
  sub?: string;
  presenter?: string;
}

/** A title card on the meeting room's screen, the presenter pointing at it. */
export function roomTitle(input: RoomTitleInput): string {
  const title = esc(input.title);
  const marked = input.mark
    ? title.replace(esc(input.mark), `<span class="zv-mark">${esc(input.mark)}</span>`)
    : title;
  const presenter = input.presenter ?? "pm";
  return [
    `<style>.rt{gap:${U(2)};padding:${U(3)}}.rt-k{font-size:${U(3.6)};color:#A9B3C6;letter-spacing:.1em}.rt-t{font-size:${U(7)};text-align:center}.rt-s{font-size:${U(3.8)};color:#DCE3EE}</style>`,
    `<div class="zv-screen rt"><p class="rt-k"${edit("kicker")}>${esc(input.kicker ?? "")}</p><h2 class="rt-t">${marked}</h2><p class="rt-s"${edit("sub")}>${esc(input.sub ?? "")}</p></div>`,
    `<script>(function(){ZV.timeline(function(t){ZV.enter('.rt-k',t,0.05);ZV.enter('.rt-t',t,0.2,{from:{scale:0.9,opacity:0}});ZV.enter('.rt-s',t,0.6);ZV.pose(${js(presenter)},'point',t,0.3);ZV.talk(${js(presenter)},t,0.3,2);});})();</script>`,
  ].join("\n");
}

export interface DataTableInput {
  title: string;
  rows: { label: string; value: number; unit?: string }[];
}

/** A table whose value bars fill row by row. */
export function dataTable(input: DataTableInput): string {
  const rows = input.rows.slice(0, 6);
  const max = Math.max(1, ...rows.map((r) => r.value));
  const body = rows
    .map(
      (r) =>
        `<div class="dt-r"><span>${esc(r.label)}</span><div class="dt-bar"><i style="--k:${Math.round((r.value / max) * 1000) / 1000}"></i></div><b data-v="${r.value}" data-u="${esc(r.unit ?? "")}">0</b></div>`,
    )
    .join("");
  return page(
    `.zv-safe{justify-content:center}.dt{gap:${U(2.6)};display:flex;flex-direction:column}.dt-t{font-size:${U(6.5)}}.dt-r{display:grid;grid-template-columns:1.1fr 1.4fr minmax(${U(14)},auto);gap:${U(2)};align-items:center;font-size:${U(3.8)};padding-bottom:${U(1.6)};border-bottom:1px solid var(--track)}.dt-bar{height:${U(3.4)};background:var(--track);border-radius:${U(1.7)}}.dt-bar i{display:block;height:100%;width:0;background:var(--accent);border-radius:${U(1.7)}}.dt-r b{text-align:right;font-family:var(--font-head);white-space:nowrap}`,
    `<div class="zv-card dt"><h2 class="dt-t">${esc(input.title)}</h2>${body}</div>`,
    `var rs=ZV.$$('.dt-r');ZV.timeline(function(t){ZV.enter('.dt',t,0,{from:{y:30,opacity:0}});rs.forEach(function(r,i){var s=0.3+i*0.22;var bar=r.querySelector('i'),v=r.querySelector('b');bar.style.width=(100*parseFloat(bar.style.getPropertyValue('--k'))*ZV.p(t,s,0.8))+'%';v.textContent=ZV.count(t,s,0.8,parseFloat(v.getAttribute('data-v')),{suffix:v.getAttribute('data-u')});});});`,
  );
}

export interface VsSplitInput {
  left: { title: string; points: string[] };
  right: { title: string; points: string[] };
  /** A caption tag under the two sides. */
  caption?: string;
}

/** Two taped notes facing off with a VS badge between them. */
export function vsSplit(input: VsSplitInput): string {
  const side = (s: VsSplitInput["left"], cls: string) =>
    `<div class="zv-card vs-c ${cls}"><h2>${esc(s.title)}</h2>${s.points
      .slice(0, 4)
      .map((p) => `<p>${esc(p)}</p>`)
      .join("")}</div>`;
  return page(
    `.zv-safe{justify-content:center;align-items:stretch;gap:${U(4)}}.vs{display:flex;flex-direction:column;align-items:stretch;gap:${U(4)}}.vs-c{display:flex;flex-direction:column;gap:${U(1.6)}}.vs-c h2{font-size:${U(6.5)}}.vs-c p{font-size:${U(3.8)}}.vs-b{align-self:center;font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(8)};padding:${U(1.4)} ${U(3.2)};border-radius:999px;background:var(--accent);color:var(--on-accent)}.vs-cap{align-self:center}.vs-mid{display:flex;justify-content:center}${ROOMY}{.vs{position:relative;flex-direction:row;gap:${U(9)}}.vs-c{flex:1}.vs-mid{position:absolute;inset:0;z-index:3;align-items:center;pointer-events:none}.vs-b{font-size:${U(6.5)};padding:${U(1)} ${U(2.2)}}}`,
    `<div class="vs">${side(input.left, "vs-l")}<div class="vs-mid"><div class="vs-b">VS</div></div>${side(input.right, "vs-r")}</div>` +
      (input.caption ? `<p class="zv-caption vs-cap">${esc(input.caption)}</p>` : ""),
    `ZV.timeline(function(t){ZV.enter('.vs-l',t,0,{from:{x:-80,opacity:0,rotate:-4}});ZV.enter('.vs-r',t,0.25,{from:{x:80,opacity:0,rotate:4}});var k=ZV.p(t,0.5,0.5,'outBack');ZV.set('.vs-b',{scale:k*(1+0.05*Math.sin(t*5)),opacity:ZV.clamp(k)});ZV.enter('.vs-cap',t,1,{from:{y:20,opacity:0,scale:0.9}});});`,
  );
}

export interface NodeDiagramInput {
  centre: string;
  nodes: string[];
}

/** A centre node with satellites joined by lines that draw themselves. */
export function nodeDiagram(input: NodeDiagramInput): string {
  const nodes = input.nodes.slice(0, 6);
  const n = Math.max(1, nodes.length);
  const at = nodes.map((_, i) => {
    const a = (i / n) * Math.PI * 2 - Math.PI / 2;
    return {
      x: Math.round((50 + 36 * Math.cos(a)) * 10) / 10,
      y: Math.round((50 + 36 * Math.sin(a)) * 10) / 10,
    };
  });
  const lines = at
    .map(
      (p) =>
        `<line class="nd-l" x1="50" y1="50" x2="${p.x}" y2="${p.y}" stroke="var(--accent)" stroke-width="0.6"/>`,
    )
    .join("");
  const boxes = nodes
    .map(
      (s, i) =>
        `<div class="zv-card nd-n" style="left:${at[i]!.x}%;top:${at[i]!.y}%">${esc(s)}</div>`,
    )
    .join("");
  return page(
    `.zv-safe{justify-content:center;align-items:center}.nd{position:relative;width:min(100%,calc(var(--h) - var(--safe-top) - var(--safe-bottom) - ${U(8)}));aspect-ratio:1}.nd svg{position:absolute;inset:0;width:100%;height:100%}.nd-n,.nd-c{position:absolute;transform:translate(-50%,-50%);font-size:${U(3.8)};padding:${U(1.8)} ${U(2.6)};white-space:nowrap}.nd-c{left:50%;top:50%;font-size:${U(5)};background:var(--accent);color:var(--on-accent);border-radius:${U(2)}}`,
    `<div class="nd"><svg viewBox="0 0 100 100">${lines}</svg><div class="nd-c head">${esc(input.centre)}</div>${boxes}</div>`,
    `var ls=ZV.$$('.nd-l'),ns=ZV.$$('.nd-n');ZV.timeline(function(t){ZV.set('.nd-c',{scale:ZV.p(t,0,0.5,'outBack')});ls.forEach(function(l,i){ZV.draw(l,ZV.p(t,0.3+i*0.15,0.5));});ns.forEach(function(n,i){var k=ZV.p(t,0.5+i*0.15,0.45,'outBack');n.style.opacity=String(ZV.clamp(k));n.style.transform='translate(-50%,-50%) scale('+k+')';});});`,
  );
}

export interface StickyBoardInput {
  title?: string;
  notes: string[];
  /** Pinned at the top of the safe area, leaving the lower part to the set. */
  top?: boolean;
}

/** Notes pinned up one after another on the board. */
export function stickyBoard(input: StickyBoardInput): string {
  const notes = input.notes.slice(0, 6);
  const tilt = [-3, 2, -1.5, 3, -2.5, 1.5];
  const list = notes
    .map((s, i) => `<div class="zv-card sb-n" data-r="${tilt[i]}">${esc(s)}</div>`)
    .join("");
  return page(
    `.zv-safe{justify-content:${input.top ? "flex-start" : "center"};gap:${U(3)}${input.top ? `;padding-top:${U(1.5)}` : ""}}.sb-t{align-self:center;text-align:center}.sb-g{display:grid;grid-template-columns:1fr 1fr;gap:${U(4)} ${U(3)};padding-top:${U(2)}}${notes.length <= 3 ? ROOMY : WIDE}{.sb-g{grid-template-columns:repeat(${Math.max(1, Math.min(4, notes.length))},1fr)}}.sb-n{font-size:${U(4)};min-height:${U(18)};display:flex;align-items:center;justify-content:center;text-align:center}`,
    (input.title ? `<h2 class="sb-t zv-tape">${esc(input.title)}</h2>` : "") +
      `<div class="sb-g">${list}</div>`,
    `var ns=ZV.$$('.sb-n'),tt=ZV.$('.sb-t');ZV.timeline(function(t){if(tt){var k=ZV.p(t,0,0.6);tt.style.opacity=String(k);tt.style.transform='translateY('+((1-k)*40)+'px) rotate(-2deg)';}ns.forEach(function(n,i){var s=0.3+i*0.3;var k=ZV.p(t,s,0.45,'outBack');n.style.opacity=String(ZV.clamp(k*1.5));n.style.transform='rotate('+n.getAttribute('data-r')+'deg) translateY('+((1-k)*-40)+'px) scale('+(0.8+0.2*k)+')';});});`,
  );
}

export interface LetterTilesInput {
  word: string;
  caption?: string;
}

/** A word in tiles that pop in one letter at a time. */
export function letterTiles(input: LetterTilesInput): string {
  const letters = graphemeList(input.word.trim() || "AI").slice(0, 12);
  const tiles = letters.map((l) => `<span class="lt-t">${esc(l)}</span>`).join("");
  return page(
    `${CENTRE}.lts{display:flex;flex-wrap:wrap;justify-content:center;gap:${U(1.6)}}.lt-t{display:inline-flex;align-items:center;justify-content:center;min-width:${U(12)};height:${U(14)};padding:0 ${U(1.4)};border:${U(0.5)} solid var(--accent);border-radius:${U(2)};font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(9)};opacity:0}.lt-c{font-size:${U(4.4)};color:var(--muted)}`,
    `<div class="lts">${tiles}</div>` +
      (input.caption ? `<p class="lt-c">${esc(input.caption)}</p>` : ""),
    `var ts=ZV.$$('.lt-t');ZV.timeline(function(t){ts.forEach(function(el,i){var s=0.1+i*0.12;var k=ZV.p(t,s,0.4,'outBack');el.style.opacity=String(ZV.clamp(k*2));el.style.transform='translateY('+((1-k)*30)+'px) scale('+k+')';el.style.background=t>s+0.4&&t<s+0.6?'var(--accent)':'transparent';});ZV.enter('.lt-c',t,0.2+ts.length*0.12);});`,
  );
}

export interface DashboardInput {
  title?: string;
  cards: { label: string; value: number; suffix?: string }[];
  /** A caption tag under the board. */
  caption?: string;
}

/** Number cards filling a clean dashboard, with a small trend line. */
export function dashboard(input: DashboardInput): string {
  const cards = input.cards.slice(0, 4);
  const list = cards
    .map(
      (c) =>
        `<div class="zv-card db-c"><span class="db-l">${esc(c.label)}</span><b class="db-v" data-v="${c.value}" data-s="${esc(c.suffix ?? "")}">0</b></div>`,
    )
    .join("");
  return page(
    `.zv-safe{justify-content:center;gap:${U(3)}}.db-t{font-size:${U(6.5)}}.db-g{display:grid;grid-template-columns:1fr 1fr;gap:${U(2.6)}}${WIDE}{.db-g{grid-template-columns:repeat(${Math.max(1, cards.length)},1fr)}}.db-c{display:flex;flex-direction:column;gap:${U(1)};padding:${U(2.8)} ${U(3.4)}}.db-l{font-size:${U(3.6)};color:var(--muted)}.db-v{font-family:var(--font-head);font-size:${U(8)};color:var(--accent)}.db-line{width:100%;height:${U(14)};min-height:${U(4)}}.db-cap{align-self:center}`,
    (input.title ? `<h2 class="db-t">${esc(input.title)}</h2>` : "") +
      `<div class="db-g">${list}</div><svg class="db-line" viewBox="0 0 100 20" preserveAspectRatio="none"><path class="db-p" d="M0 18 L20 14 L40 15 L60 9 L80 7 L100 2" fill="none" stroke="var(--accent)" stroke-width="1.4"/></svg>` +
      (input.caption ? `<p class="zv-caption db-cap">${esc(input.caption)}</p>` : ""),
    `var cs=ZV.$$('.db-c');ZV.timeline(function(t){ZV.enter('.db-t',t,0);cs.forEach(function(c,i){var s=0.2+i*0.15;ZV.enter(c,t,s,{from:{y:20,opacity:0}});var v=c.querySelector('.db-v');v.textContent=ZV.count(t,s,1.2,parseFloat(v.getAttribute('data-v')),{suffix:v.getAttribute('data-s')});});ZV.draw('.db-p',ZV.p(t,0.6,1.4));ZV.enter('.db-cap',t,1.2,{from:{y:20,opacity:0}});});`,
  );
}

// ---------------------------------------------------------------------------------------------
// Examples of the remaining patterns

/** Line icons of the checklist, drawn on a 24-unit square. */
const ICONS: Readonly<Record<string, string>> = {
  clock: '<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 2"/>',
  doc: '<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4M9 12h6M9 16h6"/>',
  money:
    '<rect x="3" y="6" width="18" height="12" rx="2"/><circle cx="12" cy="12" r="3"/><path d="M6.5 9.5v5M17.5 9.5v5"/>',
  chart: '<path d="M4 4v16h16"/><path d="M8 16v-4M12 16V8M16 16v-6"/>',
  people:
    '<circle cx="9" cy="8" r="3"/><path d="M3 20c0-3.3 2.7-6 6-6s6 2.7 6 6"/><circle cx="17" cy="9" r="2.5"/><path d="M16 14c2.8 0 5 2.2 5 5"/>',
  check: '<circle cx="12" cy="12" r="9"/><path d="M8 12l3 3 5-6"/>',
  star: '<path d="M12 3l2.8 5.7 6.2.9-4.5 4.4 1 6.2-5.5-2.9-5.5 2.9 1-6.2L3 9.6l6.2-.9z"/>',
  phone: '<rect x="7" y="2" width="10" height="20" rx="2"/><path d="M11 18h2"/>',
  mail: '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M3 7l9 6 9-6"/>',
  cart: '<path d="M3 4h2l2.4 11h10.2L20 8H6.2"/><circle cx="9" cy="19" r="1.5"/><circle cx="17" cy="19" r="1.5"/>',
  gear: '<circle cx="12" cy="12" r="3.5"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"/>',
  bulb: '<path d="M9 18h6M10 21h4"/><path d="M12 3a6 6 0 0 0-3.5 10.9c.6.5 1 1.2 1 2.1h5c0-.9.4-1.6 1-2.1A6 6 0 0 0 12 3z"/>',
  target:
    '<circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="5"/><circle cx="12" cy="12" r="1"/>',
  calendar: '<rect x="3" y="5" width="18" height="16" rx="2"/><path d="M3 10h18M8 3v4M16 3v4"/>',
  lock: '<rect x="5" y="11" width="14" height="10" rx="2"/><path d="M8 11V8a4 4 0 0 1 8 0v3"/>',
  heart: '<path d="M12 20s-7-4.4-7-10a4 4 0 0 1 7-2.6A4 4 0 0 1 19 10c0 5.6-7 10-7 10z"/>',
};

/** The names of the checklist's icons. */
export const ICON_NAMES: readonly string[] = Object.keys(ICONS);

/** A line icon by name; an unknown name draws the document. */
export function iconSvg(name: string, className = ""): string {
  const body = ICONS[name] ?? ICONS.doc!;
  return `<svg${className ? ` class="${className}"` : ""} viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">${body}</svg>`;
}

export interface GanttInput {
  title?: string;
  /** The time grid's column labels (weeks, months…). */
  columns: string[];
  /** Tasks placed on the grid: the first column and how many columns they span. */
  tasks: { label: string; start: number; span: number }[];
  /** The current column (0-based), marked with a line. */
  now?: number;
  nowLabel?: string;
}

/** Task bars filling along a time grid, the current column marked. */
export function gantt(input: GanttInput): string {
  const columns = input.columns.slice(0, 8);
  const n = Math.max(1, columns.length);
  const pct = (x: number) => Math.round((x / n) * 10000) / 100;
  const tasks = input.tasks.slice(0, 6).map((task) => {
    const start = Math.min(n - 1, Math.max(0, Math.floor(task.start)));
    const span = Math.min(n - start, Math.max(1, Math.round(task.span)));
    return { label: task.label, start, span };
  });
  const heads = columns.map((c) => `<span>${esc(c)}</span>`).join("");
  const rows = tasks
    .map(
      (task) =>
        `<div class="gt-r"><span class="gt-l">${esc(task.label)}</span><div class="gt-track"><i class="gt-bar" style="left:${pct(task.start)}%;width:${pct(task.span)}%"></i></div></div>`,
    )
    .join("");
  const now =
    input.now === undefined
      ? ""
      : `<div class="gt-lane"><div class="gt-now" style="left:${pct(Math.min(n - 1, Math.max(0, input.now)) + 0.5)}%"><span class="zv-pill">${esc(input.nowLabel ?? "ตอนนี้")}</span></div></div>`;
  return page(
    `.zv-safe{justify-content:center;gap:${U(3)}}.gt-t{font-size:${U(6.5)};text-align:center}.gt{position:relative;display:flex;flex-direction:column;gap:${U(2.2)};padding-top:${U(7)}}.gt-h,.gt-r{display:grid;grid-template-columns:${U(26)} 1fr;gap:${U(2)};align-items:center}.gt-cols{display:grid;grid-template-columns:repeat(${n},1fr);text-align:center;font-size:${U(3.4)};color:var(--muted)}.gt-l{font-size:${U(3.8)};white-space:nowrap;overflow:hidden;text-overflow:ellipsis}.gt-track{position:relative;height:${U(6)};border-radius:${U(1.4)};background:repeating-linear-gradient(90deg,var(--track) 0 1px,transparent 1px ${100 / n}%),color-mix(in srgb,var(--track) 45%,transparent)}.gt-bar{position:absolute;top:${U(0.8)};bottom:${U(0.8)};border-radius:${U(1)};background:var(--accent);transform-origin:0 50%;transform:scaleX(0)}.gt-r:nth-child(3n) .gt-bar{background:var(--c2)}.gt-r:nth-child(3n+1) .gt-bar{background:var(--c3)}.gt-lane{position:absolute;left:calc(${U(26)} + ${U(2)});right:0;top:0;bottom:0;pointer-events:none}.gt-now{position:absolute;top:0;bottom:0;width:0;border-left:${U(0.5)} dashed var(--highlight);opacity:0}.gt-now .zv-pill{position:absolute;top:0;left:0;transform:translateX(-50%);font-size:${U(3.2)};white-space:nowrap;background:var(--highlight)}`,
    (input.title ? `<h2 class="gt-t">${esc(input.title)}</h2>` : "") +
      `<div class="gt"><div class="gt-h"><span></span><div class="gt-cols">${heads}</div></div>${rows}${now}</div>`,
    `var rs=ZV.$$('.gt-r'),mark=ZV.$('.gt-now');var each=Math.min(0.35,Math.max(0.15,(ZV.duration-2)/Math.max(1,rs.length)));ZV.timeline(function(t){ZV.enter('.gt-t',t,0);ZV.enter('.gt-h',t,0.1,{from:{opacity:0}});rs.forEach(function(r,i){var s=0.25+i*each;ZV.enter(r,t,s,{from:{x:-24,opacity:0},dur:0.4});r.querySelector('.gt-bar').style.transform='scaleX('+ZV.p(t,s+0.15,0.7,'outCubic')+')';});if(mark){var m=0.4+rs.length*each+0.4;var k=ZV.p(t,m,0.5,'outBack');mark.style.opacity=String(ZV.clamp(k*2));mark.style.transform='scaleY('+ZV.clamp(k,0,1.2)+')';mark.style.transformOrigin='50% 0';}});`,
  );
}

export interface IconChecklistInput {
  title?: string;
  items: { icon: string; text: string }[];
}

/** Rows with line icons; a tick draws itself on each in turn. */
export function iconChecklist(input: IconChecklistInput): string {
  const items = input.items.slice(0, 6);
  const rows = items
    .map(
      (item) =>
        `<div class="zv-card ic-r"><span class="ic-i">${iconSvg(item.icon)}</span><span class="ic-x">${esc(item.text)}</span><svg class="ic-c" viewBox="0 0 24 24" fill="none"><circle class="ic-o" cx="12" cy="12" r="10" stroke-width="2"/><path class="ic-tick" d="M7 12.5l3.3 3.3L17.2 9" stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/></svg></div>`,
    )
    .join("");
  return page(
    `.zv-safe{justify-content:center;gap:${U(2.6)}}.ic-t{font-size:${U(7)};text-align:center;margin-bottom:${U(1)}}.ic-r{display:flex;align-items:center;gap:${U(3)};padding:${U(2.4)} ${U(3.2)}}.ic-i{flex:none;display:flex;width:${U(9)};height:${U(9)};padding:${U(1.6)};border-radius:${U(2.4)};background:color-mix(in srgb,var(--accent) 16%,transparent);color:var(--accent)}.ic-i svg{width:100%;height:100%}.ic-x{flex:1;font-size:${U(4.4)}}.ic-c{flex:none;width:${U(7)};height:${U(7)}}.ic-o{stroke:var(--track);fill:transparent}.ic-tick{stroke:var(--on-accent)}.ic-done .ic-o{stroke:var(--accent);fill:var(--accent)}`,
    (input.title ? `<h2 class="ic-t">${esc(input.title)}</h2>` : "") + rows,
    `var rs=ZV.$$('.ic-r');var each=Math.max(0.35,Math.min(0.8,(ZV.duration-1.2)/Math.max(1,rs.length)));ZV.timeline(function(t){ZV.enter('.ic-t',t,0);rs.forEach(function(r,i){var s=0.2+i*each;ZV.enter(r,t,s,{from:{y:24,opacity:0},dur:0.45});var k=ZV.p(t,s+0.35,0.4,'outCubic');r.classList.toggle('ic-done',k>0);ZV.draw(r.querySelector('.ic-tick'),k);ZV.set(r.querySelector('.ic-c'),{scale:k>0?1+0.25*Math.sin(Math.PI*ZV.clamp(k*1.4)):1});});});`,
  );
}

export interface NotificationStackInput {
  /** The app the alerts come from (its first letter is the icon). */
  app?: string;
  items: { title: string; text: string; time?: string }[];
  /** A counter that ticks up as the alerts arrive. */
  counter?: { label: string; value: number; prefix?: string; suffix?: string };
}

/** Notification cards sliding in and stacking, newest on top, a counter ticking up. */
export function notificationStack(input: NotificationStackInput): string {
  const items = input.items.slice(0, 4);
  const app = input.app?.trim() || "แจ้งเตือน";
  const initial = graphemeList(app)[0] ?? "•";
  const cards = items
    .map(
      (item) =>
        `<div class="zv-card ns-c"><span class="ns-a">${esc(initial)}</span><div class="ns-b"><div class="ns-h"><b>${esc(item.title)}</b><span>${esc(item.time ?? "")}</span></div><p>${esc(item.text)}</p></div></div>`,
    )
    .join("");
  const counter = input.counter
    ? `<div class="ns-k"><span>${esc(input.counter.label)}</span><b class="ns-v">0</b></div>`
    : "";
  return page(
    `.zv-safe{justify-content:center;align-items:center;gap:${U(4)}}.ns-k{display:flex;flex-direction:column;align-items:center;gap:${U(0.6)}}.ns-k span{font-size:${U(4)};color:var(--muted)}.ns-v{font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(11)};color:var(--accent);line-height:1.1}.ns{position:relative;width:min(100%,${U(84)});flex:0 1 calc(${U(19)} * ${Math.max(1, items.length)});min-height:${U(19)}}${WIDE}{.zv-safe{flex-direction:row}.ns{flex:1 1 auto;height:min(100%,calc(${U(19)} * ${Math.max(1, items.length)}))}}.ns-c{position:absolute;left:0;right:0;top:0;height:${U(16.4)};display:flex;align-items:center;gap:${U(2.6)};padding:${U(2.4)} ${U(3)};opacity:0}.ns-a{flex:none;display:flex;align-items:center;justify-content:center;width:${U(9)};height:${U(9)};border-radius:${U(2.4)};background:var(--accent);color:var(--on-accent);font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(4.6)}}.ns-b{flex:1;min-width:0;display:flex;flex-direction:column;gap:${U(0.6)}}.ns-h{display:flex;justify-content:space-between;gap:${U(2)};font-size:${U(4)}}.ns-h b{white-space:nowrap;overflow:hidden;text-overflow:ellipsis}.ns-h span{flex:none;font-size:${U(3.2)};color:var(--muted)}.ns-b p{font-size:${U(3.6)};color:var(--muted);white-space:nowrap;overflow:hidden;text-overflow:ellipsis}`,
    `${counter}<div class="ns">${cards}</div>`,
    `var cs=ZV.$$('.ns-c'),v=ZV.$('.ns-v');var u=Math.min(ZV.width,ZV.height)/100,box=ZV.$('.ns');var step=cs.length>1?Math.min(19*u,(box.clientHeight-16.4*u)/(cs.length-1)):19*u;var gap=Math.max(0.45,Math.min(0.9,(ZV.duration-1.6)/Math.max(1,cs.length)));var at=cs.map(function(_,i){return 0.3+i*gap;});ZV.timeline(function(t){ZV.enter('.ns-k',t,0,{from:{y:-20,opacity:0}});cs.forEach(function(c,i){var k=ZV.p(t,at[i],0.45,'outBack');var push=0;for(var j=i+1;j<cs.length;j++)push+=ZV.p(t,at[j],0.45,'outCubic');c.style.opacity=String(ZV.clamp(k*2)*(1-0.12*push));c.style.transform='translateY('+((push-(1-k)*0.6)*step)+'px) scale('+(0.94+0.06*ZV.clamp(k)-0.02*push)+')';c.style.zIndex=String(10+i);});if(v&&cs.length>0)v.textContent=ZV.count(t,at[0],at[cs.length-1]-at[0]+0.6,${js(input.counter?.value ?? 0)},{prefix:${js(input.counter?.prefix ?? "")},suffix:${js(input.counter?.suffix ?? "")},ease:'outCubic'});});`,
  );
}

export interface GlowCardInput {
  kicker?: string;
  /** The key sentence, shown in word chunks. */
  quote: string;
  /** A word of the sentence that glows. */
  mark?: string;
  by?: string;
}

/** A glass card with a light running round its edge; the key sentence appears in chunks. */
export function glowCard(input: GlowCardInput): string {
  const chunks = textChunks(input.quote.trim() || "…");
  const mark = input.mark?.trim() ?? "";
  const words = chunks
    .map(
      (c) => `<span class="gw-w${mark && c.includes(mark) ? " gw-m zv-hl" : ""}">${esc(c)}</span>`,
    )
    .join(" ");
  return page(
    `${CENTRE}.gw{position:relative;width:min(100%,${U(86)});border-radius:${U(3.6)}}.gw-ring{position:absolute;inset:${U(-0.6)};border-radius:${U(4)};padding:${U(0.6)};-webkit-mask:linear-gradient(#000 0 0) content-box,linear-gradient(#000 0 0);-webkit-mask-composite:xor;mask-composite:exclude}.gw .zv-card{display:flex;flex-direction:column;gap:${U(2.4)};padding:${U(6)} ${U(5)} ${U(5)}}.gw-q{position:absolute;left:${U(3)};top:${U(-5)};font-family:var(--font-head);font-size:${U(16)};line-height:1;color:var(--accent)}.gw-k{font-size:${U(3.6)};letter-spacing:.08em;color:var(--muted)}.gw-t{font-size:${U(7)};line-height:1.25}.gw-w{display:inline-block;opacity:0;white-space:nowrap}.gw-by{font-size:${U(3.8)};color:var(--muted);align-self:flex-end}`,
    `<div class="gw"><i class="gw-ring"></i><div class="zv-card"><span class="gw-q">“</span>${input.kicker ? `<p class="gw-k">${esc(input.kicker)}</p>` : ""}<h2 class="gw-t">${words}</h2>${input.by ? `<p class="gw-by">— ${esc(input.by)}</p>` : ""}</div></div>`,
    `var ws=ZV.$$('.gw-w'),ring=ZV.$('.gw-ring'),m=ZV.$('.gw-m');var c=getComputedStyle(document.documentElement);var a=c.getPropertyValue('--accent').trim(),h=c.getPropertyValue('--highlight').trim();ZV.timeline(function(t){ZV.enter('.gw',t,0,{from:{y:30,opacity:0,scale:0.96},dur:0.5});ZV.enter('.gw-k',t,0.2);ws.forEach(function(w,i){ZV.enter(w,t,0.35+i*0.16,{from:{y:18,opacity:0,blur:6},dur:0.4});});ZV.enter('.gw-by',t,0.5+ws.length*0.16);var deg=(t*90)%360;ring.style.background='conic-gradient(from '+deg+'deg,'+a+',transparent 22%,transparent 50%,'+h+' 62%,transparent 80%,'+a+')';if(m){var g=0.6+0.4*Math.sin(t*3);m.style.textShadow='0 0 '+(g*18).toFixed(1)+'px '+h;}});`,
  );
}

export interface MascotCardInput {
  /** Where the finding comes from (a study, a survey, a site). */
  source: string;
  label: string;
  note?: string;
}

/**
 * A source card with the channel's mascot beside it pointing in; a channel without a mascot gets
 * a round badge in its place.
 */
export function mascotCard(input: MascotCardInput): string {
  return page(
    `.zv-safe{justify-content:center;align-items:center}.mc{display:flex;flex-direction:column;align-items:center;gap:${U(4)};width:100%}.mc .zv-card{display:flex;flex-direction:column;gap:${U(2)};width:100%}.mc-s{align-self:flex-start;font-size:${U(3.6)}}.mc-l{font-size:${U(7)}}.mc-n{font-size:${U(4)};color:var(--muted)}.mc-m{position:relative;flex:none;width:${U(32)};height:${U(32)};align-self:flex-end}.mc-m img{position:absolute;inset:0;width:100%;height:100%;object-fit:contain}.mc-b{position:absolute;inset:${U(4)};display:flex;align-items:center;justify-content:center;border-radius:50%;background:var(--accent);color:var(--on-accent);padding:${U(5)}}.mc-b svg{width:100%;height:100%}${ROOMY}{.mc{flex-direction:row}.mc .zv-card{flex:1;width:auto}.mc-m{align-self:center}}`,
    `<div class="mc"><div class="zv-card"><span class="zv-chip mc-s">${esc(input.source)}</span><h2 class="mc-l"${edit("label")}>${esc(input.label)}</h2><p class="mc-n"${edit("note")}>${esc(input.note ?? "")}</p></div><div class="mc-m"><img class="mc-img" data-zv-asset="mascot" alt=""><span class="mc-b">${iconSvg("bulb")}</span></div></div>`,
    `var img=ZV.$('.mc-img'),badge=ZV.$('.mc-b'),box=ZV.$('.mc-m');ZV.timeline(function(t){badge.style.display=img.style.display==='none'?'':'none';ZV.enter('.mc .zv-card',t,0,{from:{y:30,opacity:0}});ZV.enter('.mc-s',t,0.25,{from:{x:-16,opacity:0}});ZV.enter('.mc-l',t,0.35);ZV.enter('.mc-n',t,0.6);var k=ZV.p(t,0.5,0.5,'outBack');box.style.opacity=String(ZV.clamp(k*2));box.style.transform='translateY('+(Math.sin(t*2.4)*2)+'%) rotate('+((1-ZV.clamp(k))*20+Math.sin(t*1.6)*3)+'deg) scale('+k+')';});`,
  );
}

// ---------------------------------------------------------------------------------------------
// Catalogue

/** The page templates the dialog offers, with their length in seconds. */
export const MOTION_RECIPE_SEC = {
  "bouncy-words": 4,
  "stat-ring": 4,
  "list-reveal": 5,
  "lower-third": 4,
  "split-compare": 5,
  milestones: 5,
} as const;

export type MotionRecipeId = keyof typeof MOTION_RECIPE_SEC;

export interface MotionRecipe {
  id: MotionRecipeId;
  name: string;
  use: string;
  how: string;
  example: () => string;
}

export const MOTION_RECIPES: readonly MotionRecipe[] = [
  {
    id: "bouncy-words",
    name: "คำเด้งทีละคำ",
    use: "a punchy 2–5 word statement",
    how: "words drop in one by one and land with squash and stretch; the key word in the highlight colour",
    example: () => bouncyWords({ kicker: "สรุปง่าย ๆ", words: ["ทำ", "ทุกวัน", "ได้ผล"], key: 2 }),
  },
  {
    id: "stat-ring",
    name: "วงแหวนเปอร์เซ็นต์",
    use: "one percentage",
    how: "a ring fills to the percentage while the number counts up; label and note enter under it",
    example: () =>
      statRing({ value: 73, percent: 73, label: "คนไทยดูคลิปสั้นทุกวัน", note: "ผลสำรวจ 2025" }),
  },
  {
    id: "list-reveal",
    name: "รายการทีละข้อ",
    use: "a short list read one item at a time",
    how: "rows slide in and light up in turn, timed across the narration",
    example: () => listReveal({ title: "3 อย่างที่ต้องมี", items: ["ไมค์ดี", "แสงพอ", "บทชัด"] }),
  },
  {
    id: "lower-third",
    name: "ป้ายชื่อด้านล่าง",
    use: "introducing a person, brand or place",
    how: "a name plate wipes open above the subtitle zone with a tag pill and a role line",
    example: () => lowerThird({ name: "คุณเอ", role: "เจ้าของร้านกาแฟ", tag: "แขกรับเชิญ" }),
  },
  {
    id: "split-compare",
    name: "เทียบสองฝั่ง",
    use: "comparing two options on a few rows",
    how: "two headers slide in from the sides, rows follow, the winning side pulses",
    example: () =>
      splitCompare({
        left: "ก่อน",
        right: "หลัง",
        rows: [
          ["ตัดต่อ 3 ชม.", "ตัดต่อ 20 นาที"],
          ["ซับพิมพ์เอง", "ซับอัตโนมัติ"],
        ],
        win: "right",
      }),
  },
  {
    id: "milestones",
    name: "ไทม์ไลน์เหตุการณ์",
    use: "dates or stages in order",
    how: "a rail grows down the frame and each dated point lights as the rail reaches it",
    example: () =>
      milestones({
        title: "เส้นทางของเรา",
        points: [
          { when: "2566", text: "เริ่มช่อง" },
          { when: "2567", text: "แสนผู้ติดตาม" },
          { when: "2568", text: "เปิดคอร์ส" },
        ],
      }),
  },
];

/** Finished examples of the prompt's patterns, by pattern id. */
export const RECIPE_EXAMPLES: Readonly<Record<string, () => string>> = {
  "stat-counter": () => statCounter({ value: 73, suffix: "%", label: "คนไทยดูคลิปสั้นทุกวัน" }),
  "bar-chart": () =>
    barChart({
      title: "ยอดวิวต่อเดือน",
      unit: "k",
      bars: [
        { label: "ม.ค.", value: 120 },
        { label: "ก.พ.", value: 180 },
        { label: "มี.ค.", value: 260 },
      ],
    }),
  "step-list": () => stepList({ title: "3 ขั้นตอน", steps: ["วางแผน", "ถ่ายทำ", "ตัดต่อ"] }),
  "kinetic-text": () => kineticText({ text: "เริ่มต้นง่ายกว่าที่คิด" }),
  "room-screen": () =>
    roomTitle({ kicker: "TECH WORK 101", title: "แผนงานไตรมาสนี้", sub: "ทีมเดียวกัน เป้าเดียวกัน" }),
  "data-table": () =>
    dataTable({
      title: "เทียบต้นทุน",
      rows: [
        { label: "แบบเดิม", value: 100, unit: "%" },
        { label: "แบบใหม่", value: 62, unit: "%" },
      ],
    }),
  "vs-split": () =>
    vsSplit({
      left: { title: "ทำเอง", points: ["ถูก", "ช้า"] },
      right: { title: "จ้างทีม", points: ["เร็ว", "แพงกว่า"] },
    }),
  "node-diagram": () => nodeDiagram({ centre: "ลูกค้า", nodes: ["ขาย", "บริการ", "การตลาด", "สินค้า"] }),
  "sticky-board": () => stickyBoard({ title: "สิ่งที่ต้องทำ", notes: ["เขียนบท", "ถ่าย", "ตัด", "โพสต์"] }),
  "letter-tiles": () => letterTiles({ word: "FOCUS", caption: "คำเดียวที่ต้องจำ" }),
  dashboard: () =>
    dashboard({
      title: "ภาพรวมเดือนนี้",
      cards: [
        { label: "ยอดวิว", value: 125000 },
        { label: "ผู้ติดตามใหม่", value: 3400 },
      ],
    }),
  gantt: () =>
    gantt({
      title: "แผนเปิดช่องใหม่",
      columns: ["ส.1", "ส.2", "ส.3", "ส.4"],
      tasks: [
        { label: "วางแผนเนื้อหา", start: 0, span: 1 },
        { label: "ถ่ายคลิปแรก", start: 1, span: 2 },
        { label: "ตัดต่อ + ซับ", start: 2, span: 2 },
      ],
      now: 1,
      nowLabel: "สัปดาห์นี้",
    }),
  "icon-checklist": () =>
    iconChecklist({
      title: "เช็กก่อนถ่าย",
      items: [
        { icon: "bulb", text: "แสงพอ" },
        { icon: "clock", text: "เผื่อเวลา" },
        { icon: "doc", text: "บทพร้อม" },
      ],
    }),
  "notification-stack": () =>
    notificationStack({
      app: "ร้านค้า",
      items: [
        { title: "มีออเดอร์ใหม่", text: "เสื้อยืด 2 ตัว", time: "ตอนนี้" },
        { title: "มีออเดอร์ใหม่", text: "หมวก 1 ใบ", time: "1 นาที" },
        { title: "ลูกค้าทักแชต", text: "ส่งวันนี้ได้ไหม", time: "2 นาที" },
      ],
      counter: { label: "ยอดขายวันนี้", value: 12400, prefix: "฿" },
    }),
  "quote-card": () => glowCard({ kicker: "เคล็ดลับ", quote: "คลิปแรกไม่ต้องดี แค่ต้องเริ่ม", mark: "เริ่ม" }),
  "source-card": () =>
    mascotCard({
      source: "ผลสำรวจ 2025",
      label: "คนไทยดูคลิปสั้นวันละ 2 ชม.",
      note: "มากกว่าปีก่อนเกือบเท่าตัว",
    }),
  ...Object.fromEntries(MOTION_RECIPES.map((r) => [r.id, r.example])),
};

/** Few-shot samples: a narration line and the page made for it. */
export const SAMPLE_SOURCES: readonly {
  id: string;
  durationSec: number;
  line: string;
  source: () => string;
}[] = [
  {
    id: "stat",
    durationSec: 4.5,
    line: "คนไทย 73 เปอร์เซ็นต์ดูคลิปสั้นทุกวัน",
    source: () => statCounter({ value: 73, suffix: "%", kicker: "ผลสำรวจ", label: "ดูคลิปสั้นทุกวัน" }),
  },
  {
    id: "bars",
    durationSec: 5,
    line: "ยอดขายโตจาก 120 เป็น 260 ในสามเดือน",
    source: () =>
      barChart({
        title: "ยอดขาย 3 เดือน",
        bars: [
          { label: "ม.ค.", value: 120 },
          { label: "ก.พ.", value: 180 },
          { label: "มี.ค.", value: 260 },
        ],
      }),
  },
  {
    id: "steps",
    durationSec: 5,
    line: "แค่สามขั้นตอน วางแผน ถ่าย แล้วตัดต่อ",
    source: () => stepList({ title: "3 ขั้นตอน", steps: ["วางแผน", "ถ่าย", "ตัดต่อ"] }),
  },
];
