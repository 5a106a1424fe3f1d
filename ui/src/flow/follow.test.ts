// A cancel that reaches the back end before the command has registered its job is lost there:
// the board and a screen's own job send it once more at the job's first report, and only then.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FakeShell, uninstallShell } from "../bridge/testing";
import { mediaCancel } from "../bridge/media";
import { JobBoard } from "./board";
import type { FootageItem } from "../lib/project/types";
import { Stabilizer, stabilizerDeps } from "../screens/footage/stabilizer";
import { BackendJob } from "./follow";

/**
 * The back end as the page meets it: `media_cancel` sets the flag of a registered job only and
 * answers whether it found one; a flagged command ends `cancelled`, as its child is stopped.
 */
class FakeJobs {
  readonly shell: FakeShell;
  readonly #registered = new Set<string>();
  readonly #handlers = new Set<number>();
  readonly #running = new Map<
    string,
    { resolve: (value: unknown) => void; reject: (e: unknown) => void }
  >();

  /** `commands`: the commands that run as such a job under their `jobId` argument. */
  constructor(commands: readonly string[] = []) {
    this.shell = new FakeShell({
      answer: (call) => {
        const args = call.args as Record<string, unknown>;
        if (commands.includes(call.cmd)) return this.command(String(args.jobId));
        switch (call.cmd) {
          case "plugin:event|listen":
            if (args.event === "media://progress") this.#handlers.add(Number(args.handler));
            return this.#handlers.size;
          case "media_cancel": {
            const jobId = String(args.jobId);
            if (!this.#registered.has(jobId)) return false;
            this.#running.get(jobId)?.reject({ code: "cancelled", message: "ยกเลิกงานแล้ว" });
            return true;
          }
          default:
            return null;
        }
      },
    });
    this.shell.install();
  }

  /** A command under `jobId`, registered only once it reports. */
  command<T = void>(jobId: string): Promise<T> {
    return new Promise<T>((resolve, reject) =>
      this.#running.set(jobId, { resolve: (value) => resolve(value as T), reject }),
    );
  }

  /** The command registers its job and reports, as its first report comes after it. */
  report(jobId: string, pct: number, phase = "x"): void {
    this.#registered.add(jobId);
    for (const handler of this.#handlers) {
      this.shell.call(handler, {
        event: "media://progress",
        id: 1,
        payload: { jobId, phase, pct },
      });
    }
  }

  /** The command ends (with `value`, unless a cancel stopped it): its job leaves the registry. */
  end(jobId: string, value?: unknown): void {
    this.#registered.delete(jobId);
    this.#running.get(jobId)?.resolve(value);
    this.#running.delete(jobId);
  }

  get listening(): boolean {
    return this.#handlers.size > 0;
  }

  /** The job ids of the cancels that reached the shell, in order. */
  cancels(): string[] {
    return this.shell.calls
      .filter((call) => call.cmd === "media_cancel")
      .map((call) => String((call.args as { jobId?: unknown }).jobId));
  }
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
async function until(check: () => boolean) {
  for (let i = 0; i < 200 && !check(); i += 1) await tick();
  expect(check()).toBe(true);
}

/** One follower of a back-end job: its id, its cancel, and how a command of it ended. */
interface Follower {
  id: string;
  nextCommand(): void;
  cancel(): void;
  stop(): void;
  outcome(command: Promise<void>): Promise<string>;
}

// The cancels as they leave the page (synchronously), then through the shell to the fake.
let sent: string[];
const send = (jobId: string) => {
  sent.push(jobId);
  return mediaCancel(jobId);
};

function boardFollower(): Follower {
  const board = new JobBoard({ observe: () => undefined, cancelCommand: send });
  const id = board.start({ kind: "render", projectId: "p1", label: "render" });
  const following = board.follow(id, (event) => board.progress(id, { pct: event.pct }));
  return {
    id,
    nextCommand: () => following.nextCommand(),
    cancel: () => board.cancel(id),
    stop: () => following.stop(),
    outcome: (command) =>
      command
        .then(
          () => board.succeed(id),
          (error: unknown) => board.fail(id, error),
        )
        .then(() => board.getView().jobs[id]!.status),
  };
}

function screenFollower(): Follower {
  const job = new BackendJob("stab-0123456789abcdef", undefined, send);
  return {
    id: job.id,
    nextCommand: () => job.nextCommand(),
    cancel: () => job.cancel(),
    stop: () => job.stop(),
    outcome: (command) =>
      command.then(
        () => "done",
        (error: { code?: string }) => error.code ?? "error",
      ),
  };
}

let jobs: FakeJobs;
beforeEach(() => {
  jobs = new FakeJobs();
  sent = [];
});
afterEach(() => uninstallShell());

type Step = "cancel" | "report";

describe.each([
  ["the job board", boardFollower],
  ["a screen's own job", screenFollower],
])("following a job through %s", (_, make) => {
  it.each<[string, Step[], number, string]>([
    [
      "a cancel before the first report is sent once more then",
      ["cancel", "report", "report"],
      2,
      "cancelled",
    ],
    [
      "a cancel after the first report is not sent again",
      ["report", "cancel", "report"],
      1,
      "cancelled",
    ],
    ["without a cancel nothing is sent", ["report", "report"], 0, "done"],
  ])("%s", async (_, steps, times, ended) => {
    const follower = make();
    const outcome = follower.outcome(jobs.command(follower.id));
    await until(() => jobs.listening);
    for (const step of steps) {
      if (step === "cancel") follower.cancel();
      else jobs.report(follower.id, 10);
    }
    // The command answers unless a cancel stopped it first.
    jobs.end(follower.id);
    expect(await outcome).toBe(ended);
    follower.stop();
    expect(sent).toEqual(Array(times).fill(follower.id));
  });

  it("hears a cancel made between two commands under the same id at the second's first report", async () => {
    const follower = make();
    // The first command ends well; the job goes on with the second.
    const first = jobs.command(follower.id);
    await until(() => jobs.listening);
    jobs.report(follower.id, 50);
    jobs.end(follower.id);
    await first;
    // The second command is about to register the id when the cancel goes out.
    follower.nextCommand();
    const second = follower.outcome(jobs.command(follower.id));
    follower.cancel();
    jobs.report(follower.id, 1);
    jobs.end(follower.id);
    expect(await second).toBe("cancelled");
    follower.stop();
    expect(sent).toHaveLength(2);
  });
});

const footageClip = {
  id: "a",
  name: "a",
  media: { path: "/f/a.mp4", hash: "h-a", durationSec: 5, width: 1920, height: 1080 },
} as FootageItem;

describe("a screen's runner: the shake removal over the shell", () => {
  const stabilizeJob = (jobs: FakeJobs) =>
    String(
      (jobs.shell.calls.find((c) => c.cmd === "media_stabilize")?.args as { jobId?: string })
        ?.jobId,
    );

  it.each([
    ["before the job's first report: sent again when it comes", false, 2],
    ["after it: sent once", true, 1],
  ])("leaving the screen cancels the job %s", async (_, reportedFirst, times) => {
    const jobs = new FakeJobs(["media_stabilize"]);
    const runner = new Stabilizer(
      "/p",
      stabilizerDeps(() => undefined),
    );
    runner.next([footageClip], "on");
    await until(() => jobs.listening && stabilizeJob(jobs) !== "undefined");
    const jobId = stabilizeJob(jobs);
    if (reportedFirst) jobs.report(jobId, 10, "stabilize");
    runner.close();
    await until(() => jobs.cancels().length === 1);
    jobs.report(jobId, 20, "stabilize");
    // The ffmpeg of the analysis stops: the command ends cancelled and the runner is idle.
    await until(() => runner.state.running === null);
    expect(jobs.cancels()).toEqual(Array(times).fill(jobId));
    expect(runner.state.errors).toEqual({});
  });
});
