// The voice picker against a scripted back end (list, retry with refresh, filters, deleting a
// clone, when cloning is offered) and the clone dialog with a stand-in microphone: no microphone,
// a refused one, no recorder, the length window, and sending the takes.
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { MemoryRouter, useLocation } from "react-router";
import type { AiStatus, Voice } from "../../bridge";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import { setConsent } from "../../lib/analytics";
import { byText, click, draw, settle, typeInto } from "../../ui/testing";
import { fake, fakeEnv, FakeRecorder } from "./captureFakes.test-util";
import { CloneVoiceDialog } from "./CloneVoiceDialog";
import type { CaptureEnv } from "./recorder";
import { VoicePicker, voiceTags } from "./VoicePicker";

beforeAll(async () => {
  await import("./CloneVoiceDialog");
});

afterEach(() => {
  uninstallShell();
  document.body.innerHTML = "";
  localStorage.clear();
});

const voice = (id: string, extra: Partial<Voice> = {}): Voice => ({
  id,
  name: id,
  gender: null,
  age: null,
  accent: null,
  category: "premade",
  previewUrl: null,
  thaiVerified: false,
  description: null,
  ...extra,
});

function aiStatus(mode: AiStatus["mode"], elevenKey: boolean): AiStatus {
  const provider = (id: "elevenlabs" | "openai", hasKey: boolean) => ({
    id,
    label: id,
    role: id === "elevenlabs" ? ("voice" as const) : ("brain" as const),
    hasKey,
    keyHint: null,
    optional: false,
    keyName: `key.${id}`,
    model: null,
  });
  return {
    mode,
    modeChosen: true,
    brain: "openai",
    providers: [provider("openai", true), provider("elevenlabs", elevenKey)],
    rorov: { available: true, signedIn: false },
    customReady: elevenKey,
    localBrain: "claude",
    localModels: { claude: "", codex: "" },
  };
}

function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname + location.search}</output>;
}

interface Backend {
  voices: Voice[];
  status?: AiStatus;
  failList?: number;
  failDelete?: boolean;
  failClone?: unknown;
  failPreview?: boolean;
}

function shellFor(backend: Backend) {
  return new FakeShell({
    answer: ({ cmd, args }) => {
      const a = args as Record<string, unknown>;
      switch (cmd) {
        case "voice_list":
          if (backend.failList && backend.failList-- > 0) {
            throw { code: "network", message: "ต่อ ElevenLabs ไม่ได้" };
          }
          return backend.voices;
        case "ai_status":
          return backend.status ?? aiStatus("custom", true);
        case "voice_delete":
          if (backend.failDelete) throw { code: "unauthorized", message: "key ไม่ถูกต้อง" };
          return null;
        case "voice_preview":
          if (backend.failPreview) throw { code: "no_key", message: "ยังไม่มี ElevenLabs key" };
          return "/cache/voices/preview.mp3";
        case "voice_clone":
          if (backend.failClone) throw backend.failClone;
          return voice("new-clone", { name: a.name as string, category: "cloned" });
        default:
          return null;
      }
    },
  }).install();
}

async function drawPicker(
  backend: Backend,
  props: Partial<Parameters<typeof VoicePicker>[0]> = {},
) {
  const shell = shellFor(backend);
  const picked: string[] = [];
  const drawn = await draw(
    <MemoryRouter initialEntries={["/project/p1/export"]}>
      <VoicePicker value="b" onChange={(id) => picked.push(id)} {...props} />
      <Where />
    </MemoryRouter>,
  );
  await settle();
  return { shell, picked, root: drawn.container };
}

const rows = (root: HTMLElement) =>
  [...root.querySelectorAll(".vp-row__name")].map((row) => row.textContent?.trim());

