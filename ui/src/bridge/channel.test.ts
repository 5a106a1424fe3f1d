import { afterEach, describe, expect, it, vi } from "vitest";
import { Channel } from "./channel";
import { FakeShell, pageBackEnd, uninstallShell } from "./testing";

afterEach(() => {
  uninstallShell();
  vi.useRealTimers();
});

describe("Channel", () => {
  it("serialises as the channel marker with its callback number", () => {
    const shell = new FakeShell().install();
    const channel = new Channel();
    expect(JSON.stringify({ onEvent: channel })).toBe(`{"onEvent":"__CHANNEL__:${channel.id}"}`);
    expect(shell.callbacks.has(channel.id)).toBe(true);
  });

  it.each([
    ["in order", [0, 1, 2], 2],
    ["index 2 before 1", [0, 2, 1], 2],
    ["all reversed", [2, 1, 0], 2],
    ["end marker first", ["end", 1, 0, 2], 2],
    ["duplicate of a delivered index", [0, 0, 1, 2], 2],
  ] as const)("delivers %s in index order and then releases", (_name, order, last) => {
    const shell = new FakeShell().install();
    const received: string[] = [];
    const channel = new Channel<string>((message) => received.push(message));
    for (const step of order) {
      if (step === "end") shell.call(channel.id, { end: last });
      else shell.call(channel.id, { index: step, message: `m${step}` });
    }
    if (!order.includes("end" as never)) {
      expect(shell.released).toEqual([]);
      shell.call(channel.id, { end: last });
    }
    expect(received).toEqual(["m0", "m1", "m2"]);
    expect(shell.released).toEqual([channel.id]);
  });

  it("holds early arrivals until the gap is filled", () => {
    const shell = new FakeShell().install();
    const received: number[] = [];
    const channel = new Channel<number>((message) => received.push(message));
    shell.call(channel.id, { index: 2, message: 2 });
    shell.call(channel.id, { end: 2 });
    expect(received).toEqual([]);
    shell.call(channel.id, { index: 0, message: 0 });
    expect(received).toEqual([0]);
    expect(shell.released).toEqual([]);
    shell.call(channel.id, { index: 1, message: 1 });
    expect(received).toEqual([0, 1, 2]);
    expect(shell.released).toEqual([channel.id]);
  });

  it("releases at once when the stream ends without messages", () => {
    const shell = new FakeShell().install();
    const channel = new Channel();
    shell.call(channel.id, { end: -1 });
    expect(shell.released).toEqual([channel.id]);
  });

  it("keeps delivering when a handler throws and rethrows on a later tick", () => {
    vi.useFakeTimers();
    const shell = new FakeShell().install();
    const received: number[] = [];
    const channel = new Channel<number>((message) => {
      received.push(message);
      if (message === 0) throw new Error("handler failed");
    });
    shell.call(channel.id, { index: 1, message: 1 });
    shell.call(channel.id, { index: 0, message: 0 });
    expect(received).toEqual([0, 1]);
    expect(() => vi.runAllTimers()).toThrow("handler failed");
  });

  it("works without the shell through the page-local callbacks", async () => {
    const runPageCallback = (id: number, payload: unknown) => pageBackEnd().call(id, payload);
    const received: string[] = [];
    const channel = new Channel<string>((message) => received.push(message));
    runPageCallback(channel.id, { index: 1, message: "b" });
    runPageCallback(channel.id, { index: 0, message: "a" });
    runPageCallback(channel.id, { end: 1 });
    runPageCallback(channel.id, { index: 2, message: "late" });
    expect(received).toEqual(["a", "b"]);
  });
});
