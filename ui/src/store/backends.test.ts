import { afterEach, describe, expect, it } from "vitest";
import { storeError as plainError } from "../bridge";
import { uninstallShell } from "../bridge/testing";
import { localBackend, memoryBackend, shellBackend } from "./backends";
import { FakeStoreShell } from "./testing";
import { emptyTrash, trashInfo } from "./trash";

afterEach(() => {
  uninstallShell();
  localStorage.clear();
});

describe("shell back end", () => {
  it("speaks the store commands with their argument names and reply shapes", async () => {
    const shell = new FakeStoreShell().install();
    shell.channels = { schemaVersion: 4, savedAt: 5, data: { channels: [], activeChannelId: "" } };
    shell.projects.set("p-a", { schemaVersion: 3, savedAt: 7, data: { id: "p-a" } });
    const backend = shellBackend();

    const loaded = await backend.load();
    expect(loaded).toEqual({
      channels: { schemaVersion: 4, data: { channels: [], activeChannelId: "" } },
      projects: [
        { id: "p-a", dir: "/data/projects/p-a", schemaVersion: 3, savedAt: 7, data: { id: "p-a" } },
      ],
      errors: [],
    });

    await backend.saveChannels(4, { channels: [], activeChannelId: "" });
    const reply = await backend.saveProject("p-b", 4, { id: "p-b" });
    expect(reply).toEqual({ savedAt: shell.clock, dir: "/data/projects/p-b" });
    expect((await backend.deleteProject("p-b")).deleted).toBe(true);
    expect(await backend.projectDir("p-c")).toBe("/data/projects/p-c");

    expect(shell.calls.map((call) => [call.cmd, call.args])).toEqual([
      ["store_read_channels", {}],
      ["store_list_projects", {}],
      ["store_write_channels", { schemaVersion: 4, data: { channels: [], activeChannelId: "" } }],
      ["store_write_project", { id: "p-b", schemaVersion: 4, data: { id: "p-b" } }],
      ["store_delete_project", { id: "p-b" }],
      ["store_project_dir", { id: "p-c" }],
    ]);
  });

  it("turns rejections into plain errors", async () => {
    const shell = new FakeStoreShell().install();
    shell.failures.set("store_write_project", ["กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่"]);
    await expect(shellBackend().saveProject("p-1", 4, {})).rejects.toThrow(
      "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่",
    );
    expect(plainError({ code: "x", message: "ข้อความ" }).message).toBe("ข้อความ");
    expect(plainError({ code: 1 }).message).toBe('{"code":1}');
  });

  it("asks for trash information with the kept ids, and answers null outside the app", async () => {
    expect(await trashInfo(["p-1"])).toBeNull();
    await expect(emptyTrash(["p-1"])).rejects.toThrow();
    const shell = new FakeStoreShell().install();
    expect(await trashInfo(["p-1"])).toMatchObject({ bytes: 10, entries: 1 });
    expect(await emptyTrash(["p-1"])).toMatchObject({ freedBytes: 10 });
    expect(shell.calls.map((c) => [c.cmd, c.args])).toEqual([
      ["store_trash_info", { keep: ["p-1"] }],
      ["store_empty_trash", { keep: ["p-1"] }],
    ]);
  });
});

describe("local-storage back end", () => {
  it("reads bare values as version 0, sorts projects newest first and reports broken keys", async () => {
    localStorage.setItem("zorvik.channels", JSON.stringify([{ id: "a" }]));
    localStorage.setItem(
      "zorvik.project.p-old",
      JSON.stringify({ schemaVersion: 4, savedAt: 1, data: { id: "p-old" } }),
    );
    localStorage.setItem(
      "zorvik.project.p-new",
      JSON.stringify({ schemaVersion: 4, savedAt: 9, data: { id: "p-new" } }),
    );
    localStorage.setItem("zorvik.project.p-bad", "{not json");
    const loaded = await localBackend().load();
    expect(loaded.channels).toEqual({ schemaVersion: 0, data: [{ id: "a" }] });
    expect(loaded.projects.map((p) => p.id)).toEqual(["p-new", "p-old"]);
    expect(loaded.errors.map((e) => e.id)).toEqual(["p-bad"]);
  });

  it("fails the load when the channel key cannot be read", async () => {
    localStorage.setItem("zorvik.channels", "{oops");
    await expect(localBackend().load()).rejects.toThrow();
  });

  it("reports a deletion with twice the stored length", async () => {
    const map = new Map<string, string>();
    const backend = memoryBackend(map);
    await backend.saveProject("p-1", 4, { id: "p-1" });
    const stored = map.get("zorvik.project.p-1")!;
    expect(await backend.deleteProject("p-1")).toEqual({
      deleted: true,
      freedBytes: stored.length * 2,
      files: 1,
      cancelledJobs: 0,
      sharedRemoved: [],
      sharedKept: 0,
      leftovers: [],
    });
    expect((await backend.deleteProject("p-1")).deleted).toBe(false);
    expect(await backend.projectDir("p-1")).toBeNull();
  });
});