describe("the voice picker", () => {
  it("a failing list offers a retry that asks the back end to refresh", async () => {
    const { shell, root } = await drawPicker({ voices: [voice("a")], failList: 1 });
    expect(root.querySelector("[role=alert]")?.textContent).toBe("ต่อ ElevenLabs ไม่ได้");
    await click(byText(root, "button", "ลองใหม่"));
    await settle();
    expect(rows(root)).toEqual(["a"]);
    const lists = shell.calls.filter((c) => c.cmd === "voice_list").map((c) => c.args);
    expect(lists).toEqual([
      { refresh: false, provider: "elevenlabs" },
      { refresh: true, provider: "elevenlabs" },
    ]);
  });

  it("filters by gender, marks the chosen voice and picks another", async () => {
    const voices = [
      voice("a", { gender: "Female" }),
      voice("b", { gender: "male" }),
      voice("c", { gender: "neutral" }),
    ];
    const { root, picked } = await drawPicker({ voices });
    expect(rows(root)).toEqual(["a", "b", "c"]);
    expect(root.querySelector(".vp-row.is-chosen")?.textContent).toContain("ใช้เสียงนี้อยู่");
    await click(byText(root, "button", "หญิง"));
    expect(rows(root)).toEqual(["a"]);
    await click(root.querySelector<HTMLInputElement>("input[type=radio]")!);
    expect(picked).toEqual(["a"]);
    await click(byText(root, "button", "ชาย"));
    expect(rows(root)).toEqual(["b"]);
    const { root: none } = await drawPicker({ voices: [voice("c", { gender: "neutral" })] });
    await click(byText(none, "button", "หญิง"));
    expect(none.textContent).toContain("ไม่พบเสียงในหมวดนี้");
  });

  it("a voice picked but not yet confirmed is picked, the voice in use keeps its tag", async () => {
    const { root } = await drawPicker(
      { voices: [voice("a"), voice("b")] },
      { value: "a", inUse: "b" },
    );
    const row = (name: string) =>
      [...root.querySelectorAll(".vp-row")].find(
        (r) => r.querySelector(".vp-row__name")?.textContent?.trim() === name,
      )!;
    expect(row("a").querySelector<HTMLInputElement>("input[type=radio]")!.checked).toBe(true);
    expect(row("a").textContent).not.toContain("ใช้เสียงนี้อยู่");
    expect(row("b").textContent).toContain("ใช้เสียงนี้อยู่");
  });

  it.each([
    [
      "gender, age and accent",
      voice("v", { gender: "female", age: "middle_aged", accent: "thai", thaiVerified: true }),
      "elevenlabs",
      undefined,
      ["หญิง", "middle aged", "thai", "รองรับไทย"],
    ],
    [
      "a Gemini voice is recommended for Thai",
      voice("v", { gender: "male", description: "นุ่ม", thaiVerified: true }),
      "gemini",
      "th",
      ["ชาย", "นุ่ม", "แนะนำภาษาไทย"],
    ],
    [
      "no Thai mark for another language",
      voice("v", { gender: "other", thaiVerified: true }),
      "elevenlabs",
      "en",
      ["other"],
    ],
    [
      "a clone is the user's own",
      voice("v", { category: "cloned" }),
      "elevenlabs",
      null,
      ["เสียงโคลนของคุณ"],
    ],
    [
      "so is a professional one",
      voice("v", { category: "professional" }),
      "elevenlabs",
      null,
      ["เสียงโคลนของคุณ"],
    ],
  ] as const)("tags: %s", (_name, v, provider, language, tags) => {
    expect(voiceTags(v, provider, language)).toEqual(tags);
  });

  it("deletes a cloned voice after asking; a failure shows above the list", async () => {
    const voices = [voice("mine", { category: "cloned" }), voice("b")];
    const { shell, root } = await drawPicker({ voices });
    expect(root.querySelectorAll("[title='ลบเสียงโคลนนี้จาก ElevenLabs']")).toHaveLength(1);
    await click(root.querySelector("[title='ลบเสียงโคลนนี้จาก ElevenLabs']")!);
    await click(byText(root, "button", "ยกเลิก"));
    expect(shell.calls.some((c) => c.cmd === "voice_delete")).toBe(false);
    await click(root.querySelector("[title='ลบเสียงโคลนนี้จาก ElevenLabs']")!);
    await click(byText(root, "button", "ลบ"));
    await settle();
    expect(shell.calls.find((c) => c.cmd === "voice_delete")?.args).toEqual({ voiceId: "mine" });
    expect(rows(root)).toEqual(["b"]);

    const failing = await drawPicker({ voices, failDelete: true });
    await click(failing.root.querySelector("[title='ลบเสียงโคลนนี้จาก ElevenLabs']")!);
    await click(byText(failing.root, "button", "ลบ"));
    await settle();
    expect(failing.root.querySelector("[role=alert]")?.textContent).toBe("key ไม่ถูกต้อง");
    expect(rows(failing.root)).toEqual(["mine", "b"]);
  });

  it.each([
    ["with the user's own keys", { status: aiStatus("custom", true) }, {}, true],
    ["not through Rorov", { status: aiStatus("rorov", true) }, {}, false],
    ["not for Gemini voices", {}, { provider: "gemini" as const }, false],
    ["not when the screen says so", {}, { allowClone: false }, false],
  ])("cloning is offered %s", async (_name, backend, props, offered) => {
    const { root } = await drawPicker({ voices: [], ...backend }, props);
    const button = [...root.querySelectorAll("button")].find(
      (b) => b.textContent === "โคลนเสียงของคุณ",
    );
    expect(Boolean(button)).toBe(offered);
  });

  it("a preview plays through the shared player and stops on a second press", async () => {
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = () => Promise.resolve();
    try {
      const { shell, root } = await drawPicker(
        { voices: [voice("a", { name: "Malee" })] },
        {
          language: "th",
          previewText: "ทดสอบ",
        },
      );
      await click(root.querySelector("[aria-label='เล่นตัวอย่างเสียง Malee']")!);
      await settle();
      expect(shell.calls.find((c) => c.cmd === "voice_preview")?.args).toEqual({
        voiceId: "a",
        text: "ทดสอบ",
        modelId: null,
        provider: "elevenlabs",
        style: null,
        language: "th",
      });
      const stop = root.querySelector<HTMLButtonElement>("[aria-label='หยุดเล่นตัวอย่างเสียง Malee']");
      expect(stop).not.toBeNull();
      await click(stop!);
      expect(root.querySelector("[aria-label='เล่นตัวอย่างเสียง Malee']")).not.toBeNull();

      const failing = await drawPicker({
        voices: [voice("b", { name: "Somchai" })],
        failPreview: true,
      });
      await click(failing.root.querySelector("[aria-label='เล่นตัวอย่างเสียง Somchai']")!);
      await settle();
      expect(failing.root.querySelector("[role=alert]")?.textContent).toBe("ยังไม่มี ElevenLabs key");
    } finally {
      HTMLMediaElement.prototype.play = play;
    }
  });

  it("without an ElevenLabs key, cloning leads to the AI settings", async () => {
    const { root } = await drawPicker({ voices: [], status: aiStatus("custom", false) });
    await click(byText(root, "button", "โคลนเสียงของคุณ"));
    await settle();
    expect(root.querySelector("[data-testid=where]")?.textContent).toBe("/settings?section=ai");
    expect(document.querySelector("[role=dialog]")).toBeNull();
  });
});

