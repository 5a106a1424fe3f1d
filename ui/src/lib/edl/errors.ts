// The failures of the builders: records with a code and a Thai message.

export interface BuildError {
  code: "invalid_request" | "not_found" | "invalid_edl";
  message: string;
}

export function buildError(code: BuildError["code"], message: string): BuildError {
  return { code, message };
}
