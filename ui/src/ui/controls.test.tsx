import { afterEach, describe, expect, it, vi } from "vitest";
import { act, useState } from "react";
import { ColorSwatches } from "./ColorSwatches";
import { DropdownMenu } from "./DropdownMenu";
import { OverlayPanel } from "./OverlayPanel";
import { scrollLockCount } from "./scrollLock";
import { byText, click, draw, press, typeInto } from "./testing";
import { TimeField } from "./TimeField";

afterEach(() => {
  document.body.innerHTML = "";
  document.body.style.overflow = "";
  vi.useRealTimers();
});

function Panels({
  onCloseOuter,
  onCloseInner,
}: {
  onCloseOuter: () => void;
  onCloseInner: () => void;
}) {
  const [outer, setOuter] = useState(true);
  const [inner, setInner] = useState(true);
  return (
    <>
      <button type="button" id="opener">
        opener
      </button>
      <OverlayPanel
        open={outer}
        onClose={() => {
          onCloseOuter();
          setOuter(false);
        }}
        title="นอก"
      >
        <input id="outer-name" defaultValue="ชื่อ" />
      </OverlayPanel>
      <OverlayPanel
        open={inner}
        variant="modal"
        onClose={() => {
          onCloseInner();
          setInner(false);
        }}
        title="ใน"
      >
        <button type="button" id="first">
          หนึ่ง
        </button>
        <button type="button" id="last">
          สอง
        </button>
      </OverlayPanel>
    </>
  );
}

describe("overlay panel", () => {
  it("counts the scroll lock, closes only the topmost on Escape and keeps Tab inside", async () => {
    const onCloseOuter = vi.fn();
    const onCloseInner = vi.fn();
    const drawn = await draw(<Panels onCloseOuter={onCloseOuter} onCloseInner={onCloseInner} />);
    expect(scrollLockCount()).toBe(2);
    expect(document.body.style.overflow).toBe("hidden");

    const inner = document.querySelectorAll<HTMLElement>('[role="dialog"]')[1];
    expect(document.activeElement?.id).toBe("first");
    const last = inner.querySelector<HTMLElement>("#last")!;
    last.focus();
    const tab = await press(last, "Tab");
    expect(tab.defaultPrevented).toBe(true);
    // Round to the panel's first focusable element: its close button.
    expect(document.activeElement).toBe(inner.querySelector(".ov-close"));
    expect(document.activeElement?.getAttribute("aria-label")).toBe("ปิด");
    const back = await press(document.activeElement!, "Tab", { shiftKey: true });
    expect(back.defaultPrevented).toBe(true);
    expect(document.activeElement?.id).toBe("last");

    await press(document.activeElement!, "Escape");
    expect(onCloseInner).toHaveBeenCalledTimes(1);
    expect(onCloseOuter).not.toHaveBeenCalled();
    expect(scrollLockCount()).toBe(1);
    expect(document.body.style.overflow).toBe("hidden");

    await press(document.body, "Escape");
    expect(onCloseOuter).toHaveBeenCalledTimes(1);
    expect(scrollLockCount()).toBe(0);
    expect(document.body.style.overflow).toBe("");
    await drawn.unmount();
  });

  it("selects the text of the first field and gives the focus back on closing", async () => {
    function One() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            เปิด
          </button>
          <OverlayPanel open={open} onClose={() => setOpen(false)} title="แผง">
            <input defaultValue="ชื่อเดิม" />
          </OverlayPanel>
        </>
      );
    }
    const drawn = await draw(<One />);
    const opener = byText(drawn.container, "button", "เปิด");
    opener.focus();
    await click(opener);
    const input = document.querySelector<HTMLInputElement>(".ov-body input")!;
    expect(document.activeElement).toBe(input);
    expect(input.selectionEnd! - input.selectionStart!).toBe("ชื่อเดิม".length);
    await click(document.querySelector(".ov-backdrop")!.parentElement!.querySelector(".ov-close")!);
    expect(document.activeElement).toBe(opener);
    await drawn.unmount();
  });

  it("keeps Shift+Tab inside when the panel itself holds the focus", async () => {
    const drawn = await draw(
      <OverlayPanel open onClose={() => {}} title="ว่าง">
        <p>ไม่มีอะไรให้กด</p>
      </OverlayPanel>,
    );
    const panel = document.querySelector<HTMLElement>('[role="dialog"]')!;
    expect(document.activeElement).toBe(panel);
    const back = await press(panel, "Tab", { shiftKey: true });
    expect(back.defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(panel.querySelector(".ov-close"));
    await drawn.unmount();
  });
});

