// The export step: the finished clip handed to the user as an MP4, subtitles, a CapCut draft or
// an editor project file, beside its post text and, when direct posting is on, the publishing
// section. Every command failure is a flash line; the screen stays usable.
import { Suspense } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useNavigate, useSearchParams } from "react-router";
import { HOME_PATH } from "../../app/paths";
import { stepLabel } from "../../app/steps";
import type { Channel, Project } from "../../lib/project/types";
import { postingOn } from "../../lib/social/posting";
import { Button, PageHeader } from "../../ui";
import { ClipScorePanel } from "../render/ClipScorePanel";
import { thExport as T } from "../../i18n/thExport";
import { FirstExportBanner } from "./FirstExportBanner";
import "./export.css";
import { ExportCover } from "./ExportCover";
import { ExportPlaceholder } from "./ExportPlaceholder";
import { ExportPlayer } from "./ExportPlayer";
import { ExportUseCard } from "./ExportUseCard";
import { PostTextPanel } from "./PostTextPanel";
import { useExportScreen, type ExportScreenProps } from "./useExportScreen";
import { FlashLine } from "./useFlash";

const PublishSection = lazyChunk(() =>
  import("../publish/PublishSection").then((module) => ({ default: module.PublishSection })),
);
const DubPanel = lazyChunk(() =>
  import("./DubPanel").then((module) => ({ default: module.DubPanel })),
);

export function ExportStep({ project, channel }: { project: Project; channel: Channel }) {
  const [params] = useSearchParams();
  const wanted = params.get("clip");
  const clip = project.clips.find((c) => c.id === wanted) ?? project.clips[0];
  if (!clip || !(clip.board || clip.voiceover)) {
    return <ExportPlaceholder project={project} channel={channel} clip={clip} />;
  }
  return <ExportScreen key={clip.id} project={project} channel={channel} clip={clip} />;
}

function ExportScreen(props: ExportScreenProps) {
  const { project, channel, clip } = props;
  const navigate = useNavigate();
  const state = useExportScreen(props);
  const { ratio, flash, setFlash, firstSave, toRender, busy, result } = state;

  return (
    <div className="screen export-step">
      <PageHeader
        eyebrow={stepLabel(project, "export")}
        title={T.title(clip.title)}
        actions={
          <>
            {clip.ratios.length > 1 ? (
              <div className="export-step__ratios" role="group" aria-label={T.ratio}>
                {clip.ratios.map((r) => (
                  <Button
                    key={r}
                    variant={r === ratio ? "primary" : "ghost"}
                    aria-pressed={r === ratio}
                    onClick={() => state.setChosen(r)}
                  >
                    {r}
                  </Button>
                ))}
              </div>
            ) : null}
            <Button variant="ghost" onClick={toRender}>
              {T.back}
            </Button>
          </>
        }
      />
      <FlashLine flash={flash} />
      {firstSave ? (
        <FirstExportBanner
          path={firstSave.path}
          onReveal={() => {
            const saved = clip.renders?.[firstSave.ratio];
            if (saved) void state.openFolder(saved);
          }}
          onCopyCaption={() => void state.copyCaption()}
          onNext={() => navigate(HOME_PATH)}
          onClose={() => state.setFirstSave(null)}
        />
      ) : null}
      <div className="export-step__body">
        <ExportPlayer clip={clip} state={state} />
        <ExportUseCard clip={clip} state={state} />
      </div>
      <ClipScorePanel
        project={project}
        channel={channel}
        clip={clip}
        ratio={ratio}
        withChecks
        onFix={(request) => state.toStep("render", `&revise=${encodeURIComponent(request)}`)}
        onFlash={(text) => setFlash(text, "info")}
      />
      {postingOn() ? (
        <Suspense fallback={null}>
          <PublishSection
            project={project}
            channel={channel}
            clip={clip}
            postText={state.postText}
          />
        </Suspense>
      ) : null}
      <ExportCover project={project} clip={clip} state={state} />
      <Suspense fallback={null}>
        <DubPanel
          project={project}
          channel={channel}
          clip={clip}
          ratio={ratio}
          flash={setFlash}
          exports={{
            busy,
            toCapcut: (lang) => void state.toCapcut(false, lang),
            toNle: (format, lang) => void state.toNle(format, lang),
            result: (lang) => (result?.lang === lang ? result : null),
          }}
        />
      </Suspense>
      <footer className="export-step__footer">
        {clip.ratios.some((r) => state.renderJob(r)) ? (
          <span className="muted">{T.renderingNow}</span>
        ) : null}
        <Button variant="ghost" onClick={toRender}>
          {T.back}
        </Button>
      </footer>
      <PostTextPanel
        text={state.postText}
        onEdit={state.setEdited}
        onFlash={(text) => setFlash(text, "info")}
        credits={state.credits}
        writer={state.writer}
      />
    </div>
  );
}
