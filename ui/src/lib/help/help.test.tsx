// The help system: where tooltips and the step menu go, which addresses the opener opens and
// how, its offline notice, the info tooltip's ways to open and close, and the step menu's keys.
import { act } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FakeShell, uninstallShell, type RecordedCall } from "../../bridge/testing";
import { InfoTip } from "../../screens/help/InfoTip";
import { StepHelpMenu } from "../../screens/help/StepHelpMenu";
import { onboardingSnapshot, resetOnboardingMemory } from "../onboarding/state";
import { byText, click, draw, type Drawn, press, settle } from "../../ui/testing";
import { openHelp } from "./open";
import { placeStepMenu, placeTooltip } from "./placement";
import { chatUrl } from "./site";

describe("placement", () => {
  const viewport = { width: 1000, height: 700 };
  const at = (left: number, top: number) => ({ left, top, width: 20, height: 20 });

  it.each([
    ["room above: above, centred", at(500, 300), { left: 460, top: 234, side: "above" }],
    ["near the top edge: below", at(500, 10), { left: 460, top: 36, side: "below" }],
    ["near the left edge: kept 8 px in", at(0, 300), { left: 8, top: 234, side: "above" }],
    ["near the right edge", at(990, 300), { left: 892, top: 234, side: "above" }],
  ])("tooltip %s", (_name, button, expected) => {
    expect(placeTooltip(button, 100, 60, viewport)).toEqual(expected);
  });

  it.each([
    // A button 20 px into a main area that starts at 240 px: the tip stays right of the navigation.
    ["kept inside its area across", at(250, 300), {}, { left: 248, top: 234, side: "above" }],
    ["below when above covers an error line", at(500, 300), { avoid: [{ left: 300, top: 250, width: 400, height: 24 }] }, { left: 460, top: 326, side: "below" }],
    ["above still when both sides cover one", at(500, 300), { avoid: [{ left: 0, top: 200, width: 1000, height: 300 }] }, { left: 460, top: 234, side: "above" }],
    ["above still when below has no room", at(500, 660), { avoid: [{ left: 300, top: 620, width: 400, height: 24 }] }, { left: 460, top: 594, side: "above" }],
  ])("tooltip %s", (_name, button, keep, expected) => {
    expect(placeTooltip(button, 100, 60, viewport, { across: { left: 240, right: 1000 }, ...keep })).toEqual(expected);
  }); // prettier-ignore

  it("starts the step menu of a button at the right edge of a 1000 px window at 712 px", () => {
    expect(placeStepMenu(at(980, 40), 1000)).toEqual({ left: 712, top: 66 });
    expect(placeStepMenu(at(2, 40), 1000).left).toBe(8);
  });
});

describe("chat address", () => {
  it.each([
    ["0.1.45", "Mozilla/5.0 (Macintosh; Intel Mac OS X)", "v=0.1.45&os=mac"],
    ["1.0.0-beta+7", "Mozilla/5.0 (Windows NT 10.0)", "v=1.0.0-beta%2B7&os=windows"],
    ["1.0 <script>", "Mozilla/5.0 (X11; Linux)", "os=other"],
    [null, "", "os=other"],
  ])("version %s", (version, agent, query) => {
    expect(chatUrl(version, agent)).toBe(`https://zorvik.app/chat?${query}`);
  });
});

class HelpShell extends FakeShell {
  helpFailure: unknown = null;
  browserFails = false;
  constructor() {
    super();
    this.answer = (call: RecordedCall) => {
      if (call.cmd === "help_window_open" && this.helpFailure) throw this.helpFailure;
      if (call.cmd === "plugin:opener|open_url" && this.browserFails) throw "no browser";
      return null;
    };
  }
  opened(cmd: string) {
    return this.calls.filter((c) => c.cmd === cmd).map((c) => (c.args as { url: string }).url);
  }
}

let shell: HelpShell;
let drawn: Drawn | undefined;

beforeEach(() => {
  shell = new HelpShell().install();
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  document.querySelector(".help-offline")?.remove();
  uninstallShell();
});

