// What the browser tests read of the media files the back end writes, through the real ffprobe.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);

/**
 * The file's first picture's frame size (undefined without a picture), whether it has sound, and
 * the container's length in seconds.
 */
export async function probeMedia(path) {
  const { stdout } = await run("ffprobe", [
    ...["-v", "error", "-show_entries", "stream=codec_type,width,height:format=duration"],
    ...["-of", "json", path],
  ]);
  const info = JSON.parse(stdout);
  const video = info.streams.find((s) => s.codec_type === "video");
  return {
    width: video?.width,
    height: video?.height,
    audio: info.streams.some((s) => s.codec_type === "audio"),
    duration: Number(info.format.duration),
  };
}
