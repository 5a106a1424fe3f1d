// The simulated AI of development: placeholder until the canned answers are written.
import type { ModelAnswer, ModelRequest, StreamCallbacks } from "../calls";

export async function simulatedAnswer(
  _request: ModelRequest,
  _callbacks: StreamCallbacks = {},
): Promise<ModelAnswer> {
  return {
    text: "{}",
    inputTokens: 0,
    outputTokens: 0,
    model: "dev-stub",
    provider: "dev-stub",
    stopReason: "end_turn",
    truncated: false,
  };
}
