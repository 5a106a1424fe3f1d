// Animations outside the shell: there is no browser to render in and no matting model, so the
// render and the picture commands refuse with the app-only texts, and the status says so.
import { thAnim } from "../../i18n/thAnim";
import { pageError } from "../errors";
import type { FakeAnswers } from "./table";

const T = thAnim.bridge;

export const animationAnswers: FakeAnswers = {
  animation_render: () => {
    throw pageError("unsupported", T.renderOnlyInApp);
  },
  animation_cutout_photo: () => {
    throw pageError("unsupported", T.cutoutOnlyInApp);
  },
  animation_mascot_picture: () => {
    throw pageError("unsupported", T.onlyInApp);
  },
  animation_status: () => ({ browser: null, ffmpeg: false }),
};