describe("help opener", () => {
  const page = "https://zorvik.app/help/step-story.html";

  it("opens nothing on another origin, over plain http or with a user name", async () => {
    for (const url of [
      "https://evil.test/help/",
      "http://zorvik.app/help/",
      "https://zorvik.app.evil.test/help/",
      "https://user@zorvik.app/help/",
    ]) {
      await openHelp(url);
    }
    expect(shell.calls).toEqual([]);
  });

  it("opens the help window, and falls back to the browser when it cannot open", async () => {
    await openHelp(page);
    expect(shell.opened("help_window_open")).toEqual([page]);
    shell.helpFailure = "url not allowed";
    await openHelp(page);
    expect(shell.opened("plugin:opener|open_url")).toEqual([page]);
    expect(document.querySelector(".help-offline")).toBeNull();
  });

  it("says once that the browser did not open, however often it fails", async () => {
    shell.helpFailure = "url not allowed";
    shell.browserFails = true;
    await openHelp(page);
    await openHelp(page);
    const notices = [...document.querySelectorAll("[role=status]")];
    expect(notices.map((notice) => notice.textContent)).toEqual([
      "เปิดเบราว์เซอร์ไม่ได้ ตรวจอินเทอร์เน็ตแล้วลองอีกครั้ง",
    ]);
    notices[0].remove();
  });

  it("shows the offline notice, whose browser button opens the same page", async () => {
    shell.helpFailure = { code: "internal", message: "help page offline" };
    await openHelp(page, "chat");
    const notice = document.querySelector<HTMLElement>("[role=alertdialog]")!;
    expect(notice.getAttribute("aria-label")).toBe("เชื่อมต่อไม่ได้");
    expect(shell.opened("plugin:opener|open_url")).toEqual([]);
    await click(byText(notice, "button", "เปิดในเบราว์เซอร์"));
    await settle();
    expect(document.querySelector(".help-offline")).toBeNull();
    expect(shell.opened("plugin:opener|open_url")).toEqual([page]);

    // Trying again while still offline brings it back; a window that opens takes it away.
    await openHelp(page);
    await click(byText(document.querySelector(".help-offline")!, "button", "ลองอีกครั้ง"));
    await settle();
    expect(document.querySelector(".help-offline")).not.toBeNull();
    shell.helpFailure = null;
    await openHelp(page);
    expect(document.querySelector(".help-offline")).toBeNull();
  });
});

describe("info tooltip", () => {
  const pointer = (element: Element, type: string) =>
    act(async () => void element.dispatchEvent(new Event(type, { bubbles: true })));
  const tip = () => document.querySelector("[role=tooltip]");

  it("opens on hover and keyboard focus, stays after a click, closes on Escape and blur", async () => {
    drawn = await draw(<InfoTip text="คำอธิบาย" />);
    const button = drawn.container.querySelector("button")!;
    expect(button.getAttribute("aria-label")).toBe("ข้อมูลเพิ่มเติม");

    await pointer(button, "pointerover");
    expect(tip()?.textContent).toBe("คำอธิบาย");
    await pointer(button, "pointerout");
    expect(tip()).toBeNull();

    // A mouse press: its focus does not open; the click pins the tooltip past the pointer leaving.
    await pointer(button, "pointerdown");
    await act(async () => button.focus());
    expect(tip()).toBeNull();
    await click(button);
    await pointer(button, "pointerout");
    expect(tip()).not.toBeNull();
    await click(button);
    expect(tip()).toBeNull();

    await act(async () => button.blur());
    await act(async () => button.focus());
    expect(tip()).not.toBeNull();
    await press(button, "Escape");
    expect(tip()).toBeNull();
    await act(async () => button.blur());
    await act(async () => button.focus());
    await act(async () => button.blur());
    expect(tip()).toBeNull();

    // A press dragged off the button, with no focus nor click after it: the keyboard's next
    // focus opens the tooltip.
    await pointer(button, "pointerdown");
    await pointer(button, "pointerout");
    await act(async () => button.focus());
    expect(tip()).not.toBeNull();
  });
});

