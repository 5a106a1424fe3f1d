// The finish step's own small sections: the opening hook text, intro / outro for this clip, and
// the subtitles / zoom / logo summary. Each writes the clip through the store, one history step
// per change; a clip override equal to the channel's own value is removed, not stored.
import { useState } from "react";
import { useNavigate } from "react-router";
import { channelPath, projectStepPath } from "../../app/paths";
import { type PageError, normalizeError } from "../../bridge/errors";
import { effectiveSettings } from "../../lib/ai/effective";
import { channelContext } from "../../lib/ai/context";
import { track } from "../../lib/analytics/analytics";
import { titleTemplate } from "../../lib/cover";
import { frameChoice, FRAME_CHOICES } from "../../lib/finish/devices";
import { bumperOf, channelLogo } from "../../lib/finish/plan";
import { boardScenes } from "../../lib/edl/voiceover";
import { thEdit } from "../../i18n/thEdit";
import { zoomIntensity } from "../../lib/motion/zoom";
import type { Clip } from "../../lib/project/types";
import { hookStyleOf, hookStyleText } from "../../lib/story/hookStyles";
import { proposeHooks, type HookOption } from "../../lib/story/stepTasks";
import { styleTheme } from "../../lib/style";
import { limitField } from "../../lib/thai/graphemes";
import { Button, Pill } from "../../ui";
import { withFinishKey, withHookText, withScreenFrame } from "../../flow/finishEdits";
import type { FinishPanelProps } from "./panelProps";
import { useFinishEdits } from "./useFinishEdits";
import { thFinish as T } from "../../i18n/thFinish";
import { isJsonRecord, type JsonRecord } from "../../lib/json/record";

export const HOOK_MAX_CHARS = 120;

/** The text the AI wrote for the opening: the first storyboard scene's on-screen text. */
function aiHookOf(clip: Clip): string {
  const first = clip.board?.scenes?.[0];
  return typeof first?.onScreenText === "string" ? first.onScreenText.trim() : "";
}

