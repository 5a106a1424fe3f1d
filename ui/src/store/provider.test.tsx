import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { memoryBackend } from "./backends";
import { ProjectStore } from "./core";
import { StoreProvider, useStore } from "./provider";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement("div");
afterEach(() => {
  container.innerHTML = "";
});

function Titles() {
  const { state, createProject } = useStore();
  return (
    <button onClick={() => createProject(state.activeChannelId, "script", "จากปุ่ม")}>
      {state.projects.map((p) => p.title).join("|")}
    </button>
  );
}

describe("StoreProvider", () => {
  it("refuses use outside the provider", () => {
    const root = createRoot(container);
    const errors: unknown[] = [];
    const Boom = () => {
      try {
        useStore();
      } catch (error) {
        errors.push(error);
      }
      return null;
    };
    act(() => root.render(<Boom />));
    expect(String(errors[0])).toContain("useStore must be used inside <StoreProvider>");
    act(() => root.unmount());
  });

  it("renders the loaded documents and re-renders on edits", async () => {
    const store = new ProjectStore({ backend: memoryBackend(), inShell: false, storage: null });
    const root = createRoot(container);
    await act(async () => {
      root.render(
        <StoreProvider store={store} fallback={<p>กำลังโหลด</p>}>
          <Titles />
        </StoreProvider>,
      );
    });
    // The provider started the load; its promise settles once the documents are read.
    await act(() => store.start());
    const button = container.querySelector("button")!;
    expect(button.textContent).toContain("|");
    await act(async () => button.click());
    expect(container.querySelector("button")!.textContent!.startsWith("จากปุ่ม|")).toBe(true);
    expect(store.state.projects[0].title).toBe("จากปุ่ม");
    await act(async () => root.unmount());
  });
});
