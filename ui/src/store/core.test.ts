import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { uninstallShell } from "../bridge/testing";
import { defaultChannel } from "../lib/project/defaults";
import { newProject } from "../lib/project/newProject";
import { SAMPLE_PROJECT_ID } from "../lib/project/sample";
import type { Channel, Project } from "../lib/project/types";
import { memoryBackend, shellBackend, type StoreBackend } from "./backends";
import { ProjectStore, SAMPLE_SEEDED_KEY } from "./core";
import { undoKeyAction } from "./keys";
import { LAST_EDIT_KEY, lastEditAt } from "./lastEdit";
import { FakeStoreShell } from "./testing";
import { savedClip } from "../lib/project/records.test-util";

const channel = (id: string): Channel =>
  defaultChannel(id, `ช่อง ${id}`, "ช", ["#000000", "#111111"]);
const project = (id: string, channelId = "ch-a", title = `งาน ${id}`) =>
  newProject(channel(channelId), id, "script", title);

/** A memory back end that already holds a channel list and projects. */
function seededMemory(channels: Channel[], projects: Project[], map = new Map<string, string>()) {
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels, activeChannelId: channels[0]?.id ?? "" },
    }),
  );
  projects.forEach((p, i) =>
    map.set(
      `zorvik.project.${p.id}`,
      JSON.stringify({ schemaVersion: 4, savedAt: 10 + i, data: p }),
    ),
  );
  return map;
}

/** Counts and optionally fails the back end's writes (and its deletions, as a switch). */
function spyBackend(inner: StoreBackend) {
  const writes: string[] = [];
  const failNext = { count: 0 };
  const failDeletes = { on: false };
  const backend: StoreBackend = {
    kind: inner.kind,
    load: () => inner.load(),
    async saveChannels(version, data) {
      writes.push("channels");
      if (failNext.count > 0) {
        failNext.count -= 1;
        throw new Error("ดิสก์เต็ม");
      }
      return inner.saveChannels(version, data);
    },
    async saveProject(id, version, data) {
      writes.push(id);
      if (failNext.count > 0) {
        failNext.count -= 1;
        throw new Error("ดิสก์เต็ม");
      }
      return inner.saveProject(id, version, data);
    },
    async deleteProject(id) {
      writes.push(`delete:${id}`);
      if (failDeletes.on) throw new Error("Command store_delete_project not found");
      return inner.deleteProject(id);
    },
    projectDir: (id) => inner.projectDir(id),
  };
  return { backend, writes, failNext, failDeletes };
}

async function started(options: ConstructorParameters<typeof ProjectStore>[0]) {
  const store = new ProjectStore({ inShell: false, storage: null, ...options });
  await store.start();
  return store;
}

let stores: ProjectStore[] = [];
async function make(options: ConstructorParameters<typeof ProjectStore>[0]) {
  const store = await started(options);
  stores.push(store);
  return store;
}

beforeEach(() => localStorage.clear());
afterEach(async () => {
  vi.useRealTimers();
  await Promise.all(stores.map((s) => s.stop()));
  stores = [];
  uninstallShell();
});

