// Every model call of the page. The back end answers it, unless the developer switch `stubLlm`
// is on (asked once per page): then the page's simulated AI answers with canned JSON per task,
// without calling the back end, so screens can be worked on without a model. The canned answers
// load only when the switch is on.
import { filesDevFlags } from "../../bridge";
import { llmCall, type ModelAnswer, type ModelRequest, type StreamCallbacks } from "./calls";

export async function aiModelCall(
  request: ModelRequest,
  callbacks: StreamCallbacks = {},
): Promise<ModelAnswer> {
  const flags = await filesDevFlags();
  if (flags.stubLlm) {
    const { simulatedAnswer } = await import("./stub");
    return simulatedAnswer(request, callbacks);
  }
  return llmCall(request, callbacks);
}
