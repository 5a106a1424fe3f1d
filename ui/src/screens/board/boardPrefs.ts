// The storyboard's remembered view choices (word view, folded timeline, hidden suggestions),
// kept in the page's local storage per machine.
const PREF = "zorvik.pref.";

export function pref(key: string): boolean {
  try {
    return localStorage.getItem(PREF + key) === "1";
  } catch {
    return false;
  }
}
export function setPref(key: string, on: boolean): void {
  try {
    localStorage.setItem(PREF + key, on ? "1" : "0");
  } catch {
    // Preferences are a comfort; a full or blocked storage changes nothing else.
  }
}
