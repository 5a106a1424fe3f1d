// Tools that act on the whole clip beside the storyboard: the per-clip settings box, the
// tightness level, and lifting a strong sentence to open the clip. Settings go straight into the
// project document; the level and the cold open go through the cut tools, which recut the board.
// Each change is one step of the project's history.
import { useMemo, useRef, useState } from "react";
import { effectiveSettings, SETTING_SOURCE_LABELS } from "../../lib/ai/effective";
import {
  CLIP_TOOL_TEXTS as T,
  channelLevelOf,
  coldOpenQuote,
  levelName,
  pickLevel,
  toggleTone,
  trimTargetStart,
  TIGHT_TEXTS as X,
  topUpCount,
  withTopUp,
  type TopUpKey,
} from "../../lib/board/clipTools";
import { TIGHTNESS_LEVELS, isColdOpen, needsReplan } from "../../lib/cut";
import type { PlanScene, PlanSpeech, ScenePlan } from "../../lib/cut/types";
import {
  cutReport,
  cutSummary,
  estimateText,
  kindLabel,
  levelEstimates,
  type CutItem,
} from "../../lib/review";
import type { MarkTone } from "../../ui/marks";
import type { Channel, Clip, ClipTightness, Open, Project } from "../../lib/project/types";
import type { ClipTopUp } from "../../lib/project/records";
import type { LevelNumber } from "../../lib/cut/types";
import { CutLevelControl } from "../channel/profile/CutLevelControl";
import { storedTweaks, type CutTweaks } from "../channel/profile/rules";
import { STYLE_THEMES, styleTheme } from "../../lib/style/themes";
import { Button, Pill } from "../../ui";
import type { CutTools } from "../../lib/cut/tools";
import { contextSpots } from "../../lib/board/contextSpots";
import { AiCostLine } from "../shared/AiCostLine";
import { smoothPricer } from "./costs";
import { useBoardEdits } from "./useBoardEdits";

const clock = (sec: number): string => {
  const s = Math.max(0, Math.round(sec));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
};

export function ClipTools(props: {
  project: Project;
  channel: Channel;
  clip: Clip;
  tools: CutTools;
  busy: boolean;
  speech?: PlanSpeech | null;
  /** Selects a scene and plays its preview. */
  onListen?(sceneId: string): void;
}) {
  return (
    <div className="sb-cliptools">
      <ClipSettingsBox {...props} />
      <TightnessSection {...props} />
      <ColdOpenSection {...props} />
    </div>
  );
}

export function ClipSettingsBox({
  project,
  channel,
  clip,
}: {
  project: Project;
  channel: Channel;
  clip: Clip;
}) {
  const edits = useBoardEdits(project.id, clip.id);
  const [open, setOpen] = useState(false);
  const topUp = clip.topUp;
  const eff = effectiveSettings(channel, project, clip);
  const count = topUpCount(topUp);
  const vocabulary = [...new Set([...(channel.profile?.tone ?? []), ...eff.tone.value])];
  const projectNote =
    typeof project.override?.note === "string" ? project.override.note.trim() : "";
  const ownNote = (topUp?.note?.trim() ?? "") !== "";

  const set = <K extends TopUpKey>(key: K, value: ClipTopUp[K], label: string, merge?: string) =>
    edits.changeTopUp((t) => withTopUp(t, key, value), label, merge);
  const badge = (source: keyof typeof SETTING_SOURCE_LABELS, key: TopUpKey) => (
    <>
      <Pill tone={source === "clip" ? "amber" : undefined}>{SETTING_SOURCE_LABELS[source]}</Pill>
      {topUp?.[key] !== undefined && (
        <Button size="sm" variant="ghost" onClick={() => set(key, undefined, T.reset)}>
          {T.reset}
        </Button>
      )}
    </>
  );

  return (
    <section className="sb-clipbox card" data-clip-settings="">
      <header>
        <strong>{T.settings}</strong>
        <span className="muted">{count > 0 ? T.changed(count) : T.inherited}</span>{" "}
        <Button size="sm" variant="ghost" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
          {open ? T.done : T.open}
        </Button>
      </header>
      <p className="muted">{T.tip}</p>
      {!open ? (
        <div className="sb-clipbox__chips">
          <Pill tone={eff.tone.source === "clip" ? "amber" : undefined}>
            {T.tone(eff.tone.value)}
          </Pill>
          <Pill
            tone={
              eff.subtitles.source === "clip" || eff.theme.source === "clip" ? "amber" : undefined
            }
          >
            {T.subs(eff.subtitles.value ? styleTheme(eff.theme.value).name : null)}
          </Pill>
          {(ownNote || projectNote) && (
            <Pill tone={ownNote ? "amber" : undefined}>{T.hasNote}</Pill>
          )}
        </div>
      ) : (
        <div className="sb-clipbox__form">
          <div role="group" aria-label={T.tone([])}>
            {vocabulary.map((w) => (
              <button
                key={w}
                type="button"
                className={`chip${eff.tone.value.includes(w) ? " is-on" : ""}`}
                aria-pressed={eff.tone.value.includes(w)}
                onClick={() => set("tone", toggleTone(eff.tone.value, w), T.settings)}
              >
                {w}
              </button>
            ))}
            {badge(eff.tone.source, "tone")}
          </div>
          <label>
            <input
              type="checkbox"
              role="switch"
              checked={eff.subtitles.value}
              onChange={(e) => set("subtitles", e.target.checked, T.subtitles)}
            />{" "}
            {T.subtitles}
          </label>
          {badge(eff.subtitles.source, "subtitles")}
          <label>
            {T.theme}{" "}
            <select
              value={eff.theme.value}
              disabled={!eff.subtitles.value}
              onChange={(e) => set("theme", e.target.value, T.theme)}
            >
              {STYLE_THEMES.map((t) => (
                <option key={t.id} value={t.id}>
                  {t.name}
                </option>
              ))}
            </select>
          </label>
          {badge(eff.theme.source, "theme")}
          <label className="sb-clipbox__note">
            {T.note}
            <textarea
              placeholder={T.notePlaceholder}
              value={typeof topUp?.note === "string" ? topUp.note : ""}
              onChange={(e) => set("note", e.target.value, T.note, `topUp-note-${clip.id}`)}
            />
          </label>
          {projectNote && <p className="muted">{T.projectNote(projectNote)}</p>}
          {count > 0 && (
            <Button size="sm" onClick={() => edits.changeTopUp(() => undefined, T.resetAll)}>
              {T.resetAll}
            </Button>
          )}
        </div>
      )}
    </section>
  );
}

