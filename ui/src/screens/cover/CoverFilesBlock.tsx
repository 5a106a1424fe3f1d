// The saved cover files of a clip: which sizes exist, opening their folder, copying the tall one
// as a picture, and (on the export step) a copy of the render that opens on the cover still.
import { useState } from "react";
import { assetUrl } from "../../bridge/assets";
import { coverBake, coverReveal } from "../../bridge/covers";
import { errorText } from "../../bridge/errors";
import { bakedRel, clipCover } from "../../lib/cover/clipCover";
import { COVER_SIZES, coverSizeOfRatio } from "../../lib/cover/templates";
import type { Clip, Project, Ratio } from "../../lib/project/types";
import { thCover } from "../../i18n/thCover";
import { useStore } from "../../store";
import { Button } from "../../ui";

const T = thCover.files;
const BAKE_SECONDS = [0.1, 0.2, 0.3, 0.5] as const;

/** The error's message, with its hint after a dot where it has one. */
function withHint(error: unknown): string {
  const hint = (error as { hint?: unknown } | null)?.hint;
  return typeof hint === "string" && hint ? `${errorText(error)} · ${hint}` : errorText(error);
}

async function copyPicture(path: string): Promise<void> {
  const image = new Image();
  image.src = assetUrl(path);
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  canvas.getContext("2d")!.drawImage(image, 0, 0);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob) throw new Error("png");
  await navigator.clipboard.write([new ClipboardItem({ "image/png": blob })]);
}

export function CoverFilesBlock(props: {
  project: Project;
  clip: Clip;
  ratio: Ratio;
  flash: (text: string) => void;
  bake?: boolean;
}) {
  const { project, clip, ratio, flash } = props;
  const store = useStore();
  const files = clipCover(clip).files ?? {};
  const tall = files["9x16"];
  const [baking, setBaking] = useState(false);
  const [bakeOn, setBakeOn] = useState(false);
  const [seconds, setSeconds] = useState<number>(0.3);
  const labels = COVER_SIZES.filter((s) => files[s.id]).map((s) => s.label);

  const reveal = async () => {
    if (!tall) return;
    try {
      const dir = await store.projectDir(project.id);
      await coverReveal(dir ?? "", tall);
    } catch (error) {
      flash(errorText(error));
    }
  };

  const copy = async () => {
    if (!tall) return;
    try {
      await copyPicture(tall);
      flash(T.copied);
    } catch {
      flash(T.copyFailed);
    }
  };

  const bake = async () => {
    const render = clip.renders?.[ratio];
    const coverPath = files[coverSizeOfRatio(ratio).id];
    if (!render?.outPath || !coverPath) {
      flash(T.bakeNeeds(ratio));
      return;
    }
    setBaking(true);
    try {
      const dir = await store.projectDir(project.id);
      const out = await coverBake({
        projectDir: dir ?? "",
        video: render.outPath,
        cover: coverPath,
        seconds,
        width: render.width ?? 0,
        height: render.height ?? 0,
        outRel: bakedRel(clip.id, ratio),
      });
      flash(T.baked(out.path));
    } catch (error) {
      flash(withHint(error));
    } finally {
      setBaking(false);
    }
  };

  return (
    <div className="cover-files" title={T.tip}>
      <p className="muted">{labels.length ? labels.join(" · ") : T.notSaved}</p>
      <Button size="sm" variant="ghost" disabled={!tall} onClick={() => void reveal()}>
        {T.openFolder}
      </Button>{" "}
      <Button size="sm" variant="ghost" disabled={!tall} onClick={() => void copy()}>
        {T.copy}
      </Button>
      {props.bake && (
        <div className="cover-bake">
          <label className="switch">
            <input type="checkbox" checked={bakeOn} onChange={(e) => setBakeOn(e.target.checked)} />{" "}
            {T.bake}
          </label>
          {bakeOn && (
            <>
              <p className="warn">{T.bakeWarning}</p>
              <select value={seconds} onChange={(e) => setSeconds(Number(e.target.value))}>
                {BAKE_SECONDS.map((s) => (
                  <option key={s} value={s}>
                    {T.seconds(s)}
                  </option>
                ))}
              </select>{" "}
              <Button size="sm" disabled={baking} onClick={() => void bake()}>
                {baking ? T.baking : T.bakeRun}
              </Button>
            </>
          )}
        </div>
      )}
    </div>
  );
}
