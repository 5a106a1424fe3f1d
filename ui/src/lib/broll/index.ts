// B-roll layers over speech: the clip's entries, their layouts and speeds, and the edit list's
// b-roll overlays with warnings and credits.
export * from "./layers";
