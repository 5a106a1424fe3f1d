// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Executor } from "../mcp/tools/executor";
import { newProject, sampleChannel } from "../lib/project";
import type { Project } from "../lib/project/types";
import { ChatSession, type SessionHost } from "./session";
import type { Provider, ProviderTurn } from "./types";

const channel = sampleChannel();

function host(provider: Provider | null, project: Project) {
  let current = project;
  const saves: Project[] = [];
  const executor: Executor = { names: [], job: () => null, call: async () => ({}) };
  const value: SessionHost = {
    project: () => current,
    channel: () => channel,
    save: (_id, change) => {
      current = change(current);
      saves.push(current);
    },
    executor,
    provider: () => provider,
  };
  return { value, saves, project: () => current };
}

const answer = (text: string): ProviderTurn => ({
  text,
  toolCalls: [],
  raw: null,
  provider: "anthropic",
  model: "m",
  stopReason: null,
  truncated: false,
});

describe("a chat session", () => {
  it("keeps the user's entry before the turn and the answer after it, with the selection", async () => {
    const project: Project = {
      ...newProject(channel, "p1", "voiceover"),
      clips: [
        {
          id: "c",
          storyOptionId: "voiceover",
          title: "t",
          ratios: ["9:16"],
          scenes: [],
          voiceover: {
            scenes: [
              { id: "a", text: "หนึ่ง" },
              { id: "b", text: "สอง" },
            ],
            gapSec: 0.25,
            tailSec: 0.6,
            warnings: [],
            createdAt: 1,
          },
        },
      ],
    };
    let seen = "";
    const provider: Provider = {
      async turn(system, messages) {
        seen = `${system}\n---\n${messages.at(-1)!.text}`;
        return answer("เรียบร้อย");
      },
    };
    const h = host(provider, project);
    const session = new ChatSession(h.value, "p1", "c");
    session.toggleScene("b");
    await session.send("   ");
    expect(h.saves).toHaveLength(0);
    const sent = session.send("ฉากนี้ใช้ภาพแมวแทน");
    // Saved with the user's entry before the model answers.
    expect(
      (h.saves[0]!.proChat as { entries: { role: string }[] }).entries.map((e) => e.role),
    ).toEqual(["user", "assistant"]);
    await sent;
    const stored = (
      h.project().proChat as { entries: { role: string; text: string; selected?: number[] }[] }
    ).entries;
    expect(stored.map((e) => [e.role, e.text])).toEqual([
      ["user", "ฉากนี้ใช้ภาพแมวแทน"],
      ["assistant", "เรียบร้อย"],
    ]);
    expect(stored[0]!.selected).toEqual([2]);
    expect(seen).toContain('ฉากที่ผู้ใช้เลือก ("ฉากนี้"): 2 [b]');
    expect(seen.endsWith("ฉากนี้ใช้ภาพแมวแทน\n(ฉากที่เลือก: 2)")).toBe(true);
    expect(session.getView().running).toBe(false);
  });

  it("sends nothing without a ready AI, and a stopped turn is marked so", async () => {
    const project = newProject(channel, "p1", "voiceover");
    const idle = host(null, project);
    await new ChatSession(idle.value, "p1").send("สวัสดี");
    expect(idle.saves).toHaveLength(0);

    const provider: Provider = {
      turn: (_s, _m, _t, { signal }) =>
        new Promise((_resolve, reject) =>
          signal!.addEventListener("abort", () => reject({ code: "cancelled", message: "" })),
        ),
    };
    const h = host(provider, project);
    const session = new ChatSession(h.value, "p1");
    const sent = session.send("ทำให้หน่อย");
    session.clear();
    expect(session.getView().entries).toHaveLength(2);
    session.dispose();
    await sent;
    const entries = (h.project().proChat as { entries: { stopped?: boolean }[] }).entries;
    expect(entries.at(-1)!.stopped).toBe(true);
  });
});
