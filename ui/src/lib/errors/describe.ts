// What a crash report says about a thrown value, whatever its type.

export interface ThrownDescription {
  name: string;
  message: string;
  stack?: string;
}

export function describeThrown(value: unknown): ThrownDescription {
  if (value instanceof Error) {
    return {
      name: value.name || "Error",
      message: value.message,
      ...(typeof value.stack === "string" ? { stack: value.stack } : {}),
    };
  }
  if (typeof value === "string") return { name: "Error", message: value };
  if (typeof value === "object" && value !== null) {
    const record = value as Record<string, unknown>;
    const text = (field: unknown) =>
      typeof field === "string" && field !== "" ? field : undefined;
    return {
      name: text(record.name) ?? "Error",
      message: text(record.message) ?? text(record.code) ?? "non-Error value thrown",
      ...(typeof record.stack === "string" ? { stack: record.stack } : {}),
    };
  }
  return { name: "Error", message: String(value) };
}
