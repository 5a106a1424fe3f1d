// A tiny ONNX model with the matting model's inputs and outputs, written as the protobuf bytes of
// an ONNX file (no tool needed), for the back end's matting through ZORVIK_MATTE_MODEL: the
// colour passes through, the alpha of every pixel is the first hidden state, and each call
// raises that state by 0.25. The same graph as the back end's own tests use.
import { writeFile } from "node:fs/promises";

// Protobuf's wire format, as far as an ONNX file needs it.
class Message {
  #parts = [];

  #raw(value) {
    let v = BigInt(value);
    const bytes = [];
    while (v >= 0x80n) {
      bytes.push(Number((v & 0x7fn) | 0x80n));
      v >>= 7n;
    }
    bytes.push(Number(v));
    this.#parts.push(Buffer.from(bytes));
  }

  #key(field, wire) {
    this.#raw((field << 3) | wire);
  }

  varint(field, value) {
    this.#key(field, 0);
    this.#raw(value);
    return this;
  }

  bytes(field, value) {
    const data = typeof value === "string" ? Buffer.from(value, "utf8") : value;
    this.#key(field, 2);
    this.#raw(data.length);
    this.#parts.push(data);
    return this;
  }

  message(field, value) {
    return this.bytes(field, value.buffer());
  }

  buffer() {
    return Buffer.concat(this.#parts);
  }
}

// TensorProto.DataType
const FLOAT = 1;
const INT64 = 7;

function valueInfo(name, element, dims) {
  const tensor = new Message().varint(1, element);
  if (dims) {
    const shape = new Message();
    for (const dim of dims) {
      const d = new Message();
      if (typeof dim === "number") d.varint(1, dim);
      else d.bytes(2, dim);
      shape.message(1, d);
    }
    tensor.message(2, shape);
  }
  const type = new Message().message(1, tensor);
  return new Message().bytes(1, name).message(2, type);
}

function floatScalar(name, value) {
  const raw = Buffer.alloc(4);
  raw.writeFloatLE(value);
  return new Message().varint(2, FLOAT).bytes(8, name).bytes(9, raw);
}

function int64List(name, value) {
  const raw = Buffer.alloc(8);
  raw.writeBigInt64LE(BigInt(value));
  return new Message().varint(1, 1).varint(2, INT64).bytes(8, name).bytes(9, raw);
}

function node(op, inputs, output, castTo = 0) {
  const n = new Message();
  for (const input of inputs) n.bytes(1, input);
  n.bytes(2, output).bytes(3, output).bytes(4, op);
  if (castTo !== 0) {
    const attribute = new Message().bytes(1, "to").varint(3, castTo).varint(20, 2);
    n.message(5, attribute);
  }
  return n;
}

/** The model file's bytes. */
export function tinyOnnxModel() {
  const graph = new Message();
  for (const n of [
    node("Identity", ["src"], "fgr"),
    node("Slice", ["src", "start0", "end1", "axis1"], "ch0"),
    node("Cast", ["ch0"], "ch0f", FLOAT),
    node("Mul", ["ch0f", "zero"], "zeros"),
    node("Cast", ["r1i"], "r1f", FLOAT),
    node("Add", ["zeros", "r1f"], "phaf"),
    node("Cast", ["phaf"], "pha", FLOAT),
    node("Add", ["r1f", "step"], "r1nf"),
    node("Mul", ["r1nf", "ratio_one"], "r1nr"),
    node("Cast", ["r1nr"], "r1o", FLOAT),
    node("Identity", ["r2i"], "r2o"),
    node("Identity", ["r3i"], "r3o"),
    node("Identity", ["r4i"], "r4o"),
    // The ratio takes part (times zero, plus one), so the input is used as the real model uses it.
    node("Mul", ["downsample_ratio", "zero"], "ratio_zero"),
    node("Add", ["ratio_zero", "one"], "ratio_one"),
  ])
    graph.message(1, n);
  graph.bytes(2, "tiny_rvm");
  for (const t of [
    floatScalar("zero", 0),
    floatScalar("one", 1),
    floatScalar("step", 0.25),
    int64List("start0", 0),
    int64List("end1", 1),
    int64List("axis1", 1),
    int64List("axis3", 3),
  ])
    graph.message(5, t);
  graph.message(11, valueInfo("src", FLOAT, [1, 3, "height", "width"]));
  for (const name of ["r1i", "r2i", "r3i", "r4i"])
    graph.message(11, valueInfo(name, FLOAT, ["a", "b", "c", "d"]));
  graph.message(11, valueInfo("downsample_ratio", FLOAT, [1]));
  for (const name of ["fgr", "pha", "r1o", "r2o", "r3o", "r4o"])
    graph.message(12, valueInfo(name, FLOAT));
  const opset = new Message().bytes(1, "").varint(2, 13);
  return new Message()
    .varint(1, 7)
    .bytes(2, "zorvik-tests")
    .message(7, graph)
    .message(8, opset)
    .buffer();
}

/** Writes the model to `path` and answers it. */
export async function writeTinyOnnxModel(path) {
  await writeFile(path, tinyOnnxModel());
  return path;
}
