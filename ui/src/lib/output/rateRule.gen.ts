// GENERATED from the render's rate rule (`kRateRule`, src/render/final_encode.hpp) by
// tools/rate_rule: do not edit. Regenerate with
//   cmake --build build --target rate_rule
//
// The rate cap of an output at a quality class: the class's rate at the reference frame, scaled
// by the frame's pixels over the reference's to the power `pixelExponent` (at least
// `pixelFloor`) and by its frame rate over the reference's to the power `fpsExponent` (at least
// `fpsFloor`; a rate not known counts as the reference), times `hevcFactor` for HEVC, rounded to
// whole steps of `stepKbps`, at least `floorKbps`. `RATE_SAMPLES` are the caps the back end gives.

export const RATE_RULE = {
  baseKbps: { small: 4000, standard: 8000, high: 16000 },
  referencePixels: 2073600,
  pixelExponent: 0.85,
  pixelFloor: 0.01,
  referenceFps: 30,
  fpsExponent: 0.6,
  fpsFloor: 0.1,
  hevcFactor: 0.7,
  stepKbps: 100,
  floorKbps: 500,
} as const;

export const RATE_SAMPLES = [
  { width: 1080, height: 1920, fps: 30, quality: "standard", codec: "h264", kbps: 8000 },
  { width: 1920, height: 1080, fps: 29.97, quality: "standard", codec: "hevc", kbps: 5600 },
  { width: 1080, height: 1080, fps: 25, quality: "small", codec: "h264", kbps: 2200 },
  { width: 1080, height: 1350, fps: 60, quality: "high", codec: "hevc", kbps: 12600 },
  { width: 720, height: 1280, fps: 23.976, quality: "small", codec: "hevc", kbps: 1200 },
  { width: 1440, height: 2560, fps: 50, quality: "high", codec: "h264", kbps: 35500 },
  { width: 3840, height: 2160, fps: 60, quality: "high", codec: "h264", kbps: 78800 },
  { width: 2160, height: 3840, fps: 48, quality: "standard", codec: "hevc", kbps: 24100 },
  { width: 16, height: 16, fps: 1, quality: "small", codec: "h264", kbps: 500 },
  { width: 1080, height: 1920, fps: 0, quality: "high", codec: "h264", kbps: 16000 },
  { width: 1080, height: 1920, fps: 2, quality: "standard", codec: "h264", kbps: 2000 },
] as const;
