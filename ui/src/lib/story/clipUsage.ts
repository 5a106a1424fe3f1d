// The one rule of how a story concept uses the creator's clips, shared by the stories told with
// the creator's speech and the footage voice-over: a clip shown more than twice in a concept is a
// problem for the AI to fix, and a concept that leaves most of the clips it could show unused
// (clips skipped with a reason do not count) is asked for again, footage first.

export interface ClipUsage {
  /** The clips the concept could show: all but those it skipped with a reason. */
  open: string[];
  used: string[];
  unused: string[];
}

export function clipUsage(
  concept: { skippedClips?: readonly { clipId: string; reason: string }[] | undefined },
  shown: Iterable<string>,
  clipIds: readonly string[],
): ClipUsage {
  const skipped = new Set(
    (concept.skippedClips ?? []).filter((s) => s.reason.trim() !== "").map((s) => s.clipId),
  );
  const open = clipIds.filter((id) => !skipped.has(id));
  const used = new Set(shown);
  return {
    open,
    used: open.filter((id) => used.has(id)),
    unused: open.filter((id) => !used.has(id)),
  };
}

/** Whether a concept shows fewer than half of the two or more clips it could show. */
export const leavesMostUnused = ({ open, used }: ClipUsage): boolean =>
  open.length >= 2 && used.length < Math.ceil(open.length / 2);

/** Each clip a concept shows more than twice, as a problem of the concept at `at`. */
export function overusedClips(
  uses: ReadonlyMap<string, number>,
  at: string,
  noun: string,
): { at: string; problem: string }[] {
  return [...uses]
    .filter(([, n]) => n > 2)
    .map(([id, n]) => ({
      at,
      problem: `${noun} ${id} used ${n} times — use each clip at most 2 times, prefer other clips`,
    }));
}
