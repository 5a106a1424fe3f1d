// @vitest-environment node
// The WAV file of a take: the header a reader needs (sizes, rate, layout), the samples' 16-bit
// form with clipping, and the chunks laid one after another.
import { describe, expect, it } from "vitest";
import { pcm16, wavBlob, wavHeader } from "./wav";

const text = (view: DataView, at: number, length: number) =>
  String.fromCharCode(...new Uint8Array(view.buffer, view.byteOffset + at, length));

describe("the header", () => {
  it.each([
    [44100, 1, 88200, 88244],
    [48000, 1, 0, 44],
    [48000, 2, 19200, 19244],
  ])("%i Hz, %i channel(s), %i data bytes", (rate, channels, dataBytes, fileBytes) => {
    const view = new DataView(wavHeader(rate, dataBytes, channels).buffer);
    expect(view.byteLength).toBe(44);
    expect(text(view, 0, 4)).toBe("RIFF");
    expect(view.getUint32(4, true)).toBe(fileBytes - 8);
    expect(text(view, 8, 8)).toBe("WAVEfmt ");
    expect(view.getUint32(16, true)).toBe(16);
    expect(view.getUint16(20, true)).toBe(1);
    expect(view.getUint16(22, true)).toBe(channels);
    expect(view.getUint32(24, true)).toBe(rate);
    expect(view.getUint32(28, true)).toBe(rate * channels * 2);
    expect(view.getUint16(32, true)).toBe(channels * 2);
    expect(view.getUint16(34, true)).toBe(16);
    expect(text(view, 36, 4)).toBe("data");
    expect(view.getUint32(40, true)).toBe(dataBytes);
  });
});

describe("the samples", () => {
  it.each([
    [0, 0],
    [1, 32767],
    [-1, -32768],
    [0.5, 16384],
    [-0.5, -16384],
    [1e-6, 0],
    // Beyond full scale: clipped, never wrapped round to the other sign.
    [1.5, 32767],
    [-7, -32768],
    [Infinity, 32767],
    [-Infinity, -32768],
    [NaN, 0],
  ])("%f is %i", (sample, value) => {
    const bytes = pcm16(Float32Array.of(sample));
    expect(new DataView(bytes.buffer).getInt16(0, true)).toBe(value);
  });

  it("are little-endian whatever the machine", () => {
    expect([...pcm16(Float32Array.of(1, -1, 0.25))]).toEqual([0xff, 0x7f, 0x00, 0x80, 0x00, 0x20]);
  });
});

it("a file is the header and the chunks in order, its sizes counting them all", async () => {
  const blob = wavBlob([pcm16(Float32Array.of(0.25, 0.5)), pcm16(Float32Array.of(-1))], 44100);
  expect(blob.type).toBe("audio/wav");
  const view = new DataView(await blob.arrayBuffer());
  expect(view.byteLength).toBe(44 + 6);
  expect(view.getUint32(4, true)).toBe(36 + 6);
  expect(view.getUint32(40, true)).toBe(6);
  expect([0, 1, 2].map((i) => view.getInt16(44 + i * 2, true))).toEqual([8192, 16384, -32768]);
});
