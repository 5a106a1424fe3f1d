import { afterEach, describe, expect, it, vi } from "vitest";
import { installFieldEditKeys } from "./fieldEditKeys";

afterEach(() => {
  document.body.innerHTML = "";
});

function focusOn(html: string): HTMLElement {
  document.body.innerHTML = html;
  const element = document.body.firstElementChild as HTMLElement;
  element.focus();
  return element;
}

describe("a text field's own undo keys", () => {
  it.each([
    ["Ctrl+Z in a text input", '<input value="x">', { code: "KeyZ", ctrlKey: true }, "undo"],
    [
      "Ctrl+Shift+Z in a text area",
      "<textarea></textarea>",
      { code: "KeyZ", ctrlKey: true, shiftKey: true },
      "redo",
    ],
    ["Ctrl+Y in a search box", '<input type="search">', { code: "KeyY", ctrlKey: true }, "redo"],
    [
      "Cmd+Z with a Thai layout (key ผ)",
      "<input>",
      { code: "KeyZ", key: "ผ", metaKey: true },
      "undo",
    ],
    [
      "Ctrl+Z on a button is the project's",
      "<button>b</button>",
      { code: "KeyZ", ctrlKey: true },
      null,
    ],
    [
      "Ctrl+Z on a checkbox is the project's",
      '<input type="checkbox">',
      { code: "KeyZ", ctrlKey: true },
      null,
    ],
    [
      "a select has no typing to undo",
      "<select><option>a</option></select>",
      { code: "KeyZ", ctrlKey: true },
      null,
    ],
    ["Alt held is something else", "<input>", { code: "KeyZ", ctrlKey: true, altKey: true }, null],
    ["Ctrl+Shift+Y is not redo", "<input>", { code: "KeyY", ctrlKey: true, shiftKey: true }, null],
    ["plain Z is typing", "<input>", { code: "KeyZ" }, null],
  ] as const)("%s", (_name, html, keys, expected) => {
    const execCommand = vi.fn(() => true);
    const uninstall = installFieldEditKeys(window, { execCommand });
    const element = focusOn(html);
    const event = new KeyboardEvent("keydown", {
      key: "z",
      ...keys,
      bubbles: true,
      cancelable: true,
    });
    element.dispatchEvent(event);
    uninstall();
    expect(execCommand.mock.calls).toEqual(expected ? [[expected]] : []);
    expect(event.defaultPrevented).toBe(expected !== null);
  });

  it("leaves a key that another handler already took", () => {
    const execCommand = vi.fn(() => true);
    const uninstall = installFieldEditKeys(window, { execCommand });
    const element = focusOn("<input>");
    element.addEventListener("keydown", (event) => event.preventDefault());
    element.dispatchEvent(
      new KeyboardEvent("keydown", {
        key: "z",
        code: "KeyZ",
        ctrlKey: true,
        bubbles: true,
        cancelable: true,
      }),
    );
    uninstall();
    expect(execCommand).not.toHaveBeenCalled();
  });
});
