// The library's kinds of file, shared by its client and the fake back end (which leads nowhere
// near the connection).
export type LibraryKind = "video" | "image" | "audio";

/** The file name extensions of each kind, as the library folders hold them. */
export const KIND_EXTENSIONS: Record<LibraryKind, readonly string[]> = {
  video: ["mp4", "mov", "m4v", "webm", "mkv", "avi"],
  image: ["png", "jpg", "jpeg", "webp", "gif", "heic", "heif"],
  audio: ["mp3", "wav", "m4a", "aac", "ogg", "flac"],
};
