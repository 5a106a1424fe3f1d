// @vitest-environment node
import { describe, expect, it } from "vitest";
import { colorName } from "../../../lib/style/colorNames";
import { defaultChannel } from "../../../lib/project/defaults";
import type { EditingRules, StructureTemplate } from "../../../lib/project/types";
import {
  addChip,
  beatBar,
  channelCutLevel,
  chipOptions,
  duplicateTemplate,
  fitTag,
  mergeTweaks,
  newTemplate,
  newTemplateName,
  rulesAtLevel,
  rulesWithTweaks,
  spellingPreview,
  templateProblems,
  translitFromText,
  TWEAK_FIELDS,
  tweakAccepted,
  tweakShown,
  vocabularyFromText,
  withTemplateRemoved,
  withTemplateSaved,
} from "./rules";

const field = (key: string) => TWEAK_FIELDS.find((f) => f.key === key)!;
const template = (id: string, name: string, extra: Partial<StructureTemplate> = {}) =>
  ({
    id,
    name,
    approxSec: 30,
    beats: [{ id: `${id}-b`, kind: "hook", label: "HOOK", durationSec: 4 }],
    ...extra,
  }) as StructureTemplate;

describe("chip pickers", () => {
  it("offer each suggestion and chosen value once, suggestions first, and add typed text trimmed", () => {
    expect(chipOptions(["a", "b"], ["c", "a"])).toEqual(["a", "b", "c"]);
    expect(addChip(["a"], "  d ")).toEqual(["a", "d"]);
    expect(addChip(["a"], " a ")).toEqual(["a"]);
    expect(addChip(["a"], "   ")).toEqual(["a"]);
  });
});

describe("cutting level and tweaks", () => {
  it.each([[0], [6], ["3"], [null], [2.5]])("a stored level of %j counts as level 2", (level) => {
    expect(channelCutLevel({ cutLevel: level })).toBe(2);
  });

  it("a new level drops the tweaks and takes the level's silence length", () => {
    const rules = {
      cutLevel: 2,
      cutTweaks: { silenceSec: 1 },
      silenceThresholdSec: 1,
    } as Partial<EditingRules>;
    expect(rulesAtLevel(rules as EditingRules, 3)).toEqual({
      cutLevel: 3,
      silenceThresholdSec: 0.35,
    });
  });

  it("a tweak set back to the level's own value disappears, and with nothing left the tweaks go", () => {
    const first = mergeTweaks(2, undefined, { silenceSec: 0.8, crossfadeMs: 50 });
    expect(first).toEqual({ silenceSec: 0.8, crossfadeMs: 50 });
    const second = mergeTweaks(2, first, { crossfadeMs: 30 });
    expect(second).toEqual({ silenceSec: 0.8 });
    const none = mergeTweaks(2, second, { silenceSec: 0.5 });
    expect(none).toBeUndefined();

    const rules = {
      cutLevel: 2,
      cutTweaks: second,
      silenceThresholdSec: 0.8,
    } as Partial<EditingRules>;
    expect(rulesWithTweaks(rules as EditingRules, none)).toEqual({
      cutLevel: 2,
      silenceThresholdSec: 0.5,
    });
    expect(rulesWithTweaks({} as EditingRules, { silenceSec: 1.2 })).toEqual({
      cutTweaks: { silenceSec: 1.2 },
      silenceThresholdSec: 1.2,
    });
  });

  it.each([
    ["silenceSec", "0.04", undefined],
    ["silenceSec", "", undefined],
    ["silenceSec", "1e", undefined],
    ["silenceSec", "5.01", undefined],
    ["silenceSec", "0.75", 0.75],
    ["leadPadSec", "120", 0.12],
    ["leadPadSec", "40", undefined],
    ["tailPadSec", "80", 0.08],
    ["crossfadeMs", "200", 200],
    ["crossfadeMs", "-5", undefined],
  ])("%s typed as %j passes on %j", (key, text, value) => {
    expect(tweakAccepted(field(key), text)).toBe(value);
  });

  it("shows values times their scale, the pads at least their minimum", () => {
    expect(tweakShown(field("leadPadSec"), 0.12)).toBe("120");
    expect(tweakShown(field("leadPadSec"), 0.01)).toBe("50");
    expect(tweakShown(field("tailPadSec"), 0)).toBe("80");
    expect(tweakShown(field("silenceSec"), 0.35)).toBe("0.35");
  });
});

describe("vocabulary and spelling", () => {
  it("splits the words at commas and line breaks, each once", () => {
    expect(vocabularyFromText("Cold Brew, ลาเต้\n ,Cold Brew,\r\nStorytelling")).toEqual([
      "Cold Brew",
      "ลาเต้",
      "Storytelling",
    ]);
  });

  it("reads subtitle fixes of three arrow forms, allowing an empty right side", () => {
    expect(translitFromText("ลาเต้ = Latte\nโคลด์บรู → Cold Brew\nเอ่อ ->\n = x\nไม่มีลูกศร")).toEqual({
      ลาเต้: "Latte",
      โคลด์บรู: "Cold Brew",
      เอ่อ: "",
    });
  });

  it("tells confirmed corrections from undecided pairs", () => {
    const preview = spellingPreview("เชอ → เฌอ · กาแฟ / กาเฟ่ · ไม่ใช้คำว่า ไล่ออก");
    expect(preview.corrections).toEqual([{ spoken: "เชอ", written: "เฌอ" }]);
    expect(preview.pairs.map((p) => [p.a, p.b])).toEqual([["กาแฟ", "กาเฟ่"]]);
  });
});

