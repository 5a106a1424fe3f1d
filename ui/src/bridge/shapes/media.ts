// The shape of the render reply: written by hand until its handler registers its reply type (the
// media and speech-to-text replies that do are in commands.gen.ts). Types only, so the fake back
// end may use them.

export interface RenderResult {
  outPath: string;
  duration: number;
  expectedDuration: number;
  width: number;
  height: number;
  size: number;
  fps: number;
  videoCodec: string;
  bitRate?: number;
  introDuration?: number;
}
