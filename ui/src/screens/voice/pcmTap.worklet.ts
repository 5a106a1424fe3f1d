// Runs on the audio thread: hands the input's samples to the page in batches of a few thousand
// (one message per render quantum would be hundreds a second). "end" sends what is left and then
// "ended", after every batch, so that the page knows it has the whole take.
export {};

declare class AudioWorkletProcessor {
  readonly port: MessagePort;
}
declare function registerProcessor(name: string, processor: new () => AudioWorkletProcessor): void;

const BATCH = 4096;

class PcmTap extends AudioWorkletProcessor {
  #batch = new Float32Array(BATCH);
  #filled = 0;
  #ended = false;

  constructor() {
    super();
    this.port.onmessage = (event: MessageEvent) => {
      if (event.data !== "end" || this.#ended) return;
      this.#ended = true;
      this.#send();
      this.port.postMessage("ended");
    };
  }

  #send(): void {
    if (this.#filled === 0) return;
    const full = this.#batch.subarray(0, this.#filled).slice();
    this.port.postMessage(full, [full.buffer]);
    this.#filled = 0;
  }

  process(inputs: Float32Array[][]): boolean {
    if (this.#ended) return false;
    const samples = inputs[0]?.[0];
    if (!samples) return true;
    let from = 0;
    while (from < samples.length) {
      const count = Math.min(samples.length - from, BATCH - this.#filled);
      this.#batch.set(samples.subarray(from, from + count), this.#filled);
      this.#filled += count;
      from += count;
      if (this.#filled === BATCH) this.#send();
    }
    return true;
  }
}

registerProcessor("zorvik-pcm-tap", PcmTap);
