// Each forward of the flow context reaches the loaded operation of its own name, a grouped one
// the member of its own group, with the arguments it was given: the loaded operations here answer
// with the name they were called by.
import { afterEach, describe, expect, it, vi } from "vitest";
import { uninstallShell } from "../bridge/testing";
import { memoryBackend, ProjectStore, StoreProvider } from "../store";
import { draw, type Drawn } from "../ui/testing";
import { FlowProvider, type FlowValue, useFlow } from "./flow";

const GROUPS = new Set(["tightness", "revise"]);

/** Operations whose every member answers with its own name (and group) and its arguments. */
function echoing(group?: string): object {
  return new Proxy(
    {},
    {
      get: (_, name) => {
        // Not a thenable: the loaded operations are a promise's value.
        if (typeof name !== "string" || name === "then") return undefined;
        if (!group && GROUPS.has(name)) return echoing(name);
        return (...args: unknown[]) =>
          Promise.resolve([group ? `${group}.${name}` : name, ...args]);
      },
    },
  );
}

vi.mock("../flow/operations", () => ({ createFlowOperations: () => echoing() }));
vi.mock("../flow/voiceover", () => ({ createVoiceoverOperations: () => echoing() }));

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

const forwards = (operations: object, prefix = ""): [string, (...args: unknown[]) => unknown][] =>
  Object.entries(operations).flatMap(([name, value]) =>
    typeof value === "function"
      ? [[`${prefix}${name}`, value as (...args: unknown[]) => unknown]]
      : GROUPS.has(name) && typeof value === "object" && value !== null
        ? forwards(value, `${name}.`)
        : [],
  );

describe("the flow context's forwards", () => {
  it("each call the loaded operation of their own name", async () => {
    const store = new ProjectStore({
      backend: memoryBackend(new Map()),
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
    // The board's own functions are not forwards; its data is no operation and is passed over.
    const { voiceover, track: _track, cancel: _cancel, dismiss: _dismiss, ...rest } = flow!;
    const called = [...forwards(rest), ...forwards(voiceover)];
    for (const [name, forward] of called) {
      await expect(forward("p1", name), name).resolves.toEqual([name, "p1", name]);
    }
    expect(called.map(([name]) => name)).toEqual(
      expect.arrayContaining(["importPaths", "tightness.set", "revise.restore", "quickVideo"]),
    );
  });
});
