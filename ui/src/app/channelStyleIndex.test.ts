// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  channelStyleLink,
  searchStyleCards,
  STYLE_CARDS,
  styleSearchTerms,
  styleSectionFor,
} from "./channelStyleIndex";

const ids = (query: string) => searchStyleCards(query).map((card) => card.id);

describe("channel style links", () => {
  it("opens the named card's section, else a known named section, else general", () => {
    expect(channelStyleLink("ch-1", { card: "subtitle" })).toBe(
      "/channel/ch-1/style?section=text&card=subtitle",
    );
    // The card's own section wins over a wrong one.
    expect(channelStyleLink("ch-1", { section: "sound", card: "cover" })).toBe(
      "/channel/ch-1/style?section=visual&card=cover",
    );
    expect(channelStyleLink("ch-1", { section: "editing" })).toBe(
      "/channel/ch-1/style?section=editing",
    );
    expect(channelStyleLink("ch-1", { section: "nope" })).toBe(
      "/channel/ch-1/style?section=general",
    );
    expect(channelStyleLink("ch-1")).toBe("/channel/ch-1/style?section=general");
  });

  it("reads the section to show from a link's query", () => {
    expect(styleSectionFor({ section: "brand", card: "voice" })).toBe("sound");
    expect(styleSectionFor({ section: "brand", card: "unknown" })).toBe("brand");
    expect(styleSectionFor({})).toBe("general");
  });

  it("gives every card an id of its own", () => {
    expect(new Set(STYLE_CARDS.map((card) => card.id)).size).toBe(STYLE_CARDS.length);
  });
});

describe("channel style search", () => {
  it("lower-cases, collapses white space and needs every term", () => {
    expect(styleSearchTerms("  Hook\t  ฟอนต์ ")).toEqual(["hook", "ฟอนต์"]);
    expect(ids("   ")).toEqual([]);
    expect(ids("HOOK ฟอนต์")).toEqual(["hook"]);
    expect(ids("zzz-nothing")).toEqual([]);
  });

  it("puts cards whose title holds every term first, each group in table order", () => {
    expect(ids("hook")).toEqual(["hook", "hookType"]);
    // `brand` has it in its title; `profile` in its words, the brand cards in their section.
    expect(ids("แบรนด์")).toEqual(["brand", "profile", "brandkit", "bumpers"]);
    expect(ids("ฟอนต์")).toEqual(["brandkit", "subtitle", "hook"]);
  });

  it("matches the section's label too", () => {
    expect(ids("เสียง")).toEqual(expect.arrayContaining(["voice", "music", "stt"]));
    expect(ids("ไฟล์ส่งออก")).toEqual(["export"]);
  });
});
