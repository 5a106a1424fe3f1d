// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { BrollResult } from "../../bridge/broll";
import { bestVideoFile, orientationOf, scoreStockVideos } from "./scoring";

function video(
  id: string,
  width: number,
  height: number,
  durationSec: number,
  fileShort = 1080,
): BrollResult {
  const portrait = height > width;
  return {
    id,
    provider: "pexels",
    previewUrl: "",
    thumbUrl: "",
    width,
    height,
    durationSec,
    author: "A",
    authorUrl: "",
    license: "Pexels",
    pageUrl: "",
    files: [
      {
        link: `https://v.example/${id}.mp4`,
        fileType: "video/mp4",
        width: portrait ? fileShort : Math.round((fileShort * width) / height),
        height: portrait ? Math.round((fileShort * height) / width) : fileShort,
      },
    ],
  };
}

describe("scoreStockVideos", () => {
  const output = { width: 1080, height: 1920 };

  it("ranks shape, length and sharpness, keeping search order on ties", () => {
    const results = [
      video("landscape", 1920, 1080, 10), // wrong shape: -4
      video("short", 1080, 1920, 2), // 1 s too short: -5
      video("good", 1080, 1920, 8),
      video("soft", 1080, 1920, 8, 720), // file below the output: -1.5
      video("square", 1080, 1080, 8),
      video("long", 1080, 1920, 100), // far beyond 4 × 3 + 6 s
      video("twin", 1080, 1920, 8),
    ];
    const ranked = scoreStockVideos(results, { neededSec: 3, orientation: "portrait", output });
    expect(ranked.map((item) => item.result.id)).toEqual([
      "good",
      "twin",
      "long",
      "soft",
      "square",
      "landscape",
      "short",
    ]);
    expect(ranked[0].score).toBeCloseTo(-0.3 + 3 + 2 + 1);
    expect(ranked.find((item) => item.result.id === "long")!.score).toBeCloseTo(
      -0.75 + 3 + 0.5 + 1,
    );
  });

  it("leaves out used clips and files it cannot play, and pushes avoided ones down", () => {
    const noFile = {
      ...video("nofile", 1080, 1920, 8),
      files: [{ link: "x.mov", width: 1080, height: 1920, fileType: "video/quicktime" }],
    };
    const ranked = scoreStockVideos(
      [
        video("used", 1080, 1920, 8),
        noFile,
        video("avoid", 1080, 1920, 8),
        video("ok", 1080, 1920, 8),
      ],
      {
        neededSec: 3,
        orientation: "portrait",
        output,
        used: new Set(["pexels-used"]),
        avoid: new Map([["pexels-avoid", "โปรเจกต์เก่า"]]),
      },
    );
    expect(ranked.map((item) => item.result.id)).toEqual(["ok", "avoid"]);
  });
});

it("tells orientation by the 0.87 and 1.15 bounds", () => {
  expect([orientationOf(86, 100), orientationOf(100, 100), orientationOf(116, 100)]).toEqual([
    "portrait",
    "square",
    "landscape",
  ]);
});

it("takes the smallest file that covers the output", () => {
  const files = [
    { link: "a.mp4", width: 2160, height: 3840, fileType: "video/mp4" },
    { link: "b.mp4", width: 1080, height: 1920, fileType: "video/mp4" },
    { link: "c.mp4", width: 720, height: 1280, fileType: "video/mp4" },
  ];
  expect(bestVideoFile(files, { width: 1080, height: 1920 })?.link).toBe("b.mp4");
  expect(bestVideoFile(files.slice(2), { width: 1080, height: 1920 })?.link).toBe("c.mp4");
});
