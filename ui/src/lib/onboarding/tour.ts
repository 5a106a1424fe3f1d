// The guided tour: the stops it walks through the sample project, one list per kind of start, and
// where on each page its spotlight looks.
import { SAMPLE_PROJECT_ID } from "../project/sampleIds";
import type { WizardStep } from "../project/types";
import { thOnboarding } from "../../i18n/thOnboarding";
import type { FlowMode } from "./state";

export type TourKind = "footage" | "idea" | "longform";

export interface TourStop {
  id: string;
  step: WizardStep;
  title: string;
  text: string;
  /** Where the spotlight may land, best first; the first that exists wins. */
  targets: string[];
}

const S = thOnboarding.tour.stops;

const STORY_TARGETS = ["#main article.card .grid", "#main article.card"];
const BOARD_TARGETS = [
  '#main ol[aria-label="ฉากเสียงพากย์"] > li',
  '#main [aria-label="เสียงพากย์และภาพ"]',
];

/** Every stop ends with the step's own anchor and the navigation's link to the step. */
function stop(id: keyof typeof S, step: WizardStep, targets: string[] = []): TourStop {
  return {
    id,
    step,
    ...S[id],
    targets: [
      ...targets,
      `#main [data-coach="${step}"]`,
      `a[href$="/project/${SAMPLE_PROJECT_ID}/${step}"]`,
    ],
  };
}

const STOPS = {
  footageClip: stop("footageClip", "footage"),
  storyChoice: stop("storyChoice", "story", STORY_TARGETS),
  storyboard: stop("storyboard", "storyboard", BOARD_TARGETS),
  finish: stop("finish", "finish", ['#main section[aria-label="ตัวอย่างทั้งคลิป"]']),
  render: stop("render", "render", [
    '#main section[aria-label="คลิปที่ได้"] video',
    '#main section[aria-label="คลิปที่ได้"]',
  ]),
  export: stop("export", "export"),
  ideaScript: stop("ideaScript", "storyboard", BOARD_TARGETS),
  ideaVoice: stop("ideaVoice", "storyboard", [
    '#main [aria-label="สร้างเสียงฉาก 1"]',
    ...BOARD_TARGETS,
  ]),
  longClip: stop("longClip", "footage"),
  highlights: stop("highlights", "story", STORY_TARGETS),
};

export const TOURS: Readonly<Record<TourKind, readonly TourStop[]>> = {
  footage: [
    STOPS.footageClip,
    STOPS.storyChoice,
    STOPS.storyboard,
    STOPS.finish,
    STOPS.render,
    STOPS.export,
  ],
  idea: [STOPS.ideaScript, STOPS.ideaVoice, STOPS.finish, STOPS.render, STOPS.export],
  longform: [STOPS.longClip, STOPS.highlights, STOPS.storyboard, STOPS.render, STOPS.export],
};

export function tourKind(mode: FlowMode): TourKind {
  if (mode === "longform") return "longform";
  if (mode === "voiceover" || mode === "script" || mode === "pasted-script") return "idea";
  return "footage";
}

export function tourStops(mode: FlowMode): readonly TourStop[] {
  return TOURS[tourKind(mode)];
}

export function stopPath(stop: TourStop): string {
  return `/project/${SAMPLE_PROJECT_ID}/${stop.step}`;
}
