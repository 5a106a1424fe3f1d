// The one list of tools an AI agent may call, shared with the back end's MCP server (which embeds
// the same file): names, Thai titles, the English descriptions the model reads, whether a tool
// changes a project or may spend the user's AI quota, and the argument schemas.
import manifest from "../../../shared/mcp-tools.json";
import { isJsonRecord } from "../lib/json/record";

export interface ToolSchema {
  type: "object";
  properties: Record<
    string,
    { type: string; description?: string; enum?: string[]; items?: unknown }
  >;
  required: string[];
  additionalProperties: false;
}

export interface ManifestTool {
  name: string;
  title: string;
  description: string;
  writes: boolean;
  costs: boolean;
  inputSchema: ToolSchema;
}

const isTexts = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((item) => typeof item === "string");

const isProperty = (value: unknown): value is ToolSchema["properties"][string] =>
  isJsonRecord(value) &&
  typeof value.type === "string" &&
  (value.description === undefined || typeof value.description === "string") &&
  (value.enum === undefined || isTexts(value.enum));

const isSchema = (value: unknown): value is ToolSchema =>
  isJsonRecord(value) &&
  value.type === "object" &&
  value.additionalProperties === false &&
  isTexts(value.required) &&
  isJsonRecord(value.properties) &&
  Object.values(value.properties).every(isProperty);

const isTool = (value: unknown): value is ManifestTool =>
  isJsonRecord(value) &&
  typeof value.name === "string" &&
  typeof value.title === "string" &&
  typeof value.description === "string" &&
  typeof value.writes === "boolean" &&
  typeof value.costs === "boolean" &&
  isSchema(value.inputSchema);

/**
 * The tools of the list, each checked against the tools' shape. The back end checks the file
 * when it is built, so a tool of another shape is a fault of the build: it throws, naming the
 * tool.
 */
export function readManifestTools(value: unknown): ManifestTool[] {
  const tools = isJsonRecord(value) ? value.tools : undefined;
  if (!Array.isArray(tools)) throw new Error("mcp-tools.json: no list of tools");
  return tools.map((tool: unknown, index) => {
    if (isTool(tool)) return tool;
    const name = isJsonRecord(tool) && typeof tool.name === "string" ? tool.name : `#${index + 1}`;
    throw new Error(`mcp-tools.json: tool ${name} is not of the tools' shape`);
  });
}

export const TOOLS: readonly ManifestTool[] = readManifestTools(manifest);

export const TOOL_NAMES: readonly string[] = TOOLS.map((tool) => tool.name);

export function manifestTool(name: string): ManifestTool | undefined {
  return TOOLS.find((tool) => tool.name === name);
}

/** A costly tool the user approves first: it spends AI quota and takes `confirm`. */
export function needsApproval(tool: ManifestTool): boolean {
  return tool.costs && "confirm" in tool.inputSchema.properties;
}
