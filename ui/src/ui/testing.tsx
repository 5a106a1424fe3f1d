// Drawing components into a jsdom document, for tests.
import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { loadsPending } from "./pendingLoads";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/**
 * Runs a step inside `act`, then, when what it drew started loading a screen's chunk, waits for
 * the screen as the user would: a test looks at the screen, not at its loading line.
 */
async function acted(step: () => unknown): Promise<void> {
  await act(async () => {
    await step();
  });
  for (let loading = loadsPending(); loading; loading = loadsPending()) {
    const pending = loading;
    await act(async () => {
      await pending;
    });
  }
}

export interface Drawn {
  container: HTMLElement;
  rerender(ui: ReactNode): Promise<void>;
  unmount(): Promise<void>;
}

export async function draw(ui: ReactNode): Promise<Drawn> {
  const container = document.createElement("div");
  document.body.append(container);
  let root: Root | undefined;
  await acted(() => {
    root = createRoot(container);
    root.render(ui);
  });
  return {
    container,
    rerender: (next) => acted(() => root?.render(next)),
    unmount: async () => {
      await acted(() => root?.unmount());
      container.remove();
    },
  };
}

/** Lets pending effects, promises and timers of `ms` run inside `act`. */
export async function settle(ms = 0): Promise<void> {
  await acted(() => new Promise((resolve) => setTimeout(resolve, ms)));
}

/** Types into a React-controlled input the way a user does. */
export async function typeInto(input: HTMLInputElement, value: string): Promise<void> {
  await acted(() => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
    setter?.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

export async function click(element: Element): Promise<void> {
  await acted(() => {
    (element as HTMLElement).click();
  });
}

export async function press(
  target: EventTarget,
  key: string,
  init: KeyboardEventInit = {},
): Promise<KeyboardEvent> {
  const event = new KeyboardEvent("keydown", {
    key,
    code: /^[a-z]$/i.test(key) ? `Key${key.toUpperCase()}` : key,
    bubbles: true,
    cancelable: true,
    ...init,
  });
  await acted(() => {
    target.dispatchEvent(event);
  });
  return event;
}

export function byText(root: ParentNode, selector: string, text: string): HTMLElement {
  const found = [...root.querySelectorAll<HTMLElement>(selector)].find(
    (element) => element.textContent?.trim() === text,
  );
  if (!found) throw new Error(`no ${selector} reading "${text}"`);
  return found;
}

/** `byText` once the element is there: pending loads (the store's, lazily loaded answers) settle
 * in turn until it is, for at most `rounds` turns. */
export async function findByText(
  root: ParentNode,
  selector: string,
  text: string,
  rounds = 50,
): Promise<HTMLElement> {
  for (let round = 0; ; round++) {
    try {
      return byText(root, selector, text);
    } catch (missing) {
      if (round >= rounds) throw missing;
      await settle();
    }
  }
}
