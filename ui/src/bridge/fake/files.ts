// Project files outside the shell: each call answers a plausible value without touching
// anything.
import type { FakeAnswers } from "./table";

const joinPath = (...parts: string[]): string =>
  parts
    .filter((part) => part !== "")
    .map((part, index) => (index === 0 ? part.replace(/\/+$/, "") : part.replace(/^\/+|\/+$/g, "")))
    .join("/");

const baseName = (path: string): string => path.split(/[\\/]/).pop() ?? path;

export const fileAnswers: FakeAnswers = {
  files_write_png: ({ projectDir, relPath }) => joinPath(projectDir, relPath),
  files_ensure_dir: ({ projectDir, relPath }) => joinPath(projectDir, relPath),
  files_copy_out: () => 0,
  files_keep_render: ({ src, relDir }) => joinPath(relDir, baseName(src)),
  files_remove_renders: () => 0,
  files_dev_flags: () => ({ fixtures: false, stubLlm: false }),
  files_dev_transcript: () => false,
};
