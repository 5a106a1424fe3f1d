// A per-call streaming channel. The back end numbers its messages; they may reach the page out
// of order, so early arrivals wait until the gap before them is filled.
import { registerCallback, unregisterCallback } from "./callbacks";

export const CHANNEL_PREFIX = "__CHANNEL__:";

/** What the back end sends to a channel's callback number. */
export type ChannelDelivery<T> = { index: number; message: T } | { end: number };

export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;
  #nextIndex = 0;
  #pending = new Map<number, T>();
  #lastIndex: number | undefined;
  #released = false;

  constructor(onmessage: (message: T) => void = () => {}) {
    this.onmessage = onmessage;
    this.id = registerCallback((payload) => this.#receive(payload as ChannelDelivery<T>));
  }

  #receive(delivery: ChannelDelivery<T>): void {
    if (this.#released) return;
    if ("end" in delivery) {
      this.#lastIndex = delivery.end;
    } else if (delivery.index >= this.#nextIndex) {
      this.#pending.set(delivery.index, delivery.message);
    }
    while (this.#pending.has(this.#nextIndex)) {
      const message = this.#pending.get(this.#nextIndex) as T;
      this.#pending.delete(this.#nextIndex);
      this.#nextIndex += 1;
      try {
        this.onmessage(message);
      } catch (error) {
        // One failing handler must not stop the stream; the error still surfaces.
        setTimeout(() => {
          throw error;
        }, 0);
      }
    }
    if (this.#lastIndex !== undefined && this.#nextIndex > this.#lastIndex) this.release();
  }

  /** Forgets the callback; later deliveries are dropped. */
  release(): void {
    if (this.#released) return;
    this.#released = true;
    this.#pending.clear();
    unregisterCallback(this.id);
  }

  toJSON(): string {
    return `${CHANNEL_PREFIX}${this.id}`;
  }
}
