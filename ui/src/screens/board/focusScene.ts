// Where the keyboard goes after an operation on a scene (a move, an add, a delete): into that
// scene's element, so a keyboard user keeps working where the change happened.

/**
 * Focuses `selector` inside the element marked `data-scene-id` = `sceneId`; when nothing matches
 * or the match is disabled, the scene's first text area or enabled button. False when the scene
 * is not on the page.
 */
export function focusScene(root: ParentNode, sceneId: string, selector?: string): boolean {
  const scene = [...root.querySelectorAll<HTMLElement>("[data-scene-id]")].find(
    (el) => el.dataset.sceneId === sceneId,
  );
  if (!scene) return false;
  const wanted = selector ? scene.querySelector<HTMLElement>(selector) : null;
  const usable = (el: HTMLElement | null): el is HTMLElement =>
    !!el && !(el as HTMLButtonElement).disabled;
  const target = usable(wanted)
    ? wanted
    : scene.querySelector<HTMLElement>("textarea:not([disabled]), button:not([disabled])");
  if (!target) return false;
  target.focus();
  return true;
}
