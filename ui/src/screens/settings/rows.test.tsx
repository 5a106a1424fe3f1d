// The MCP switch and the storage move against a scripted shell, and the arithmetic of the
// section scroll and the move's bar.
import { afterEach, describe, expect, it } from "vitest";
import { FakeShell, uninstallShell, type RecordedCall } from "../../bridge/testing";
import { memoryBackend, StoreProvider } from "../../store";
import { byText, click, draw, type Drawn, findByText, settle } from "../../ui/testing";
import { CrashRow } from "./GeneralRows";
import { McpRow } from "./McpRow";
import { sectionScrollTop } from "./scroll";
import { StorageRow } from "./StorageRow";
import { movePercent } from "./storageMove";

let drawn: Drawn | undefined;

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  uninstallShell();
  document.body.innerHTML = "";
});

function shell(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const fake = new FakeShell({
    answer: (call: RecordedCall) => {
      const answer = answers[call.cmd];
      return answer ? answer(call.args as Record<string, unknown>) : null;
    },
  });
  return fake.install();
}

const status = (enabled: boolean, error: string | null = null) => ({
  enabled,
  running: enabled,
  port: 41234,
  error,
});

describe("MCP switch", () => {
  const cases: [string, number, boolean, string][] = [
    ["neither Claude application is installed", 0, false, "ไม่พบ Claude ในเครื่อง"],
    ["Claude Desktop is installed", 1, false, "เปิด Claude ใหม่"],
    ["Claude Code is installed", 0, true, "เปิด Claude ใหม่"],
  ];
  it.each(cases)("turned on while %s", async (_name, desktop, code, note) => {
    const fake = shell({
      mcp_status: () => status(false),
      mcp_set_enabled: ({ enabled }) => status(enabled as boolean),
      mcp_register_desktop: () => desktop,
      mcp_register_code: () => code,
    });
    drawn = await draw(<McpRow />);
    await settle();
    await click(drawn.container.querySelector("[role=switch]")!);
    await settle();
    expect(drawn.container.querySelector("[role=status]")?.textContent).toBe(note);
    expect(fake.calls.map((call) => call.cmd)).toEqual([
      "mcp_status",
      "mcp_set_enabled",
      "mcp_register_desktop",
      "mcp_register_code",
    ]);
  });

  it("shows a refused registration's reason, and the server's own error while on", async () => {
    shell({
      mcp_status: () => status(true, "พอร์ตถูกใช้อยู่"),
      mcp_set_enabled: ({ enabled }) => status(enabled as boolean),
      mcp_unregister_desktop: () => {
        throw "เขียนไฟล์ตั้งค่าของ Claude ไม่ได้";
      },
      mcp_unregister_code: () => true,
    });
    drawn = await draw(<McpRow />);
    await settle();
    expect(drawn.container.querySelector("[role=alert]")?.textContent).toBe("พอร์ตถูกใช้อยู่");
    await click(drawn.container.querySelector("[role=switch]")!);
    await settle();
    expect(drawn.container.querySelector("[role=alert]")?.textContent).toBe(
      "เขียนไฟล์ตั้งค่าของ Claude ไม่ได้",
    );
  });
});