describe("load", () => {
  it("refuses a project from a newer version and loads the others", async () => {
    const shell = new FakeStoreShell().install();
    shell.channels = {
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel("ch-a")], activeChannelId: "ch-a" },
    };
    shell.projects.set("p-new", { schemaVersion: 5, savedAt: 3, data: project("p-new") });
    shell.projects.set("p-ok", { schemaVersion: 4, savedAt: 2, data: project("p-ok") });
    const store = await make({ backend: shellBackend(), inShell: true, storage: localStorage });

    expect(store.state.projects.map((p) => p.id)).toEqual(["p-ok"]);
    expect(store.persist).toMatchObject({
      status: "idle",
      readOnly: false,
      loadErrors: [{ id: "p-new", message: "ไฟล์นี้มาจากแอปเวอร์ชันใหม่กว่า (schema 5) อัปเดตแอปก่อนเปิด" }],
    });
    // After a load error the once-only sample is not added (nor its flag set).
    expect(localStorage.getItem(SAMPLE_SEEDED_KEY)).toBeNull();
    expect(lastEditAt()).toBeGreaterThanOrEqual(3);
    expect(await store.projectDir("p-ok")).toBe("/data/projects/p-ok");
    expect(shell.writes("store_project_dir")).toHaveLength(0);
  });

  it("migrates a bare version-0 channel list with the first channel active", async () => {
    const map = new Map([["zorvik.channels", JSON.stringify([channel("ch-x"), channel("ch-y")])]]);
    const store = await make({ backend: memoryBackend(map) });
    expect(store.state.activeChannelId).toBe("ch-x");
    expect(store.state.channels.map((c) => c.id)).toEqual(["ch-x", "ch-y"]);
  });

  it("seeds the sample on the first desktop run and writes it", async () => {
    const shell = new FakeStoreShell().install();
    const store = await make({ backend: shellBackend(), inShell: true, storage: localStorage });
    expect(store.state.activeChannelId).toBe("sample-cafe");
    expect(store.state.projects.map((p) => p.id)).toEqual([SAMPLE_PROJECT_ID]);
    expect(shell.channels?.schemaVersion).toBe(4);
    expect(shell.projects.get(SAMPLE_PROJECT_ID)?.schemaVersion).toBe(4);
    expect(localStorage.getItem(SAMPLE_SEEDED_KEY)).toBe("1");
  });

  it("adds the sample project to an empty list only once per installation", async () => {
    const map = seededMemory([channel("ch-a")], []);
    const spy = spyBackend(memoryBackend(map));
    const first = await make({ backend: spy.backend, inShell: true, storage: localStorage });
    expect(first.state.projects.map((p) => p.id)).toEqual([SAMPLE_PROJECT_ID]);
    expect(first.state.projects[0].channelId).toBe("ch-a");
    await first.flush();
    expect(spy.writes).toEqual([SAMPLE_PROJECT_ID]);

    map.delete(`zorvik.project.${SAMPLE_PROJECT_ID}`);
    const second = await make({
      backend: memoryBackend(map),
      inShell: true,
      storage: localStorage,
    });
    expect(second.state.projects).toEqual([]);
  });

  it("seeds the demo outside the app and drops (and deletes) empty drafts", async () => {
    const demo = await make({ backend: memoryBackend() });
    expect(demo.state.channels).toHaveLength(3);
    expect(demo.state.projects).toHaveLength(5);

    const draft = newProject(channel("ch-a"), "p-draft", "script");
    const spy = spyBackend(
      memoryBackend(seededMemory([channel("ch-a")], [draft, project("p-kept")])),
    );
    const store = await make({ backend: spy.backend });
    expect(store.state.projects.map((p) => p.id)).toEqual(["p-kept"]);
    await store.flush();
    expect(spy.writes).toEqual(["delete:p-draft"]);
  });

  it("becomes read-only when the documents cannot be loaded, and writes nothing", async () => {
    const spy = spyBackend(memoryBackend(new Map([["zorvik.channels", "{broken"]])));
    const store = await make({ backend: spy.backend });
    expect(store.persist).toMatchObject({ status: "error", readOnly: true });
    expect(store.persist.error).toBeTruthy();
    expect(() => store.createProject("ch-a", "script")).toThrow();
    await store.flush();
    expect(spy.writes).toEqual([]);
  });
});

