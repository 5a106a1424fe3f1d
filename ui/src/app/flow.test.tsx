import { afterEach, describe, expect, it } from "vitest";
import { filesDevFlags } from "../bridge";
import { fakeModel } from "../bridge/fakeModel.test-util";
import { uninstallShell } from "../bridge/testing";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip } from "../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../store";
import { draw, type Drawn, settle } from "../ui/testing";
import { FlowProvider, type FlowValue, useFlow } from "./flow";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  uninstallShell();
});

function Probe({ seen }: { seen: (flow: FlowValue) => void }) {
  seen(useFlow());
  return null;
}

describe("the flow context", () => {
  it("fails outside its provider with its own message", async () => {
    const errors: unknown[] = [];
    const swallow = (event: ErrorEvent) => {
      errors.push(event.error);
      event.preventDefault();
    };
    window.addEventListener("error", swallow);
    try {
      drawn = await draw(<Probe seen={() => undefined} />).catch((error: unknown) => {
        errors.push(error);
        return undefined;
      });
    } finally {
      window.removeEventListener("error", swallow);
    }
    expect(String(errors[0])).toContain("useFlow must be used inside <FlowProvider>");
  });

  // The first call loads the operations' module graph, which takes a while on a busy machine.
  it(
    "loads the operations with the first call and shows their jobs",
    { timeout: 30_000 },
    async () => {
      const channel = sampleChannel();
      const map = new Map<string, string>();
      map.set(
        "zorvik.channels",
        JSON.stringify({
          schemaVersion: 4,
          savedAt: 1,
          data: { channels: [channel], activeChannelId: channel.id },
        }),
      );
      const project = newProject(channel, "p1", "footage", "ทดสอบ");
      map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: project }));
      const store = new ProjectStore({
        backend: memoryBackend(map),
        inShell: false,
        storage: null,
      });
      await store.start();
      let flow: FlowValue | undefined;
      drawn = await draw(
        <StoreProvider store={store}>
          <FlowProvider>
            <Probe seen={(value) => (flow = value)} />
          </FlowProvider>
        </StoreProvider>,
      );
      expect(flow?.jobs).toEqual({});
      await flow!.importPaths("p1", ["/clips/a.mp4"]);
      await settle();
      const jobs = Object.values(flow!.jobs).filter((job) => job.kind === "import");
      expect(jobs.map((job) => [job.kind, job.status])).toEqual([["import", "done"]]);
      expect(store.state.projects[0].footage.map((item) => item.name)).toEqual(["a.mp4"]);
      flow!.dismiss(jobs[0].id);
      await settle();
      expect(flow!.jobs[jobs[0].id]).toBeUndefined();
    },
  );

  it(
    "forwards the grouped operations member by member and says when the stub answers",
    { timeout: 30_000 },
    async () => {
      fakeModel([], { stubLlm: true });
      const channel = sampleChannel();
      const map = new Map<string, string>();
      map.set(
        "zorvik.channels",
        JSON.stringify({
          schemaVersion: 4,
          savedAt: 1,
          data: { channels: [channel], activeChannelId: channel.id },
        }),
      );
      const clip = { id: "c1", storyOptionId: "o1", title: "กาแฟ", ratios: ["9:16"], scenes: [] };
      const project = { ...newProject(channel, "p1", "footage", "ทดสอบ"), clips: [clip as Clip] };
      map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: project }));
      const store = new ProjectStore({ backend: memoryBackend(map), inShell: true, storage: null });
      await store.start();
      let flow: FlowValue | undefined;
      drawn = await draw(
        <StoreProvider store={store}>
          <FlowProvider>
            <Probe seen={(value) => (flow = value)} />
          </FlowProvider>
        </StoreProvider>,
      );
      await filesDevFlags();
      await settle();
      expect(flow!.stub).toBe(true);
      expect(flow!.revisePlans).toEqual({});

      await flow!.tightness.set("p1", "c1", { level: 4 }, "ระดับ 4");
      expect(store.state.projects[0]!.clips[0]!.tightness).toEqual({ level: 4 });
      expect(store.state.history.p1?.undo.map((step) => step.label)).toEqual(["ระดับ 4"]);
      await expect(flow!.revise.discard("p1", "c1")).resolves.toBeUndefined();
    },
  );
});