export function TightnessSection({
  project,
  channel,
  clip,
  tools,
  busy,
  speech,
  onListen,
}: Parameters<typeof ClipTools>[0]) {
  const [done, setDone] = useState<string | null>(null);
  const [running, setRunning] = useState<"smooth" | "trim" | null>(null);
  const [showList, setShowList] = useState(false);
  const [target, setTarget] = useState<number | null>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const channelLevel = channelLevelOf(channel.rules as Open | undefined);
  const t = clip.tightness;
  const own = !!t && TIGHTNESS_LEVELS.some((l) => l.level === t.level);
  const current = own ? t.level : channelLevel;
  const scenes = (clip.board?.scenes ?? []) as PlanScene[];
  const ctx = speech
    ? { phrases: speech.phrases, transcripts: speech.transcripts, clip, channel }
    : null;
  const estimates = useMemo(
    () => (ctx && scenes.length ? levelEstimates(scenes, ctx) : []),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [speech, clip.board, clip.tightness, channel],
  );
  const report = useMemo(
    () => (ctx && scenes.length ? cutReport(scenes, ctx) : null),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [speech, clip.board, clip.tightness, channel],
  );
  // The smoothing reads only the words whose meaning the sentence decides: with none there is
  // nothing to ask the AI.
  const places = useMemo(
    () =>
      current >= 3 && speech && clip.board ? contextSpots(project.id, clip, channel, speech) : null,
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [speech, clip.board, clip.tightness, channel, current],
  );
  const spots = places ? places.length : null;
  const stale = !!clip.board && needsReplan(clip, channel);
  const total = typeof clip.board?.totalSec === "number" ? clip.board.totalSec : 0;
  const length = effectiveSettings(channel, project, clip).lengthSec.value;
  const field =
    target ??
    trimTargetStart(t?.trim?.targetSec, length, estimates.find((e) => e.level === 5)?.afterSec);
  const restorable = (report?.scenes ?? []).flatMap((sc) =>
    sc.items.filter((i) => i.kind !== "other"),
  );
  const anyCut = !!report && (report.words > 0 || report.sentences > 0 || report.pauses > 0);

  const choose = (level: number) => {
    const next = pickLevel(t ?? null, channelLevel, level);
    if (next === "same") return;
    void tools.set(project.id, clip.id, next, T.levelSet(levelName(level))).then(
      () => setDone(levelName(level)),
      () => {},
    );
  };
  // Fine tweaks make the clip's own record at the level it is cut at now.
  const tweak = (tweaks: CutTweaks | undefined) => {
    const next: ClipTightness = { ...(t ?? {}), level: current as LevelNumber };
    if (tweaks) next.tweaks = tweaks as Open;
    else delete next.tweaks;
    void tools.set(project.id, clip.id, next, T.levelSet(levelName(current))).catch(() => {});
  };
  const runAi = (kind: "smooth" | "trim") => {
    setRunning(kind);
    const job =
      kind === "smooth"
        ? tools.smooth(project.id, clip.id)
        : tools.trim(project.id, clip.id, field);
    void job.catch(() => {}).finally(() => setRunning(null));
  };
  const openList = () => {
    setShowList(true);
    requestAnimationFrame(() => listRef.current?.scrollIntoView?.({ block: "nearest" }));
  };
  const asCut = (i: CutItem) => ({
    key: i.key,
    kind: i.kind,
    ...(i.phraseId ? { phraseId: i.phraseId } : {}),
  });

  return (
    <section className="sb-tight card" aria-label={T.tightness}>
      <header>
        <strong>{T.tightness}</strong>{" "}
        {own ? (
          <>
            <Pill tone="amber">{T.clipOwn}</Pill>
            <Button size="sm" variant="ghost" disabled={busy} onClick={() => choose(channelLevel)}>
              {T.useChannel(levelName(channelLevel))}
            </Button>
          </>
        ) : (
          <Pill>{T.fromChannel}</Pill>
        )}
      </header>
      <CutLevelControl
        label={T.tightness}
        showLabel={false}
        level={current}
        tweaks={own ? t?.tweaks : storedTweaks(channel.rules?.cutTweaks)}
        estimates={estimates.map((e) => ({
          level: e.level,
          sec: e.afterSec,
          detail: estimateText(e),
        }))}
        disabled={busy}
        onLevel={choose}
        onTweaks={tweak}
      />
      {done && (
        <p role="status">
          {T.recut(done, clock(total))}
          {report ? ` · ${cutSummary(report)}` : ""}{" "}
          {anyCut && (
            <Button size="sm" variant="ghost" onClick={openList}>
              {X.seeCuts}
            </Button>
          )}
        </p>
      )}
      {stale && (
        <p className="sb-tight__stale">
          {T.stale}{" "}
          <Button
            size="sm"
            disabled={busy}
            onClick={() =>
              void tools
                .set(project.id, clip.id, t ?? null, T.recutNow(levelName(current)))
                .catch(() => {})
            }
          >
            {T.recutNow(levelName(current))}
          </Button>
        </p>
      )}
      {current >= 3 && (
        <div className="sb-tight__ai">
          <Button
            size="sm"
            disabled={busy || running !== null || spots === 0}
            onClick={() => runAi("smooth")}
          >
            {running === "smooth" ? X.reading : t?.smooth ? X.again : X.smooth}
          </Button>{" "}
          {spots !== null && <span className="muted">{X.spots(spots)}</span>}{" "}
          {speech && places && places.length > 0 && (
            <AiCostLine
              costKey={places.map((p) => p.id).join(" ")}
              price={smoothPricer(project.id, clip, channel, speech, places)}
            />
          )}
          {t?.smooth?.reply && (
            <p className="muted">
              {X.smoothReply(t.smooth.reply, t.smooth.dropped.length)}{" "}
              <Button size="sm" variant="ghost" onClick={openList}>
                {X.seeList}
              </Button>
            </p>
          )}
        </div>
      )}
      {current === 5 && (
        <div className="sb-tight__trim">
          <label>
            {X.target}{" "}
            <input
              type="number"
              min={5}
              max={3600}
              step={5}
              value={field}
              onChange={(e) => setTarget(Math.min(3600, Math.max(0, Number(e.target.value) || 0)))}
            />
          </label>{" "}
          <Button
            size="sm"
            disabled={busy || running !== null || field < 5}
            onClick={() => runAi("trim")}
          >
            {running === "trim" ? X.choosing : t?.trim ? X.again : X.trim}
          </Button>
          {t?.trim && (
            <p className="muted">
              {X.trimReply(t.trim.reply ?? "", total, t.trim.targetSec, t.trim.dropped.length)}
            </p>
          )}
        </div>
      )}
      {report && anyCut && (
        <details open={showList} onToggle={(e) => setShowList(e.currentTarget.open)}>
          <summary>{X.cutList(cutSummary(report))}</summary>
          <div ref={listRef} className="sb-cuts">
            {restorable.length > 1 && (
              <Button
                size="sm"
                disabled={busy}
                onClick={() =>
                  void tools.restoreAll(project.id, clip.id, restorable.map(asCut)).catch(() => {})
                }
              >
                {X.restoreAll(restorable.length)}
              </Button>
            )}
            {report.words + report.sentences === 0 && <p className="muted">{X.onlySilence}</p>}
            {report.scenes.map((sc) => {
              const i = (clip.scenes ?? []).findIndex((s) => s.id === sc.sceneId);
              return (
                <div key={sc.sceneId} className="sb-cuts__scene">
                  <strong>{X.scene(i + 1, sc.beat)}</strong>
                  {sc.pauses > 0 && (
                    <span className="muted">{X.pauses(sc.pauses, sc.pauseSec)}</span>
                  )}{" "}
                  {onListen && (
                    <Button size="sm" variant="ghost" onClick={() => onListen(sc.sceneId)}>
                      ▶
                    </Button>
                  )}
                  <ul>
                    {sc.items.map((item) => (
                      <li key={item.key}>
                        <span className="muted">…{item.before}</span> <s>{item.text}</s>{" "}
                        <span className="muted">{item.after}…</span>{" "}
                        <Pill tone={KIND_TONE[item.kind]}>{kindLabel(item.kind)}</Pill>
                        {item.reason && <span className="muted"> {item.reason}</span>}
                        {item.kind !== "other" && (
                          <Button
                            size="sm"
                            variant="ghost"
                            disabled={busy}
                            onClick={() =>
                              void tools
                                .restoreCut(project.id, clip.id, asCut(item))
                                .catch(() => {})
                            }
                          >
                            {X.restore}
                          </Button>
                        )}
                      </li>
                    ))}
                  </ul>
                </div>
              );
            })}
          </div>
        </details>
      )}
    </section>
  );
}

