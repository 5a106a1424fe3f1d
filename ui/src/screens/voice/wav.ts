// A take as a plain WAV file: 16-bit PCM, little-endian, in one RIFF chunk. It is what the page
// records when the platform's own recorder makes no audio file; the back end's converter and every
// web view's decoder read it.

export const WAV_TYPE = "audio/wav";
const HEADER_BYTES = 44;

/** Samples of -1..1 as 16-bit little-endian PCM; beyond the range they clip, NaN is silence. */
export function pcm16(samples: Float32Array): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(samples.length * 2);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < samples.length; i++) {
    const s = samples[i]!;
    const clipped = s >= 1 ? 1 : s <= -1 ? -1 : s === s ? s : 0;
    view.setInt16(i * 2, Math.round(clipped < 0 ? clipped * 0x8000 : clipped * 0x7fff), true);
  }
  return bytes;
}

/** The 44-byte header of a 16-bit PCM file holding `dataBytes` bytes of samples. */
export function wavHeader(
  sampleRate: number,
  dataBytes: number,
  channels = 1,
): Uint8Array<ArrayBuffer> {
  const header = new Uint8Array(HEADER_BYTES);
  const view = new DataView(header.buffer);
  const ascii = (at: number, text: string) => {
    for (let i = 0; i < text.length; i++) view.setUint8(at + i, text.charCodeAt(i));
  };
  const blockAlign = channels * 2;
  ascii(0, "RIFF");
  view.setUint32(4, HEADER_BYTES - 8 + dataBytes, true);
  ascii(8, "WAVE");
  ascii(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true); // PCM
  view.setUint16(22, channels, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * blockAlign, true);
  view.setUint16(32, blockAlign, true);
  view.setUint16(34, 16, true);
  ascii(36, "data");
  view.setUint32(40, dataBytes, true);
  return header;
}

/** One mono file of the PCM chunks, in order. */
export function wavBlob(chunks: readonly Uint8Array<ArrayBuffer>[], sampleRate: number): Blob {
  const dataBytes = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
  return new Blob([wavHeader(Math.round(sampleRate), dataBytes), ...chunks], { type: WAV_TYPE });
}
