import { afterEach, describe, expect, it } from "vitest";
import { Channel } from "./channel";
import { listen } from "./events";
import { backEnd } from "./connection";
import { installInternals, type InvokeArgs, type InvokeOptions } from "./internals";
import { mediaCancel } from "./media";
import { createTesthostInternals, type TesthostMessage } from "./testhost";
import { normalizeError } from "./errors";

// The transport itself, below the typed call function: any command name, raw bodies, headers.
const invoke = (cmd: string, args: InvokeArgs = {}, options?: InvokeOptions) =>
  backEnd().invoke(cmd, args, options);

class FakeEventSource {
  readyState = 0;
  onopen: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent<string>) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  constructor(readonly url: string) {}
  open() {
    this.readyState = 1;
    this.onopen?.(new Event("open"));
  }
  send(message: TesthostMessage) {
    this.onmessage?.(new MessageEvent("message", { data: JSON.stringify(message) }));
  }
  fail() {
    this.readyState = 2;
    this.onerror?.(new Event("error"));
  }
  close() {
    this.readyState = 2;
  }
}

interface Request {
  url: string;
  init: RequestInit;
}

function setup(reply: (request: Request) => Response) {
  const requests: Request[] = [];
  let source!: FakeEventSource;
  const internals = createTesthostInternals("http://127.0.0.1:4000/", {
    fetch: (async (url: string, init: RequestInit) => {
      const request = { url, init };
      requests.push(request);
      return reply(request);
    }) as typeof fetch,
    openEvents: (url) => (source = new FakeEventSource(url)),
  });
  installInternals(internals);
  return { internals, requests, source };
}

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

afterEach(() => installInternals(undefined));

describe("test-host transport", () => {
  it("posts JSON arguments to /invoke/<command> once the event stream is open", async () => {
    const { requests, source } = setup(() => json({ ok: true, value: false }));
    expect(source.url).toBe("http://127.0.0.1:4000/events");
    const answer = mediaCancel("job-0123456789abcdef");
    await Promise.resolve();
    expect(requests).toHaveLength(0);
    source.open();
    expect(await answer).toBe(false);
    expect(requests[0].url).toBe("http://127.0.0.1:4000/invoke/media_cancel");
    expect(requests[0].init.method).toBe("POST");
    expect(JSON.parse(requests[0].init.body as string)).toEqual({ jobId: "job-0123456789abcdef" });
  });

  it("rejects with the back end's error value as sent", async () => {
    const { source } = setup(({ url }) =>
      url.endsWith("/nope")
        ? json({ ok: false, error: "Command nope not found" })
        : json({ ok: false, error: { code: "io", message: "ไม่สำเร็จ" } }),
    );
    source.open();
    await expect(invoke("nope")).rejects.toBe("Command nope not found");
    await expect(invoke("other")).rejects.toEqual({ code: "io", message: "ไม่สำเร็จ" });
    const error = await invoke("nope").catch(normalizeError);
    expect(error).toEqual({ code: "internal", message: "Command nope not found", status: 0 });
  });

  it("sends raw bodies with their headers", async () => {
    const { requests, source } = setup(() => json({ ok: true, value: null }));
    source.open();
    await invoke("cards_encode_push", new Uint8Array([1, 2, 3]), {
      headers: { "x-card-session": "s1", "x-card-repeat": "4" },
    });
    expect(requests[0].init.body).toEqual(new Uint8Array([1, 2, 3]));
    expect(requests[0].init.headers).toEqual({
      "content-type": "application/octet-stream",
      "x-card-session": "s1",
      "x-card-repeat": "4",
    });
  });

  it("routes channel messages from the stream in index order", async () => {
    const { requests, source } = setup(() => json({ ok: true, value: "done" }));
    source.open();
    const received: string[] = [];
    const channel = new Channel<string>((message) => received.push(message));
    await invoke("llm_stream", { streamId: "s1", onEvent: channel });
    expect(JSON.parse(requests[0].init.body as string).onEvent).toBe(`__CHANNEL__:${channel.id}`);
    source.send({ channel: channel.id, index: 0, message: "a" });
    source.send({ channel: channel.id, index: 2, message: "c" });
    source.send({ channel: channel.id, index: 1, message: "b" });
    source.send({ channel: channel.id, end: 2 });
    source.send({ channel: channel.id, index: 3, message: "late" });
    expect(received).toEqual(["a", "b", "c"]);
  });

  it("delivers named events to listeners until they unsubscribe", async () => {
    const { requests, source } = setup(() => json({ ok: true, value: null }));
    source.open();
    const seen: unknown[] = [];
    const unlisten = await listen("media://progress", (event) => seen.push(event.payload));
    source.send({ event: "media://progress", payload: { jobId: "job-1", pct: 50 } });
    source.send({ event: "mcp://call", payload: 1 });
    unlisten();
    source.send({ event: "media://progress", payload: { jobId: "job-1", pct: 60 } });
    expect(seen).toEqual([{ jobId: "job-1", pct: 50 }]);
    expect(requests).toHaveLength(0);
  });

  it("fails commands when the event stream cannot be opened", async () => {
    const { source } = setup(() => json({ ok: true, value: null }));
    source.fail();
    await expect(invoke("media_cancel", { jobId: "job-1" })).rejects.toThrow("event stream");
  });
});
