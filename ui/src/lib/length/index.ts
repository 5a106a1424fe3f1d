// Lengths: presets and targets, reading a length from a request, fitting beats to a target.
export {
  LENGTH_PRESETS,
  briefTargetSec,
  checkLength,
  lengthToleranceSec,
  presetFromSeconds,
  presetTargetSec,
  type LengthCheck,
} from "./presets";
export { asksLonger, asksShorter, readLengthSec, type LengthScope } from "./read";
export {
  HOOK_CEILING_SEC,
  HOOK_FLOOR_SEC,
  MIN_BEAT_SEC,
  fitBeatsToTarget,
  splitSeconds,
} from "./fit";
