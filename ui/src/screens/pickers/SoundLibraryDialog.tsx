// The sound library dialog: the channel's sounds to pick from or to manage. Not drawn yet: it
// lands with the music and sound pickers.
import type { ChannelAudio } from "../../lib/finish/plan";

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
  onPick?: (key: string, entry: unknown) => void;
  /** The key shown as picked. */
  picked?: string;
}

export function SoundLibraryDialog(_props: SoundLibraryDialogProps) {
  return null;
}