describe("the clip records at load", () => {
  it("writes a project saved by today's page back as it was read, and sets aside what fails", async () => {
    const saved = { ...project("p-1"), clips: [savedClip()] };
    const odd = { ...project("p-2"), clips: [{ ...savedClip(), finish: { logo: "yes" } }] };
    const map = seededMemory([channel("ch-a")], [saved, odd] as Project[]);
    const store = await make({ backend: memoryBackend(map) });

    const read = store.state.projects.find((p) => p.id === "p-2")!;
    expect(read.clips[0]!.finish).toEqual({});
    expect(read.clips[0]!.setAside).toEqual({ "finish.logo": "yes" });

    store.updateProject("p-1", (p) => ({ ...p, title: "ใหม่" }));
    await store.flush();
    const written = JSON.parse(map.get("zorvik.project.p-1")!).data;
    expect(JSON.stringify({ ...written, title: saved.title })).toBe(JSON.stringify(saved));
  });
});

describe("autosave", () => {
  it("writes a burst of edits once per delay and retries only the write that failed", async () => {
    vi.useFakeTimers();
    const spy = spyBackend(
      memoryBackend(seededMemory([channel("ch-a")], [project("p-1"), project("p-2")])),
    );
    const store = await make({ backend: spy.backend });
    const rename = (id: string, title: string) => store.updateProject(id, (p) => ({ ...p, title }));

    rename("p-1", "a");
    await vi.advanceTimersByTimeAsync(300);
    rename("p-1", "ab");
    await vi.advanceTimersByTimeAsync(300);
    rename("p-1", "abc");
    expect(store.persist.status).toBe("pending");
    await vi.advanceTimersByTimeAsync(599);
    expect(spy.writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(spy.writes).toEqual(["p-1"]);
    expect(store.persist.status).toBe("saved");

    spy.failNext.count = 1;
    rename("p-1", "x");
    rename("p-2", "y");
    await vi.advanceTimersByTimeAsync(600);
    expect(store.persist).toMatchObject({ status: "error", error: "ดิสก์เต็ม" });
    const [failed, written] = spy.writes.slice(1);
    expect([failed, written].sort()).toEqual(["p-1", "p-2"]);

    await store.flush();
    expect(spy.writes.slice(3)).toEqual([failed]);
    expect(store.persist.status).toBe("saved");
    expect(store.persist.error).toBeUndefined();
    expect(Number(localStorage.getItem(LAST_EDIT_KEY))).toBeGreaterThan(0);
  });

  it("writes an undo back to the last version a failed round left behind", async () => {
    const map = seededMemory([channel("ch-a")], [project("p-1")]);
    const spy = spyBackend(memoryBackend(map));
    const store = await make({ backend: spy.backend, autosaveMs: 60_000 });
    const stored = () => JSON.parse(map.get("zorvik.project.p-1") ?? "null")?.data?.title;
    const rename = (title: string) =>
      store.updateProject("p-1", (p) => ({ ...p, title }), { history: true });

    rename("ชื่อแรก");
    await store.flush();
    expect(stored()).toBe("ชื่อแรก");

    // An untouched new project is thrown away, and storage cannot delete it.
    spy.failDeletes.on = true;
    store.discardIfEmpty(store.createProject("ch-a", "script"));
    await store.flush();
    expect(store.persist.status).toBe("error");

    rename("ชื่อที่สอง");
    await store.flush();
    expect(stored()).toBe("ชื่อที่สอง");
    store.undo("p-1");
    expect(store.state.projects.find((p) => p.id === "p-1")?.title).toBe("ชื่อแรก");
    // What the window-close hook does.
    await store.flush();
    expect(stored()).toBe("ชื่อแรก");

    // A write that reports failure may still have landed: going back is written all the same.
    spy.failNext.count = 1;
    store.redo("p-1");
    await store.flush();
    store.undo("p-1");
    await store.flush();
    expect(spy.writes.filter((w) => w === "p-1")).toHaveLength(5);
    expect(stored()).toBe("ชื่อแรก");
  });

  it("saves on page hide", async () => {
    const spy = spyBackend(memoryBackend(seededMemory([channel("ch-a")], [project("p-1")])));
    const store = await make({ backend: spy.backend, autosaveMs: 60_000 });
    store.updateProject("p-1", (p) => ({ ...p, title: "z" }));
    window.dispatchEvent(new Event("pagehide"));
    await store.flush();
    expect(spy.writes).toEqual(["p-1"]);
  });
});

describe("projects and channels", () => {
  it("creates a project first in the list and reports it", async () => {
    const track = vi.fn();
    const store = await make({
      backend: memoryBackend(seededMemory([channel("ch-a")], [project("p-1")])),
      track,
    });
    const id = store.createProject("ch-a", "footage-vo");
    expect(id).toMatch(/^p-/);
    expect(store.state.projects[0].id).toBe(id);
    expect(track).toHaveBeenCalledWith("project_create", { mode: "footage-vo" });
    expect(store.requireProject(id).channel.id).toBe("ch-a");
    expect(() => store.requireProject("p-zzz")).toThrow("Project p-zzz not found");
  });

  it("reports the deletion of a project that was never saved", async () => {
    const spy = spyBackend(memoryBackend(seededMemory([channel("ch-a")], [])));
    const store = await make({ backend: spy.backend, autosaveMs: 60_000 });
    const id = store.createProject("ch-a", "script", "ชื่อจริง");
    store.deleteProject(id);
    expect(store.getView().deleteNotice).toMatchObject({ status: "deleting", label: "ชื่อจริง" });
    await vi.waitFor(() => expect(store.getView().deleteNotice?.status).toBe("done"));
    expect(store.getView().deleteNotice?.summary).toMatchObject({ count: 1, errors: [] });
    await store.flush();
    expect(spy.writes.filter((w) => w === `delete:${id}`)).toHaveLength(1);
    expect(spy.writes).not.toContain(id);
  });

  it("discards an untouched draft silently", async () => {
    const store = await make({ backend: memoryBackend(seededMemory([channel("ch-a")], [])) });
    const id = store.createProject("ch-a", "script");
    store.discardIfEmpty(id);
    expect(store.state.projects).toEqual([]);
    expect(store.getView().deleteNotice).toBeNull();
  });

  it("refuses to delete the last channel and deletes a channel's projects with a notice", async () => {
    const map = seededMemory([channel("ch-a"), channel("ch-b")], [project("p-b", "ch-b")]);
    const store = await make({ backend: memoryBackend(map) });
    expect(store.deleteChannel("ch-b")).toBe(false);
    expect(store.deleteChannel("ch-b", { mode: "delete" })).toBe(true);
    expect(store.state.projects).toEqual([]);
    await vi.waitFor(() => expect(store.getView().deleteNotice?.status).toBe("done"));
    expect(store.getView().deleteNotice?.label).toBe("1 โปรเจกต์ของช่อง ช่อง ch-b");
    expect(store.deleteChannel("ch-a")).toBe(false);
    expect(store.state.channels.map((c) => c.id)).toEqual(["ch-a"]);
  });

  it("adds a channel copied from the active one and makes it active", async () => {
    const store = await make({ backend: memoryBackend(seededMemory([channel("ch-a")], [])) });
    const id = store.addChannel({ name: "ช่องใหม่" });
    expect(store.state.activeChannelId).toBe(id);
    store.renameChannel(id, "  new   name ");
    expect(store.channelById(id)).toMatchObject({ name: "new name", initials: "NN" });
  });
});

describe("undo history", () => {
  async function storeWith(...projects: Project[]) {
    return make({
      backend: memoryBackend(seededMemory([channel("ch-a")], projects)),
      autosaveMs: 60_000,
    });
  }

  function typeInto(input: HTMLInputElement, value: string, apply: () => void) {
    input.value = value;
    const handler = () => apply();
    input.addEventListener("input", handler, { once: true });
    input.dispatchEvent(new Event("input", { bubbles: true }));
  }

  it("merges typing into one field and starts a new step after a focus change", async () => {
    const store = await storeWith(project("p-1"));
    const title = document.createElement("input");
    const topic = document.createElement("input");
    document.body.append(title, topic);
    const setTitle = (v: string) =>
      typeInto(title, v, () => store.updateProject("p-1", (p) => ({ ...p, title: v })));
    title.focus();
    setTitle("ก");
    setTitle("กา");
    setTitle("กาแ");
    expect(store.state.history["p-1"].undo).toHaveLength(1);

    topic.focus();
    typeInto(topic, "x", () =>
      store.updateProject("p-1", (p) => ({ ...p, brief: { ...p.brief, topic: "x" } })),
    );
    expect(store.state.history["p-1"].undo).toHaveLength(2);

    // Back in the first field after the focus moved: a new step.
    title.focus();
    setTitle("กาแฟ");
    expect(store.state.history["p-1"].undo).toHaveLength(3);

    store.undo("p-1");
    store.undo("p-1");
    store.undo("p-1");
    expect(store.state.projects[0]).toMatchObject({ title: "งาน p-1", brief: { topic: "" } });
    expect(store.state.history["p-1"].redo).toHaveLength(3);
    title.remove();
    topic.remove();
  });

  it("starts a new typing step after two seconds", async () => {
    let now = 1_000;
    const store = await make({
      backend: memoryBackend(seededMemory([channel("ch-a")], [project("p-1")])),
      autosaveMs: 60_000,
      now: () => now,
    });
    const input = document.createElement("input");
    document.body.append(input);
    const type = (v: string) =>
      typeInto(input, v, () => store.updateProject("p-1", (p) => ({ ...p, title: v })));
    type("a");
    now += 1_999;
    type("ab");
    expect(store.state.history["p-1"].undo).toHaveLength(1);
    now += 2_000;
    type("abc");
    expect(store.state.history["p-1"].undo).toHaveLength(2);
    input.remove();
  });

  it("records nothing outside user input unless asked, and never for history: false", async () => {
    const store = await storeWith(project("p-1"));
    store.updateProject("p-1", (p) => ({ ...p, title: "bg" }));
    store.updateProject("p-1", (p) => ({ ...p, title: "bg2" }), { history: false });
    expect(store.state.history["p-1"]).toBeUndefined();
    store.updateProject("p-1", (p) => ({ ...p, title: "ตั้งใจ" }), {
      history: true,
      label: "เปลี่ยนชื่อ",
      toast: true,
    });
    expect(store.state.undoToast).toMatchObject({ projectId: "p-1", label: "เปลี่ยนชื่อ" });
    // Bookkeeping alone is not a step.
    store.updateProject("p-1", (p) => ({ ...p, step: 3, updated: "เมื่อสักครู่" }), { history: true });
    expect(store.state.history["p-1"].undo).toHaveLength(1);
  });

  it("folds outside user input only on an explicit drop; undo clears the toast", async () => {
    const store = await storeWith(project("p-1"));
    store.updateProject("p-1", (p) => ({ ...p, title: "AI" }), {
      history: true,
      key: "ai",
      label: "AI ตั้งชื่อ",
      toast: true,
    });
    store.updateProject("p-1", (p) => ({ ...p, title: "AI 2" }), { fold: "ai" });
    expect(store.state.history["p-1"].undo).toHaveLength(1);
    store.updateProject("p-1", (p) => ({ ...p, title: "งาน p-1" }), { fold: "ai", drop: true });
    expect(store.state.history["p-1"].undo).toHaveLength(0);
    expect(store.state.undoToast).not.toBeNull();
    store.undo("p-1");
    expect(store.state.undoToast).toBeNull();
  });

  it("keeps a render added in the background when the user's edit is undone", async () => {
    const base = project("p-1");
    base.clips = [{ id: "c1", storyOptionId: "s", title: "คลิป", ratios: ["9:16"], scenes: [] }];
    const store = await storeWith(base);
    store.updateProject(
      "p-1",
      (p) => ({ ...p, clips: p.clips.map((c) => ({ ...c, title: "ใหม่" })) }),
      { history: true },
    );
    const render = {
      outPath: "/r.mp4",
      durationSec: 20,
      width: 1080,
      height: 1920,
      size: 1,
      captions: true,
    };
    store.updateProject(
      "p-1",
      (p) => ({ ...p, clips: p.clips.map((c) => ({ ...c, renders: { "9:16": render } })) }),
      { history: false },
    );
    store.undo("p-1");
    expect(store.state.projects[0].clips[0]).toMatchObject({
      title: "คลิป",
      renders: { "9:16": render },
    });
    store.redo("p-1");
    expect(store.state.projects[0].clips[0].title).toBe("ใหม่");
  });

  it("makes a scope one labelled step, or none when cancelled", async () => {
    const store = await storeWith(project("p-1"));
    const scope = store.openScope("p-1", "AI เขียนบท");
    store.updateProject("p-1", (p) => ({ ...p, title: "กำลังเขียน" }));
    store.updateProject("p-1", (p) => ({ ...p, brief: { ...p.brief, note: "ร่าง" } }), {
      history: true,
    });
    scope.commit((p) => ({ ...p, title: "เสร็จ" }));
    const history = store.state.history["p-1"].undo;
    expect(history).toHaveLength(1);
    expect(history[0]).toMatchObject({
      label: "AI เขียนบท",
      before: { title: "งาน p-1" },
      after: { title: "เสร็จ" },
    });
    expect(store.state.undoToast?.label).toBe("AI เขียนบท");

    const failed = store.openScope("p-1", "AI แก้บท");
    store.updateProject("p-1", (p) => ({ ...p, title: "กำลังแก้" }));
    failed.cancel((p) => ({ ...p, title: "เสร็จ" }));
    expect(store.state.history["p-1"].undo).toHaveLength(1);
    expect(store.state.projects[0].title).toBe("เสร็จ");
  });

  it("keeps the last 50 steps", async () => {
    const store = await storeWith(project("p-1"));
    for (let i = 0; i < 55; i += 1)
      store.updateProject("p-1", (p) => ({ ...p, title: `t${i}` }), { history: true });
    expect(store.state.history["p-1"].undo).toHaveLength(50);
    expect(store.state.history["p-1"].undo[0].before.title).toBe("t4");
  });
});

describe("undo keys", () => {
  const key = (init: KeyboardEventInit, target?: Element) => {
    const event = new KeyboardEvent("keydown", init);
    if (target) Object.defineProperty(event, "target", { value: target });
    return event;
  };

  it.each([
    [{ key: "z", code: "KeyZ", ctrlKey: true }, "undo"],
    [{ key: "Z", code: "KeyZ", metaKey: true, shiftKey: true }, "redo"],
    [{ key: "y", code: "KeyY", ctrlKey: true }, "redo"],
    [{ key: "ผ", code: "KeyZ", ctrlKey: true }, "undo"],
    [{ key: "Y", code: "KeyY", ctrlKey: true, shiftKey: true }, null],
    [{ key: "z", code: "KeyZ", ctrlKey: true, altKey: true }, null],
    [{ key: "z", code: "KeyZ" }, null],
  ] as const)("%o → %s", (init, action) => {
    expect(undoKeyAction(key(init))).toBe(action);
  });

  it("leaves text fields their own undo but not checkboxes", () => {
    const text = document.createElement("input");
    const box = document.createElement("input");
    box.type = "checkbox";
    const area = document.createElement("textarea");
    const ctrlZ = { key: "z", code: "KeyZ", ctrlKey: true };
    expect(undoKeyAction(key(ctrlZ, text))).toBeNull();
    expect(undoKeyAction(key(ctrlZ, area))).toBeNull();
    expect(undoKeyAction(key(ctrlZ, box))).toBe("undo");
  });
});
