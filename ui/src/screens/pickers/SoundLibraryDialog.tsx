// The sound library dialog: the channel's sounds to pick from or to manage.
import type { ReactNode } from "react";
import type { ChannelAudio } from "../../lib/finish/plan";
import type { SoundEntry } from "../../lib/sound";
import { Button, OverlayPanel } from "../../ui";
import { SoundLibrary, type SoundLibraryProps } from "./SoundLibrary";
import { soundPlayer } from "./soundPlayer";
import { PICKER_TEXTS } from "./texts";

export interface SoundLibraryDialogProps {
  open: boolean;
  onClose: () => void;
  /** The dialog's title; the library's own when absent. */
  title?: string;
  /** The channel's audio settings the library reads and changes. */
  audio: ChannelAudio;
  /** A partial change of the channel's audio (favourites, the user's sounds). */
  onChange?: (change: Partial<ChannelAudio>) => void;
  /** Pick mode: the chosen sound's key and its entry. */
  onPick?: (key: string, entry: SoundEntry) => void;
  /** The key shown as picked. */
  picked?: string;
  /** A line under the title. */
  description?: ReactNode;
  /** Pixels; 560 when absent. */
  width?: number;
  /** The dialog's footer; a "เสร็จ" button when absent. */
  footer?: ReactNode;
  /** Stand-ins for tests. */
  deps?: SoundLibraryProps["deps"];
}

export function SoundLibraryDialog(props: SoundLibraryDialogProps) {
  const close = () => {
    soundPlayer().stop();
    props.onClose();
  };
  return (
    <OverlayPanel
      open={props.open}
      onClose={close}
      variant="modal"
      title={props.title ?? PICKER_TEXTS.library.title}
      description={props.description}
      width={props.width ?? 560}
      footer={
        props.footer ?? (
          <Button variant="primary" onClick={close}>
            {PICKER_TEXTS.library.done}
          </Button>
        )
      }
    >
      <SoundLibrary
        audio={props.audio}
        onChange={props.onChange}
        onPick={props.onPick}
        picked={props.picked}
        deps={props.deps}
      />
    </OverlayPanel>
  );
}
