// The dialogs of the voice-over storyboard, loaded when one opens: the stock picker of a scene,
// the editor of a scene's graphic card, and the screen recording whose steps become scenes.
import { Suspense, useMemo, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { isInShell, openUrl } from "../../bridge";
import type { RecordResult, ScreenStep } from "../../bridge/screenrec";
import { useFlow } from "../../app/flow";
import { thEdit } from "../../i18n/thEdit";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import { channelContext } from "../../lib/ai/context";
import { usedStockKeys } from "../../lib/aimedia/broll";
import { cardTemplateText, normalizeCardSpec, type CardSpec } from "../../lib/cards/cardRecord";
import { frameChoice, FRAME_CHOICES, type FrameChoice } from "../../lib/finish/devices";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { visualFromFile, visualFromStock, type SceneVisual } from "../../lib/visuals/sources";
import { useStore } from "../../store";
import { OverlayPanel } from "../../ui";
import { BrollPicker } from "../board/BrollPicker";
import { frameOf } from "../board/BrollPickerDialog";
import CardDialog from "../cards/CardDialog";
import { useProjectFolder } from "../preview/usePreviewServices";
import type { JsonRecord } from "../../lib/json/record";
import { cutToLimit } from "../../lib/thai/graphemes";

const ScreenRecPanel = lazyChunk(() => import("../screenrec/ScreenRecPanel"));

const str = (v: unknown): string => (typeof v === "string" ? v : "");

export type BoardDialog =
  | { kind: "stock"; sceneId: string }
  | { kind: "card"; sceneId: string }
  | { kind: "screen"; sceneIds: readonly string[] };

export interface BoardDialogsProps {
  dialog: BoardDialog;
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  scenes: readonly JsonRecord[];
  onClose(): void;
  /** A picture chosen for a scene: stored as one undoable change. */
  onVisual(sceneId: string, visual: SceneVisual): void;
  /** A card edit (typing edits merge). */
  onCard(sceneId: string, visual: JsonRecord): void;
  onNotice(text: string): void;
  onError(error: unknown): void;
}

export default function BoardDialogs(props: BoardDialogsProps) {
  const { dialog } = props;
  if (dialog.kind === "stock") return <StockDialog {...props} sceneId={dialog.sceneId} />;
  if (dialog.kind === "card") return <SceneCardDialog {...props} sceneId={dialog.sceneId} />;
  return <ScreenDialog {...props} sceneIds={dialog.sceneIds} />;
}

function StockDialog(props: BoardDialogsProps & { sceneId: string }) {
  const { project, channel, clip, ratio } = props;
  const { state } = useStore();
  const scene = props.scenes.find((s) => s.id === props.sceneId) ?? {};
  const line = str(scene.text);
  const dir = useProjectFolder(project.id);
  const used = useMemo(
    () =>
      usedStockKeys(state.projects, project.channelId, { projectId: project.id, clipId: clip.id }),
    [state.projects, project.channelId, project.id, clip.id],
  );
  const visual = (scene.visual ?? {}) as JsonRecord;
  const frame = frameOf(ratio);
  const keyword = Array.isArray(scene.highlights) ? str(scene.highlights[0]) : "";
  const query = str(scene.query);
  // What the AI needs to look for a picture that fits the scene's line.
  const ai = useMemo(
    () => ({
      context: channelContext(channel, project, clip, { brief: true, brand: true }),
      title: clip.title,
      topic: project.brief.topic,
      line,
      keyword,
      query,
    }),
    [channel, project, clip, line, keyword, query],
  );
  return (
    <OverlayPanel
      open
      variant="modal"
      width={760}
      title={T.picture.stockDialog(cutToLimit(line, 40))}
      description={T.picture.stockDescribed(ratio)}
      onClose={props.onClose}
    >
      {!isInShell() ? (
        <p className="muted">{T.picture.shellOnly}</p>
      ) : dir ? (
        <BrollPicker
          projectDir={dir}
          initialQuery={query || line}
          orientation={frame.orientation}
          output={frame.output}
          minDurationSec={2}
          still
          {...(typeof visual.key === "string" ? { selectedKey: visual.key } : {})}
          usedElsewhere={new Set(used.keys())}
          usedTitles={used}
          ai={ai}
          onOpenLink={(url) => void openUrl(url).catch(() => undefined)}
          onChoose={(pick) => {
            props.onVisual(
              props.sceneId,
              visualFromStock(pick.result, pick.downloaded, pick.found),
            );
            props.onClose();
          }}
          onChooseLocal={(path, probe) => {
            props.onVisual(
              props.sceneId,
              visualFromFile(path, {
                durationSec: probe.duration,
                width: probe.width,
                height: probe.height,
              }),
            );
            props.onClose();
          }}
        />
      ) : null}
    </OverlayPanel>
  );
}

/** A card visual after its spec was edited: its label follows the template, never a fallback. */
export function editedCard(visual: JsonRecord, spec: CardSpec): JsonRecord {
  const seconds = Math.min(15, spec.durationSec);
  const { fallback: _gone, ...rest } = visual;
  return {
    ...rest,
    spec: { ...spec, durationSec: seconds },
    durationSec: seconds,
    label: `การ์ด${cardTemplateText(spec.template).label}`,
  };
}

function SceneCardDialog(props: BoardDialogsProps & { sceneId: string }) {
  const scene = props.scenes.find((s) => s.id === props.sceneId) ?? {};
  const visual = (scene.visual ?? {}) as JsonRecord;
  const spec = normalizeCardSpec(visual.spec);
  if (!spec) return null;
  return (
    <CardDialog
      title={T.picture.cardDialog}
      spec={spec}
      channel={props.channel}
      ratio={props.ratio}
      line={str(scene.text)}
      onSpec={(next) => props.onCard(props.sceneId, editedCard(visual, next))}
      onClose={props.onClose}
    />
  );
}

function ScreenDialog(props: BoardDialogsProps & { sceneIds: readonly string[] }) {
  const { project, channel, clip, ratio } = props;
  const flow = useFlow();
  const { projectDir } = useStore();
  const [zoom, setZoom] = useState(true);
  const [frame, setFrame] = useState<FrameChoice>(
    frameChoice(
      clip.voiceover?.screenFrame ?? (channel.rules as JsonRecord | undefined)?.screenFrame,
    ),
  );
  // The chosen scenes' lines are the steps; the panel's AI fills in what each step does.
  const steps = useMemo<ScreenStep[]>(
    () =>
      props.sceneIds.map((id) => {
        const scene = props.scenes.find((s) => s.id === id) ?? {};
        return { id, say: str(scene.text), action: { type: "none" } };
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [props.sceneIds],
  );
  const frames = thEdit.finish.frames;
  return (
    <OverlayPanel
      open
      variant="modal"
      width={860}
      title={T.screen.dialog}
      description={T.screen.tip}
      onClose={props.onClose}
    >
      <div className="vo-screen-options">
        <label>
          <input type="checkbox" checked={zoom} onChange={(e) => setZoom(e.target.checked)} />
          {T.screen.zoomTargets}
        </label>
        <label>
          {T.screen.frame}{" "}
          <select
            className="field__input"
            aria-label={T.screen.frame}
            value={frame}
            title={frames[frame].hint}
            onChange={(e) => setFrame(frameChoice(e.target.value))}
          >
            {FRAME_CHOICES.map((f) => (
              <option key={f} value={f} title={frames[f].hint}>
                {frames[f].label}
              </option>
            ))}
          </select>{" "}
          <span className="muted">{T.screen.frameNote}</span>
        </label>
      </div>
      <Suspense fallback={null}>
        <ScreenRecPanel
          profile={channel.id}
          brandColor={channel.style.brand?.color ?? "#2563EB"}
          getProjectDir={() => projectDir(project.id)}
          initialSteps={steps}
          initialLayout={ratio === "16:9" ? "desktop" : "mobile"}
          prepareSteps={(next, message) =>
            flow.voiceover.prepareScreenSteps(project.id, clip.id, next, message)
          }
          onRecorded={(_video, result: RecordResult) => {
            flow.voiceover.addRecording(project.id, clip.id, result, zoom, frame).then(() => {
              props.onNotice(T.screen.recorded(result.timeline.steps.length));
              props.onClose();
            }, props.onError);
          }}
          onClose={props.onClose}
        />
      </Suspense>
    </OverlayPanel>
  );
}