describe("storage move", () => {
  const info = {
    root: "/home/u/.local/share/com.velquorin.zorvik/projects",
    isDefault: true,
    defaultRoot: "/home/u/.local/share/com.velquorin.zorvik/projects",
    exists: true,
    projects: 2,
    freeBytes: 5e9,
  };
  const plan = (enoughSpace: boolean) => ({
    target: "/media/usb/Zorvik",
    projects: 2,
    files: 10,
    bytes: 3e9,
    sameVolume: false,
    freeBytes: enoughSpace ? 9e9 : 1e9,
    neededBytes: 3.3e9,
    enoughSpace,
  });

  async function openDialog(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
    const fake = shell({
      storage_info: () => info,
      "plugin:dialog|open": () => "/media/usb",
      "plugin:event|listen": () => 7,
      ...answers,
    });
    drawn = await draw(
      <StoreProvider backend={memoryBackend()}>
        <StorageRow reloadPage={() => {}} />
      </StoreProvider>,
    );
    await click(await findByText(drawn.container, "button", "เปลี่ยน"));
    await settle();
    return fake;
  }

  it("does not move to a folder without enough space", async () => {
    const fake = await openDialog({ storage_plan: () => plan(false) });
    const move = byText(document.body, "button", "ย้ายที่เก็บ") as HTMLButtonElement;
    expect(move.disabled).toBe(true);
    expect(document.body.textContent).toContain("พื้นที่ว่างที่ใหม่ไม่พอ เลือกไดรฟ์อื่น หรือลบงานที่ไม่ใช้ก่อน");
    expect(fake.calls.find((call) => call.cmd === "storage_plan")?.args).toEqual({
      folder: "/media/usb",
    });
  });

  it("comes back to the confirmation after a failed move, offering another try", async () => {
    await openDialog({
      storage_plan: () => plan(true),
      storage_move: () => {
        throw "คัดลอกไฟล์ไม่ครบ";
      },
    });
    expect(document.body.textContent).toContain("ต้องใช้พื้นที่ 3.3 GB · ที่ใหม่ว่าง 9.0 GB");
    await click(byText(document.body, "button", "ย้ายที่เก็บ"));
    await settle();
    expect(document.body.querySelector("[role=dialog] [role=alert]")?.textContent).toBe(
      "ย้ายไม่สำเร็จ: คัดลอกไฟล์ไม่ครบ — งานทั้งหมดยังอยู่ที่เดิม",
    );
    byText(document.body, "button", "ลองอีกครั้ง");
    await click(byText(document.body, "button", "ยกเลิก"));
    expect(document.body.querySelector("[role=dialog]")).toBeNull();
  });

  it("moves back to the original folder, which the folder dialog can no longer pick", async () => {
    const fake = shell({
      storage_info: () => ({ ...info, root: "/media/usb/Zorvik", isDefault: false }),
      "plugin:event|listen": () => 7,
      storage_plan: () => ({ ...plan(true), target: info.defaultRoot }),
      storage_move: () => ({ root: info.defaultRoot, projects: 2, bytes: 3e9, leftovers: [] }),
    });
    drawn = await draw(
      <StoreProvider backend={memoryBackend()}>
        <StorageRow reloadPage={() => {}} />
      </StoreProvider>,
    );
    await click(await findByText(drawn.container, "button", "ย้ายกลับที่เดิม"));
    await settle();
    await click(byText(document.body, "button", "ย้ายที่เก็บ"));
    await settle();
    const folders = fake.calls
      .filter((call) => call.cmd === "storage_plan" || call.cmd === "storage_move")
      .map((call) => [call.cmd, call.args]);
    expect(folders).toEqual([
      ["storage_plan", { folder: info.defaultRoot }],
      ["storage_move", { folder: info.defaultRoot }],
    ]);
    expect(fake.calls.some((call) => call.cmd === "plugin:dialog|open")).toBe(false);
  });

  it("offers no way back while the projects are in the original folder", async () => {
    await openDialog({ storage_plan: () => plan(true) });
    const labels = [...document.body.querySelectorAll("button")].map((b) => b.textContent);
    expect(labels).toContain("เปลี่ยน");
    expect(labels).not.toContain("ย้ายกลับที่เดิม");
  });

  it("fills its bar by bytes, by files when no bytes are counted, and whole outside copying", () => {
    const at = (phase: string, doneBytes: number, totalBytes: number, doneFiles = 0, totalFiles = 0) =>
      movePercent({ phase, doneBytes, totalBytes, doneFiles, totalFiles }); // prettier-ignore
    expect(movePercent(null)).toBe(0);
    expect(at("copy", 1, 3)).toBe(33);
    expect(at("copy", 0, 0, 3, 4)).toBe(75);
    expect(at("copy", 5, 3)).toBe(100);
    expect(at("finish", 0, 3)).toBe(100);
    expect(at("cleanup", 0, 0)).toBe(100);
  });
});

describe("section scroll", () => {
  const facts = {
    elementTop: 700,
    areaTop: 60,
    scrollTop: 100,
    scrollHeight: 3000,
    clientHeight: 800,
  };
  it.each([
    ["the account section goes to the very top", "acc", facts, 0],
    ["a section lands 24 px below the top", "stt", facts, 716],
    ["never past the end", "gen", { ...facts, elementTop: 2900 }, 2200],
    ["a missing section does not scroll", "upd", null, null],
  ] as const)("%s", (_name, section, given, expected) => {
    expect(sectionScrollTop(section, given)).toBe(expected);
  }); // prettier-ignore
});

describe("crash reports switch", () => {
  it("says that switching on takes effect when the app starts again", async () => {
    let enabled = false;
    shell({
      crash_settings: () => ({ enabled, active: false, pending: 0 }),
      crash_set_enabled: (args) => {
        enabled = args.enabled === true;
        return { enabled, active: false, pending: 0 };
      },
    });
    drawn = await draw(<CrashRow />);
    await settle();
    const note = () => drawn!.container.querySelector("[role=status]")?.textContent ?? null;
    expect(note()).toBeNull();
    await click(drawn.container.querySelector("[role=switch], input[type=checkbox]")!);
    await settle();
    expect(note()).toBe("รายงานตอนแอปปิดตัวผิดปกติจะเริ่มทำงานเมื่อเปิดแอปใหม่");
  });
});