const KIND_TONE: Record<CutItem["kind"], MarkTone> = {
  filler: "plain",
  stutter: "plain",
  smooth: "purple",
  sentence: "purple",
  manual: "plain",
  other: "amber",
};

export function ColdOpenSection({ project, clip, tools, busy }: Parameters<typeof ClipTools>[0]) {
  const [working, setWorking] = useState(false);
  const [missed, setMissed] = useState<boolean | null>(null);
  const eff = effectiveSettings(null, project, clip);
  const on = eff.coldOpen.value;
  const scenes = clip.board?.scenes ?? [];
  const display = clip.scenes ?? [];
  const cold = scenes.find((s) => isColdOpen(s));
  const plans = (Array.isArray(clip.board?.plans) ? clip.board!.plans : []) as ScenePlan[];
  const coldPlan = cold ? plans.find((p) => p.sceneId === cold.id) : undefined;
  const fromIndex = cold ? display.findIndex((s) => s.id === cold.coldOpenOf) : -1;
  const candidates = display
    .map((s, i) => ({ s, i, board: scenes.find((b) => b.id === s.id) }))
    .filter((x) => x.board && !isColdOpen(x.board) && (x.board.keepPhraseIds ?? []).length > 0);
  const coldText = cold ? (display.find((s) => s.id === cold.id)?.text ?? "") : "";

  const run = (next: boolean, fromScene?: string) => {
    setWorking(true);
    setMissed(null);
    tools
      .setColdOpen(project.id, clip.id, next, fromScene)
      .then(
        (found) => setMissed(next && !found ? fromScene !== undefined : null),
        () => {},
      )
      .finally(() => setWorking(false));
  };

  return (
    <section className="sb-cold card" aria-label={T.cold} data-cold-open="">
      <label title={T.coldTip}>
        <input
          type="checkbox"
          role="switch"
          checked={on}
          disabled={working || busy}
          onChange={(e) => run(e.target.checked)}
        />{" "}
        {T.cold}
      </label>{" "}
      <Pill>{clip.topUp?.coldOpen !== undefined ? T.coldClip : T.coldInherited}</Pill>
      <p className="muted">{T.coldTip}</p>
      {cold ? (
        <p className="sb-cold__line">
          “{coldOpenQuote(coldText)}”{" "}
          {coldPlan ? T.coldLength(Math.max(0, coldPlan.outEnd - coldPlan.outStart)) : ""}
          {fromIndex >= 0 ? T.coldFrom(fromIndex + 1) : T.coldGone}
        </p>
      ) : (
        on && (
          <p className="muted" title={T.coldNoneTitle}>
            {T.coldNone}
          </p>
        )
      )}
      {on && candidates.length > 1 && (
        <label>
          {T.coldUse}{" "}
          <select
            value=""
            disabled={working || busy}
            onChange={(e) => e.target.value && run(true, e.target.value)}
          >
            <option value="">{fromIndex >= 0 ? T.coldCurrent(fromIndex + 1) : T.coldChoose}</option>
            {candidates.map((x) => (
              <option key={x.s.id} value={x.s.id}>
                {T.coldScene(x.i + 1, x.board!.beat)}
              </option>
            ))}
          </select>
        </label>
      )}
      {missed !== null && (
        <p className="sb-cold__miss" role="alert">
          {T.coldNotFound(missed)}
        </p>
      )}
    </section>
  );
}