// ---------------------------------------------------------------------------------------------
// The clone dialog

async function drawDialog(env = fakeEnv(), backend: Backend = { voices: [] }) {
  const shell = shellFor(backend);
  const cloned: Voice[] = [];
  const used: Voice[] = [];
  let open = true;
  const drawn = await draw(
    <CloneVoiceDialog
      open
      onClose={() => (open = false)}
      onCloned={(v) => cloned.push(v)}
      onUse={(v) => used.push(v)}
      env={env}
    />,
  );
  await settle();
  const dialog = () => document.querySelector<HTMLElement>("[role=dialog]")!;
  const button = (text: string) =>
    [...dialog().querySelectorAll<HTMLButtonElement>("button")].find(
      (b) => b.textContent?.trim() === text,
    )!;
  const record = async (sec: number) => {
    env.decoded.push(sec);
    await click(button(dialog().querySelector(".vc-takes") ? "อัดเทคต่อไป" : "เริ่มอัด"));
    await click(dialog().querySelector<HTMLButtonElement>(".btn-danger")!);
    await settle();
  };
  return { shell, env, drawn, dialog, button, record, cloned, used, isOpen: () => open };
}

describe("the clone dialog", () => {
  it.each([
    ["no microphone support", { mediaDevices: undefined }, "เครื่องนี้ยังเปิดไมโครโฟนในแอปไม่ได้"],
    [
      "a refused microphone",
      {
        mediaDevices: {
          getUserMedia: () => Promise.reject(new DOMException("denied", "NotAllowedError")),
          enumerateDevices: async () => [],
        },
      },
      "เปิดไมโครโฟนไม่ได้ อนุญาตให้แอปใช้ไมโครโฟนในการตั้งค่าเครื่อง",
    ],
  ])("%s is said, and recording cannot start", async (_name, overrides, text) => {
    const { dialog, button } = await drawDialog(fakeEnv(overrides));
    expect(dialog().querySelector("[role=alert]")?.textContent).toBe(text);
    expect(button("เริ่มอัด").disabled).toBe(true);
  });

  it("with no recorder at all, the dialog says it cannot record here", async () => {
    const { dialog, button } = await drawDialog(
      fakeEnv({ MediaRecorder: undefined, wavRecorder: undefined }),
    );
    await click(button("เริ่มอัด"));
    expect(dialog().querySelector("[role=alert]")?.textContent).toBe("เครื่องนี้ยังอัดเสียงในแอปไม่ได้");
    expect(dialog().querySelector(".vc-takes")).toBeNull();
  });

  it("takes of 40 s and 30 s may go on; one of 50 s may not", async () => {
    const { dialog, button, record } = await drawDialog();
    expect(dialog().textContent).toContain("ค่าเริ่มต้นของเครื่อง");
    expect(dialog().textContent).toContain("USB Mic");
    await record(50);
    expect(dialog().querySelector(".vc-counter")?.textContent).toBe("0:50 / 1:00–3:00");
    expect(dialog().textContent).toContain("ยังสั้นไป อัดรวมให้ได้อย่างน้อย 1 นาที");
    expect(button("ถัดไป").disabled).toBe(true);
    await click(dialog().querySelector("[aria-label='ลบเทค 1']")!);
    await record(40);
    await record(30);
    const takes = [...dialog().querySelectorAll(".vc-take__title")].map((t) => t.textContent);
    expect(takes).toEqual(["เทค 2", "เทค 3"]);
    expect(dialog().querySelector(".vc-counter")?.textContent).toBe("1:10 / 1:00–3:00");
    expect(dialog().textContent).toContain("ความยาวพอดี");
    expect(button("ถัดไป").disabled).toBe(false);
  });

  const cannotStart = fake<CaptureEnv["MediaRecorder"]>(
    class extends FakeRecorder {
      start() {
        throw new DOMException("The MediaRecorder is unsupported", "NotSupportedError");
      }
    },
  );

  it.each([
    ["the web view's recorder", fakeEnv(), "webm"],
    [
      "the page's own where the web view's cannot start",
      fakeEnv({ MediaRecorder: cannotStart }),
      "wav",
    ],
  ])("takes from %s go with their extension under the trimmed name", async (_name, env, ext) => {
    setConsent(true);
    const { shell, dialog, button, record, cloned, used, isOpen } = await drawDialog(env);
    await record(35);
    await record(35);
    await click(button("ถัดไป"));
    const name = dialog().querySelector<HTMLInputElement>("input:not([type])")!;
    expect(name.value).toBe("เสียงของฉัน");
    await typeInto(name, "  เสียงเล่าเรื่อง  ");
    expect(dialog().textContent).toContain("ส่ง 2 เทค (1:10) ไป ElevenLabs");
    expect(button("สร้างเสียง").disabled).toBe(true);
    await click(dialog().querySelector("input[type=checkbox]")!);
    await click(button("สร้างเสียง"));
    await settle();

    const sent = shell.calls.find((c) => c.cmd === "voice_clone")?.args;
    expect(sent).toEqual({
      name: "เสียงเล่าเรื่อง",
      samples: [
        { audioBase64: btoa("take"), ext },
        { audioBase64: btoa("take"), ext },
      ],
    });
    expect(dialog().textContent).toContain("สร้างเสียง เสียงเล่าเรื่อง แล้ว");
    expect(cloned.map((v) => v.id)).toEqual(["new-clone"]);
    const events = shell.calls
      .filter((c) => c.cmd === "analytics_track")
      .flatMap((c) => (c.args as { events: { name: string }[] }).events.map((e) => e.name));
    expect(events).toEqual(["voice_clone_start", "voice_clone_success"]);
    await click(button("ใช้เป็นเสียงของช่อง"));
    expect(used.map((v) => v.id)).toEqual(["new-clone"]);
    expect(isOpen()).toBe(false);
  });

  it("a failing clone shows the back end's words and reports its code", async () => {
    setConsent(true);
    const failure = { code: "forbidden", message: "แพ็กเกจ ElevenLabs นี้โคลนเสียงไม่ได้" };
    const { shell, dialog, button, record } = await drawDialog(fakeEnv(), {
      voices: [],
      failClone: failure,
    });
    await record(70);
    await click(button("ถัดไป"));
    await click(dialog().querySelector("input[type=checkbox]")!);
    await click(button("สร้างเสียง"));
    await settle();
    expect(dialog().querySelector("[role=alert]")?.textContent).toBe(failure.message);
    const fail = shell.calls
      .filter((c) => c.cmd === "analytics_track")
      .flatMap((c) => (c.args as { events: { name: string; params: unknown }[] }).events)
      .find((e) => e.name === "voice_clone_fail");
    expect(fail?.params).toMatchObject({ error_code: "forbidden" });
    // The takes are still there to try again.
    await click(button("ย้อนกลับ"));
    expect(dialog().querySelectorAll(".vc-take")).toHaveLength(1);
  });

  it("closing releases the microphone and the takes' URLs", async () => {
    const env = fakeEnv();
    const { drawn, record } = await drawDialog(env);
    await record(30);
    await drawn.unmount();
    expect(env.tracksStopped).toBe(1);
    expect(env.revoked).toEqual(["blob:take-1"]);
  });
});
