// The generated reply validators against the bytes the back end writes: the reply fixtures in
// tests/fixtures/replies (`{ record: { case: text } }`, the exact text a reply of that record is),
// which the C++ tests compare each record's writer with, so that the two sides cannot drift apart.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { FakeShell, uninstallShell } from "./testing";
import { sfxBundledList } from "./sounds";
import { z } from "./zod";
import * as validators from "./validators.gen";

const REPLIES = join(__dirname, "../../../tests/fixtures/replies");

/** Where the C++ record's name is not the one the page's typings give it. */
const TYPINGS_NAME: Record<string, string> = {
  KeyTestReply: "KeyTestResult",
};

/**
 * Keys the back end leaves out when the record holds no value, where the fixtures show the
 * record only with them (the reply with the other is composed in its C++ test from another
 * record's text).
 */
const WRITTEN_WHEN_SET: Record<string, string[]> = {
  ImportItem: ["media", "error"],
};

interface Fixture {
  record: string;
  text: string;
  where: string;
}

function fixtures(): Fixture[] {
  const out: Fixture[] = [];
  for (const file of readdirSync(REPLIES).filter((name) => name.endsWith(".json"))) {
    const records = JSON.parse(readFileSync(join(REPLIES, file), "utf8")) as Record<
      string,
      Record<string, string>
    >;
    for (const [record, cases] of Object.entries(records)) {
      for (const [name, text] of Object.entries(cases)) {
        out.push({
          record: TYPINGS_NAME[record] ?? record,
          text,
          where: `${file} ${record} "${name}"`,
        });
      }
    }
  }
  return out;
}

type Validator = () => z.ZodMiniType;

function validatorOf(record: string): Validator | undefined {
  const name = `${record[0]!.toLowerCase()}${record.slice(1)}Validator`;
  return (validators as unknown as Record<string, Validator | undefined>)[name];
}

describe("generated reply validators", () => {
  const all = fixtures();
  const byRecord = new Map<string, Fixture[]>();
  for (const fixture of all) {
    byRecord.set(fixture.record, [...(byRecord.get(fixture.record) ?? []), fixture]);
  }

  it("read the back end's reply fixtures", () => {
    // The records the media, store, AI and render replies are made of: the scan must find them.
    for (const record of ["ProxyReply", "TrashInfo", "LlmResult", "RenderResult", "StoragePlan"]) {
      expect(byRecord.has(record), record).toBe(true);
    }
    expect(all.filter((f) => validatorOf(f.record) === undefined).map((f) => f.where)).toEqual([]);
  });

  it("accept every fixture, and refuse it with any key removed that the back end always writes", () => {
    const wrong: string[] = [];
    for (const [record, list] of byRecord) {
      const validator = validatorOf(record)!();
      // A key the back end leaves out of some reply of the record may be missing.
      const keys = list.map((f) => Object.keys(JSON.parse(f.text) as object));
      const sometimesMissing = new Set([
        ...keys.flat().filter((k) => keys.some((ks) => !ks.includes(k))),
        ...(WRITTEN_WHEN_SET[record] ?? []),
      ]);
      for (const fixture of list) {
        const reply = JSON.parse(fixture.text) as Record<string, unknown>;
        const accepted = validator.safeParse(reply);
        if (!accepted.success) wrong.push(`${fixture.where}: ${accepted.error.message}`);
        for (const key of Object.keys(reply)) {
          const { [key]: _removed, ...copy } = reply;
          const result = validator.safeParse(copy);
          const refusedForIt = result.error?.issues[0]?.path.join(".") === key;
          if (sometimesMissing.has(key) ? !result.success : !refusedForIt) {
            wrong.push(
              `${fixture.where} without ${key}: ${result.success ? "accepted" : "refused"}`,
            );
          }
        }
      }
    }
    expect(wrong).toEqual([]);
  });
});

describe("generated reply validators, members the fixtures do not show", () => {
  it("take a free-JSON member the back end leaves out, and refuse a fraction where a count belongs", () => {
    const report = {
      app: "Zorvik 0.1.45 (release)",
      cpu_cores: 8,
      gpus: [],
      last_run: { ended: "normally (or first run)" },
      os: "Debian GNU/Linux 12",
      third_party_dlls: [],
      trail: ["app start 0.1.45"],
      webview: "2.50.6",
      webview2_crashes_any_app: [],
      zorvik_crashes: [],
    };
    const validator = validators.replyValidators.crash_diagnostics_preview();
    expect(validator.safeParse(report).error?.issues).toBeUndefined();
    for (const [change, path] of [
      [{ cpu_cores: 8.5 }, ["cpu_cores"]],
      [{ cpu_cores: -1 }, ["cpu_cores"]],
      [{ last_run: { ended: "crash", uptime_secs: 0.5 } }, ["last_run", "uptime_secs"]],
    ] as const) {
      expect(validator.safeParse({ ...report, ...change }).error?.issues[0]?.path).toEqual(path);
    }
  });
});

describe("replies checked at the boundary", () => {
  const sound = {
    id: "whoosh-1",
    path: "/app/sfx/whoosh-1.wav",
    nameTh: "วูบ",
    nameEn: "Whoosh",
    category: "transition",
    license: "CC0",
    source: "Zorvik",
  };

  it("keeps a built-in sound that has no length beside those that have one", async () => {
    new FakeShell({
      answer: () => [
        { ...sound, durationSec: 0.8 },
        { ...sound, id: "pop-2" },
      ],
    }).install();
    try {
      const list = await sfxBundledList();
      expect(list.map((s) => [s.id, s.durationSec, s.license])).toEqual([
        ["whoosh-1", 0.8, "CC0"],
        ["pop-2", undefined, "CC0"],
      ]);
    } finally {
      uninstallShell();
    }
  });

  it("rejects a reply with a member missing or of another type as internal, naming it", async () => {
    const { path: _path, ...noPath } = sound;
    try {
      for (const [reply, detail] of [
        [[noPath], "sfx_bundled_list: 0.path"],
        [[{ ...sound, durationSec: "0.8" }], "sfx_bundled_list: 0.durationSec"],
        [{ sounds: [sound] }, "sfx_bundled_list: reply"],
      ] as const) {
        new FakeShell({ answer: () => reply }).install();
        await expect(sfxBundledList()).rejects.toMatchObject({
          code: "internal",
          detail: expect.stringContaining(detail),
        });
      }
    } finally {
      uninstallShell();
    }
  });
});
