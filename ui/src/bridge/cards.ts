// Card videos: the page draws a card's frames and streams them raw to the back end's encoder
// (`cards_encode_begin`, pushes, `cards_encode_finish`); identical frames go as repeat counts.
import type { CardEncodeStart } from "./commands.gen";
import { invokeRaw, invokeText } from "./invoke";

export interface CardEncodeBegin {
  projectDir: string;
  /** Inside the project's `cards/` folder, `.mp4` or `.mov`. */
  relPath: string;
  width: number;
  height: number;
  fps: number;
  frames: number;
  alpha: boolean;
  force?: boolean;
}

/** A cached file's `path` (with `cached`), or the `session` to push the frames to. */
export type { CardEncodeStart };

export function cardsEncodeBegin(request: CardEncodeBegin): Promise<CardEncodeStart> {
  return invokeText("cards_encode_begin", { ...request });
}

/** Whole RGBA frames (a multiple of width × height × 4 bytes) for the session. */
export async function cardsEncodePush(session: string, frames: Uint8Array): Promise<void> {
  await invokeRaw("cards_encode_push", frames, { "x-card-session": session });
}

/** The last pushed frame again, `count` more times. */
export async function cardsEncodeRepeat(session: string, count: number): Promise<void> {
  await invokeRaw("cards_encode_push", new Uint8Array(0), {
    "x-card-session": session,
    "x-card-repeat": String(count),
  });
}

/** Ends the session once every declared frame has arrived; answers the file's path. */
export function cardsEncodeFinish(session: string): Promise<string> {
  return invokeText("cards_encode_finish", { session }).then((reply) => reply.path);
}

export async function cardsEncodeCancel(session: string): Promise<void> {
  await invokeText("cards_encode_cancel", { session });
}
