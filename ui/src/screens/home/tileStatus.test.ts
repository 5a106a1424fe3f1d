// @vitest-environment node
// A stored running status after a restart: interrupted for every job kind that stores one once
// no job of the back end backs it; left alone while one does or the back end cannot tell.
import { describe, expect, it } from "vitest";
import { newProject, sampleChannel } from "../../lib/project";
import type { FootageItem, Project } from "../../lib/project/types";
import { interruptedStatus } from "./tileStatus";

const base = newProject(sampleChannel(), "p1", "footage", "กาแฟ");
const rendering = (text: string): Project => ({
  ...base,
  status: { text, tone: "cyan" },
  renderJobs: [{ id: "render-1", label: "ตัดต่อ", target: "c1:9:16", startedAt: 1 }],
});
const transcribing = (item: Partial<FootageItem>): Project => ({
  ...base,
  status: { text: "กำลังถอดเสียง", tone: "cyan" },
  footage: [{ id: "v1", name: "a.mp4", transcriptStatus: "running", ...item } as FootageItem],
});
const run = (jobId: string) => [{ jobId, phase: null, pct: 10 }];
const RENDER_GONE = "ตัดต่อไม่เสร็จ เพราะปิดแอประหว่างทำ";
const TRANSCRIBE_GONE = "ถอดเสียงค้างไว้ เพราะปิดแอประหว่างทำ · เปิดโปรเจกต์เพื่อถอดต่อ";

describe("the home tile's stored running status", () => {
  it.each([
    ["a footage render, none running", rendering("กำลังตัดต่อ"), [], RENDER_GONE],
    ["a dub render, none running", rendering("กำลังทำเวอร์ชันพากย์"), [], RENDER_GONE],
    ["a render, another job running", rendering("กำลังตัดต่อ"), run("transcribe-9"), RENDER_GONE],
    ["a render still running", rendering("กำลังตัดต่อ"), run("render-1"), null],
    ["a render, the back end unknown", rendering("กำลังตัดต่อ"), null, null],
    [
      "a transcription, none running",
      transcribing({ transcriptJob: "transcribe-1" }),
      [],
      TRANSCRIBE_GONE,
    ],
    [
      "a transcription still running",
      transcribing({ transcriptJob: "transcribe-1" }),
      run("transcribe-1"),
      null,
    ],
    [
      "a transcription queue paused, no item left running",
      transcribing({ transcriptStatus: "queued" }),
      [],
      null,
    ],
    ["a status of no job", { ...base, status: { text: "พร้อมส่งออก", tone: "green" } }, [], null],
  ] as const)("%s", (_, project, running, shown) => {
    expect(interruptedStatus(project as Project, running)?.text ?? null).toBe(shown);
  });
});