describe("step help menu", () => {
  const items = () => [...document.querySelectorAll<HTMLElement>("[role=menuitem]")];

  it("is not drawn away from a step without a help page", async () => {
    drawn = await draw(
      <MemoryRouter initialEntries={["/settings"]}>
        <StepHelpMenu />
      </MemoryRouter>,
    );
    expect(drawn.container.querySelector("button")).toBeNull();
  });

  it("explains the step's term, moves with the arrows and opens the step's manual", async () => {
    drawn = await draw(
      <MemoryRouter initialEntries={["/project/p1/story"]}>
        <StepHelpMenu />
      </MemoryRouter>,
    );
    const button = drawn.container.querySelector("button")!;
    await click(button);
    expect(document.querySelector("[role=menu]")?.textContent).toContain(
      "Hook · ประโยค 3 วินาทีแรกที่ทำให้คนหยุดดู",
    );
    const [first] = items();
    expect(document.activeElement).toBe(first);
    await press(first, "ArrowUp");
    expect(document.activeElement).toBe(items().at(-1));
    await press(document.activeElement!, "ArrowDown");
    expect(document.activeElement).toBe(first);
    await press(first, "End");
    await press(document.activeElement!, "Home");
    expect(document.activeElement).toBe(first);
    await press(first, "Escape");
    expect(document.querySelector("[role=menu]")).toBeNull();
    expect(document.activeElement).toBe(button);

    await click(button);
    await press(items()[0], "Tab");
    expect(document.querySelector("[role=menu]")).toBeNull();

    // The step's hint again: the coach mark of the story step is asked for.
    resetOnboardingMemory();
    await click(button);
    await click(byText(document.body, "[role=menuitem]", "แนะนำขั้นนี้อีกครั้ง"));
    expect(onboardingSnapshot().coach).toBe("story");

    await click(button);
    await click(byText(document.body, "[role=menuitem]", "คู่มือขั้นนี้"));
    await settle();
    expect(shell.opened("help_window_open")).toEqual(["https://zorvik.app/help/step-story.html"]);
  });

  it.each([
    ["story", "Hook คืออะไร", "ประโยค 3 วินาทีแรกที่ทำให้คนหยุดดู"],
    ["storyboard", "Storyboard คืออะไร", "ลำดับฉากของคลิป: แต่ละฉากใช้ช่วงไหนของคลิป พูดอะไร ขึ้นจออะไร"],
    ["finish", "คำเด่น คืออะไร", "Keyword pop-up: คำสำคัญตัวใหญ่เด้งขึ้นกลางจอตอนพูดถึง"],
    ["footage", null, null],
  ])("on the %s step the term's info button is %s", async (step, label, text) => {
    drawn = await draw(
      <MemoryRouter initialEntries={[`/project/p1/${step}`]}>
        <StepHelpMenu />
      </MemoryRouter>,
    );
    await click(drawn.container.querySelector("button")!);
    const tips = document.querySelectorAll("[role=menu] .info-tip__button");
    if (!label) {
      expect(tips).toHaveLength(0);
      return;
    }
    expect([...tips].map((tip) => tip.getAttribute("aria-label"))).toEqual([label]);
    await click(tips[0]);
    expect(document.querySelector("[role=tooltip]")?.textContent).toBe(text);
  });

  it("closes the term's tooltip before the menu, and a press in the menu keeps the menu", async () => {
    drawn = await draw(
      <MemoryRouter initialEntries={["/project/p1/story"]}>
        <StepHelpMenu />
      </MemoryRouter>,
    );
    const button = drawn.container.querySelector("button")!;
    const menu = () => document.querySelector("[role=menu]");
    const tip = () => document.querySelector("[role=tooltip]");
    const info = () => menu()!.querySelector<HTMLElement>(".info-tip__button")!;

    // Escape on the open tooltip closes it alone; the next Escape closes the menu.
    await click(button);
    await click(info());
    await act(async () => info().focus());
    expect(tip()).not.toBeNull();
    const first = await press(info(), "Escape");
    expect(first.defaultPrevented).toBe(true);
    expect(tip()).toBeNull();
    expect(menu()).not.toBeNull();
    await press(info(), "Escape");
    expect(menu()).toBeNull();
    expect(document.activeElement).toBe(button);

    // The arrows still walk the menu's items from the term's button.
    await click(button);
    await click(info());
    await act(async () => info().focus());
    await press(info(), "ArrowDown");
    expect(document.activeElement).toBe(items()[0]);
    expect(tip()).toBeNull();

    // A press elsewhere in the menu closes the tooltip and keeps the menu; one outside both.
    await click(info());
    expect(tip()).not.toBeNull();
    await act(async () => void menu()!.dispatchEvent(new Event("pointerdown", { bubbles: true })));
    expect(tip()).toBeNull();
    expect(menu()).not.toBeNull();
    await act(
      async () => void document.body.dispatchEvent(new Event("pointerdown", { bubbles: true })),
    );
    expect(menu()).toBeNull();
  });
});
