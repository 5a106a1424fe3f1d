import { beforeEach, describe, expect, it } from "vitest";
import { defaultChannel } from "../project/defaults";
import { newProject } from "../project/newProject";
import { SAMPLE_PROJECT_ID, sampleChannel, sampleProject } from "../project/sample";
import type { Channel, Project } from "../project/types";
import {
  applyForm,
  defaultForm,
  formFromChannel,
  hookSentence,
  missingText,
  previewTopic,
  targetChannel,
} from "./channelForm";
import { COACH_MARKS, findCoachTarget } from "./coach";
import { firstOnboardingState, isFreshInstallation } from "./fresh";
import { chosenKind } from "./kinds";
import { readMilestones, recordFirstExport } from "./milestones";
import { cardPlacement, coachPosition, spotlightBox } from "./placement";
import {
  dialogShown,
  finishedState,
  freshPendingState,
  onboardingSnapshot,
  parseOnboarding,
  readOnboarding,
  resetOnboardingMemory,
  setOnboarding,
} from "./state";
import { endTour, goToChapter, restartOnboarding, startTour } from "./flow";
import { TOURS, tourStops } from "./tour";

beforeEach(() => {
  localStorage.clear();
  resetOnboardingMemory();
});

const channel = (id: string, about: string): Channel => {
  const c = defaultChannel(id, "ช่อง", "ช", ["#111111", "#222222"]);
  c.profile.about = about;
  return c;
};

const project = (change: (p: Project) => void = () => undefined): Project => {
  const p = newProject(channel("ch-1", ""), "p-1", "script");
  change(p);
  return p;
};

describe("the fresh-installation rule", () => {
  const sample = sampleChannel();
  const cases: [string, Channel[], Project[], boolean][] = [
    ["no channel", [], [], true],
    [
      "the sample channel as shipped, with the sample project",
      [sample],
      [sampleProject(sample.id)],
      true,
    ],
    ["one channel with a blank description", [channel("ch-1", "  ")], [], true],
    ["one channel and an empty project", [channel("ch-1", "")], [project()], true],
    ["two channels", [sample, channel("ch-1", "")], [], false],
    ["one described channel", [channel("ch-1", "สอนทำอาหาร")], [], false],
    [
      "the sample channel with another description",
      [{ ...sample, id: sample.id, profile: { ...sample.profile, about: "ร้านของฉัน" } }],
      [],
      false,
    ],
    [
      "another channel carrying the sample's description",
      [{ ...channel("ch-1", sample.profile.about) }],
      [],
      false,
    ],
    [
      "a project with footage",
      [sample],
      [project((p) => (p.footage = sampleProject(sample.id).footage))],
      false,
    ],
    [
      "a project with clips",
      [sample],
      [project((p) => (p.clips = sampleProject(sample.id).clips))],
      false,
    ],
    [
      "a project with story options",
      [sample],
      [project((p) => (p.storyOptions = sampleProject(sample.id).storyOptions))],
      false,
    ],
    ["a project with a topic", [sample], [project((p) => (p.brief.topic = "กาแฟ"))], false],
    ["a project past its first step", [sample], [project((p) => (p.step = 2))], false],
  ];
  it.each(cases)("%s", (_, channels, projects, fresh) => {
    expect(isFreshInstallation(channels, projects)).toBe(fresh);
    expect(firstOnboardingState(channels, projects)).toEqual(
      fresh ? freshPendingState() : finishedState(),
    );
  });

  it("counts the sample project as untouched whatever it holds", () => {
    const full = sampleProject(sample.id);
    expect(full.id).toBe(SAMPLE_PROJECT_ID);
    expect(full.clips.length).toBeGreaterThan(0);
    expect(isFreshInstallation([sample], [full])).toBe(true);
  });
});

