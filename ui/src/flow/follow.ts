// Following a job the back end runs under an id the page chose. The page's cancel and the back
// end's registration of the job race: a `media_cancel` that arrives before the command has
// registered its job finds nothing and is lost, and the child (ffmpeg, the browser) runs on to
// its end. A command's first report says its job is registered, so a cancel made before that
// report is sent once more when it arrives. Every follower of a back-end job that can cancel it
// goes through here: the job board for the flow's jobs, `BackendJob` for a screen's own.
import { onJobProgress, type ProgressEvent } from "../bridge/jobs";

/** Sends the back end's cancel of a job; the media client loads with the first cancel. */
export function sendJobCancel(jobId: string): Promise<unknown> {
  return import("../bridge/media").then((media) => media.mediaCancel(jobId));
}

export interface JobFollow {
  /**
   * Another command starts under the same id (a render after its cut-outs, one voice line after
   * another): it registers the id anew, so its own first report hears a standing cancel again.
   */
  nextCommand(): void;
  /** Ends the following: no more reports, no more re-sent cancel. */
  stop(): void;
}

export interface FollowOptions {
  onProgress?: (event: ProgressEvent) => void;
  /** Whether the page has cancelled the job. */
  cancelled: () => boolean;
  /** Sends the back end's cancel again. */
  resend: () => void;
}

export function followJob(jobId: string, options: FollowOptions): JobFollow {
  let reported = false;
  const stop = onJobProgress(jobId, (event) => {
    if (!reported) {
      reported = true;
      if (options.cancelled()) options.resend();
    }
    options.onProgress?.(event);
  });
  return {
    nextCommand: () => {
      reported = false;
    },
    stop,
  };
}

/** A back-end job a screen starts, follows and may cancel itself, outside the job board. */
export class BackendJob implements JobFollow {
  readonly id: string;
  #cancelled = false;
  readonly #send: (jobId: string) => Promise<unknown>;
  readonly #follow: JobFollow;

  constructor(
    id: string,
    onProgress?: (event: ProgressEvent) => void,
    send: (jobId: string) => Promise<unknown> = sendJobCancel,
  ) {
    this.id = id;
    this.#send = send;
    this.#follow = followJob(id, {
      ...(onProgress ? { onProgress } : {}),
      cancelled: () => this.#cancelled,
      resend: () => this.#sendNow(),
    });
  }

  get cancelled(): boolean {
    return this.#cancelled;
  }

  /** Asks the back end to stop the job, and once more at its first report when it had none yet. */
  cancel(): void {
    this.#cancelled = true;
    this.#sendNow();
  }

  nextCommand(): void {
    this.#follow.nextCommand();
  }

  stop(): void {
    this.#follow.stop();
  }

  #sendNow(): void {
    void this.#send(this.id).catch(() => undefined);
  }
}
