// What a talking-head preview needs around the player: matte previews of the b-roll slots that put
// the speaker in front (one rendering at a time, the ready ones played in place of the plain
// b-roll), the proxy status line, and proxies asked for first while the preview plays.
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { assetUrl, isInShell, normalizeError } from "../../bridge";
import { mattePreview } from "../../bridge/broll";
import { BackendJob } from "../../flow/follow";
import { thBoard } from "../../i18n/thBoard";
import { clipBrollEntries } from "../../lib/broll/layers";
import type { CutRange } from "../../lib/cut/types";
import { footageFit } from "../../lib/output/plan";
import {
  MatteQueue,
  matteSlotsOf,
  matteSummary,
  type MatteState,
} from "../../lib/players/matteQueue";
import type { ClipColor } from "../../lib/players/colorLayer";
import { previewFrame } from "../../lib/players/rules";
import {
  playablePath,
  prioritizeProxies,
  proxyQueue,
  proxySummary,
  reportFallback,
  type ProxyEntry,
} from "../../lib/preview/proxyQueue";
import { currentScreen, track } from "../../lib/analytics";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { useStore } from "../../store";
import { ScenePlayer, type PlayerBroll, type ScenePlayerProps } from "./ScenePlayer";
import { useClipPreview, type PreviewShows } from "./useClipPreview";

const T = thBoard.player;

export interface PreviewServicesInput {
  project: Project;
  clip: Clip;
  ratio: Ratio;
  /** The cut ranges the player plays, in order, from `outStart`. */
  ranges: readonly CutRange[];
  outStart: number;
  broll: readonly PlayerBroll[];
  proxies: Readonly<Record<string, ProxyEntry>>;
}

export interface PreviewServices {
  /** The b-roll with ready matte previews in place of the plain files. */
  broll: PlayerBroll[];
  matte: ReadonlyMap<string, MatteState>;
  footer: ReactNode;
  onPlay(): void;
}

const NO_STATES: ReadonlyMap<string, MatteState> = new Map();

/** The project's folder, once the store has answered it. */
export function useProjectFolder(projectId: string): string | null {
  const { projectDir } = useStore();
  const [folder, setFolder] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void projectDir(projectId).then((dir) => live && setFolder(dir));
    return () => {
      live = false;
    };
  }, [projectId, projectDir]);
  return folder;
}

