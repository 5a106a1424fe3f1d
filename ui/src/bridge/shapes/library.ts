// The kinds of a channel library's files and their extensions, apart from the library's client:
// the fake back end sorts files with them, and a module the connection reaches must not lead
// back to it through a client.
export type LibraryKind = "video" | "image" | "audio";

/** The file name extensions of each kind, as the library folders hold them. */
export const KIND_EXTENSIONS: Record<LibraryKind, readonly string[]> = {
  video: ["mp4", "mov", "m4v", "webm", "mkv", "avi"],
  image: ["png", "jpg", "jpeg", "webp", "gif", "heic", "heif"],
  audio: ["mp3", "wav", "m4a", "aac", "ogg", "flac"],
};
