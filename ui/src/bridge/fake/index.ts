// The page's fake back end: it stands in for the shell when the page runs in a plain browser
// (development and design work). It is made once, on the first call that finds no shell; its
// answers (./answers.ts) load with its first call, so the page's start carries neither them nor
// the tables they name.
import { FakeShell, type RecordedCall } from "./shell";

type Answers = typeof import("./answers");

export class PageBackEnd extends FakeShell {
  #answers: Promise<Answers> | undefined;
  #loaded: Answers | undefined;

  constructor() {
    // Nothing is recorded: the page may run for hours. Local paths stay as they are.
    super({ answer: (call) => this.#answer(call), convertFileSrc: (path) => path, record: false });
  }

  /** Sends an event to the page's subscribers, as the back end would. */
  emit(event: string, payload: unknown): void {
    // Subscriptions are made through the answers, so before they load there is nobody to reach.
    this.#loaded?.emit(event, payload);
  }

  #answer(call: RecordedCall): Promise<unknown> {
    this.#answers ??= import("./answers").then((answers) => {
      answers.attachEvents(this);
      this.#loaded = answers;
      return answers;
    });
    return this.#answers.then((answers) => answers.answer(call));
  }
}

let instance: PageBackEnd | undefined;

export function pageBackEnd(): PageBackEnd {
  instance ??= new PageBackEnd();
  return instance;
}
