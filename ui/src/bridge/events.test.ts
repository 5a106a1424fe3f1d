import { afterEach, describe, expect, it } from "vitest";
import { listen, once, subscribe } from "./events";
import { onDragDrop } from "./dragdrop";
import { FakeShell, pageBackEnd, uninstallShell } from "./testing";

const emitPageLocal = (event: string, payload: unknown) => pageBackEnd().emit(event, payload);

afterEach(() => uninstallShell());

function shellWithEventIds(): FakeShell {
  const shell = new FakeShell().install();
  let nextEventId = 100;
  shell.answer = (call) => (call.cmd === "plugin:event|listen" ? nextEventId++ : null);
  return shell;
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("events inside the shell", () => {
  it("subscribes through the event plug-in and unsubscribes with the event id", async () => {
    const shell = shellWithEventIds();
    const payloads: unknown[] = [];
    const unlisten = await listen("media://progress", (event) => payloads.push(event.payload));
    const [call] = shell.calls;
    expect(call.cmd).toBe("plugin:event|listen");
    const args = call.args as { event: string; target: unknown; handler: number };
    expect(args).toEqual({
      event: "media://progress",
      target: { kind: "Any" },
      handler: args.handler,
    });

    shell.call(args.handler, { event: "media://progress", id: 100, payload: { pct: 5 } });
    expect(payloads).toEqual([{ pct: 5 }]);

    unlisten();
    unlisten();
    expect(shell.calls.slice(1).map((c) => [c.cmd, c.args])).toEqual([
      ["plugin:event|unlisten", { event: "media://progress", eventId: 100 }],
    ]);
    expect(shell.released).toEqual([args.handler]);
  });

  it("targets a label when one is given", async () => {
    const shell = shellWithEventIds();
    await listen("x", () => {}, { target: "main" });
    expect((shell.calls[0].args as { target: unknown }).target).toEqual({
      kind: "AnyLabel",
      label: "main",
    });
  });

  it("ends a one-shot subscription before its handler runs", async () => {
    const shell = shellWithEventIds();
    const order: string[] = [];
    await once("mcp://call", () => {
      order.push(shell.calls.some((c) => c.cmd === "plugin:event|unlisten") ? "after" : "before");
    });
    const handler = (shell.calls[0].args as { handler: number }).handler;
    shell.call(handler, { event: "mcp://call", id: 100, payload: 1 });
    shell.call(handler, { event: "mcp://call", id: 100, payload: 2 });
    expect(order).toEqual(["after"]);
  });

  it("drops events once a component's subscription has ended, even before it was confirmed", async () => {
    const shell = shellWithEventIds();
    const seen: unknown[] = [];
    const stop = subscribe("storage-move-progress", (event) => seen.push(event.payload));
    stop();
    await flush();
    const handler = (shell.calls[0].args as { handler: number }).handler;
    shell.call(handler, { event: "storage-move-progress", id: 100, payload: 1 });
    expect(seen).toEqual([]);
    expect(shell.calls.map((c) => c.cmd)).toEqual(["plugin:event|listen", "plugin:event|unlisten"]);
  });

  it("reports drag-and-drop events of the current web view", async () => {
    const shell = shellWithEventIds();
    const seen: unknown[] = [];
    const stop = onDragDrop((event) => seen.push(event));
    await flush();
    const handlerOf = (event: string) =>
      (
        shell.calls.find((c) => (c.args as { event: string }).event === event)!.args as {
          handler: number;
        }
      ).handler;
    shell.call(handlerOf("zorvik://drag-drop"), {
      event: "zorvik://drag-drop",
      id: 1,
      payload: { paths: ["/v/a.mp4"], position: { x: 200, y: 100 } },
    });
    shell.call(handlerOf("zorvik://drag-leave"), {
      event: "zorvik://drag-leave",
      id: 2,
      payload: null,
    });
    expect(seen).toEqual([
      { type: "drop", paths: ["/v/a.mp4"], position: { x: 200, y: 100 } },
      { type: "leave" },
    ]);
    stop();
  });
});

describe("events outside the shell", () => {
  it("feeds page-local subscribers until they unsubscribe", async () => {
    const seen: unknown[] = [];
    const unlisten = await listen("media://progress", (event) => seen.push(event.payload));
    emitPageLocal("media://progress", 1);
    emitPageLocal("other", 2);
    unlisten();
    emitPageLocal("media://progress", 3);
    expect(seen).toEqual([1]);
  });
});