export function usePreviewServices(input: PreviewServicesInput): PreviewServices {
  const { project, clip, ranges, outStart, proxies } = input;
  const inShell = isInShell();
  const folder = useProjectFolder(project.id);

  // Matte previews: one queue for the life of the player, closed with it.
  const [queue, setQueue] = useState<MatteQueue | null>(null);
  const [states, setStates] = useState<ReadonlyMap<string, MatteState>>(NO_STATES);
  useEffect(() => {
    if (!inShell || !folder) return;
    // Each preview's job is followed until its command answers: the queue stops listening to a
    // preview it drops before cancelling it, and that cancel may still need sending again.
    const followed = new Map<string, BackendJob>();
    const made = new MatteQueue({
      preview: (request, jobId) =>
        mattePreview(folder, request, jobId).finally(() => {
          followed.get(jobId)?.stop();
          followed.delete(jobId);
        }),
      cancel: (jobId) => followed.get(jobId)?.cancel(),
      onProgress: (jobId, handler) => {
        let listening = true;
        const job = new BackendJob(jobId, (progress) => {
          if (listening) handler(progress.pct, progress.message);
        });
        followed.set(jobId, job);
        return () => {
          listening = false;
        };
      },
      isCancelled: (error) => normalizeError(error).code === "cancelled",
      errorText: (error) => normalizeError(error).message,
    });
    const off = made.subscribe(() => setStates(new Map(made.states())));
    setQueue(made);
    return () => {
      off();
      made.close();
      setQueue(null);
      setStates(NO_STATES);
    };
  }, [inShell, folder]);

  const slotEntries = useMemo(
    () => clipBrollEntries(clip, project.footage),
    [clip, project.footage],
  );
  const sourcePath = (source: string): string | undefined =>
    project.footage.find((item) => item.id === source)?.media?.path;
  const matteItems = useMemo(() => {
    return input.broll.flatMap((item) => {
      const path = slotEntries.find((entry) => entry.id === item.id)?.asset?.path;
      return item.matte && path
        ? [
            {
              id: item.id,
              start: item.start,
              duration: item.duration,
              brollPath: path,
              zoom: item.zoom,
            },
          ]
        : [];
    });
  }, [slotEntries, input.broll]);
  const matteRanges = ranges.flatMap((range) => {
    const path = sourcePath(range.source);
    return path ? [{ sourcePath: path, start: range.start, end: range.end }] : [];
  });
  const frame = previewFrame(input.ratio);
  const slotsKey = JSON.stringify([matteItems, matteRanges, outStart, frame]);
  useEffect(() => {
    queue?.update(matteSlotsOf(matteItems, matteRanges, outStart, frame, footageFit(clip)));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [queue, slotsKey]);

  // A slot plays its ready matte preview, else its own footage's best copy, else its file.
  const broll = input.broll.map((item): PlayerBroll => {
    const ready = item.matte ? states.get(item.id) : undefined;
    if (ready?.status === "ready" && ready.result)
      return { ...item, url: assetUrl(ready.result.path), prepared: true };
    const own = slotEntries.find((entry) => entry.id === item.id)?.asset?.sourceId;
    const media = own ? project.footage.find((f) => f.id === own)?.media : undefined;
    if (media?.path && media.hash) {
      const best = playablePath(proxies[media.hash], media.path);
      if (!best.original) return { ...item, url: assetUrl(best.path) };
    }
    return item;
  });

  // Proxies of the files this preview plays.
  const played = [...new Set(ranges.map((range) => range.source))].flatMap((source) => {
    const media = project.footage.find((item) => item.id === source)?.media;
    return media?.path && media.hash ? [{ hash: media.hash, path: media.path }] : [];
  });
  const missing = played.filter((file) => playablePath(proxies[file.hash], file.path).original);
  const building = inShell
    ? proxySummary(
        proxies,
        played.map((file) => file.hash),
      )
    : null;
  const summary = matteSummary([...states.values()]);
  const failed = [...states].find(([, state]) => state.status === "error")?.[0];

  const footer = (
    <>
      {building && (
        <div className="scene-player__proxy muted" role="status">
          <span>{T.proxyBuilding(building.done, building.total, building.pct)}</span>
          <span className="scene-player__proxy-bar">
            <span style={{ width: `${Math.max(3, building.pct)}%` }} />
          </span>
        </div>
      )}
      {inShell && missing.length > 0 && (
        <div className="scene-player__proxy muted" title={T.fromOriginalTip}>
          {T.fromOriginal}
        </div>
      )}
      {summary && (
        <div className="scene-player__matte muted">
          {summary}
          {failed && (
            <button
              type="button"
              className="link"
              aria-label={T.matteRetryAria}
              onClick={() => queue?.retry(failed)}
            >
              {T.matteRetry}
            </button>
          )}
        </div>
      )}
    </>
  );

  return {
    broll,
    matte: states,
    footer,
    onPlay: () => {
      if (!inShell || !folder || missing.length === 0) return;
      // The files played from the original are made first; failed or cancelled builds stay so
      // until the creator retries them.
      const hashes = missing.map((file) => file.hash);
      proxyQueue().ensure(folder, hashes);
      prioritizeProxies(folder, hashes, inShell);
      for (const hash of hashes) reportFallback(folder, hash, currentScreen(), track);
    },
  };
}

export type ScenePreviewProps = ScenePlayerProps &
  Omit<PreviewServicesInput, "broll" | "outStart" | "ranges"> & {
    cutRanges: readonly CutRange[];
    /** The clip's decorations drawn as the render draws them, those `shows` names. */
    decorate?: { channel: Channel; shows: PreviewShows };
  };

/** The scene player with the services above around it, decorated when asked. */
export function ScenePreview(props: ScenePreviewProps) {
  return props.decorate ? (
    <DecoratedPreview {...props} decorate={props.decorate} />
  ) : (
    <Services {...props} />
  );
}

function DecoratedPreview(
  props: ScenePreviewProps & { decorate: NonNullable<ScenePreviewProps["decorate"]> },
) {
  const { decorate, ...rest } = props;
  const decoration = useClipPreview({
    project: props.project,
    channel: decorate.channel,
    clip: props.clip,
    ratio: props.ratio,
    shows: decorate.shows,
  });
  // What the screen gives itself wins over the computed decorations.
  return <Services {...decoration} {...rest} />;
}

function Services(props: ScenePreviewProps) {
  const { project, clip, cutRanges, proxies, decorate: _decorate, ...player } = props;
  const firstMedia = project.footage.find((item) => item.id === cutRanges[0]?.source)?.media;
  const services = usePreviewServices({
    project,
    clip,
    ratio: player.ratio,
    ranges: cutRanges,
    outStart: player.outStart ?? 0,
    broll: player.broll ?? [],
    proxies,
  });
  return (
    <ScenePlayer
      color={(clip.color as ClipColor | undefined) ?? null}
      {...(firstMedia?.poster ? { poster: assetUrl(firstMedia.poster) } : {})}
      {...player}
      // Outside the desktop shell there are no media files to play.
      disabled={!isInShell() || player.disabled === true}
      broll={services.broll}
      matte={services.matte}
      footer={
        <>
          {services.footer}
          {player.footer}
        </>
      }
      onPlay={() => {
        services.onPlay();
        player.onPlay?.();
      }}
    />
  );
}
