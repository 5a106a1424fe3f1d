// The AI readiness: its rules, the panel against a scripted shell (unknown while unread, the
// transcriber's background download that starts by itself, its cancel and the session's memory
// of that cancel, the free-space floor) and the voice row's key editor.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { AiStatus, LocalStatus, SttStatus } from "../../bridge/commands.gen";
import { FakeShell, uninstallShell, type RecordedCall } from "../../bridge/testing";
import { forgetKeyChecks } from "../../lib/ai/keyChecks";
import { byText, click, draw, type Drawn, settle, typeInto } from "../../ui/testing";
import { KeyRow } from "../settings/ai/KeyRow";
import { ReadinessPanel } from "./ReadinessPanel";
import { readinessOf } from "./readiness";
import { resetBackgroundDownload } from "./sttBackground";

function aiStatus(mode: AiStatus["mode"], keys: string[], signedIn = false): AiStatus {
  return {
    mode,
    modeChosen: true,
    brain: "openai",
    providers: ["anthropic", "openai", "gemini", "elevenlabs"].map((id) => ({
      id: id as AiStatus["brain"],
      label: id,
      role: "brain",
      hasKey: keys.includes(id),
      keyHint: null,
      optional: false,
      keyName: `key.${id}`,
      model: null,
    })),
    rorov: { available: true, signedIn },
    customReady: false,
    localBrain: "claude",
    localModels: { claude: "", codex: "" },
  };
}

