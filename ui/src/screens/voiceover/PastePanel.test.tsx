// The paste panel of a pasted-script project drawn through the app's routes: a structured script
// is voiced by its spoken words only, the AI's polish shows what it changed and holds the video
// until it is taken or refused, and the creator's own footage takes the script with it.
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { MemoryRouter } from "react-router";
import { AppRoutes } from "../../root/AppRoutes";
import { FlowProvider } from "../../app/flow";
import { stepScreen } from "../../root/screens";
import { ThemeProvider } from "../../app/theme";
import { fakeModel } from "../../bridge/fakeModel.test-util";
import { uninstallShell } from "../../bridge/testing";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";

const channel = {
  ...sampleChannel(),
  voice: { ...sampleChannel().voice, voiceId: "EXAVITQu4vr4xnSDxMaL", provider: "elevenlabs" },
};

let store: ProjectStore;
let drawn: Drawn | undefined;

beforeAll(async () => {
  await Promise.all([
    stepScreen("storyboard").preload(),
    import("../../flow/operations"),
    import("../voiceover"),
    import("../../flow/voiceover"),
  ]);
}, 60_000);

async function open(pastedScript: string, title = "ร้าน", clipTitle?: string) {
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const clips: Clip[] = clipTitle
    ? [
        {
          id: "c1",
          storyOptionId: "voiceover",
          title: clipTitle,
          ratios: ["9:16"],
          scenes: [],
          voiceover: { scenes: [], gapSec: 0.25, tailSec: 0.6, warnings: [], createdAt: 1 },
        },
      ]
    : [];
  const p = { ...newProject(channel, "p-1", "pasted-script", title), step: 4, pastedScript, clips };
  map.set("zorvik.project.p-1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider>
        <ThemeProvider>
          <MemoryRouter initialEntries={["/project/p-1/storyboard"]}>
            <AppRoutes />
          </MemoryRouter>
        </ThemeProvider>
      </FlowProvider>
    </StoreProvider>,
  );
  await settle();
  await settle();
  return drawn.container.querySelector<HTMLElement>(".vo-paste")!;
}

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store.stop();
  uninstallShell();
  document.body.innerHTML = "";
});

const project = () => store.getView().state.projects[0]!;

describe("the paste panel", () => {
  it("voices only the spoken words of a structured script", async () => {
    const panel = await open(
      [
        "เวลา | ภาพ | เสียงพากย์",
        "0:00 | หน้าร้านตอนเช้า | ร้านกาแฟเล็ก ๆ ที่เปิดตั้งแต่ตีห้า",
        "0:05 | มือชงกาแฟ | ทุกแก้วชงด้วยมือทีละแก้ว",
      ].join("\n"),
    );
    expect(panel.textContent).toContain("ตัดเวลา คำกำกับภาพ และข้อความบนจอออกแล้ว · พากย์เฉพาะคำพูด");
    const lines = [...panel.querySelectorAll(".vo-paste__lines li")].map((li) => li.textContent);
    expect(lines).toHaveLength(2);
    expect(lines.join(" ")).not.toContain("หน้าร้านตอนเช้า");
    expect(panel.textContent).toContain("2 ฉาก · คำตรงกับบทที่วางทุกคำ");
  });

  it("shows the AI's polish as what it changed and holds the video until it is taken", async () => {
    fakeModel([{ text: "ร้านกาแฟเปิดตั้งแต่ตีห้าทุกวัน" }]);
    const panel = await open("ร้านกาแฟเปิดตั้งแต่ตีห้า");
    await click(byText(panel, "label", "ให้ AI เกลาบทให้ด้วย").querySelector("input")!);
    await click(byText(panel, "button", "ให้ AI เกลาบท"));
    await settle(10);
    await settle(10);
    expect(panel.querySelector(".vo-paste__diff ins")?.textContent).toContain("ทุกวัน");
    expect(panel.querySelector(".vo-paste__blocked")?.textContent).toContain(
      "มีบทที่ AI เกลาแล้ว กดรับหรือไม่รับก่อน",
    );
    expect(byText(panel, "button", "สร้างวิดีโอเลย").hasAttribute("disabled")).toBe(true);
    await click(byText(panel, "button", "ใช้บทที่เกลาแล้ว"));
    expect(panel.querySelector<HTMLTextAreaElement>("textarea")!.value).toBe(
      "ร้านกาแฟเปิดตั้งแต่ตีห้าทุกวัน",
    );
    expect(panel.querySelector(".vo-paste__diff")).toBeNull();
  });

  it.each([
    ["the project's own title", "ร้าน", "ร้าน", undefined],
    ["the new project's placeholder title", "โปรเจกต์ใหม่", "", undefined],
    ["the project's title over a numbered clip's", "ร้าน", "ร้าน", "คลิปเสียงพากย์ 1"],
    ["the clip's own title", "ร้าน", "คลิปแรก", "คลิปแรก"],
  ])("starts the clip's title from %s", async (_, projectTitle, shown, clipTitle?: string) => {
    const panel = await open("ร้านกาแฟเปิดตั้งแต่ตีห้า", projectTitle, clipTitle);
    const field = byText(panel, "label", "ชื่อคลิป (ไม่บังคับ)").querySelector("input")!;
    expect(field.value).toBe(shown);
  });

  it("hands the script to the creator's own footage", async () => {
    const panel = await open("ร้านกาแฟเปิดตั้งแต่ตีห้า\n\nทุกแก้วชงด้วยมือทีละแก้ว");
    await click(byText(panel, "button", "ใช้ฟุตเทจของฉัน"));
    await settle();
    const p = project();
    expect(p).toMatchObject({ startMode: "footage-vo", storyMode: "footage-vo" });
    expect(p.scriptMontage).toEqual({ role: "narration", pace: "auto" });
    expect(p.script.map((line) => line.text)).toEqual(["ร้านกาแฟเปิดตั้งแต่ตีห้า", "ทุกแก้วชงด้วยมือทีละแก้ว"]);
  });
});
