// The picker of one b-roll slot in a dialog: the slot's words as the first search, the frame of
// the clip's ratio, and the hits the channel's other clips already use marked as reused.
import { useEffect, useMemo, useState } from "react";
import { isInShell, openUrl, type SearchQuery } from "../../bridge";
import { thPicker as T } from "../../i18n/thPicker";
import type { BrollEntry } from "../../lib/broll/layers";
import type { BrollEntryAsset } from "../../lib/visuals/autoBroll";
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
  onClose(): void;
  /** A stock hit, or a file of the creator's (kind "local"). */
  onChoose(asset: BrollEntryAsset & { kind: "stock" }, found?: string): void;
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

  // Keys of hits used by the other clips of this project's channel.
  const used = useMemo(() => {
    const channelId = state.projects.find((p) => p.id === props.projectId)?.channelId;
    const keys = new Set<string>();
    for (const project of state.projects) {
      if (project.channelId !== channelId) continue;
      for (const clip of project.clips ?? []) {
        for (const entry of Array.isArray(clip.broll) ? (clip.broll as BrollEntry[]) : []) {
          if (entry.id !== slot.id && entry.asset?.key) keys.add(entry.asset.key);
        }
      }
    }
    return keys;
  }, [state.projects, props.projectId, slot.id]);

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
          usedElsewhere={used}
          onChoose={(asset) => props.onChoose({ ...asset, kind: "stock" })}
          onOpenLink={open}
          onChooseLocal={(path, probe) =>
            props.onChoose({
              kind: "local",
              path,
              label: path.split(/[\\/]/).pop() ?? path,
              durationSec: probe.duration,
              width: probe.width,
              height: probe.height,
            } as unknown as BrollEntryAsset & { kind: "stock" })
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
