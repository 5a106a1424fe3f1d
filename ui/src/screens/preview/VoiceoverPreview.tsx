// The voice-over clip's preview as a screen shows it: the montage of its scenes with the finish
// plan's decorations (captions, hook and logo, pop-ups, freezes, transitions, sounds, music), its
// graphic and text cards and device frames as the render draws them, files found in the project
// folder (own footage through its preview copy), and nothing playable outside the desktop shell.
import { useMemo } from "react";
import { assetUrl, isInShell } from "../../bridge";
import { frameChoice } from "../../lib/finish/devices";
import { playablePath } from "../../lib/preview/proxyQueue";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { voiceoverDecor } from "./clipDecor";
import type { PlayerRequest } from "./ScenePlayer";
import { useDecorations, type PreviewShows } from "./useClipPreview";
import { useProxies } from "../board/useProxies";
import { useProjectFolder } from "./usePreviewServices";
import { VoiceoverPlayer } from "./VoiceoverPlayer";
import { useDeviceFrames } from "./useDeviceFrames";
import { useSceneCards, withTextCards } from "./useSceneCards";

const SHOWS: PreviewShows = {
  captions: true,
  overlays: true,
  sounds: true,
  music: true,
  motion: true,
};

const ABSOLUTE = /^(\/|[A-Za-z]:[\\/]|\\\\)/;

/** A file of the clip as a URL: a relative path is joined to the project folder. */
export function projectFileUrl(folder: string | null, path: string): string {
  if (ABSOLUTE.test(path) || /^[a-z]+:/i.test(path) || !folder) return assetUrl(path);
  const sep = folder.includes("\\") && !folder.includes("/") ? "\\" : "/";
  return assetUrl(`${folder.replace(/[\\/]+$/, "")}${sep}${path.replace(/^[\\/]+/, "")}`);
}

export interface VoiceoverPreviewProps {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  maxWidth?: number;
  play?: PlayerRequest | null;
  seek?: PlayerRequest | null;
  onTime?(t: number): void;
  onScene?(sceneId: string | null): void;
}

export function VoiceoverPreview(props: VoiceoverPreviewProps) {
  const board = props.clip.voiceover;
  return board ? <Preview {...props} board={board} /> : null;
}

function Preview(props: VoiceoverPreviewProps & { board: NonNullable<Clip["voiceover"]> }) {
  const { project, channel, clip, ratio, board } = props;
  const folder = useProjectFolder(project.id);
  const proxies = useProxies(project);
  const decor = useMemo(
    () => voiceoverDecor({ project, channel, clip, ratio })!,
    [project, channel, clip, ratio],
  );
  const decoration = useDecorations(decor, channel, clip, SHOWS);
  // Cards and text cards come from the render's own layout, so their lines break where it does.
  const { cards, stills } = useSceneCards(channel, clip, ratio);
  const montage = useMemo(() => withTextCards(decor.montage, stills), [decor.montage, stills]);
  const devices = useDeviceFrames({
    project,
    channel,
    clip,
    ratio,
    font: decor.finish.hookFont.font,
    captions: decor.captions !== null,
  });
  return (
    <VoiceoverPlayer
      {...decoration}
      montage={montage}
      ratio={ratio}
      cards={cards}
      {...(props.maxWidth ? { maxWidth: props.maxWidth } : {})}
      resolve={(path) => {
        // The creator's own footage plays from its preview copy when there is one.
        const media = project.footage.find((f) => f.media?.path === path)?.media;
        const best = media?.hash ? playablePath(proxies[media.hash], path).path : path;
        return projectFileUrl(folder, best);
      }}
      texts={decor.texts}
      {...(channel.style.brand?.color ? { brandColor: channel.style.brand.color } : {})}
      screenFrame={frameChoice(board.screenFrame ?? channel.rules?.screenFrame)}
      devices={devices}
      estimated={decor.estimated}
      {...(props.play !== undefined ? { play: props.play } : {})}
      {...(props.seek !== undefined ? { seek: props.seek } : {})}
      {...(props.onTime ? { onTime: props.onTime } : {})}
      {...(props.onScene ? { onScene: props.onScene } : {})}
      disabled={!isInShell()}
    />
  );
}
