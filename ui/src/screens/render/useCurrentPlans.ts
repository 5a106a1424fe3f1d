// What each size of a clip would render with now, and whether a kept render still matches it.
import { useEffect, useMemo, useState } from "react";
import { finishKey } from "../../lib/finish";
import { currentSettingsKey, outputPlan, type OutputPlan } from "../../lib/output";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { renderIsStale } from "./renderRules";

/** What each size would render with now; its key is null while part of it is a guess. */
export function useCurrentPlans(project: Project, channel: Channel, clip: Clip, ratios: Ratio[]) {
  const [plans, setPlans] = useState<
    Partial<Record<Ratio, { key: string | null; plan: OutputPlan } | null>>
  >({});
  const exportJson = JSON.stringify([channel.style?.export, clip.export, ratios]);
  useEffect(() => {
    let live = true;
    void Promise.all(
      ratios.map(async (ratio) => {
        const plan = await outputPlan(project, channel, clip, ratio).catch(() => null);
        if (!plan) return [ratio, null] as const;
        return [ratio, { key: currentSettingsKey(plan), plan }] as const;
      }),
    ).then((entries) => live && setPlans(Object.fromEntries(entries)));
    return () => {
      live = false;
    };
    // The plan follows the file settings and the sizes only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [exportJson]);
  return plans;
}

/** Per size: whether its render was made before the settings or the decoration last changed. */
export function useStaleRatios(
  project: Project,
  channel: Channel,
  clip: Clip,
  ratios: Ratio[],
): Partial<Record<Ratio, boolean>> {
  const plans = useCurrentPlans(project, channel, clip, ratios);
  const decoration = useMemo(() => finishKey(channel, clip), [channel, clip]);
  const out: Partial<Record<Ratio, boolean>> = {};
  for (const ratio of ratios) {
    out[ratio] = renderIsStale(clip.renders?.[ratio], {
      settingsKey: plans[ratio]?.key,
      finishKey: decoration,
    });
  }
  return out;
}
