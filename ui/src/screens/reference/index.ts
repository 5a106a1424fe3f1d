// What the channel style page takes from here: the reference clips dialog, and how the
// suggestions chosen in it change the channel.
import { ReferenceDialog } from "./ReferenceDialog";
import { applyReferences } from "./referenceRules";

export { ReferenceCard } from "./ReferenceCard";
export { ReferenceDialog, type ReferenceDialogProps } from "./ReferenceDialog";
export { applyReferences } from "./referenceRules";

export const referenceDialog = { Dialog: ReferenceDialog, applyReferences };
