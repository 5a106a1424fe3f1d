// Voices and link import outside the shell: three sample ElevenLabs voices or the four Gemini
// voices, a silent preview, synthesis whose length follows the text, and link import refusing an
// invalid link with the back end's text (the download itself only in the app).
import { linkImportUrl } from "../shapes/linkUrl";
import { thDub } from "../../i18n/thDub";
import { pageError, unsupportedError } from "../errors";
import type { FakeAnswers } from "./table";

/** 0.3 s of silence: 8 kHz, 8-bit mono PCM (2,400 samples at the mid level). */
function silentWavBase64(): string {
  const samples = 2400;
  const bytes = new Uint8Array(44 + samples);
  const view = new DataView(bytes.buffer);
  const text = (at: number, value: string) =>
    [...value].forEach((ch, i) => view.setUint8(at + i, ch.charCodeAt(0)));
  text(0, "RIFF");
  view.setUint32(4, 36 + samples, true);
  text(8, "WAVEfmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, 8000, true);
  view.setUint32(28, 8000, true);
  view.setUint16(32, 1, true);
  view.setUint16(34, 8, true);
  text(36, "data");
  view.setUint32(40, samples, true);
  bytes.fill(128, 44);
  let binary = "";
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary);
}

const SILENT_BASE64 = silentWavBase64();
export const SILENT_WAV = `data:audio/wav;base64,${SILENT_BASE64}`;

const ELEVENLABS = [
  { id: "el-somchai", name: "Somchai", gender: "male", age: "middle_aged", accent: "thai" },
  { id: "el-malee", name: "Malee", gender: "female", age: "young", accent: "thai" },
  { id: "el-narrator", name: "Narrator", gender: "male", age: "old", accent: "american" },
].map((v) => ({
  ...v,
  category: "premade",
  previewUrl: null,
  thaiVerified: v.accent === "thai",
  description: null,
}));

const GEMINI = ["Orus", "Kore", "Charon", "Aoede"].map((name) => ({
  id: name,
  name,
  gender: name === "Kore" || name === "Aoede" ? "female" : "male",
  age: null,
  accent: null,
  category: "gemini",
  previewUrl: null,
  thaiVerified: true,
  description: thDub.geminiVoices[name] ?? null,
}));

let cloned: typeof ELEVENLABS = [];

export const voiceAnswers: FakeAnswers = {
  voice_list: ({ provider }) => (provider === "gemini" ? GEMINI : [...ELEVENLABS, ...cloned]),
  voice_preview: () => SILENT_WAV,
  voice_synthesize: ({ lines, speed }) =>
    (lines as { id: string; text: string }[]).map((line) => ({
      id: line.id,
      path: SILENT_WAV,
      durationSec: Math.max(0.5, Math.round((line.text.length / 15 / (speed || 1)) * 10) / 10),
      cached: false,
      alignment: null,
      chargedMc: null,
    })),
  voice_read_audio: () => SILENT_BASE64,
  voice_clone: ({ name }) => {
    const voice = { ...ELEVENLABS[0]!, id: `clone-${cloned.length + 1}`, name, category: "cloned" };
    cloned = [...cloned, voice];
    return voice;
  },
  voice_delete: ({ voiceId }) => {
    cloned = cloned.filter((v) => v.id !== voiceId);
    return null;
  },
  link_import_status: () => ({
    supported: false,
    toolInstalled: false,
    toolVersion: "",
    toolSizeMb: 0,
    toolLicense: "",
  }),
  link_import_fetch: ({ url }) => {
    if (!linkImportUrl(url)) throw pageError("invalid_url", thDub.link.invalid);
    throw unsupportedError();
  },
};
