// Model calls: the bridge's client, under the AI layer's name for it.
export {
  AI_CREDITS_EVENT,
  llmCall,
  llmComplete,
  llmStream,
  type ModelAnswer,
  type ModelMessage,
  type ModelRequest,
  type StreamCallbacks,
  type StreamMessage,
} from "../../bridge";
