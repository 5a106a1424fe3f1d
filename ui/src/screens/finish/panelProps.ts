// What every section of the finish step is drawn with. The sections live in files of their own so
// the step's screen only places them; each edits the clip through the store itself.
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";

export interface FinishPanelProps {
  project: Project;
  channel: Channel;
  clip: Clip;
  /** The ratio the preview and the render show. */
  ratio: Ratio;
  /** Shows a short message in the step's flash line. */
  flash: (text: string) => void;
  /**
   * Lets the creator tap a point on the preview; settles with it (0 to 1 of the frame's width and
   * height) or with null when the pick is given up.
   */
  pickPreviewPoint?: () => Promise<{ x: number; y: number } | null>;
  /** Moves the preview to an output time, in seconds. */
  seekPreview?: (seconds: number) => void;
  /** Where the preview's playhead is, in output seconds. */
  playhead?: number;
}
