// The speech-to-text card against a scripted shell: an install of a model and an engine pack is
// one batch with one percentage over both sizes, a cancel after the first item keeps it, and a
// refused item shows the back end's text and reloads the status.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { SttStatus } from "../../bridge/media";
import { FakeShell, uninstallShell, type RecordedCall } from "../../bridge/testing";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { SttCard } from "./SttCard";
import { installList, sizeText } from "./sttRules";

function sttStatus(change: Partial<SttStatus> = {}): SttStatus {
  return {
    engine: "whisper",
    effective: null,
    hasElevenlabsKey: false,
    selectedModel: null,
    model: null,
    models: [
      { id: "big", name: "Large", note: "", sizeMb: 1600, installed: false, recommended: true, downloading: false, partialMb: 0 },
      { id: "small", name: "Small", note: "", sizeMb: 500, installed: false, recommended: false, downloading: false, partialMb: 0 },
    ],
    packs: [
      { id: "cpu-pack", name: "ชุด CPU", note: "", sizeMb: 700, installedSizeMb: 900, installed: false, gpu: false, downloading: false },
      { id: "gpu-pack", name: "ชุดการ์ดจอ", note: "", sizeMb: 2000, installedSizeMb: 2500, installed: false, gpu: true, downloading: false },
    ],
    gpu: { available: false, kind: null, name: null, enabled: false, active: false, needsPack: false },
    binaryOk: false,
    binarySource: null,
    whisperCpp: "",
    whisperReady: false,
    threads: 8,
    modelsDir: "",
    freeMb: 50_000,
    lastRun: null,
    ...change,
  };
} // prettier-ignore

interface Pending {
  id: string;
  jobId: string;
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

class SttShell extends FakeShell {
  status = sttStatus();
  pending: Pending[] = [];
  progressHandler: number | null = null;
  refuse = new Map<string, unknown>();

  constructor() {
    super();
    this.answer = (call) => this.#answer(call);
  }

  /** Sends a progress event of the running download. */
  progress(pct: number): void {
    const job = this.pending[0];
    if (this.progressHandler === null || !job) return;
    const payload = { jobId: job.jobId, phase: "download", pct };
    this.call(this.progressHandler, { event: "media://progress", id: 1, payload });
  }

  /** Finishes the running download: the item is installed. */
  finish(): void {
    const job = this.pending.shift()!;
    for (const item of [...this.status.models, ...this.status.packs]) {
      if (item.id === job.id) item.installed = true;
    }
    job.resolve(structuredClone(this.status));
  }

  downloads(): RecordedCall[] {
    return this.calls.filter((call) => call.cmd === "stt_download_model");
  }

  #answer(call: RecordedCall): unknown {
    const args = call.args as Record<string, string>;
    switch (call.cmd) {
      case "plugin:event|listen":
        if ((args as { event?: string }).event === "media://progress") {
          this.progressHandler = Number((args as unknown as { handler: number }).handler);
        }
        return 1;
      case "plugin:event|unlisten":
        return null;
      case "stt_status":
        return structuredClone(this.status);
      case "stt_download_model": {
        const refused = this.refuse.get(args.id);
        if (refused) throw refused;
        return new Promise((resolve, reject) =>
          this.pending.push({ id: args.id, jobId: args.jobId, resolve, reject }),
        );
      }
      case "media_cancel": {
        const job = this.pending.shift();
        job?.reject({ code: "cancelled", message: "ยกเลิกแล้ว" });
        return true;
      }
      default:
        return null;
    }
  }
}

let shell: SttShell;
let drawn: Drawn | undefined;

beforeEach(() => {
  shell = new SttShell().install();
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  uninstallShell();
});

const progressText = () => drawn!.container.querySelector("[role=status]")?.textContent ?? "";

