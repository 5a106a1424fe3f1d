// The channel library and the reference analysis outside the shell: files "copied" under a mock
// library path with no size or thumbnail, removals taken as done, and the analysis refused as
// the app alone can run it.
import { thLibrary } from "../../i18n/thLibrary";
import { thReference } from "../../i18n/thReference";
import { KIND_EXTENSIONS, type LibraryKind } from "../shapes/library";
import { pageError } from "../errors";
import type { FakeAnswers } from "./table";

function placed(channelId: string, path: string) {
  const fileName = path.split(/[\\/]/).pop() ?? path;
  const dot = fileName.lastIndexOf(".");
  const ext = dot < 0 ? "" : fileName.slice(dot + 1).toLowerCase();
  const kind = (Object.keys(KIND_EXTENSIONS) as LibraryKind[]).find((k) =>
    KIND_EXTENSIONS[k].includes(ext),
  );
  // The back end refuses with a plain text, as this does.
  if (!kind) throw thLibrary.fakeUnsupported;
  return { path: `mock/channels/${channelId}/library/${fileName}`, fileName, size: 0, kind };
}

const onlyInTheApp = () => {
  throw pageError("not_desktop", thReference.notDesktop);
};

export const libraryAnswers: FakeAnswers = {
  library_allow: ({ channelId }) => `mock/channels/${channelId}/library`,
  library_add: ({ channelId, src }) => placed(channelId, src),
  library_copy: ({ path, targetChannelId }) => placed(targetChannelId, path),
  library_thumb: () => "",
  library_remove: () => true,
  reference_clips_dir: onlyInTheApp,
  reference_analyze: onlyInTheApp,
  reference_speech_rate: onlyInTheApp,
};
