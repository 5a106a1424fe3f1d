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
    `${CENTRE}.sc-k{font-size:${U(4)};color:var(--muted)}.sc-ring{position:relative;width:${U(62)};height:${U(62)}}.sc-ring svg{width:100%;height:100%;transform:rotate(-90deg)}.sc-n{position:absolute;inset:0;display:flex;align-items:center;justify-content:center;font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(12)};color:var(--fg)}.sc-l{font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(6.5)}}.sc-note{font-size:${U(3.8)};color:var(--muted)}`,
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
    `${CENTRE}.sr{position:relative;width:${U(60)};height:${U(60)}}.sr svg{width:100%;height:100%;transform:rotate(-90deg)}.sr-n{position:absolute;inset:0;display:flex;align-items:center;justify-content:center;font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(12)}}.sr-l{font-size:${U(6.5)}}.sr-note{font-size:${U(3.8)};color:var(--muted)}`,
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
    `.zv-safe{justify-content:center}.dt{gap:${U(2.6)};display:flex;flex-direction:column}.dt-t{font-size:${U(6.5)}}.dt-r{display:grid;grid-template-columns:1.1fr 1.4fr ${U(14)};gap:${U(2)};align-items:center;font-size:${U(3.8)};padding-bottom:${U(1.6)};border-bottom:1px solid var(--track)}.dt-bar{height:${U(3.4)};background:var(--track);border-radius:${U(1.7)}}.dt-bar i{display:block;height:100%;width:0;background:var(--accent);border-radius:${U(1.7)}}.dt-r b{text-align:right;font-family:var(--font-head)}`,
    `<div class="zv-card dt"><h2 class="dt-t">${esc(input.title)}</h2>${body}</div>`,
    `var rs=ZV.$$('.dt-r');ZV.timeline(function(t){ZV.enter('.dt',t,0,{from:{y:30,opacity:0}});rs.forEach(function(r,i){var s=0.3+i*0.22;var bar=r.querySelector('i'),v=r.querySelector('b');bar.style.width=(100*parseFloat(bar.style.getPropertyValue('--k'))*ZV.p(t,s,0.8))+'%';v.textContent=ZV.count(t,s,0.8,parseFloat(v.getAttribute('data-v')),{suffix:v.getAttribute('data-u')});});});`,
  );
}

export interface VsSplitInput {
  left: { title: string; points: string[] };
  right: { title: string; points: string[] };
}

/** Two taped notes facing off with a VS badge between them. */
export function vsSplit(input: VsSplitInput): string {
  const side = (s: VsSplitInput["left"], cls: string) =>
    `<div class="zv-card vs-c ${cls}"><h2>${esc(s.title)}</h2>${s.points
      .slice(0, 4)
      .map((p) => `<p>${esc(p)}</p>`)
      .join("")}</div>`;
  return page(
    `.zv-safe{justify-content:center;align-items:stretch;gap:${U(4)}}.vs-c{display:flex;flex-direction:column;gap:${U(1.6)}}.vs-c h2{font-size:${U(6.5)}}.vs-c p{font-size:${U(3.8)}}.vs-b{align-self:center;font-family:var(--font-head);font-weight:var(--head-weight);font-size:${U(8)};padding:${U(1.4)} ${U(3.2)};border-radius:999px;background:var(--accent);color:var(--on-accent)}`,
    `${side(input.left, "vs-l")}<div class="vs-b">VS</div>${side(input.right, "vs-r")}`,
    `ZV.timeline(function(t){ZV.enter('.vs-l',t,0,{from:{x:-80,opacity:0,rotate:-4}});ZV.enter('.vs-r',t,0.25,{from:{x:80,opacity:0,rotate:4}});var k=ZV.p(t,0.5,0.5,'outBack');ZV.set('.vs-b',{scale:k*(1+0.05*Math.sin(t*5)),opacity:ZV.clamp(k)});});`,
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
    `.zv-safe{justify-content:center;align-items:center}.nd{position:relative;width:100%;aspect-ratio:1}.nd svg{position:absolute;inset:0;width:100%;height:100%}.nd-n,.nd-c{position:absolute;transform:translate(-50%,-50%);font-size:${U(3.8)};padding:${U(1.8)} ${U(2.6)};white-space:nowrap}.nd-c{left:50%;top:50%;font-size:${U(5)};background:var(--accent);color:var(--on-accent);border-radius:${U(2)}}`,
    `<div class="nd"><svg viewBox="0 0 100 100">${lines}</svg><div class="nd-c head">${esc(input.centre)}</div>${boxes}</div>`,
    `var ls=ZV.$$('.nd-l'),ns=ZV.$$('.nd-n');ZV.timeline(function(t){ZV.set('.nd-c',{scale:ZV.p(t,0,0.5,'outBack')});ls.forEach(function(l,i){ZV.draw(l,ZV.p(t,0.3+i*0.15,0.5));});ns.forEach(function(n,i){var k=ZV.p(t,0.5+i*0.15,0.45,'outBack');n.style.opacity=String(ZV.clamp(k));n.style.transform='translate(-50%,-50%) scale('+k+')';});});`,
  );
}

