// @vitest-environment node
import { describe, expect, it } from "vitest";
import manifest from "../../../shared/mcp-tools.json";
import { readManifestTools, TOOLS } from "./manifest";

const tool = {
  name: "get_project",
  title: "ดูโปรเจกต์",
  description: "One project.",
  writes: false,
  costs: false,
  inputSchema: {
    type: "object",
    properties: { project_id: { type: "string", description: "id" } },
    required: ["project_id"],
    additionalProperties: false,
  },
};

describe("the tool list", () => {
  it("reads the shipped list whole", () => {
    expect(TOOLS).toEqual(manifest.tools);
  });

  it.each([
    [
      "a schema that allows other arguments",
      { inputSchema: { ...tool.inputSchema, additionalProperties: true } },
    ],
    ["a schema that is not of an object", { inputSchema: { ...tool.inputSchema, type: "array" } }],
    ["a property without a type", { inputSchema: { ...tool.inputSchema, properties: { id: {} } } }],
    [
      "choices that are not texts",
      { inputSchema: { ...tool.inputSchema, properties: { id: { type: "string", enum: [1] } } } },
    ],
    ["required names that are not texts", { inputSchema: { ...tool.inputSchema, required: [1] } }],
    ["a flag that is not true or false", { costs: "no" }],
  ])("refuses %s, naming the tool", (_, change) => {
    expect(() => readManifestTools({ tools: [{ ...tool, ...change }] })).toThrow(
      "tool get_project is not of the tools' shape",
    );
  });

  it("refuses a file without a list", () => {
    expect(() => readManifestTools({ tool: [] })).toThrow("no list of tools");
  });
});
