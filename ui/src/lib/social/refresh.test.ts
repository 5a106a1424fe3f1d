// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import type { Channel, Project } from "../project/types";
import { clipPosts, type PostRecord } from "./posts";
import { refreshPosts, type RefreshDeps } from "./refresh";

const NOW = Date.UTC(2026, 11, 18, 12);
const HOUR = 3_600_000;

const post = (id: string, patch: Partial<PostRecord> = {}): PostRecord => ({
  id,
  platform: "youtube",
  connectionId: "yt-a",
  accountName: "ช่อง A",
  ratio: "9:16",
  title: id,
  privacy: "public",
  postedAt: NOW - 48 * HOUR,
  status: "published",
  postId: `remote-${id}`,
  ...patch,
});

const world = (posts: PostRecord[]) => {
  const channel = {
    id: "c1",
    social: {
      connections: [
        { id: "yt-a", platform: "youtube", name: "ช่อง A", handle: null },
        { id: "yt-b", platform: "youtube", name: "ช่อง B", handle: null },
      ],
    },
  } as unknown as Channel;
  const project = {
    id: "p1",
    channelId: "c1",
    clips: [{ id: "k1", posts }],
  } as unknown as Project;
  return { channel, project };
};

const row = (id: string, views: number, missing = false) => ({
  id,
  views,
  likes: 1,
  comments: null,
  shares: null,
  avgViewSec: null,
  avgViewPct: 50,
  durationSec: null,
  at: NOW,
  missing,
});

function deps(stats: RefreshDeps["stats"]): RefreshDeps {
  return { check: vi.fn(), stats: vi.fn(stats), now: () => NOW };
}

describe("statistics refresh", () => {
  it("skips posts read five hours ago unless forced", async () => {
    const recent = post("a", { stats: [{ at: NOW - 5 * HOUR, views: 10 }] });
    const { channel, project } = world([recent]);
    const d = deps(async (_c, _p, ids) => ids.map((id) => row(id, 20)));
    expect((await refreshPosts([project], [channel], { force: false }, d)).changed).toEqual([]);
    const forced = await refreshPosts([project], [channel], { force: true }, d);
    const [updated] = clipPosts(forced.changed[0]!.clips[0]!);
    expect(updated!.stats).toEqual([
      { at: NOW - 5 * HOUR, views: 10 },
      { at: NOW, views: 20, likes: 1, avgViewPct: 50 },
    ]);
    expect(d.stats).toHaveBeenCalledWith("yt-a", "youtube", ["remote-a"], "2026-12-16");
  });

  it("a missing post is gone and later refreshes leave it out", async () => {
    const { channel, project } = world([post("a")]);
    const d = deps(async (_c, _p, ids) => ids.map((id) => row(id, 0, true)));
    const first = await refreshPosts([project], [channel], { force: true }, d);
    expect(clipPosts(first.changed[0]!.clips[0]!)[0]!.gone).toBe(true);
    const again = await refreshPosts(first.changed, [channel], { force: true }, d);
    expect(again.changed).toEqual([]);
    expect(d.stats).toHaveBeenCalledTimes(1);
  });

  it("one account's failure still applies the other's results", async () => {
    const { channel, project } = world([post("a"), post("b", { connectionId: "yt-b" })]);
    const d = deps(async (connectionId, _p, ids) => {
      if (connectionId === "yt-a")
        throw { code: "social_auth", message: "ต้องเชื่อมใหม่", retry: false };
      return ids.map((id) => row(id, 5));
    });
    const out = await refreshPosts([project], [channel], { force: false }, d);
    expect(out.errors).toEqual(["ช่อง A: ต้องเชื่อมใหม่"]);
    const posts = clipPosts(out.changed[0]!.clips[0]!);
    expect(posts.find((p) => p.id === "b")!.stats?.[0]?.views).toBe(5);
    expect(posts.find((p) => p.id === "a")!.stats).toBeUndefined();
  });
});
