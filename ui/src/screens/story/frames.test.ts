import { afterEach, describe, expect, it } from "vitest";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import { cachedFrame, forgetFrames, loadFrames } from "./frames";

afterEach(() => {
  uninstallShell();
  forgetFrames();
});

describe("shot frames", () => {
  it("asks cover_frames once per file and time, at 200 wide, and keeps the answers", async () => {
    const shell = new FakeShell({
      answer: ({ cmd, args }) => {
        expect(cmd).toBe("cover_frames");
        const { items } = args as { items: { path: string; t: number }[] };
        return items.map((item) =>
          item.t === 9
            ? { t: 9, error: "seek failed" }
            : { t: item.t, data: `data:image/jpeg;base64,${item.t}` },
        );
      },
    });
    shell.install();
    const got = await loadFrames([
      { path: "/a.mp4", t: 1 },
      { path: "/a.mp4", t: 1 },
      { path: "/a.mp4", t: 9 },
    ]);
    expect(got).toEqual(["data:image/jpeg;base64,1", "data:image/jpeg;base64,1", null]);
    expect(shell.calls).toHaveLength(1);
    expect(shell.calls[0]!.args).toEqual({
      items: [
        { path: "/a.mp4", t: 1 },
        { path: "/a.mp4", t: 9 },
      ],
      width: 200,
    });
    expect(cachedFrame({ path: "/a.mp4", t: 1 })).toBe("data:image/jpeg;base64,1");
    await loadFrames([{ path: "/a.mp4", t: 1 }]);
    expect(shell.calls).toHaveLength(1);
  });

  it("tiles drawn together ask in one request", async () => {
    const shell = new FakeShell({
      answer: ({ args }) =>
        (args as { items: { t: number }[] }).items.map((item) => ({
          t: item.t,
          data: `data:image/jpeg;base64,${item.t}`,
        })),
    });
    shell.install();
    const got = await Promise.all([
      loadFrames([{ path: "/c.mp4", t: 2 }]),
      loadFrames([{ path: "/c.mp4", t: 3 }]),
      loadFrames([{ path: "/c.mp4", t: 2 }]),
    ]);
    expect(got).toEqual([
      ["data:image/jpeg;base64,2"],
      ["data:image/jpeg;base64,3"],
      ["data:image/jpeg;base64,2"],
    ]);
    expect(shell.calls).toHaveLength(1);
    expect((shell.calls[0]!.args as { items: unknown[] }).items).toHaveLength(2);
  });

  it("a reply that is not a picture fails the request and leaves the tiles without frames", async () => {
    new FakeShell({ answer: () => [{ t: 1, data: "https://example.invalid/x.jpg" }] }).install();
    expect(await loadFrames([{ path: "/b.mp4", t: 1 }])).toEqual([null]);
  });
});
