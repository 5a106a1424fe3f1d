// The page stops scrolling while any panel is open. Panels nest, so the lock is counted: the
// page scrolls again only when the last panel has closed.

let locks = 0;
let savedOverflow = "";

/** Locks the page's scrolling; the answer unlocks (once, however often it is called). */
export function lockScroll(doc: Document = document): () => void {
  if (locks === 0) {
    savedOverflow = doc.body.style.overflow;
    doc.body.style.overflow = "hidden";
  }
  locks += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    locks -= 1;
    if (locks === 0) doc.body.style.overflow = savedOverflow;
  };
}

/** How many panels hold the lock now. */
export function scrollLockCount(): number {
  return locks;
}
