// The page's fake back end: it stands in for the shell when the page runs in a plain browser
// (development and design work), answering each command it knows with the back end's shapes,
// results and Thai errors from page-local state, and any other command with "only in the app".
// It is made once, on the first call that finds no shell.
import { unsupportedError } from "../errors";
import { aiAnswers } from "./ai";
import { brollAnswers } from "./broll";
import { attachEvents, emit, listenAnswer, unlistenAnswer } from "./events";
import { fileAnswers } from "./files";
import { mediaAnswers } from "./media";
import { pluginAnswers } from "./plugins";
import { lazyAnswers } from "./lazy";
import { secretAnswers } from "./secrets";
import { settingsAnswers } from "./settings";
import { FakeShell, type RecordedCall } from "./shell";
import type { FakeAnswers } from "./table";

type Handler = (args: Record<string, unknown>) => unknown;

const commands: FakeAnswers[] = [
  mediaAnswers,
  brollAnswers,
  secretAnswers,
  fileAnswers,
  aiAnswers,
  settingsAnswers,
  // The account, voices, link import and music answer from chunks of their own.
  lazyAnswers(
    [
      "rorov_status",
      "rorov_refresh",
      "rorov_sign_in_start",
      "rorov_sign_in_poll",
      "rorov_dev_sign_in",
      "rorov_devices",
      "rorov_device_remove",
      "rorov_sign_out",
      "rorov_avatar",
      "rorov_get_endpoints",
      "rorov_set_endpoints",
      "rorov_usage_report",
      "rorov_app_ping",
    ],
    () => import("./rorov").then((m) => m.rorovAnswers),
  ),
  lazyAnswers(
    [
      "voice_list",
      "voice_preview",
      "voice_synthesize",
      "voice_read_audio",
      "voice_clone",
      "voice_delete",
      "link_import_status",
      "link_import_fetch",
    ],
    () => import("./voice").then((m) => m.voiceAnswers),
  ),
  lazyAnswers(["music_search", "music_add", "music_allow", "music_preview", "music_beats"], () =>
    import("./music").then((m) => m.musicAnswers),
  ),
];

const answers: Record<string, Handler> = Object.assign({}, ...commands, pluginAnswers, {
  "plugin:event|listen": listenAnswer,
  "plugin:event|unlisten": unlistenAnswer,
});

function answer(call: RecordedCall): unknown {
  const handler = Object.hasOwn(answers, call.cmd) ? answers[call.cmd] : undefined;
  if (!handler) throw unsupportedError();
  return handler(call.args as Record<string, unknown>);
}

export class PageBackEnd extends FakeShell {
  constructor() {
    // Nothing is recorded: the page may run for hours. Local paths stay as they are.
    super({ answer, convertFileSrc: (path) => path, record: false });
    attachEvents(this);
  }

  /** Sends an event to the page's subscribers, as the back end would. */
  emit(event: string, payload: unknown): void {
    emit(event, payload);
  }
}

let instance: PageBackEnd | undefined;

export function pageBackEnd(): PageBackEnd {
  instance ??= new PageBackEnd();
  return instance;
}
