// What the scene animation dialog takes from the scene that opens it.
import type { AnimationContext, SavedStyle } from "../../lib/animation";
import type { UseResult } from "../../lib/animation/jobs";
import type { Ratio } from "../../lib/project/types";

export interface AnimationDialogProps {
  open: boolean;
  onClose(): void;
  jobKey: string;
  /** "ฉาก N". */
  label: string;
  context: AnimationContext;
  line: string;
  before?: string;
  after?: string;
  beat?: string;
  durationSec: number;
  ratio: Ratio;
  projectId: string;
  /** The animation the scene shows now. */
  existing?: { path: string; htmlRelPath: string };
  /** The nearest earlier scene with an animation, for continuity. */
  previous?: { htmlRelPath: string; label: string };
  neighbours?: readonly { label: string; concept: string }[];
  clip?: { startSec: number; totalSec: number };
  motionLead?: number;
  onSaveStyle?(style: SavedStyle): void;
  onUse: UseResult;
}
