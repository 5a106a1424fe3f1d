import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { HashRouter, useLocation } from "react-router";
import { resetRorovMock, uninstallShell } from "../../bridge/testing";
import { draw, settle } from "../../ui/testing";
import { AccountChip } from "./AccountChip";
import { AccountProvider } from "./AccountProvider";
import { OPEN_SIGN_IN_EVENT } from "../../lib/account/state";
import { resetWelcomeMemory } from "../../lib/account/welcome";

function Where() {
  return <output data-testid="where">{useLocation().pathname + useLocation().search}</output>;
}

/** Lets promises and the dialog's chunk load until the page shows the text (or gives up). */
async function until(check: () => boolean): Promise<void> {
  for (let round = 0; round < 50 && !check(); round += 1) await settle(10);
}
const shows = (text: string) => () => document.body.textContent?.includes(text) === true;

const buttons = () => [...document.querySelectorAll("button")];
const byText = (text: string) => buttons().find((b) => b.textContent?.includes(text));

describe("account provider", () => {
  beforeEach(() => {
    localStorage.clear();
    resetWelcomeMemory();
    window.location.hash = "#/";
  });
  afterEach(() => {
    uninstallShell();
    resetRorovMock();
    document.body.innerHTML = "";
  });

  const app = (mode = "rorov") => (
    <HashRouter>
      <AccountProvider aiMode={async () => mode}>
        <AccountChip variant="side" />
        <Where />
      </AccountProvider>
    </HashRouter>
  );

  it("welcomes a signed-out Rorov user once; skipping leads to the AI settings", async () => {
    const first = await draw(app());
    await until(shows("ยินดีต้อนรับสู่ Zorvik"));
    expect(document.body.textContent).toContain("ยินดีต้อนรับสู่ Zorvik");
    expect(byText("เข้าสู่ระบบ")).toBeDefined();
    await settle();
    byText("ใช้งานโดยไม่ล็อกอิน")!.click();
    await settle();
    expect(document.body.textContent).not.toContain("ยินดีต้อนรับสู่ Zorvik");
    expect(document.querySelector("[data-testid=where]")?.textContent).toBe("/settings?section=ai");
    await first.unmount();

    resetWelcomeMemory();
    await draw(app());
    await settle();
    expect(document.body.textContent).not.toContain("ยินดีต้อนรับสู่ Zorvik");

    window.dispatchEvent(new Event(OPEN_SIGN_IN_EVENT));
    await until(shows("เข้าสู่ระบบ Zorvik"));
    expect(document.body.textContent).toContain("เข้าสู่ระบบ Zorvik");
    expect(byText("ไว้ทีหลัง")).toBeDefined();
  });

  it("shows no welcome outside the Rorov mode", async () => {
    await draw(app("custom"));
    await until(shows("ด้วยบัญชี Google"));
    await settle(50);
    expect(document.body.textContent).not.toContain("ยินดีต้อนรับสู่ Zorvik");
    expect(byText("ด้วยบัญชี Google")).toBeDefined();
  });
});
