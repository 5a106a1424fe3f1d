// Open panels in the order they opened: only the topmost answers Escape.

const stack: symbol[] = [];

/** Registers a panel as the new topmost one; the answer removes it. */
export function pushOverlay(): { id: symbol; remove: () => void } {
  const id = Symbol("overlay");
  stack.push(id);
  return {
    id,
    remove: () => {
      const at = stack.indexOf(id);
      if (at >= 0) stack.splice(at, 1);
    },
  };
}

export function isTopOverlay(id: symbol): boolean {
  return stack.length > 0 && stack[stack.length - 1] === id;
}
