// The font library outside the shell: no catalogue kept and nothing installed, so the page
// offers its own embedded catalogue; downloads, reads and the families' pictures need the app.
import { thEdit } from "../../i18n/thEdit";
import { pageError, unsupportedError } from "../errors";
import type { FakeAnswers } from "./table";

export const fontAnswers: FakeAnswers = {
  font_lib_index: () => null,
  font_lib_installed: () => [],
  font_lib_download: () => {
    throw pageError("unsupported", thEdit.fonts.browserDownload);
  },
  font_lib_read: () => {
    throw unsupportedError();
  },
  font_lib_preview: () => {
    throw unsupportedError();
  },
  font_lib_clear: () => ({ files: 0, bytes: 0 }),
};
