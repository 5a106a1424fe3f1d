// The small badge under the page's AI actions: who answers and who pays.
import type { LocalTool } from "./catalog";
import type { CostEstimate } from "./cost";
import { formatBaht } from "./money";

export { formatBaht };

export type BadgeTone = "blue" | "orange" | "green";

export interface AiSourceBadge {
  title: string;
  line: string;
  tone: BadgeTone;
  /** The line an action shows beside its button. */
  actionLine: string;
  /** Where the action line leads, when it leads somewhere. */
  actionLink?: string;
}

export interface RorovBadgeState {
  /** The account status is still being read. */
  reading: boolean;
  /** The service answers with the built-in endpoints (or custom ones are set). */
  live: boolean;
  signedIn: boolean;
}

export interface BadgeInput {
  mode: string | undefined;
  localBrain?: LocalTool | string;
  rorov?: RorovBadgeState;
  /** The local estimate of the action, shown for own keys. */
  estimate?: CostEstimate;
}

export const AI_SETTINGS_LINK = "/settings?section=ai";

const READING = "กำลังอ่านสถานะ…";

export const LOCAL_PLAN_NAMES: Record<LocalTool, string> = { claude: "Claude", codex: "ChatGPT" };

function localPlan(tool: string | undefined): string {
  return tool === "claude" || tool === "codex" ? LOCAL_PLAN_NAMES[tool] : "Claude/ChatGPT";
}

const badge = (title: string, line: string, tone: BadgeTone, actionLine = line): AiSourceBadge => ({
  title,
  line,
  tone,
  actionLine,
});

export function aiSourceBadge(input: BadgeInput): AiSourceBadge {
  switch (input.mode) {
    case "custom": {
      const line = "ใช้ API key ของคุณ · จ่ายตรงกับผู้ให้บริการ";
      const action = input.estimate
        ? `จ่ายตรงกับผู้ให้บริการ · ประมาณ ${formatBaht(input.estimate.baht)}`
        : line;
      return badge("API Key", line, "blue", action);
    }
    case "local":
      return badge("AI ในเครื่อง", `ใช้โควตาแพ็กเกจ ${localPlan(input.localBrain)} ของคุณ`, "blue");
    case "rorov": {
      const rorov = input.rorov;
      if (!rorov || rorov.reading) return badge("Rorov AI", READING, "blue");
      if (!rorov.live) {
        return {
          ...badge("ตั้งค่า AI ก่อน", "Rorov AI ยังไม่เปิดให้บริการ · เลือกแหล่ง AI อื่นที่หน้าตั้งค่า", "orange"),
          actionLink: AI_SETTINGS_LINK,
        };
      }
      if (!rorov.signedIn) {
        return badge("Rorov AI", "ยังไม่ได้เข้าสู่ระบบ · เข้าสู่ระบบที่หน้าตั้งค่า", "orange");
      }
      return badge("Rorov AI", "เข้าสู่ระบบแล้ว", "green", "ใช้ Rorov AI");
    }
    default:
      return badge("แหล่ง AI", READING, "blue");
  }
}
