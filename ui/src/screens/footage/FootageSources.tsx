// Where footage comes from on the footage step: the drop zone and file picker, the one-click
// card, the channel library, a screen recording and a link.
import { Suspense, useEffect, useState } from "react";
import { sttStatus } from "../../bridge/media";
import { lazyChunk } from "../../ui/lazyChunk";
import type { Channel, Project } from "../../lib/project/types";
import { MagicCard } from "../oneclick/MagicCard";
import { FOOTAGE_TEXTS as T } from "./footageRules";
import { DropZone, LinkForm, type SttPlace } from "./FootageParts";
import type { FootageStepState } from "./useFootageStep";

// The recording panel and its AI loop load the first time the panel opens.
const ScreenRecPanel = lazyChunk(() => import("../screenrec/ScreenRecPanel"));
// The channel library's cards load the first time its dialog opens.
const LibraryPickDialog = lazyChunk(() => import("../library/LibraryPickDialog"));

/**
 * Where the clips of this channel are transcribed: the channel's own engine, else the engine the
 * app will run (an "auto" choice without a cloud key runs Whisper), or none when no engine is
 * ready. Outside the shell nothing is asked, and the cloud's tip stands.
 */
function useTranscriptionPlace(channelEngine: string | undefined, inShell: boolean): SttPlace {
  const [effective, setEffective] = useState<string | null | undefined>(undefined);
  const own = channelEngine === "whisper" || channelEngine === "elevenlabs";
  useEffect(() => {
    if (own || !inShell) return;
    let live = true;
    sttStatus().then(
      (status) => live && setEffective(status.effective),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [own, inShell]);
  const engine = own ? channelEngine : effective;
  if (engine === "whisper") return "local";
  return engine === null ? "none" : "cloud";
}

export function FootageSources(props: {
  project: Project;
  channel: Channel;
  state: FootageStepState;
}) {
  const { project, channel } = props;
  const { flow, projectId, projectDir, dragging, inShell, importJobs, showFlash } = props.state;
  const { libraryOpen, setLibraryOpen, screenRec, setScreenRec } = props.state;
  const place = useTranscriptionPlace(channel.sttEngine, inShell);
  return (
    <>
      <DropZone
        dragging={dragging}
        place={place}
        onPick={() => void flow.pickAndImport(projectId)}
      />
      <MagicCard project={project} />
      <button type="button" className="btn" onClick={() => setLibraryOpen(true)}>
        {T.drop.library}
      </button>
      {libraryOpen && (
        <Suspense fallback={null}>
          <LibraryPickDialog
            channel={channel}
            onClose={() => setLibraryOpen(false)}
            onAdd={(paths) => {
              setLibraryOpen(false);
              void flow.importPaths(projectId, paths);
            }}
          />
        </Suspense>
      )}
      <button type="button" className="btn" onClick={() => setScreenRec((open) => !open)}>
        {T.drop.screen}
      </button>
      {screenRec && (
        <Suspense fallback={null}>
          <ScreenRecPanel
            profile={channel.id}
            brandColor={channel.style.brand.color}
            getProjectDir={() => projectDir(projectId)}
            onRecorded={(video) => void flow.importPaths(projectId, [video])}
            onClose={() => setScreenRec(false)}
          />
        </Suspense>
      )}
      <LinkForm
        busy={importJobs.some((job) => job.status === "running" && job.target === "link")}
        inShell={inShell}
        onFetch={async (url) => {
          const fetched = await flow.importLink(projectId, url);
          if (fetched) showFlash(T.link.fetched);
        }}
      />
    </>
  );
}
