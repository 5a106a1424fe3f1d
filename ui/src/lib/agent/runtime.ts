// What a chat panel runs, loaded after the panel is drawn: its session with the page's executor
// (its own registry of jobs), the readiness of the user's AI, and the pictures pasted into it.
import { filesWritePng } from "../../bridge/files";
import { mediaProbe } from "../../bridge/media";
import { isInShell } from "../../bridge";
import { thAgent } from "../../i18n/thAgent";
import { pageToolHost, type PageFlow } from "../mcp/pageHost";
import { createExecutor } from "../mcp/tools/executor";
import type { Project } from "../project/types";
import type { ProjectStore } from "../../store/core";
import { nativeProvider, textProvider } from "./providers";
import { agentReadiness, type Readiness } from "./readiness";
import { ChatSession } from "./session";

export interface ChatRuntime {
  session: ChatSession;
  readiness: Promise<Readiness>;
  /** Writes a pasted picture into the project folder as `chat_<n>.png`; a Thai failure text. */
  paste(file: File): Promise<string | null>;
}

/** A pasted picture as PNG data (any picture the web view can draw). */
async function pngOf(file: File): Promise<string> {
  const bitmap = await createImageBitmap(file);
  const canvas = document.createElement("canvas");
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  canvas.getContext("2d")!.drawImage(bitmap, 0, 0);
  return canvas.toDataURL("image/png");
}

export function startChat(
  flow: PageFlow,
  store: Pick<ProjectStore, "updateProject" | "projectDir">,
  projectId: string,
  clipId: string | undefined,
): ChatRuntime {
  let ready: Readiness | null = null;
  const readiness = agentReadiness().then((found) => (ready = found));
  const state = flow.host.store;
  let session: ChatSession;
  const executor = createExecutor(
    pageToolHost(flow, {
      pastedImages: () => session.images(),
      probeImage: async (path) => {
        const info = await mediaProbe(path);
        return { width: info.width, height: info.height };
      },
    }),
  );
  session = new ChatSession(
    {
      project: () => state.state.projects.find((p: Project) => p.id === projectId),
      channel: (p) => state.state.channels.find((c) => c.id === p.channelId) ?? null,
      save: (id, change) => store.updateProject(id, change, { history: false }),
      executor,
      provider: () => (!ready?.ok ? null : ready.kind === "native" ? nativeProvider : textProvider),
    },
    projectId,
    clipId,
  );
  return {
    session,
    readiness,
    async paste(file) {
      if (!isInShell()) return thAgent.panel.pasteInAppOnly;
      try {
        const dir = await store.projectDir(projectId);
        if (!dir) return thAgent.panel.pasteInAppOnly;
        const n = session.pastedCount + 1;
        const path = await filesWritePng(dir, `chat_${n}.png`, await pngOf(file));
        session.pastedCount = n;
        session.addImage({ id: `img${n}`, path });
        return null;
      } catch {
        return thAgent.panel.pasteFailed;
      }
    },
  };
}
