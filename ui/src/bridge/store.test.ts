import { afterEach, describe, expect, it } from "vitest";
import {
  storeDeleteProject,
  storeListProjects,
  storeReadChannels,
  storeWriteProject,
} from "./store";
import { FakeStoreShell, uninstallShell } from "./testing";

afterEach(() => uninstallShell());

/** A store shell whose next reply to `cmd` is `reply`, whatever its shape. */
function answering(cmd: string, reply: unknown): FakeStoreShell {
  const shell = new FakeStoreShell().install();
  const answer = shell.answer;
  shell.answer = (call) => (call.cmd === cmd ? reply : answer(call));
  return shell;
}

describe("store replies the store reads itself", () => {
  it("keeps the readable projects of a listing and lists the others among its errors", async () => {
    const good = { id: "p-a", dir: "/d/p-a", schemaVersion: 4, savedAt: 7, data: { id: "p-a" } };
    answering("store_list_projects", {
      projects: [good, { id: "p-b", dir: "/d/p-b", data: {} }, "broken"],
      errors: [{ id: "p-c", message: "อ่านไม่ได้" }],
    });
    expect(await storeListProjects()).toEqual({
      projects: [good],
      errors: [
        { id: "p-c", message: "อ่านไม่ได้" },
        { id: "p-b", message: "ไฟล์โปรเจกต์ไม่ถูกต้อง" },
        { id: "", message: "ไฟล์โปรเจกต์ไม่ถูกต้อง" },
      ],
    });
  });

  it.each([
    ["a listing without its lists", "store_list_projects", { projects: [] }, "ไฟล์โปรเจกต์ไม่ถูกต้อง"],
    [
      "a channel document without its version",
      "store_read_channels",
      { data: [] },
      "ไฟล์ช่องไม่ถูกต้อง",
    ],
    [
      "a deletion report of another shape",
      "store_delete_project",
      { deleted: true },
      "ข้อมูลที่ได้จากแอปไม่ถูกต้อง ลองใหม่อีกครั้ง",
    ],
  ] as const)("fails %s with the store's text", async (_name, cmd, reply, text) => {
    answering(cmd, reply);
    const call =
      cmd === "store_list_projects"
        ? storeListProjects()
        : cmd === "store_read_channels"
          ? storeReadChannels()
          : storeDeleteProject("p-1");
    await expect(call).rejects.toThrow(text);
  });

  it("counts a write as done when its reply cannot be read", async () => {
    answering("store_write_project", { savedAt: "soon" });
    expect(await storeWriteProject("p-1", 4, {})).toEqual({});
    uninstallShell();
    const shell = new FakeStoreShell().install();
    expect(await storeWriteProject("p-2", 4, {})).toEqual({
      savedAt: shell.clock,
      dir: "/data/projects/p-2",
    });
  });
});