describe("the stored state", () => {
  it("reads foreign or broken text as absent and repairs what it can", () => {
    expect(parseOnboarding(null)).toBeNull();
    expect(parseOnboarding("{")).toBeNull();
    expect(parseOnboarding('{"v":2,"wizard":"pending"}')).toBeNull();
    expect(parseOnboarding("[1]")).toBeNull();
    expect(parseOnboarding('{"v":1,"wizard":"later"}')).toEqual(finishedState());
    expect(parseOnboarding('{"v":1,"wizard":"pending"}')).toEqual(freshPendingState());
    const flow = parseOnboarding(
      JSON.stringify({
        v: 1,
        wizard: "pending",
        coach: true,
        seen: ["a", 3],
        flow: {
          at: 9,
          page: 5,
          done: [3, 1, 3, 7, "2"],
          skipped: [4],
          closed: "yes",
          channelId: "",
          mode: "reels",
          speaker: "ai",
        },
      }),
    );
    expect(flow).toEqual({
      v: 1,
      wizard: "pending",
      coach: true,
      seen: ["a"],
      flow: { at: 1, page: 0, done: [1, 3], skipped: [4], closed: false, speaker: "ai" },
    });
  });

  it("moves between chapters, marking one chapter done or skipped but never both", () => {
    setOnboarding(freshPendingState());
    goToChapter(2, { chapter: 1, as: "skipped" });
    goToChapter(2, undefined, 3);
    expect(readOnboarding()?.flow).toMatchObject({ at: 2, page: 3, skipped: [1], done: [] });
    goToChapter(3, { chapter: 1, as: "done" });
    expect(readOnboarding()?.flow).toMatchObject({ at: 3, page: 0, skipped: [], done: [1] });
    expect(JSON.parse(localStorage.getItem("zorvik.pref.onboarding.v1")!).flow.done).toEqual([1]);
  });

  it("hides the dialog while a tour runs; a finished tour goes on to sign-in, a closed one back to the tour chapter", () => {
    setOnboarding(freshPendingState());
    goToChapter(3);
    startTour("longform");
    expect(onboardingSnapshot().tour).toBe("longform");
    expect(readOnboarding()?.flow?.mode).toBe("longform");
    expect(dialogShown(onboardingSnapshot())).toBe(false);
    endTour(false);
    expect(dialogShown(onboardingSnapshot())).toBe(true);
    expect(readOnboarding()?.flow?.at).toBe(3);
    startTour("footage");
    endTour(true);
    expect(readOnboarding()?.flow).toMatchObject({ at: 4, done: [3] });
  });

  it("restarts from the first chapter, ending a running tour", () => {
    setOnboarding(finishedState());
    startTour("footage");
    restartOnboarding();
    expect(onboardingSnapshot()).toMatchObject({ state: freshPendingState(), tour: null });
  });
});

describe("the tour", () => {
  it("walks each kind's steps; the long-clip tour has five stops and no finish stop", () => {
    expect(TOURS.footage.map((s) => s.step)).toEqual([
      "footage",
      "story",
      "storyboard",
      "finish",
      "render",
      "export",
    ]);
    expect(TOURS.idea.map((s) => s.step)).toEqual([
      "storyboard",
      "storyboard",
      "finish",
      "render",
      "export",
    ]);
    expect(TOURS.longform.map((s) => s.step)).toEqual([
      "footage",
      "story",
      "storyboard",
      "render",
      "export",
    ]);
    expect(tourStops("voiceover")).toBe(TOURS.idea);
    expect(tourStops("pasted-script")).toBe(TOURS.idea);
    expect(tourStops("footage-vo")).toBe(TOURS.footage);
  });

  it("ends every stop's targets with the step's anchor and its navigation link", () => {
    const voice = TOURS.idea[1];
    expect(voice.targets).toEqual([
      '#main [aria-label="สร้างเสียงฉาก 1"]',
      '#main ol[aria-label="ฉากเสียงพากย์"] > li',
      '#main [aria-label="เสียงพากย์และภาพ"]',
      '#main [data-coach="storyboard"]',
      'a[href$="/project/sample-cafe-project/storyboard"]',
    ]);
  });

  it("starts in the flow's kind, else by its speaker", () => {
    expect(chosenKind({ mode: "longform" })).toBe("longform");
    expect(chosenKind({ mode: "script", speaker: "ai" })).toBe("voiceover");
    expect(chosenKind({ speaker: "self" })).toBe("footage");
  });
});

describe("the first-export milestone", () => {
  it("is recorded once", () => {
    expect(recordFirstExport(1000)).toBe(true);
    expect(recordFirstExport(2000)).toBe(false);
    expect(readMilestones()).toEqual({ firstExport: 1000 });
  });

  it("counts unreadable text as no milestone", () => {
    localStorage.setItem("zorvik.pref.onboarding.milestones.v1", '{"firstExport":"soon"}');
    expect(readMilestones()).toEqual({});
    expect(recordFirstExport(5)).toBe(true);
  });
});

