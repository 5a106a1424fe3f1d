// The chat agent's records: the conversation the panel shows and keeps in the project, and the
// messages of the model-and-tools loop.

import type {
  ToolCall as BridgeToolCall,
  ToolResult as BridgeToolResult,
} from "../bridge/commands.gen";

export type StepStatus = "running" | "waiting" | "done" | "declined" | "error";

/** One tool call as the panel shows it under the assistant's answer. */
export interface ChatStep {
  id: string;
  tool: string;
  label: string;
  status: StepStatus;
  pct?: number;
  detail?: string;
}

/** A picture pasted into the panel, written into the project folder. */
export interface ChatImage {
  id: string;
  path: string;
}

export interface ChatEntry {
  id: string;
  role: "user" | "assistant";
  text: string;
  at: number;
  /** User entries: the scene numbers selected when it was sent. */
  selected?: number[];
  images?: ChatImage[];
  /** Assistant entries. */
  steps?: ChatStep[];
  stopped?: boolean;
  error?: string;
}

/** What the project keeps of the conversation (`proChat`). */
export interface StoredChat {
  v: 1;
  entries: ChatEntry[];
}

/**
 * A tool call as the loop handles it: the back end's (`llm_agent`), its free-JSON arguments read
 * as an object, and `invalid` (the raw text, cut) when the call could not be read: it is answered
 * with an error.
 */
export type ToolCall = Omit<BridgeToolCall, "args"> & {
  args: Record<string, unknown>;
  invalid?: string;
};

/** A tool's answer as the loop keeps it: the back end's, with its error flag always set. */
export type ToolResult = Required<BridgeToolResult>;

export interface LoopMessage {
  role: "user" | "assistant";
  text: string;
  /** Paths of pictures that go with the message. */
  images?: string[];
  toolCalls?: ToolCall[];
  toolResults?: ToolResult[];
  /** The provider's own message, passed back unchanged on the next turn. */
  raw?: unknown;
  rawProvider?: string | null;
}

export interface ToolDefinition {
  name: string;
  description: string;
  inputSchema: unknown;
}

export interface ProviderTurn {
  text: string;
  toolCalls: ToolCall[];
  raw: unknown;
  provider: string;
  model: string;
  stopReason: string | null;
  truncated: boolean;
}

/** One round of a model that can call tools. */
export interface Provider {
  turn(
    system: string,
    messages: readonly LoopMessage[],
    tools: readonly ToolDefinition[],
    options: { onText?: (text: string) => void; signal?: AbortSignal },
  ): Promise<ProviderTurn>;
}
