// A project's pages wait for its folder to be opened to the page's pictures, once per project.
import { afterEach, describe, expect, it } from "vitest";
import { FakeShell, uninstallShell } from "../bridge/testing";
import { draw, settle, type Drawn } from "../ui/testing";
import { useProjectMediaOpen } from "./projectMedia";

let drawn: Drawn[] = [];
afterEach(async () => {
  for (const one of drawn) await one.unmount();
  drawn = [];
  uninstallShell();
});

const folderOf = async (id: string) => `/data/projects/${id}`;

function Probe({ id }: { id: string }) {
  return <output>{useProjectMediaOpen(id, folderOf) ? "open" : "waiting"}</output>;
}

async function mount(id: string): Promise<Drawn> {
  const one = await draw(<Probe id={id} />);
  drawn.push(one);
  return one;
}

describe("a project's pictures", () => {
  it("are drawn once the project's folder is open, and at once when it was opened before", async () => {
    let answer!: () => void;
    const shell = new FakeShell({
      answer: ({ cmd }) =>
        cmd === "media_allow_project"
          ? new Promise<null>((done) => (answer = () => done(null)))
          : null,
    });
    shell.install();
    const first = await mount("p-open");
    await settle(10);
    expect(first.container.textContent).toBe("waiting");
    answer();
    await settle(10);
    expect(first.container.textContent).toBe("open");

    const again = await mount("p-open");
    expect(again.container.textContent).toBe("open");
    expect(shell.calls.filter((call) => call.cmd === "media_allow_project")).toEqual([
      expect.objectContaining({ args: { projectDir: "/data/projects/p-open" } }),
    ]);
  });

  it("do not hold the pages when the folder cannot be opened, and the next visit asks again", async () => {
    const shell = new FakeShell({
      answer: ({ cmd }) => {
        if (cmd === "media_allow_project") throw { code: "not_found", message: "ไม่พบโฟลเดอร์" };
        return null;
      },
    });
    shell.install();
    const first = await mount("p-failed");
    await settle(10);
    expect(first.container.textContent).toBe("open");
    await first.unmount();
    drawn = [];
    await mount("p-failed");
    await settle(10);
    expect(shell.calls.filter((call) => call.cmd === "media_allow_project")).toHaveLength(2);
  });

  it("are drawn at once outside the app", async () => {
    const page = await mount("p-mock");
    expect(page.container.textContent).toBe("open");
  });
});