describe("colour swatches", () => {
  it("applies a typed colour in its full form and shows the same colour typed short as such", async () => {
    const onChange = vi.fn();
    const drawn = await draw(<ColorSwatches value="#FFFFFF" onChange={onChange} label="สี" />);
    const field = drawn.container.querySelector<HTMLInputElement>(".swatch-input")!;
    await typeInto(field, "fff");
    await press(field, "Enter");
    expect(onChange).not.toHaveBeenCalled();
    expect(field.value).toBe("#FFFFFF");
    await typeInto(field, "0af");
    await press(field, "Enter");
    expect(onChange).toHaveBeenCalledWith("#00AAFF");
    await drawn.unmount();
  });
});

describe("drop-down menu", () => {
  it("opens with ArrowDown, skips disabled items, and gives focus back on Escape", async () => {
    const chosen: string[] = [];
    const drawn = await draw(
      <DropdownMenu
        label="ตัวเลือกเพิ่มเติม"
        items={[
          { id: "a", label: "หนึ่ง", onSelect: () => chosen.push("a") },
          { id: "b", label: "สอง", disabled: true, onSelect: () => chosen.push("b") },
          {
            id: "c",
            label: "สาม",
            checked: true,
            keepOpen: true,
            onSelect: () => chosen.push("c"),
          },
        ]}
      />,
    );
    const button = drawn.container.querySelector("button")!;
    button.focus();
    await press(button, "ArrowDown");
    const menu = document.querySelector('[role="menu"]')!;
    expect(document.activeElement?.textContent).toBe("หนึ่ง");
    await press(document.activeElement!, "ArrowDown");
    expect(document.activeElement?.textContent).toBe("สาม");
    expect(document.activeElement?.getAttribute("role")).toBe("menuitemcheckbox");
    await click(document.activeElement!);
    expect(chosen).toEqual(["c"]);
    expect(document.querySelector('[role="menu"]')).toBe(menu);
    await press(document.activeElement!, "Home");
    expect(document.activeElement?.textContent).toBe("หนึ่ง");
    await press(document.activeElement!, "Escape");
    expect(document.querySelector('[role="menu"]')).toBeNull();
    expect(document.activeElement).toBe(button);

    await click(button);
    await click(byText(document.body, '[role="menuitem"]', "สอง"));
    expect(chosen).toEqual(["c"]);
    await click(byText(document.body, '[role="menuitem"]', "หนึ่ง"));
    expect(chosen).toEqual(["c", "a"]);
    expect(document.querySelector('[role="menu"]')).toBeNull();
    await drawn.unmount();
  });

  it("closes on Escape even when every item is disabled", async () => {
    const drawn = await draw(
      <DropdownMenu
        label="ตัวเลือกเพิ่มเติม"
        items={[
          { id: "undo", label: "เลิกทำ", disabled: true },
          { id: "redo", label: "ทำซ้ำ", disabled: true },
        ]}
      />,
    );
    const button = drawn.container.querySelector("button")!;
    await click(button);
    const menu = document.querySelector('[role="menu"]')!;
    expect(document.activeElement).toBe(menu);
    await press(document.activeElement!, "ArrowDown");
    expect(document.activeElement).toBe(menu);
    await press(document.activeElement!, "Escape");
    expect(document.querySelector('[role="menu"]')).toBeNull();
    expect(document.activeElement).toBe(button);
    await drawn.unmount();
  });
});

describe("time field", () => {
  it("applies typed times on Enter, restores on Escape and repeats a held step button", async () => {
    vi.useFakeTimers();
    let value = 10;
    const onChange = vi.fn((next: number) => {
      value = next;
    });
    const field = () => (
      <TimeField label="เริ่ม" value={value} onChange={onChange} min={0} max={120} />
    );
    const drawn = await draw(field());
    const input = drawn.container.querySelector<HTMLInputElement>("input")!;
    expect(input.value).toBe("10.0");

    await typeInto(input, "1:05,26");
    await press(input, "Enter");
    expect(onChange).toHaveBeenLastCalledWith(65.3);
    await drawn.rerender(field());
    expect(input.value).toBe("1:05.3");

    await typeInto(input, "ไม่ใช่เวลา");
    await press(input, "Escape");
    expect(input.value).toBe("1:05.3");

    await press(input, "ArrowUp", { shiftKey: true });
    expect(onChange).toHaveBeenLastCalledWith(66.3);
    await drawn.rerender(field());

    onChange.mockClear();
    const plus = drawn.container.querySelector<HTMLButtonElement>(
      'button[aria-label="เริ่ม · เพิ่ม"]',
    )!;
    await act(async () => {
      plus.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, button: 0 }));
      vi.advanceTimersByTime(400 + 70 * 3);
      plus.dispatchEvent(new MouseEvent("pointerup", { bubbles: true }));
      vi.advanceTimersByTime(1000);
    });
    expect(onChange).toHaveBeenCalledTimes(4);
    expect(value).toBe(66.7);
    await drawn.unmount();
  });
});
