// The shapes of the speech-to-text replies: written by hand until the handlers register their
// reply types (the media and render replies that do are in commands.gen.ts). Types only, so
// the fake back end may use them.

export interface TranscriptWord {
  text: string;
  start: number;
  end: number;
  type: string;
  speaker: string | null;
}

export interface Transcript {
  language: string;
  duration: number;
  model: string;
  prompt: string | null;
  words: TranscriptWord[];
}

export interface SttModelStatus {
  id: string;
  name: string;
  note: string;
  sizeMb: number;
  installed: boolean;
  recommended: boolean;
  downloading: boolean;
  partialMb: number;
}

export interface SttStatus {
  engine: "auto" | "whisper" | "elevenlabs";
  effective: "whisper" | "elevenlabs" | null;
  hasElevenlabsKey: boolean;
  selectedModel: string | null;
  model: string | null;
  models: SttModelStatus[];
  packs: unknown[];
  gpu: {
    available: boolean;
    kind: string | null;
    name: string | null;
    enabled: boolean;
    active: boolean;
    needsPack: boolean;
  };
  binaryOk: boolean;
  binarySource: string | null;
  whisperCpp: string;
  whisperReady: boolean;
  threads: number;
  modelsDir: string;
  freeMb: number | null;
  lastRun: unknown;
}
