// The one list of tools an AI agent may call, shared with the back end's MCP server (which embeds
// the same file): names, Thai titles, the English descriptions the model reads, whether a tool
// changes a project or may spend the user's AI quota, and the argument schemas.
import manifest from "../../../../shared/mcp-tools.json";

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

// The JSON is checked by the back end when it is built; its literal types are wider than these.
export const TOOLS: readonly ManifestTool[] = manifest.tools as unknown as ManifestTool[];

export const TOOL_NAMES: readonly string[] = TOOLS.map((tool) => tool.name);

export function manifestTool(name: string): ManifestTool | undefined {
  return TOOLS.find((tool) => tool.name === name);
}

/** A costly tool the user approves first: it spends AI quota and takes `confirm`. */
export function needsApproval(tool: ManifestTool): boolean {
  return tool.costs && "confirm" in tool.inputSchema.properties;
}
