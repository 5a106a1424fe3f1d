// A small ZIP reader for the documents the page opens itself (Word files). It reads the central
// directory, never trusts the sizes it declares, and inflates with the platform's streaming
// decompressor so that a deflate bomb stops at the size cap instead of filling memory.

export type ZipErrorCode = "not_zip" | "corrupt" | "unsupported" | "too_large";

export class ZipError extends Error {
  readonly code: ZipErrorCode;

  constructor(code: ZipErrorCode, message: string) {
    super(message);
    this.name = "ZipError";
    this.code = code;
  }
}

export interface ZipEntry {
  /** Entry path as stored, decoded as UTF-8. */
  name: string;
  /** 0 stored, 8 deflate; anything else is refused when read. */
  method: number;
  compressedSize: number;
  size: number;
  /** Offset of the entry's local header. */
  offset: number;
  flags: number;
}

/** Largest entry, declared or inflated, the reader hands out: 64 MiB. */
export const MAX_ENTRY_BYTES = 64 * 1024 * 1024;

const LOCAL_HEADER_SIGNATURE = 0x04034b50;
const CENTRAL_HEADER_SIGNATURE = 0x02014b50;
const END_OF_DIRECTORY_SIGNATURE = 0x06054b50;
const END_OF_DIRECTORY_BYTES = 22;
const MAX_COMMENT_BYTES = 65535;
const CENTRAL_HEADER_BYTES = 46;
const LOCAL_HEADER_BYTES = 30;
const FLAG_ENCRYPTED = 1;
const METHOD_STORED = 0;
const METHOD_DEFLATE = 8;

const utf8 = new TextDecoder("utf-8");

function view(bytes: Uint8Array): DataView {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

/** Reads the central directory. Throws `ZipError`. */
export function readZipDirectory(bytes: Uint8Array): ZipEntry[] {
  const data = view(bytes);
  const length = bytes.byteLength;
  if (length < END_OF_DIRECTORY_BYTES || data.getUint32(0, true) !== LOCAL_HEADER_SIGNATURE) {
    throw new ZipError("not_zip", "not a zip file");
  }

  let end = -1;
  const lowest = Math.max(0, length - END_OF_DIRECTORY_BYTES - MAX_COMMENT_BYTES);
  for (let at = length - END_OF_DIRECTORY_BYTES; at >= lowest; at--) {
    if (data.getUint32(at, true) === END_OF_DIRECTORY_SIGNATURE) {
      end = at;
      break;
    }
  }
  if (end < 0) throw new ZipError("corrupt", "end of central directory not found");

  const count = data.getUint16(end + 10, true);
  const directorySize = data.getUint32(end + 12, true);
  const directoryOffset = data.getUint32(end + 16, true);
  if (count === 0xffff || directorySize === 0xffffffff || directoryOffset === 0xffffffff) {
    throw new ZipError("unsupported", "zip64");
  }

  const entries: ZipEntry[] = [];
  let at = directoryOffset;
  for (let index = 0; index < count; index++) {
    if (
      at + CENTRAL_HEADER_BYTES > length ||
      data.getUint32(at, true) !== CENTRAL_HEADER_SIGNATURE
    ) {
      throw new ZipError("corrupt", "bad central directory");
    }
    const nameLength = data.getUint16(at + 28, true);
    const extraLength = data.getUint16(at + 30, true);
    const commentLength = data.getUint16(at + 32, true);
    const nameStart = at + CENTRAL_HEADER_BYTES;
    if (nameStart + nameLength > length) throw new ZipError("corrupt", "bad central directory");
    entries.push({
      name: utf8.decode(bytes.subarray(nameStart, nameStart + nameLength)),
      flags: data.getUint16(at + 8, true),
      method: data.getUint16(at + 10, true),
      compressedSize: data.getUint32(at + 20, true),
      size: data.getUint32(at + 24, true),
      offset: data.getUint32(at + 42, true),
    });
    at = nameStart + nameLength + extraLength + commentLength;
  }
  return entries;
}

/** The entry's uncompressed bytes. Throws `ZipError`. */
export async function readZipEntry(bytes: Uint8Array, entry: ZipEntry): Promise<Uint8Array> {
  if ((entry.flags & FLAG_ENCRYPTED) !== 0) throw new ZipError("unsupported", "encrypted entry");
  if (entry.size > MAX_ENTRY_BYTES || entry.compressedSize > MAX_ENTRY_BYTES) {
    throw new ZipError("too_large", "entry too large");
  }
  const data = view(bytes);
  const header = entry.offset;
  if (
    header + LOCAL_HEADER_BYTES > bytes.byteLength ||
    data.getUint32(header, true) !== LOCAL_HEADER_SIGNATURE
  ) {
    throw new ZipError("corrupt", "bad local header");
  }
  const start =
    header +
    LOCAL_HEADER_BYTES +
    data.getUint16(header + 26, true) +
    data.getUint16(header + 28, true);
  if (start + entry.compressedSize > bytes.byteLength) {
    throw new ZipError("corrupt", "truncated entry");
  }
  const stored = bytes.subarray(start, start + entry.compressedSize);
  if (entry.method === METHOD_STORED) return stored;
  if (entry.method === METHOD_DEFLATE) return inflateRaw(stored, MAX_ENTRY_BYTES);
  throw new ZipError("unsupported", `compression method ${entry.method}`);
}

/** Same path, ignoring case and the slash direction some Windows tools write. */
function sameEntryName(a: string, b: string): boolean {
  const normal = (name: string) => name.replaceAll("\\", "/").toLowerCase();
  return normal(a) === normal(b);
}

/** Finds an entry by path (case-insensitive, backslashes as slashes). */
export function findZipEntry(entries: readonly ZipEntry[], name: string): ZipEntry | undefined {
  return entries.find((entry) => sameEntryName(entry.name, name));
}

/** The entry decoded as UTF-8, or null when the archive has no such entry. Throws `ZipError`. */
export async function readZipEntryText(bytes: Uint8Array, name: string): Promise<string | null> {
  const entry = findZipEntry(readZipDirectory(bytes), name);
  return entry ? utf8.decode(await readZipEntry(bytes, entry)) : null;
}

/**
 * Inflates raw deflate data, counting the output as it streams and cancelling the stream once it
 * passes `limit`, so the declared size of an entry never decides how much memory it takes.
 */
async function inflateRaw(input: Uint8Array, limit: number): Promise<Uint8Array> {
  const stream = new DecompressionStream("deflate-raw");
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  // The write settles only as the output is read; its failures show up on the reading side.
  writer
    .write(input as Uint8Array<ArrayBuffer>)
    .then(() => writer.close())
    .catch(() => undefined);

  const chunks: Uint8Array[] = [];
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.byteLength;
      if (total > limit) {
        await reader.cancel().catch(() => undefined);
        throw new ZipError("too_large", "inflated entry too large");
      }
      chunks.push(value);
    }
  } catch (error) {
    if (error instanceof ZipError) throw error;
    throw new ZipError("corrupt", "inflate failed");
  }

  const output = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    output.set(chunk, at);
    at += chunk.byteLength;
  }
  return output;
}
