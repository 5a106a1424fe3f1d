// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  PRESET_KEYS,
  mapTemplateColours,
  recolourTemplate,
  templateColourSlots,
  templateFromPreset,
  titleTemplate,
  type PresetKey,
} from ".";

/** Every "#RRGGBB" string anywhere in a value. */
function colours(value: unknown, out: string[] = []): string[] {
  if (typeof value === "string" && /^#[0-9a-f]{6}$/i.test(value)) out.push(value);
  else if (Array.isArray(value)) value.forEach((v) => colours(v, out));
  else if (value && typeof value === "object") Object.values(value).forEach((v) => colours(v, out));
  return out;
}

const labels = (key: PresetKey) =>
  templateColourSlots(templateFromPreset(key, "#0EA5E9", "#F97316")).map((s) => s.label);

describe("mapping every colour of a template", () => {
  it.each(PRESET_KEYS)("%s: reaches every stored colour and leaves the rest alone", (key) => {
    const template = templateFromPreset(key, "#0EA5E9", "#F97316");
    expect(mapTemplateColours(template, (c) => c)).toEqual(template);
    const marked = mapTemplateColours(template, () => "#010203");
    expect(new Set(colours(marked))).toEqual(new Set(["#010203"]));
    // Only colours move: the same template with its colours taken out is unchanged.
    const strip = (v: unknown) => JSON.stringify(v).replace(/"#[0-9A-F]{6}"/gi, '"c"');
    expect(strip(marked).replace(/,?"(accent2|color|bg)":"c"/g, "")).toEqual(
      strip(template).replace(/,?"(accent2|color|bg)":"c"/g, ""),
    );
  });

  it("keeps a colour when the map answers something that is not one", () => {
    const template = templateFromPreset("vs");
    expect(mapTemplateColours(template, () => "red")).toEqual(template);
  });
});

describe("the colour slots a template lists", () => {
  it.each<[PresetKey, string[]]>([
    ["talk", []],
    ["plain", []],
    ["stack3", []],
    [
      "triple",
      ["ขอบชั้นที่ 1 บรรทัด 1", "ขอบชั้นที่ 2 บรรทัด 1", "ขอบชั้นที่ 1 บรรทัด 2", "ขอบชั้นที่ 2 บรรทัด 2", "สีคำเด่นที่ 2"],
    ],
    ["pop3d", ["เงา 3 มิติบรรทัด 1", "เงา 3 มิติบรรทัด 2", "สีคำเด่นที่ 2"]],
    ["marker", ["กล่องบรรทัด 1", "กล่องบรรทัด 2", "สีคำเด่นที่ 2"]],
    ["gradient", ["เงา 3 มิติบรรทัด 1", "ไล่สีบรรทัด 1", "สีคำเด่นที่ 2"]],
    ["brandcard", ["พื้นป้าย", "สีคำเด่นที่ 2"]],
    ["note", ["พื้นป้าย", "สีคำเด่นที่ 2", "ของตกแต่ง (เส้นหยัก)"]],
    ["neon", ["เรืองแสงบรรทัด 1", "เรืองแสงบรรทัด 2", "สีคำเด่นที่ 2"]],
    ["news", ["กล่องบรรทัด 1", "กล่องบรรทัด 2", "สีคำเด่นที่ 2", "ของตกแต่ง (ป้าย)"]],
    ["shock", ["เงา 3 มิติบรรทัด 1", "เงา 3 มิติบรรทัด 2", "สีคำเด่นที่ 2", "ของตกแต่ง (ดาวระเบิด)"]],
    ["circle", ["สีคำเด่นที่ 2", "ของตกแต่ง (วงกลม)"]],
    ["serif", ["สีคำเด่นที่ 2", "ของตกแต่ง (เส้นคั่น)"]],
    ["bignum", ["สีคำเด่นที่ 2", "ตัวเลขใหญ่"]],
    ["vs", ["กล่องบรรทัด 1", "กล่องบรรทัด 2", "สีคำเด่นที่ 2", "ป้าย VS"]],
    ["list", ["สีคำเด่นที่ 2"]],
  ])("%s", (key, expected) => {
    expect(labels(key)).toEqual(expected);
  });

  it("lists none while designer layers hide the basic lines", () => {
    const template = templateFromPreset("news");
    const layer = templateFromPreset("stack3").layers!.slice(0, 1);
    expect(templateColourSlots({ ...template, layers: layer, hideBase: true })).toEqual([]);
    expect(templateColourSlots({ ...template, layers: layer })).toHaveLength(4);
  });

  it("shows the colours the drawing takes by default, and two decorations of a kind apart", () => {
    const stored = titleTemplate({
      preset: "bignum",
      accentColor: "#22D3EE",
      look: {
        arrange: "number",
        big: { gradient: "#FF9F0A" },
        decor: [{ kind: "ring" }, { kind: "frame" }, { kind: "ring", color: "#00FF00" }],
      },
    })!;
    expect(templateColourSlots(stored)).toEqual([
      { key: "look.accent2", label: "สีคำเด่นที่ 2", colour: "#22D3EE" },
      { key: "look.big", label: "ตัวเลขใหญ่", colour: "#22D3EE" },
      { key: "look.big.gradient", label: "ไล่สีตัวเลขใหญ่", colour: "#FF9F0A" },
      { key: "look.decor.0", label: "ของตกแต่ง (วงกลม 1)", colour: "#FF3B30" },
      { key: "look.decor.1", label: "ของตกแต่ง (กรอบ)", colour: "#FFFFFF" },
      { key: "look.decor.2", label: "ของตกแต่ง (วงกลม 2)", colour: "#00FF00" },
    ]);
  });
});

describe("recolouring one slot", () => {
  it("changes that colour only, and a default colour only once it is chosen", () => {
    const template = templateFromPreset("bignum");
    const next = recolourTemplate(template, "look.big", "#10b981");
    expect(next.look!.big!.color).toBe("#10B981");
    expect({ ...next, look: { ...next.look, big: template.look!.big } }).toEqual(template);
    // The second accent follows the accent colour until it is picked itself.
    expect(next.look!.accent2).toBeUndefined();
    expect(recolourTemplate(template, "look.accent2", "#7C3AED").look!.accent2).toBe("#7C3AED");
  });

  it("gives a badge or tag its readable text colour", () => {
    const vs = recolourTemplate(templateFromPreset("vs"), "look.vs", "#111827");
    expect(vs.look!.vs).toEqual({ bg: "#111827", color: "#FFFFFF" });
    const news = recolourTemplate(templateFromPreset("news"), "look.decor.0", "#FDE047");
    expect(news.look!.decor![0]).toMatchObject({ bg: "#FDE047", color: "#111111" });
    expect(news.look!.decor![0]!.text).toBe("ข่าวด่วน");
  });

  it("ignores what is not a colour", () => {
    const template = templateFromPreset("split2");
    expect(recolourTemplate(template, "look.fx.line1.box", "blue")).toBe(template);
  });
});

describe("the layer templates' pieces", () => {
  it("carry the Thai names the designer's layer list shows", () => {
    const names = (key: PresetKey) => templateFromPreset(key).layers!.map((l) => l.name);
    expect(names("stack3")).toEqual(["บรรทัดเล็กบน", "คำใหญ่", "บรรทัดเล็กล่าง"]);
    expect(names("namebar")).toEqual(["หัวข้อใหญ่", "บรรทัดรอง", "แถบชื่อ", "ชื่อแขก"]);
    expect(names("technews")).toEqual(["แผงไล่สี", "ป้ายเลขตอน", "หัวข้อ", "บรรทัด 2", "บรรทัดเล็ก"]);
    expect(names("scriptmix")).toEqual(["ตัวหนา", "ลายมือ"]);
    expect(names("scroll")).toEqual(["บรรทัดบน", "กระดาษม้วน", "บรรทัดกลาง", "บรรทัดล่าง"]);
    expect(names("collage")).toEqual(["เส้นแบ่ง", "ป้ายซ้าย", "ป้ายขวา", "หัวข้อล่าง"]);
  });
});
