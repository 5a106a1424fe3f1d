// The two ways a chat turn reaches a model. Sources with their own tool calling (API keys) take
// one `llm_agent` turn with the tools; the local command-line agents get an ordinary streamed
// model call whose text asks for fenced `tool` blocks, which are cut out and read as the calls.
import { llmAgent } from "../bridge/agent";
import { aiModelCall } from "../lib/ai/modelCall";
import type { LoopMessage, Provider, ToolCall, ToolDefinition } from "./types";
import { isJsonRecord } from "../lib/json/record";
import { cutToLimit } from "../lib/thai/graphemes";

export const MAX_TOKENS = 4096;
const TEXT_IMAGES = 4;
/** Pictures one agent turn carries at most: the newest ones, each once. */
export const TURN_IMAGES = 8;
const FENCE = "```";

/**
 * The conversation with only its newest pictures: every turn sends the whole conversation, and
 * the back end holds a turn's pictures together to one size bound, so a long chat would carry
 * every screenshot it ever took until the turn is refused. Newest first, each file once, at most
 * `TURN_IMAGES`; the messages and their text are kept as they are.
 */
export function withRecentImages(messages: readonly LoopMessage[]): LoopMessage[] {
  const seen = new Set<string>();
  const out = messages.map((m) => ({ ...m }));
  for (let i = out.length - 1; i >= 0; i--) {
    const message = out[i]!;
    if (!message.images?.length) continue;
    const kept = message.images.filter((path) => {
      if (seen.has(path) || seen.size >= TURN_IMAGES) return false;
      seen.add(path);
      return true;
    });
    if (kept.length) message.images = kept;
    else delete message.images;
  }
  return out;
}

export const nativeProvider: Provider = {
  async turn(system, messages, tools, { onText, signal }) {
    const reply = await llmAgent(
      {
        system,
        tools: tools.map((t) => ({
          name: t.name,
          description: t.description,
          inputSchema: t.inputSchema,
        })),
        maxTokens: MAX_TOKENS,
        messages: withRecentImages(messages).map((m) => ({
          role: m.role,
          text: m.text,
          images: m.images ?? [],
          toolResults: m.toolResults ?? [],
          toolCalls: (m.toolCalls ?? []).map((c) => ({ id: c.id, name: c.name, args: c.args })),
          raw: m.raw ?? null,
          rawProvider: m.rawProvider ?? null,
        })),
      },
      { ...(onText ? { onText } : {}), ...(signal ? { signal } : {}) },
    );
    return {
      text: reply.text,
      toolCalls: reply.toolCalls.map((c) => ({
        id: c.id,
        name: c.name,
        args: isJsonRecord(c.args) ? c.args : {},
      })),
      raw: reply.raw,
      provider: reply.provider,
      model: reply.model,
      stopReason: reply.stopReason,
      truncated: reply.truncated,
    };
  },
};

// ---------------------------------------------------------------------------------------------
// Tools as text

export function toolSection(tools: readonly ToolDefinition[]): string {
  const lines = [
    "## Tools",
    "To use a tool, write a block exactly like this (one block per call, nothing else inside it):",
    `${FENCE}tool`,
    '{"name": "list_scenes", "args": {"project_id": "…"}}',
    FENCE,
    'You may write one short sentence before the blocks. Then STOP and wait: the results come back in the next message, starting with "[tool results]".',
    "When no tool is needed any more, answer the user normally, with no tool block.",
    "",
  ];
  for (const tool of tools) {
    const schema = isJsonRecord(tool.inputSchema) ? tool.inputSchema : {};
    lines.push(`- ${tool.name}: ${tool.description}`);
    lines.push(`  args: ${JSON.stringify(schema.properties ?? {})}`);
  }
  return lines.join("\n");
}

const toolBlock = (call: ToolCall) =>
  `${FENCE}tool\n${JSON.stringify({ name: call.name, args: call.args })}\n${FENCE}`;

/** One message as the text agent reads it. */
export function flattenMessage(message: LoopMessage): string {
  if (message.role === "assistant") {
    return [message.text, ...(message.toolCalls ?? []).map(toolBlock)].filter(Boolean).join("\n");
  }
  if (!message.toolResults?.length) return message.text;
  const results = message.toolResults.map(
    (r) => `${r.name}${r.isError ? " (error)" : ""}: ${r.content}`,
  );
  return `[tool results]\n${results.join("\n")}\n\n${message.text}`.trimEnd();
}

const BLOCK = /```tool[^\S\n]*\n([\s\S]*?)(?:```|$)/gu;

/** The answer's text without its tool blocks, and the calls those blocks hold. */
export function readToolBlocks(answer: string): { text: string; calls: ToolCall[] } {
  const calls: ToolCall[] = [];
  let n = 0;
  const text = answer.replace(BLOCK, (_whole, body: string) => {
    n += 1;
    const id = `t${n}`;
    const raw = body.trim();
    try {
      const parsed = JSON.parse(raw) as unknown;
      if (isJsonRecord(parsed) && typeof parsed.name === "string") {
        const args = isJsonRecord(parsed.args)
          ? parsed.args
          : isJsonRecord(parsed.arguments)
            ? parsed.arguments
            : {};
        calls.push({ id, name: parsed.name, args });
        return "";
      }
    } catch {
      // Read as an invalid call below.
    }
    calls.push({ id, name: "?", args: {}, invalid: cutToLimit(raw, 200) });
    return "";
  });
  return { text: text.replace(/\n{3,}/gu, "\n\n").trim(), calls };
}

/** Streamed text shown up to the first tool block. */
const beforeBlocks = (text: string) => {
  const at = text.indexOf(`${FENCE}tool`);
  return (at >= 0 ? text.slice(0, at) : text).trimEnd();
};

export const textProvider: Provider = {
  async turn(system, messages, tools, { onText, signal }) {
    const images = messages.flatMap((m) => m.images ?? []).slice(-TEXT_IMAGES);
    const answer = await aiModelCall(
      {
        system: `${system}\n\n${toolSection(tools)}`,
        messages: messages.map((m) => ({ role: m.role, content: flattenMessage(m) })),
        role: "main",
        maxTokens: MAX_TOKENS,
        ...(images.length ? { images } : {}),
      },
      {
        ...(onText ? { onText: (text: string) => onText(beforeBlocks(text)) } : {}),
        ...(signal ? { signal } : {}),
      },
    );
    const { text, calls } = readToolBlocks(answer.text);
    return {
      text,
      toolCalls: calls,
      raw: null,
      provider: answer.provider,
      model: answer.model,
      stopReason: answer.stopReason,
      truncated: answer.truncated,
    };
  },
};