export interface StickyBoardInput {
  title?: string;
  notes: string[];
}

/** Notes pinned up one after another on the board. */
export function stickyBoard(input: StickyBoardInput): string {
  const notes = input.notes.slice(0, 6);
  const tilt = [-3, 2, -1.5, 3, -2.5, 1.5];
  const list = notes
    .map((s, i) => `<div class="zv-card sb-n" data-r="${tilt[i]}">${esc(s)}</div>`)
    .join("");
  return page(
    `.zv-safe{justify-content:center;gap:${U(3)}}.sb-t{text-align:center}.sb-g{display:grid;grid-template-columns:1fr 1fr;gap:${U(4)} ${U(3)}}.sb-n{font-size:${U(4)};min-height:${U(18)};display:flex;align-items:center;justify-content:center;text-align:center}`,
    (input.title ? `<h2 class="sb-t zv-tape">${esc(input.title)}</h2>` : "") +
      `<div class="sb-g">${list}</div>`,
    `var ns=ZV.$$('.sb-n');ZV.timeline(function(t){ZV.enter('.sb-t',t,0);ns.forEach(function(n,i){var s=0.3+i*0.3;var k=ZV.p(t,s,0.45,'outBack');n.style.opacity=String(ZV.clamp(k*1.5));n.style.transform='rotate('+n.getAttribute('data-r')+'deg) translateY('+((1-k)*-40)+'px) scale('+(0.8+0.2*k)+')';});});`,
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
    `.zv-safe{justify-content:center;gap:${U(3)}}.db-t{font-size:${U(6.5)}}.db-g{display:grid;grid-template-columns:1fr 1fr;gap:${U(2.6)}}.db-c{display:flex;flex-direction:column;gap:${U(1)}}.db-l{font-size:${U(3.6)};color:var(--muted)}.db-v{font-family:var(--font-head);font-size:${U(8)};color:var(--accent)}.db-line{width:100%;height:${U(16)}}`,
    (input.title ? `<h2 class="db-t">${esc(input.title)}</h2>` : "") +
      `<div class="db-g">${list}</div><svg class="db-line" viewBox="0 0 100 20" preserveAspectRatio="none"><path class="db-p" d="M0 18 L20 14 L40 15 L60 9 L80 7 L100 2" fill="none" stroke="var(--accent)" stroke-width="1.4"/></svg>`,
    `var cs=ZV.$$('.db-c');ZV.timeline(function(t){ZV.enter('.db-t',t,0);cs.forEach(function(c,i){var s=0.2+i*0.15;ZV.enter(c,t,s,{from:{y:20,opacity:0}});var v=c.querySelector('.db-v');v.textContent=ZV.count(t,s,1.2,parseFloat(v.getAttribute('data-v')),{suffix:v.getAttribute('data-s')});});ZV.draw('.db-p',ZV.p(t,0.6,1.4));});`,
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
  ...Object.fromEntries(MOTION_RECIPES.map((r) => [r.id, r.example])),
};

/** The example each non-classic theme preset is shown with. */
export const PRESET_EXAMPLE: Readonly<Record<string, string>> = {
  "meeting-room": "room-screen",
  "info-blue": "data-table",
  "sticky-vs": "vs-split",
  "dark-diagram": "node-diagram",
  "desk-notes": "sticky-board",
  "pop-letters": "letter-tiles",
  "white-dashboard": "dashboard",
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
