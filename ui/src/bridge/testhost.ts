// The internals object for browser tests: commands go to `zorvik-testhost` as HTTP requests and
// events, channel messages and channel ends come back over its event stream. The bridge cannot
// tell it from the shell.
import {
  type InvokeArgs,
  type InvokeOptions,
  type ShellInternals,
  installInternals,
  isInShell,
} from "./internals";

/** Query parameter that names the test host's base URL (`?testhost=http://127.0.0.1:PORT`). */
export const TESTHOST_PARAM = "testhost";

/** One line of the test host's event stream. */
export type TesthostMessage =
  | { event: string; payload: unknown }
  | { channel: number; index: number; message: unknown }
  | { channel: number; end: number };

interface EventSourceLike {
  readyState: number;
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent<string>) => void) | null;
  onerror: ((event: Event) => void) | null;
  close(): void;
}

export interface TesthostDeps {
  fetch: typeof fetch;
  openEvents: (url: string) => EventSourceLike;
}

const EVENT_SOURCE_CLOSED = 2;

export interface TesthostInternals extends ShellInternals {
  /** Resolves once the event stream is open; commands wait for it so no message is missed. */
  readonly ready: Promise<void>;
  close(): void;
}

export function createTesthostInternals(
  baseUrl: string,
  deps: TesthostDeps = {
    fetch: globalThis.fetch.bind(globalThis),
    openEvents: (url) => new EventSource(url),
  },
): TesthostInternals {
  const base = baseUrl.replace(/\/+$/, "");
  const callbacks = new Map<number, { callback: (payload: unknown) => void; once: boolean }>();
  const listeners = new Map<number, { event: string; handler: number }>();
  let nextCallback = 1;
  let nextEventId = 1;

  const runCallback = (id: number, payload: unknown) => {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.callback(payload);
  };

  const dispatch = (message: TesthostMessage) => {
    if ("event" in message) {
      for (const [eventId, listener] of [...listeners]) {
        if (listener.event === message.event) {
          runCallback(listener.handler, {
            event: message.event,
            id: eventId,
            payload: message.payload,
          });
        }
      }
    } else if ("end" in message) {
      runCallback(message.channel, { end: message.end });
    } else {
      runCallback(message.channel, { index: message.index, message: message.message });
    }
  };

  const source = deps.openEvents(`${base}/events`);
  const ready = new Promise<void>((resolve, reject) => {
    source.onopen = () => resolve();
    source.onerror = () => {
      if (source.readyState === EVENT_SOURCE_CLOSED)
        reject(new Error(`event stream of ${base} closed`));
    };
  });
  // A command waits for `ready`; a failed stream must not also surface as an unhandled rejection.
  ready.catch(() => {});
  source.onmessage = (event) => dispatch(JSON.parse(event.data) as TesthostMessage);

  const post = async (cmd: string, args: InvokeArgs, options?: InvokeOptions): Promise<unknown> => {
    await ready;
    const raw = args instanceof Uint8Array || args instanceof ArrayBuffer;
    const response = await deps.fetch(`${base}/invoke/${encodeURIComponent(cmd)}`, {
      method: "POST",
      headers: {
        "content-type": raw ? "application/octet-stream" : "application/json",
        ...options?.headers,
      },
      body: raw ? (args as BodyInit) : JSON.stringify(args),
    });
    // A result of raw bytes comes as it is, outside the envelope.
    if ((response.headers.get("content-type") ?? "").startsWith("application/octet-stream")) {
      return await response.arrayBuffer();
    }
    const text = await response.text();
    let reply: { ok?: boolean; value?: unknown; error?: unknown };
    try {
      reply = JSON.parse(text) as typeof reply;
    } catch {
      throw `HTTP ${response.status}: ${text}`;
    }
    if (reply.ok === true) return reply.value ?? null;
    throw reply.error ?? `HTTP ${response.status}`;
  };

  return {
    ready,
    invoke(cmd, args, options) {
      // The test host has no event plug-in: subscriptions live here and its stream feeds them.
      if (cmd === "plugin:event|listen") {
        const { event, handler } = args as { event: string; handler: number };
        const eventId = nextEventId++;
        listeners.set(eventId, { event, handler });
        return Promise.resolve(eventId);
      }
      if (cmd === "plugin:event|unlisten") {
        listeners.delete((args as { eventId: number }).eventId);
        return Promise.resolve(null);
      }
      return post(cmd, args, options);
    },
    transformCallback(callback, once) {
      const id = nextCallback++;
      callbacks.set(id, { callback, once });
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    // The test host serves the files its asset scope allows, as the shell's media server does.
    convertFileSrc: (path) => `${base}/asset/${encodeURIComponent(path)}`,
    metadata: {
      currentWindow: { label: "main" },
      currentWebview: { label: "main", windowLabel: "main" },
    },
    close: () => source.close(),
  };
}

/**
 * Installs the test-host transport when the page was opened with `?testhost=<url>` and no shell
 * object is present. Answers whether it did.
 */
export function installTesthostFromLocation(location: Location = window.location): boolean {
  if (isInShell()) return false;
  const baseUrl = new URLSearchParams(location.search).get(TESTHOST_PARAM);
  if (!baseUrl) return false;
  installInternals(createTesthostInternals(new URL(baseUrl, location.href).href));
  return true;
}
