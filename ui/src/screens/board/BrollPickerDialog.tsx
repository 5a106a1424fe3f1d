// The picker of one b-roll slot in a dialog: the slot's words as the first search, the frame of
// the clip's ratio, and the hits the channel's other clips already use marked as reused.
import { useEffect, useMemo, useState } from "react";
import { isInShell, openUrl } from "../../bridge";
import { type SearchQuery } from "../../bridge/broll";
import { thPicker as T } from "../../i18n/thPicker";
import type { BrollEntry } from "../../lib/broll/layers";
import type { BrollEntryAsset } from "../../lib/visuals/autoBroll";
import type { PickerAiContext } from "../../lib/aimedia/pickerAi";
import { channelContext } from "../../lib/ai/context";
import { useStore } from "../../store";
import { OverlayPanel } from "../../ui";
import { BrollPicker } from "./BrollPicker";

type Orientation = NonNullable<SearchQuery["orientation"]>;

/** Search orientation and download size of an output ratio. */
export function frameOf(ratio: string): {
  orientation: Orientation;
  output: { width: number; height: number };
} {
  switch (ratio) {
    case "16:9":
      return { orientation: "landscape", output: { width: 1920, height: 1080 } };
    case "1:1":
      return { orientation: "square", output: { width: 1080, height: 1080 } };
    case "4:5":
      return { orientation: "portrait", output: { width: 1080, height: 1350 } };
    default:
      return { orientation: "portrait", output: { width: 1080, height: 1920 } };
  }
}

export function BrollPickerDialog(props: {
  projectId: string;
  slot: BrollEntry;
  ratio: string;
  /** The clip the slot belongs to; with it the picker offers the AI's help. */
  clipId?: string;
  onClose(): void;
  /** A stock hit, or a file of the creator's (kind "local"). */
  onChoose(asset: BrollEntryAsset, found?: string): void;
}) {
  const { slot } = props;
  const { projectDir, state } = useStore();
  const [dir, setDir] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void projectDir(props.projectId).then((d) => live && setDir(d));
    return () => {
      live = false;
    };
  }, [projectDir, props.projectId]);

  // Keys of hits used by the other clips of this project's channel, with their project's title.
  const used = useMemo(() => {
    const channelId = state.projects.find((p) => p.id === props.projectId)?.channelId;
    const keys = new Map<string, string>();
    for (const project of state.projects) {
      if (project.channelId !== channelId) continue;
      for (const clip of project.clips ?? []) {
        for (const entry of clip.broll ?? []) {
          const key = entry.asset?.key;
          if (entry.id !== slot.id && key && !keys.has(key)) keys.set(key, project.title);
        }
      }
    }
    return keys;
  }, [state.projects, props.projectId, slot.id]);

  // What the AI needs to look for a picture that fits the slot's words.
  const ai = useMemo((): PickerAiContext | undefined => {
    const project = state.projects.find((p) => p.id === props.projectId);
    const clip = project?.clips.find((c) => c.id === props.clipId);
    if (!project || !clip) return undefined;
    const channel = state.channels.find((c) => c.id === project.channelId) ?? null;
    return {
      context: channelContext(channel, project, clip, { brief: true, brand: true }),
      title: clip.title,
      topic: project.brief.topic,
      line: slot.line ?? "",
      keyword: slot.keyword,
      query: slot.query,
    };
  }, [state.projects, state.channels, props.projectId, props.clipId, slot]);

  const frame = frameOf(props.ratio);
  const open = (url: string) => void openUrl(url).catch(() => undefined);
  return (
    <OpenPanel
      title={T.title(slot.keyword)}
      description={T.described(slot.durationSec, props.ratio)}
      onClose={props.onClose}
    >
      {!isInShell() ? (
        <p className="muted">{T.shellOnly}</p>
      ) : dir ? (
        <BrollPicker
          projectDir={dir}
          initialQuery={slot.query || slot.keyword}
          orientation={frame.orientation}
          output={frame.output}
          {...(slot.asset?.key ? { selectedKey: slot.asset.key } : {})}
          usedElsewhere={new Set(used.keys())}
          usedTitles={used}
          {...(ai ? { ai } : {})}
          onChoose={(pick) => props.onChoose(pick.asset, pick.found)}
          onOpenLink={open}
          onChooseLocal={(path, probe) =>
            props.onChoose({
              kind: "local",
              path,
              label: path.split(/[\\/]/).pop() ?? path,
              durationSec: probe.duration,
              width: probe.width,
              height: probe.height,
            })
          }
        />
      ) : null}
    </OpenPanel>
  );
}

function OpenPanel(props: {
  title: string;
  description: string;
  onClose(): void;
  children: React.ReactNode;
}) {
  return (
    <OverlayPanel
      open
      variant="modal"
      width={760}
      title={props.title}
      description={props.description}
      onClose={props.onClose}
    >
      {props.children}
    </OverlayPanel>
  );
}