function sttStatus(change: Partial<SttStatus> = {}): SttStatus {
  return {
    engine: "auto",
    effective: null,
    hasElevenlabsKey: false,
    selectedModel: null,
    model: null,
    models: [
      { id: "big", name: "Large", note: "", sizeMb: 1600, installed: false, recommended: true, downloading: false, partialMb: 0 },
    ],
    packs: [
      { id: "cpu-pack", name: "ชุด CPU", note: "", sizeMb: 700, installedSizeMb: 900, installed: false, gpu: false, downloading: false },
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

const tool = (installed: boolean, loggedIn: boolean) =>
  ({ installed, loggedIn }) as LocalStatus["claude"];

describe("readiness rules", () => {
  const local = { claude: tool(true, true), codex: tool(true, false) };
  it.each<[string, AiStatus | undefined, LocalStatus | undefined, object]>([
    ["nothing read", undefined, undefined, { ai: undefined, voice: undefined, account: undefined }],
    ["own key of the brain", aiStatus("custom", ["openai"]), undefined, { ai: true, voice: false }],
    ["a key of another provider", aiStatus("custom", ["anthropic"]), undefined, { ai: false }],
    ["ElevenLabs voices an own key", aiStatus("custom", ["elevenlabs"]), undefined, { voice: true }],
    ["Gemini voices in any mode", aiStatus("rorov", ["gemini"]), undefined, { ai: false, voice: true }],
    ["Rorov signed in", aiStatus("rorov", [], true), undefined, { ai: true, voice: true, account: true }],
    ["Rorov signed out, ElevenLabs key", aiStatus("rorov", ["elevenlabs"]), undefined, { ai: false, voice: false }],
    ["local agent installed, signed in", aiStatus("local", []), local, { ai: true, voice: false }],
    ["local agent not read", aiStatus("local", []), undefined, { ai: undefined }],
  ])("%s", (_name, status, agents, expected) => {
    expect(readinessOf(status, agents, undefined)).toMatchObject(expected);
  }); // prettier-ignore

  it("counts the transcriber ready when the status names an engine that runs", () => {
    expect(readinessOf(undefined, undefined, sttStatus()).stt).toBe(false);
    expect(readinessOf(undefined, undefined, sttStatus({ effective: "whisper" })).stt).toBe(true);
    expect(readinessOf(undefined, undefined, undefined).stt).toBeUndefined();
  });
});

class ReadinessShell extends FakeShell {
  ai: AiStatus | null = aiStatus("custom", ["openai"]);
  stt = sttStatus();
  pending: { id: string; jobId: string; resolve: (v: unknown) => void; reject: (e: unknown) => void }[] = [];
  progressHandler: number | null = null;
  /** The provider's answer to a key check; a string is thrown as the call's failure. */
  keyTest: { ok: boolean; code: string; message: string } | string = { ok: true, code: "ok", message: "ใช้ได้" };

  constructor() {
    super();
    this.answer = (call) => this.#answer(call);
  }

  progress(pct: number): void {
    const job = this.pending[0];
    const payload = { jobId: job.jobId, phase: "download", pct };
    this.call(this.progressHandler!, { event: "media://progress", id: 1, payload });
  }

  finish(): void {
    const job = this.pending.shift()!;
    job.resolve(structuredClone(this.stt));
  }

  downloads(): RecordedCall[] {
    return this.calls.filter((call) => call.cmd === "stt_download_model");
  }

  #answer(call: RecordedCall): unknown {
    const args = call.args as Record<string, unknown>;
    switch (call.cmd) {
      case "plugin:event|listen":
        if (args.event === "media://progress") this.progressHandler = Number(args.handler);
        return 1;
      case "ai_status":
        if (!this.ai) throw { code: "internal", message: "อ่านไม่ได้" };
        return structuredClone(this.ai);
      case "stt_status":
        return structuredClone(this.stt);
      case "ai_test_key":
        if (typeof this.keyTest === "string") throw { code: "internal", message: this.keyTest };
        return this.keyTest;
      case "stt_download_model":
        return new Promise((resolve, reject) =>
          this.pending.push({ id: String(args.id), jobId: String(args.jobId), resolve, reject }),
        );
      case "media_cancel":
        this.pending.shift()?.reject({ code: "cancelled", message: "ยกเลิกแล้ว" });
        return true;
      default:
        return null;
    }
  }
} // prettier-ignore

let shell: ReadinessShell;
let drawn: Drawn | undefined;

beforeEach(() => {
  resetBackgroundDownload();
  forgetKeyChecks();
  shell = new ReadinessShell().install();
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  uninstallShell();
});

const row = (name: string) => drawn!.container.querySelector(`[data-row="${name}"]`)!;

describe("a saved key's check", () => {
  const offline = "เชื่อมต่ออินเทอร์เน็ตไม่ได้ ตรวจการเชื่อมต่อแล้วลองใหม่";
  it.each<[string, ReadinessShell["keyTest"], string, string]>([
    ["passes", { ok: true, code: "ok", message: "key ใช้ได้" }, "บันทึกแล้ว · key ใช้ได้", "พร้อม"],
    ["is refused", { ok: false, code: "unauthorized", message: "key ไม่ถูกต้อง" }, 'key ไม่ถูกต้อง · กด "เปลี่ยน" แล้ววาง key ใหม่', "ตั้งค่าคนเขียนบท"],
    ["cannot reach the provider", { ok: false, code: "network", message: offline }, `บันทึกแล้ว แต่ยังตรวจ key ไม่ได้ · ${offline}`, "ตั้งค่าคนเขียนบท"],
    ["times out", { ok: false, code: "timeout", message: "OpenAI ตอบช้าเกินไป" }, "บันทึกแล้ว แต่ยังตรวจ key ไม่ได้ · OpenAI ตอบช้าเกินไป", "ตั้งค่าคนเขียนบท"],
    ["fails as a call", "ส่งคำสั่งไม่ได้", "บันทึกแล้ว แต่ยังตรวจ key ไม่ได้ · ส่งคำสั่งไม่ได้", "ตั้งค่าคนเขียนบท"],
  ])("that %s says so, and the AI work is ready only once it passed", async (_name, answer, line, home) => {
    shell.keyTest = answer;
    drawn = await draw(
      <>
        <ReadinessPanel rows={["ai"]} />
        <KeyRow provider="openai" hasKey={false} onChanged={() => {}} />
      </>,
    );
    await settle();
    expect(row("ai").textContent).toContain("พร้อม");
    await typeInto(drawn.container.querySelector("input[type=password]")!, "sk-new");
    await click(byText(drawn.container, "button", "บันทึก"));
    await settle();
    expect(drawn.container.querySelector(".key-row__result")!.textContent).toBe(line);
    expect(row("ai").textContent).toContain(home);
  }); // prettier-ignore
});

describe("readiness panel", () => {
  it("shows a failed read as still checking", async () => {
    shell.ai = null;
    shell.stt = sttStatus({ effective: "whisper" });
    drawn = await draw(<ReadinessPanel />);
    await settle();
    expect(row("ai").textContent).toContain("กำลังตรวจ…");
    expect(row("voice").textContent).toContain("กำลังตรวจ…");
    expect(row("stt").textContent).toContain("พร้อม");
  });

  it("downloads the transcriber by itself with one percentage, and not again once cancelled", async () => {
    drawn = await draw(<ReadinessPanel rows={["stt"]} />);
    await settle();
    expect(row("stt").textContent).toContain("กำลังโหลดตัวถอดเสียง 0%");
    await act(async () => shell.progress(50));
    // 800 of the 2,300 MB.
    expect(row("stt").textContent).toContain("กำลังโหลดตัวถอดเสียง 35%");
    await act(async () => shell.finish());
    expect(row("stt").textContent).toContain("กำลังโหลดตัวถอดเสียง 70%");
    expect(shell.downloads().map((c) => (c.args as { id: string }).id)).toEqual([
      "big",
      "cpu-pack",
    ]);

    await click(byText(row("stt"), "button", "ยกเลิก"));
    await settle();
    expect(row("stt").textContent).toContain("โหลดตัวถอดเสียงฟรี (2,300 MB)");
    // A new status (the window gaining the focus) does not start it again in this session.
    await act(async () => void window.dispatchEvent(new Event("focus")));
    await settle();
    expect(shell.downloads()).toHaveLength(2);
    // The button still does.
    await click(byText(row("stt"), "button", "โหลดตัวถอดเสียงฟรี (2,300 MB)"));
    await settle();
    expect(shell.downloads()).toHaveLength(3);
  });

  it("never starts by itself with less than 5000 MB free, nor for ElevenLabs", async () => {
    for (const change of [{ freeMb: 4999 }, { engine: "elevenlabs" }]) {
      shell.stt = sttStatus(change);
      drawn = await draw(<ReadinessPanel rows={["stt"]} />);
      await settle();
      expect(shell.downloads()).toHaveLength(0);
      byText(row("stt"), "button", "โหลดตัวถอดเสียงฟรี (2,300 MB)");
      await drawn.unmount();
      drawn = undefined;
    }
  });

  it("offers the retry after a failed download, and a finished one reads the status again", async () => {
    drawn = await draw(<ReadinessPanel rows={["stt"]} />);
    await settle();
    await act(async () => shell.pending.shift()!.reject({ code: "network", message: "" }));
    await settle();
    const retry = byText(row("stt"), "button", "โหลดไม่สำเร็จ ลองใหม่");
    expect(retry.getAttribute("title")).toBe("ดาวน์โหลดไม่สำเร็จ ลองใหม่ที่ ตั้งค่า › ถอดเสียง");
    await click(retry);
    await settle();
    await act(async () => shell.finish());
    shell.stt = sttStatus({ effective: "whisper", whisperReady: true });
    await act(async () => shell.finish());
    await settle();
    expect(row("stt").textContent).toContain("พร้อม");
  });

  it("opens the ElevenLabs key editor from a voice row that is not ready", async () => {
    drawn = await draw(<ReadinessPanel rows={["voice"]} />);
    await settle();
    await click(byText(row("voice"), "button", "ใส่ key เสียง AI"));
    expect(row("voice").textContent).toContain("ขอ key ได้ที่ elevenlabs.io (มีแพ็กเกจฟรีให้ลอง)");
    expect(
      row("voice").querySelector('[data-provider="elevenlabs"] input[type=password]'),
    ).not.toBeNull();
  });
});
