// The cast block's state: one picture operation at a time (the others wait, their buttons
// disabled) and the channel-style writes each change makes.
import { useRef, useState } from "react";
import { errorText, isInShell, newJobId } from "../../bridge";
import { cutoutCreatorPhoto, mascotPicture } from "../../bridge/animation";
import { thAnimTheme } from "../../i18n/thAnimTheme";
import {
  MASCOT_POSE_NAMES,
  type ChannelCast,
  type Mascot,
  type MascotPose,
} from "../../lib/animation/cast";
import type { Channel, ChannelStyle } from "../../lib/project/types";
import { pickMascotPicture, pickPhoto, storeMascotPicture } from "./pictures";
import {
  addMascot,
  castView,
  nameFromFile,
  setCreator,
  setPose,
  storedCast,
  type CastView,
} from "./rules";

const T = thAnimTheme.cast;

type StyleChange = (change: (style: ChannelStyle) => ChannelStyle) => void;

export interface CastBlockProps {
  channel: Channel;
  onStyle: StyleChange;
  notice: (text: string) => void;
}

export function useCast({ channel, onStyle, notice }: CastBlockProps) {
  const view = castView(channel.style);
  const inShell = isInShell();
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const [status, setStatus] = useState("");

  // Built from the style as it is when the change lands: a picture may take a while to store.
  const write = (change: (view: CastView) => ChannelCast) =>
    onStyle((style) => ({ ...style, animationCast: storedCast(change(castView(style))) }));

  /** Runs one picture operation; the others wait, their buttons disabled. */
  const run = async (work: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await work();
    } finally {
      running.current = false;
      setBusy(false);
      setStatus("");
    }
  };

  const addNew = () =>
    run(async () => {
      try {
        const picked = await pickMascotPicture(T.pickMascot);
        if (!picked) return;
        const picture = await storeMascotPicture(channel.id, picked);
        write((v) => addMascot(v, picked.file, picture));
        if (picture.opaque) notice(T.opaque);
      } catch (error) {
        notice(errorText(error, T.addFailed));
      }
    });

  const pickPose = (mascot: Mascot, pose: MascotPose) =>
    run(async () => {
      try {
        const picked = await pickMascotPicture(T.pickPose(MASCOT_POSE_NAMES[pose], mascot.name));
        if (!picked) return;
        const picture = await storeMascotPicture(channel.id, picked);
        write((v) => setPose(v, mascot.id, pose, picture));
        if (picture.opaque) notice(T.opaque);
      } catch (error) {
        notice(errorText(error, T.addFailed));
      }
    });

  const clearPose = (mascot: Mascot, pose: MascotPose, path: string) =>
    run(async () => {
      try {
        const cleared = await mascotPicture(channel.id, path, true);
        write((v) => setPose(v, mascot.id, pose, { path: cleared.path }));
        notice(T.cleared);
      } catch {
        notice(T.clearFailed);
      }
    });

  const pickCreator = () =>
    run(async () => {
      try {
        const picked = await pickPhoto(T.pickCreator);
        if (!picked) return;
        const name = nameFromFile(picked.file);
        if (!picked.path) {
          write((v) => setCreator(v.cast, { src: picked.src!, name }));
          notice(T.creatorBrowser);
          return;
        }
        setStatus(T.cutting);
        const reply = await cutoutCreatorPhoto(
          channel.id,
          picked.path,
          newJobId("cutout"),
          (progress) => setStatus(progress.message || T.cutting),
        );
        write((v) =>
          setCreator(v.cast, {
            path: reply.path,
            ...(reply.cutoutPath ? { cutoutPath: reply.cutoutPath } : {}),
            name,
          }),
        );
        notice(reply.cutoutPath ? T.creatorDone : T.creatorFailed(reply.error ?? ""));
      } catch (error) {
        notice(errorText(error));
      }
    });

  const creator = view.cast.creator;
  const kitUsed = view.use.includes("kit");

  return {
    view,
    inShell,
    busy,
    status,
    write,
    addNew,
    pickPose,
    clearPose,
    pickCreator,
    creator,
    kitUsed,
  };
}

export type CastState = ReturnType<typeof useCast>;