export function HookSection({ project, channel, clip, flash }: FinishPanelProps) {
  const edit = useFinishEdits(project.id, clip.id).change;
  const [asking, setAsking] = useState(false);
  const [options, setOptions] = useState<HookOption[]>([]);
  // A channel with a cover style carries the title in the cover panel instead.
  if (titleTemplate(channel.style.cover)?.enabled) return null;
  const aiHook = aiHookOf(clip);
  const hookType = hookStyleOf(effectiveSettings(channel, project, clip).hookType.value);
  const current = clip.hookText ?? "";

  const ask = async () => {
    setAsking(true);
    try {
      const lengthSec = clip.board?.totalSec;
      const { options: found } = await proposeHooks({
        context: channelContext(channel, project, clip),
        title: clip.title,
        ...(typeof lengthSec === "number" && lengthSec > 0 ? { lengthSec } : {}),
        ...(current.trim() || aiHook ? { currentHook: current.trim() || aiHook } : {}),
        sections: clip.scenes.map((s) => ({ kind: s.kind, text: s.text })),
        hookType,
      });
      setOptions(found);
      track("ai_hook_suggest", { result: "success" });
    } catch (error) {
      track("ai_hook_suggest", { result: "fail" });
      const e: PageError = normalizeError(error);
      flash(e.hint ? `${e.message} · ${e.hint}` : e.message);
    } finally {
      setAsking(false);
    }
  };

  return (
    <div className="finish-hook">
      <h3>{T.hookTitle}</h3>
      <p className="muted finish-tip">{T.hookTip}</p>
      <div className="finish-row">
        <input
          className="field__input"
          aria-label={T.hookTitle}
          value={current}
          placeholder={aiHook || T.hookPlaceholder}
          onChange={(e) => {
            const text = limitField(current, e.target, HOOK_MAX_CHARS);
            edit((c) => withHookText(c, text), T.hookEdit);
          }}
        />
        <Button
          size="sm"
          disabled={clip.hookText === undefined}
          onClick={() => edit((c) => withHookText(c, undefined), T.hookEdit)}
        >
          {T.useAi}
        </Button>
        <Button
          size="sm"
          disabled={asking}
          aria-label={T.suggestHookAria(hookStyleText(hookType).label)}
          onClick={() => void ask()}
        >
          {asking ? T.thinking : T.suggestHook}
        </Button>
      </div>
      {options.length > 0 && (
        <div className="finish-chips">
          {options.map((o) => (
            <button
              key={o.text}
              type="button"
              className={`chip${o.text === current ? " is-current" : ""}`}
              aria-pressed={o.text === current}
              onClick={() => edit((c) => withHookText(c, o.text), T.hookEdit)}
            >
              {o.type && <Pill>{hookStyleText(o.type).label}</Pill>} {o.text}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

/** The line describing what a bumper slot will put in the render. */
function planLine(channel: FinishPanelProps["channel"], clip: Clip, slot: "intro" | "outro") {
  const plan = bumperOf(channel, clip, slot);
  if (!plan) return T.planNone;
  if (plan.kind === "clip") return T.planClip(plan.file.split(/[\\/]/).pop() ?? plan.file);
  if (plan.kind === "missing") return T.planMissing(plan.file.split(/[\\/]/).pop() ?? plan.file);
  return T.planCard(plan.card.title.trim() || T.noTitle, plan.card.durationSec);
}

function channelSlotOn(channel: FinishPanelProps["channel"], slot: "intro" | "outro"): boolean {
  const stored = channel.style?.brand?.[`${slot}Slot`];
  const mode = isJsonRecord(stored) ? stored.mode : undefined;
  return mode === "clip" || mode === "card";
}

export function BumpersSection({ project, channel, clip }: FinishPanelProps) {
  const edit = useFinishEdits(project.id, clip.id).change;
  const navigate = useNavigate();
  const finish = clip.finish ?? {};
  return (
    <div className="finish-bumpers">
      <h3>{T.bumpersTitle}</h3>
      <p className="muted finish-tip">{T.bumpersTip}</p>
      {(["intro", "outro"] as const).map((slot) => {
        const own = channelSlotOn(channel, slot);
        const overridden = typeof finish[slot] === "boolean";
        const on = overridden ? finish[slot] === true : own;
        return (
          <div key={slot} className="finish-row">
            <label className="finish-switch">
              <input
                type="checkbox"
                role="switch"
                checked={on}
                aria-label={T.bumperSwitch[slot]}
                onChange={(e) =>
                  edit((c) =>
                    withFinishKey(c, slot, e.target.checked === own ? undefined : e.target.checked),
                  )
                }
              />
              <strong>{T.bumperName[slot]}</strong>
            </label>
            <span>
              {planLine(channel, clip, slot)}
              {on && !own ? T.titleCard : ""}
            </span>
            <Pill tone={overridden ? "purple" : "plain"}>
              {overridden ? T.thisClip : T.byChannel}
            </Pill>
            {overridden && (
              <Button size="sm" onClick={() => edit((c) => withFinishKey(c, slot, undefined))}>
                {T.useChannel}
              </Button>
            )}
          </div>
        );
      })}
      <Button
        size="sm"
        onClick={() => navigate(`${channelPath(channel.id, "style")}?section=brand`)}
      >
        {T.editChannelBumpers}
      </Button>
    </div>
  );
}

/** Whether a voice-over clip shows a screen recording in any scene. */
export function hasScreenRecording(clip: Clip): boolean {
  if (!clip.voiceover) return false;
  return boardScenes(clip.voiceover).some(
    (s) =>
      s.visual?.source === "screen" || (s.shots ?? []).some((x) => x.visual?.source === "screen"),
  );
}

function ScreenFramePicker({ project, channel, clip }: FinishPanelProps) {
  const edit = useFinishEdits(project.id, clip.id).change;
  const stored = clip.voiceover?.screenFrame;
  const own = typeof stored === "string";
  const value = own ? frameChoice(stored) : frameChoice(channel.rules?.screenFrame);
  const frames = thEdit.finish.frames;
  return (
    <div className="finish-row">
      <label className="finish-switch">
        <strong>{T.screenFrame}</strong>{" "}
        <select
          className="field__input"
          aria-label={T.screenFrame}
          value={value}
          title={frames[value].hint}
          onChange={(e) =>
            edit((c) => withScreenFrame(c, frameChoice(e.target.value)), T.screenFrame)
          }
        >
          {FRAME_CHOICES.map((f) => (
            <option key={f} value={f} title={frames[f].hint}>
              {frames[f].label}
            </option>
          ))}
        </select>
      </label>
      {!own && <span className="muted">{T.byChannelValue}</span>}
    </div>
  );
}

export function SummarySection(props: FinishPanelProps) {
  const { project, channel, clip } = props;
  const edit = useFinishEdits(project.id, clip.id).change;
  const navigate = useNavigate();
  const settings = effectiveSettings(channel, project, clip);
  const subsFromClip = settings.subtitles.source === "clip" || settings.theme.source === "clip";
  const offScenes = clip.scenes.filter((s) => s.options?.subtitles === false).length;
  const zoomOffScenes = clip.scenes.filter((s) => s.options?.zoom === false).length;
  const zoom = zoomIntensity((channel.style as JsonRecord).zoom);
  const logo = channelLogo(channel);
  const finish = clip.finish ?? {};
  const logoDefault = logo?.enabled ?? false;
  const logoOverridden = finish.logo !== undefined;
  const logoOn = !!logo && (logoOverridden ? finish.logo === true : logoDefault);
  return (
    <div className="finish-summary">
      <h3>{T.summaryTitle}</h3>
      <p>
        {settings.subtitles.value
          ? T.subs(styleTheme(settings.theme.value).name) +
            (offScenes > 0 ? T.subsOffScenes(offScenes) : "")
          : T.subsOff}{" "}
        <Pill tone={subsFromClip ? "purple" : "plain"}>
          {subsFromClip ? T.thisClip : T.byChannelOrProject}
        </Pill>
      </p>
      {!clip.voiceover && (
        <p>
          {T.zoom}
          {zoom === undefined ? T.zoomOff : zoom === "strong" ? T.zoomStrong : T.zoomLight}
          {zoomOffScenes > 0 ? T.subsOffScenes(zoomOffScenes) : ""}
        </p>
      )}
      <Button
        size="sm"
        title={T.editAtBoardTitle}
        onClick={() =>
          navigate(
            projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(clip.id)}`),
          )
        }
      >
        {T.editAtBoard}
      </Button>
      {hasScreenRecording(clip) && <ScreenFramePicker {...props} />}
      <div className="finish-row">
        <label className="finish-switch" title={logo ? undefined : T.logoTip}>
          <input
            type="checkbox"
            role="switch"
            checked={logoOn}
            disabled={!logo}
            aria-label={T.logo}
            onChange={(e) =>
              edit((c) =>
                withFinishKey(
                  c,
                  "logo",
                  e.target.checked === logoDefault ? undefined : e.target.checked,
                ),
              )
            }
          />
          <strong>{T.logo}</strong>
        </label>
        <span>{!logo ? T.noLogo : logoOn ? T.logoOn : T.logoOff}</span>
        <Pill tone={logoOverridden ? "purple" : "plain"}>
          {logoOverridden ? T.thisClip : T.byChannel}
        </Pill>
        {logoOverridden && (
          <Button size="sm" onClick={() => edit((c) => withFinishKey(c, "logo", undefined))}>
            {T.useChannel}
          </Button>
        )}
      </div>
    </div>
  );
}