describe("speech-to-text install list", () => {
  it("takes the recommended model and the packs the machine needs", () => {
    const ids = (change: Partial<SttStatus>) => installList(sttStatus(change)).map((i) => i.id);
    expect(ids({})).toEqual(["big", "cpu-pack"]);
    expect(ids({ binaryOk: true })).toEqual(["big"]);
    const gpu = { available: true, kind: "cuda", name: "RTX", enabled: true, active: false, needsPack: true };
    expect(ids({ binaryOk: true, gpu })).toEqual(["big", "gpu-pack"]);
    expect(ids({ binaryOk: true, gpu: { ...gpu, enabled: false } })).toEqual(["big"]);
    const installed = sttStatus().models.map((m) => ({ ...m, installed: m.id === "small" }));
    expect(ids({ binaryOk: true, models: installed })).toEqual([]);
    expect([999, 1000, 2300].map(sizeText)).toEqual(["999 MB", "1.0 GB", "2.3 GB"]);
  }); // prettier-ignore
});

describe("speech-to-text card", () => {
  it("installs a 1,600 MB model and a 700 MB pack with one percentage over 2,300 MB", async () => {
    drawn = await draw(<SttCard />);
    await settle();
    await click(byText(drawn.container, "button", "ติดตั้ง Whisper · 2.3 GB"));
    await settle();
    expect(progressText()).toContain("Large 0%");
    await act(async () => shell.progress(50));
    // 800 of 2,300 MB.
    expect(progressText()).toContain("Large 35%");
    await act(async () => shell.finish());
    expect(progressText()).toContain("ชุด CPU 70%");
    await act(async () => shell.progress(50));
    // 1,600 + 350 of 2,300 MB.
    expect(progressText()).toContain("ชุด CPU 85%");
    await act(async () => shell.finish());
    expect(shell.downloads().map((call) => (call.args as { id: string }).id)).toEqual([
      "big",
      "cpu-pack",
    ]);
    const [first, second] = shell.downloads().map((call) => (call.args as { jobId: string }).jobId);
    expect(first).toMatch(/^sttdl-[0-9a-f]{16}$/);
    expect(second).not.toBe(first);
    expect(progressText()).toBe("");
  });

  it("keeps the first item when the batch is cancelled during the second", async () => {
    drawn = await draw(<SttCard />);
    await settle();
    await click(byText(drawn.container, "button", "ติดตั้ง Whisper · 2.3 GB"));
    await settle();
    await act(async () => shell.finish());
    await click(byText(drawn.container, "button", "ยกเลิก"));
    await settle();
    expect(shell.calls.filter((call) => call.cmd === "media_cancel")).toHaveLength(1);
    expect(shell.downloads()).toHaveLength(2);
    expect(drawn.container.querySelector("[role=alert]")).toBeNull();
    expect(shell.status.models[0].installed).toBe(true);
    // The first item is installed now: only the pack is left to install.
    byText(drawn.container, "button", "ติดตั้ง Whisper · 700 MB");
  });

  it("says when the engine is there and only its model is missing", async () => {
    shell.status = sttStatus({ binaryOk: true, whisperCpp: "1.9.1", engine: "whisper" });
    drawn = await draw(<SttCard />);
    await settle();
    expect(drawn.container.querySelector("[data-testid=stt-engine-only]")?.textContent).toBe(
      "ติดตั้งโปรแกรมถอดเสียงในเครื่องแล้ว (whisper.cpp 1.9.1) เหลือแค่ดาวน์โหลดโมเดล",
    );
    await drawn.unmount();
    shell.status = sttStatus({ engine: "whisper" });
    drawn = await draw(<SttCard />);
    await settle();
    expect(drawn.container.querySelector("[data-testid=stt-engine-only]")).toBeNull();
  });

  it("shows a refused item's text and reads the status again", async () => {
    shell.refuse.set("cpu-pack", { code: "invalid_request", message: "ชุดนี้ใช้กับเครื่องนี้ไม่ได้" });
    drawn = await draw(<SttCard />);
    await settle();
    const reads = () => shell.calls.filter((call) => call.cmd === "stt_status").length;
    const before = reads();
    await click(byText(drawn.container, "button", "ติดตั้ง Whisper · 2.3 GB"));
    await settle();
    await act(async () => shell.finish());
    expect(drawn.container.querySelector("[role=alert]")?.textContent).toBe("ชุดนี้ใช้กับเครื่องนี้ไม่ได้");
    expect(reads()).toBe(before + 1);
  });
});
