// What the speech-to-text card works out of the engine status: what an install of Whisper
// downloads, how big it is, the percentage of a download of several items, which packs the
// advanced list shows and the tags of the engines.
import type { SttModelStatus, SttPackStatus, SttStatus } from "../../bridge/media";
import { thSettings } from "../../i18n/thSettings";

const T = thSettings.stt;

export type SttItem = ({ type: "model" } & SttModelStatus) | ({ type: "pack" } & SttPackStatus);

/** The GPU pack is wanted: a GPU is there, switched on, and needs the pack to run. */
function wantsGpuPack(status: SttStatus): boolean {
  return status.gpu.available && status.gpu.enabled && status.gpu.needsPack;
}

/**
 * What "install Whisper" downloads: the recommended model (else the first) while none is
 * installed, and every pack not installed that the machine needs (the GPU pack while the GPU
 * wants it, a CPU pack while the engine binary is not usable).
 */
export function installList(status: SttStatus): SttItem[] {
  const items: SttItem[] = [];
  if (!status.models.some((model) => model.installed)) {
    const model = status.models.find((entry) => entry.recommended) ?? status.models[0];
    if (model) items.push({ type: "model", ...model });
  }
  for (const pack of status.packs) {
    if (pack.installed) continue;
    if (pack.gpu ? wantsGpuPack(status) : !status.binaryOk) items.push({ type: "pack", ...pack });
  }
  return items;
}

export const installSizeMb = (items: readonly { sizeMb: number }[]): number =>
  items.reduce((sum, item) => sum + item.sizeMb, 0);

/**
 * The percentage of a download of several items: the MB of the finished items and the running
 * item's share of its own MB, over the MB of them all.
 */
export function batchPercent(
  finishedMb: number,
  itemMb: number,
  itemPct: number,
  totalMb: number,
): number {
  const pct = ((finishedMb + (itemMb * itemPct) / 100) / Math.max(totalMb, 1)) * 100;
  return Math.round(Math.min(100, Math.max(0, pct)));
}

/** "<x.x> GB" from 1000 MB, else "<n> MB". */
export function sizeText(mb: number): string {
  if (mb >= 1000) return T.gb((mb / 1000).toFixed(1));
  return T.mb(Math.round(mb));
}

/**
 * The packs of the advanced list: GPU packs while a GPU is there; CPU packs while the binary is
 * not usable, when installed, or when the binary in use came from the CPU pack.
 */
export function shownPacks(status: SttStatus): SttPackStatus[] {
  return status.packs.filter((pack) =>
    pack.gpu
      ? status.gpu.available
      : !status.binaryOk || pack.installed || status.binarySource === pack.id,
  );
}

/** The Whisper section is open without asking for `whisper`, and for `auto` without Whisper. */
export function whisperOpenByDefault(status: SttStatus): boolean {
  return status.engine === "whisper" || (status.engine === "auto" && !status.whisperReady);
}

export type SttEngine = "auto" | "elevenlabs" | "whisper";
export const STT_ENGINES: readonly SttEngine[] = ["auto", "elevenlabs", "whisper"];

export function engineTag(engine: SttEngine, status: SttStatus): { text: string; ok: boolean } {
  if (engine === "auto") {
    if (status.effective === "elevenlabs") return { text: T.usesEleven, ok: true };
    if (status.effective === "whisper") return { text: T.usesWhisper, ok: true };
    return { text: T.notReady, ok: false };
  }
  if (engine === "elevenlabs")
    return status.hasElevenlabsKey ? { text: T.hasKey, ok: true } : { text: T.noKey, ok: false };
  return status.whisperReady
    ? { text: T.whisperReady, ok: true }
    : { text: T.whisperMissing, ok: false };
}

/** "ล่าสุด เร็วกว่าคลิป 3.2 เท่า (การ์ดจอ)" of the last run, or null without one. */
export function lastSpeedText(status: SttStatus): string | null {
  const run = status.lastRun;
  if (!run || !(run.speed > 0)) return null;
  const speed =
    run.speed >= 1 ? T.faster(run.speed.toFixed(1)) : T.slower((1 / run.speed).toFixed(1));
  const onGpu = run.backend !== null && run.backend !== "" && run.backend.toLowerCase() !== "cpu";
  return speed + (onGpu ? T.ranGpu : T.ranCpu);
}