describe("coach marks", () => {
  it("find the step's anchor first, then the first target by selector or by text", () => {
    document.body.innerHTML = `
      <main><p>ลากไฟล์มาวางตรงนี้</p><button aria-label="เลือกไฟล์จากเครื่อง">+</button></main>`;
    const footage = COACH_MARKS.footage;
    expect(findCoachTarget(footage)?.tagName).toBe("P");
    document.querySelector("p")!.remove();
    expect(findCoachTarget(footage)?.tagName).toBe("BUTTON");
    document
      .querySelector("main")!
      .insertAdjacentHTML("beforeend", '<div data-coach="footage"></div>');
    expect(findCoachTarget(footage)?.tagName).toBe("DIV");
    document.body.innerHTML = `<div>ไปตัดต่อ <b>เลย</b></div><a href="#">  ไป   ตัดต่อ</a>`;
    expect(
      findCoachTarget({ ...COACH_MARKS.finish, targets: [{ text: "ไป ตัดต่อ" }] })?.tagName,
    ).toBe("A");
  });
});

describe("placement", () => {
  const viewport = { width: 1000, height: 700 };
  it("puts the coach mark under its target, above when it would not fit, inside the edges", () => {
    expect(coachPosition({ left: 0, top: 100, width: 40, height: 20 }, viewport)).toEqual({
      left: 8,
      top: 130,
      below: true,
    });
    expect(coachPosition({ left: 980, top: 650, width: 20, height: 20 }, viewport, 96)).toEqual({
      left: 732,
      top: 544,
      below: false,
    });
  });

  it("grows the spotlight by 6 px inside the viewport and places the card out of its way", () => {
    expect(spotlightBox({ left: 2, top: 50, width: 100, height: 40 }, viewport)).toEqual({
      left: 4,
      top: 44,
      width: 104,
      height: 52,
    });
    expect(spotlightBox({ left: 10, top: 10, width: 0, height: 0 }, viewport)).toBeNull();
    expect(cardPlacement({ left: 0, top: 0, width: 300, height: 600 }, viewport)).toBe("right");
    expect(cardPlacement({ left: 700, top: 0, width: 300, height: 600 }, viewport)).toBe("left");
    expect(cardPlacement({ left: 0, top: 500, width: 300, height: 100 }, viewport)).toBe("top");
    expect(cardPlacement({ left: 0, top: 50, width: 300, height: 100 }, viewport)).toBeNull();
  });
});

describe("the channel chapter", () => {
  it("edits the channel it made before, else a described active channel other than the sample", () => {
    const sample = sampleChannel();
    const mine = channel("ch-1", "สอนทำอาหาร");
    const blank = channel("ch-2", "");
    expect(targetChannel([sample, mine], sample.id, undefined)).toBeUndefined();
    expect(targetChannel([sample, mine], mine.id, undefined)).toBe(mine);
    expect(targetChannel([sample, blank], blank.id, undefined)).toBeUndefined();
    expect(targetChannel([sample, blank], sample.id, { channelId: blank.id })).toBe(blank);
  });

  it("asks for the name and the description together", () => {
    expect(missingText(["name", "about"])).toBe(
      "ใส่ชื่อช่อง และ ช่องเกี่ยวกับอะไรก่อนนะ · ที่เหลือมีค่าเริ่มต้นให้แล้ว",
    );
  });

  it("previews a long description shortened to 27 characters", () => {
    const about = "ก".repeat(40);
    expect(previewTopic(about)).toBe(`${"ก".repeat(27)}…`);
    expect(previewTopic("  ")).toBe("เรื่องของคุณ");
    expect(hookSentence("number", "กาแฟ")).toBe("3 ข้อ กาแฟ ที่ต้องรู้");
  });

  it("writes the answers into the channel and reads them back", () => {
    const base = channel("ch-1", "");
    const form = {
      ...defaultForm("ai"),
      name: "ครัวบ้านเรา",
      about: "  สอนทำอาหาร  ",
      words: "กะเพรา, Air Fryer\nกะเพรา",
      theme: "karaoke",
      popup: "pop-emoji" as const,
      hook: "question",
      music: "none",
      matte: true,
      ratio: "16:9" as const,
      lengthSec: 90,
    };
    const saved = applyForm(base, form);
    expect(saved.profile.about).toBe("สอนทำอาหาร");
    expect(saved.rules.vocabulary).toEqual(["กะเพรา", "Air Fryer"]);
    expect(saved.style.subtitle).toMatchObject({ outline: "shadow", emphasis: "karaoke" });
    expect(saved.style.keywordPopup).toMatchObject({ enabled: true, emoji: "auto" });
    expect(saved.audio).toMatchObject({ musicEnabled: false });
    expect(formFromChannel({ ...saved, name: form.name }, "ai")).toEqual({
      ...form,
      about: "สอนทำอาหาร",
      words: "กะเพรา, Air Fryer",
      music: "none",
    });
  });
});