describe("structure templates", () => {
  it("names new templates and copies with the smallest free number", () => {
    const list = [template("t1", "เทมเพลตใหม่ 1"), template("t2", "เทมเพลตใหม่ 3")];
    expect(newTemplateName(list)).toBe("เทมเพลตใหม่ 2");
    const fresh = newTemplate(list);
    expect(fresh.approxSec).toBe(30);
    expect(fresh.beats.map((b) => [b.kind, b.label, b.durationSec])).toEqual([
      ["hook", "HOOK", 4],
      ["point", "เนื้อหา", 20],
      ["closer", "ปิดท้าย", 6],
    ]);

    const source = template("a", "สอน", { learned: true });
    const first = duplicateTemplate(source, [source]);
    expect(first.name).toBe("สอน (สำเนา)");
    expect(first.learned).toBeUndefined();
    expect(first.id).not.toBe("a");
    expect(first.beats[0]!.id).not.toBe("a-b");
    expect(source.beats[0]!.id).toBe("a-b");
    expect(duplicateTemplate(source, [source, first]).name).toBe("สอน (สำเนา 2)");
  });

  it("lists the editor's problems in order", () => {
    const zero = template("z", "x", {
      beats: [{ id: "b", kind: "point", label: "ช่วง", durationSec: 0 }],
    });
    expect(templateProblems(zero)).toEqual(["แต่ละช่วงต้องยาวอย่างน้อย 1 วิ"]);
    const bad = template("z", " ", {
      approxSec: NaN,
      beats: [
        { id: "b", kind: "point", label: "", durationSec: NaN },
        { id: "c", kind: "point", label: "ok", durationSec: 3 },
      ],
    });
    expect(templateProblems(bad)).toEqual([
      "ตั้งชื่อเทมเพลตก่อน",
      "ทุกช่วงต้องมีชื่อ",
      "แต่ละช่วงต้องยาวอย่างน้อย 1 วิ",
      "ใส่ความยาวเป้าหมายเป็นวินาที",
    ]);
    expect(templateProblems(template("e", "x", { beats: [] }))).toEqual(["ต้องมีอย่างน้อย 1 ช่วง"]);
  });

  it("saves a draft over its own entry, trimmed and without a fixed summary, or appends it", () => {
    const channel = defaultChannel("ch-1", "ช่อง", "ช", ["#7C3AED", "#4C1D95"]);
    const first = channel.structureTemplates[0]!;
    const edited = withTemplateSaved(channel, { ...first, name: "  ใหม่  " }, false);
    expect(edited.structureTemplates[0]!.name).toBe("ใหม่");
    expect(edited.structureTemplates[0]!.summary).toBeUndefined();
    expect(edited.structureTemplates).toHaveLength(channel.structureTemplates.length);
    const added = withTemplateSaved(channel, template("tx", "เพิ่ม"), true);
    expect(added.structureTemplates.at(-1)!.id).toBe("tx");
    expect(added.defaultTemplateId).toBe("tx");
  });

  it("deleting the default moves it to the first left; the last template stays", () => {
    const channel = {
      ...defaultChannel("ch-1", "ช่อง", "ช", ["#7C3AED", "#4C1D95"]),
      structureTemplates: [template("a", "A"), template("b", "B"), template("c", "C")],
      defaultTemplateId: "a",
    };
    const gone = withTemplateRemoved(channel, "a");
    expect(gone.structureTemplates.map((t) => t.id)).toEqual(["b", "c"]);
    expect(gone.defaultTemplateId).toBe("b");
    expect(withTemplateRemoved(channel, "c").defaultTemplateId).toBe("a");
    const one = { ...channel, structureTemplates: [template("a", "A")] };
    expect(withTemplateRemoved(one, "a")).toBe(one);
  });

  it("fits within max(2 s, 10 %) of the target and draws the bar against the larger length", () => {
    expect(fitTag(31, 30)).toEqual({ kind: "fits" });
    expect(fitTag(66, 60)).toEqual({ kind: "fits" });
    expect(fitTag(67, 60)).toEqual({ kind: "over", by: 7 });
    expect(fitTag(20, 30)).toEqual({ kind: "short", by: 10 });
    expect(fitTag(20, NaN)).toBeUndefined();
    const beats = [
      { id: "1", kind: "hook", label: "a", durationSec: 10 },
      { id: "2", kind: "point", label: "b", durationSec: NaN },
      { id: "3", kind: "point", label: "c", durationSec: 30 },
    ];
    expect(beatBar(beats, 20)).toEqual({ widths: [25, 0, 75], marker: 50 });
    expect(beatBar(beats, 80)).toEqual({ widths: [12.5, 0, 37.5], marker: 100 });
    expect(beatBar(beats)).toEqual({ widths: [25, 0, 75] });
  });
});

describe("colour names", () => {
  it.each([
    ["#7C3AED", "ม่วง"],
    ["#f59e0b", "เหลืองอำพัน"],
    ["#fff", "ขาว"],
    ["#F8F8F8", "ขาว"],
    ["#0A0A0A", "ดำ"],
    ["#CCCCCC", "เทาอ่อน"],
    ["#333333", "เทาเข้ม"],
    ["#808080", "เทา"],
    ["#7A3E10", "น้ำตาล"],
    ["#FFB3B3", "แดงอ่อน"],
    ["#004D00", "เขียวเข้ม"],
    ["#00BFFF", "ฟ้า"],
    ["#FF1493", "ชมพู"],
    ["#DC143C", "แดง"],
    ["red", "red"],
    ["#12345", "#12345"],
  ])("%s is %s", (hex, name) => {
    expect(colorName(hex)).toBe(name);
  });
});
