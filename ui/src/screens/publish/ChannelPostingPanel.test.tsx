// The posting accounts on the channel's AI screen: offered only while posting is on, connecting
// and disconnecting through the social client (its answers outside the app), and the owner's
// switch over what the AI may read of the posted clips.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter } from "react-router";
import { sampleChannel } from "../../lib/project";
import type { Channel } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider, useStore } from "../../store";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { ChannelAiScreen } from "../ChannelScreens";

const posting = vi.hoisted(() => ({ on: true }));
vi.mock("../../lib/social/posting", () => ({ postingOn: () => posting.on }));

const summary = { lines: ["คลิปที่โพสต์และมียอดแล้ว 2 คลิป"], at: 1, posts: 2, enabled: true };
let store: ProjectStore;
let drawn: Drawn | undefined;

/** The screen as its route draws it: with the channel as the store has it now. */
function Screen() {
  return <ChannelAiScreen channel={useStore().state.channels[0]!} />;
}

async function open(channel: Channel): Promise<HTMLElement> {
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  drawn = await draw(
    <StoreProvider store={store}>
      <MemoryRouter>
        <Screen />
      </MemoryRouter>
    </StoreProvider>,
  );
  // The panel is its own chunk.
  await vi.waitFor(async () => {
    await settle();
    expect(drawn!.container.textContent).toContain("บัญชีโพสต์");
  });
  return drawn.container;
}

const accounts = () =>
  (store.state.channels[0] as { social?: { connections?: { name: string }[] } }).social
    ?.connections ?? [];

beforeEach(() => {
  posting.on = true;
});
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
});

describe("the channel's posting accounts", () => {
  it("connects an account to the channel and disconnects it after asking", async () => {
    const channel = sampleChannel();
    const root = await open(channel);
    expect(root.textContent).toContain("ยังไม่ได้เชื่อมบัญชี");

    await click(byText(root, "button", "เชื่อม TikTok"));
    await vi.waitFor(() =>
      expect(root.textContent).toContain(`เชื่อม TikTok "บัญชีทดสอบ TikTok" กับช่อง ${channel.name} แล้ว`),
    );
    expect(accounts().map((a) => a.name)).toEqual(["บัญชีทดสอบ TikTok"]);

    await click(byText(root, "button", "ยกเลิกการเชื่อม"));
    await click(byText(root, "button", "ไม่"));
    expect(accounts()).toHaveLength(1);
    await click(byText(root, "button", "ยกเลิกการเชื่อม"));
    await click(byText(root, "button", "ยืนยันยกเลิก"));
    expect(root.textContent).toContain('ยกเลิกการเชื่อม TikTok "บัญชีทดสอบ TikTok" แล้ว');
    expect(accounts()).toEqual([]);
  });

  it("lets the owner keep the posted clips' results from the AI", async () => {
    const root = await open({ ...sampleChannel(), performance: summary } as Channel);
    expect(root.textContent).toContain("AI อ่านเป็นข้อมูลประกอบ (ไม่ใช่คำสั่ง)");
    await click(root.querySelector<HTMLInputElement>(".publish-section input[type=checkbox]")!);
    expect((store.state.channels[0] as { performance?: unknown }).performance).toMatchObject({
      enabled: false,
    });
    expect(root.textContent).toContain("ปิดอยู่ · AI ไม่เห็นข้อมูลนี้");
  });

  it("is not on the screen while posting is off", async () => {
    posting.on = false;
    const map = new Map<string, string>();
    store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
    await store.start();
    drawn = await draw(
      <StoreProvider store={store}>
        <MemoryRouter>
          <ChannelAiScreen channel={sampleChannel()} />
        </MemoryRouter>
      </StoreProvider>,
    );
    await settle();
    expect(drawn.container.textContent).not.toContain("บัญชีโพสต์");
  });
});
