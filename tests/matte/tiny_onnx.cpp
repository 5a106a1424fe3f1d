/*
 * Encodes a small ONNX model by hand as protobuf bytes, writes it to disk, and builds the ffmpeg
 * source of a matching test clip. Message collects fields in a byte string; the helpers turn it
 * into tensors, nodes and input or output declarations, which tiny_onnx_model nests into a graph
 * and then into the file. A nested message is copied into its parent, so it must be complete
 * before it is added. Nodes are joined by name alone: an input has to match a graph input, a
 * constant or another node's output.
 */
#include "matte/tiny_onnx.hpp"

#include "core/atomic_file.hpp"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::matte::testing {
namespace {

// Protobuf's wire format, as far as an ONNX file needs it.
class Message {
 public:
  // Fields are appended in call order and never replaced, so calling again with the same number
  // adds another entry of a repeated field.
  Message& varint(int field, std::uint64_t value) {
    key(field, 0);
    raw_varint(value);
    return *this;
  }
  // The length goes before the content, so raw tensor data with zero bytes in it passes unharmed.
  Message& bytes(int field, std::string_view value) {
    key(field, 2);
    raw_varint(value.size());
    out_.append(value);
    return *this;
  }
  Message& message(int field, const Message& value) { return bytes(field, value.out_); }
  const std::string& str() const { return out_; }

 private:
  // The wire type fills the low three bits: field 9 with type 2 gives 74, one byte, while field 20
  // with type 0 gives 160 and needs two, A0 01.
  void key(int field, int wire) { raw_varint((static_cast<std::uint64_t>(field) << 3) | wire); }
  // Seven bits per byte, lowest first, the high bit meaning that more follow. Zero skips the loop
  // and still writes its one byte.
  void raw_varint(std::uint64_t value) {
    while (value >= 0x80) {
      out_.push_back(static_cast<char>((value & 0x7F) | 0x80));
      value >>= 7;
    }
    out_.push_back(static_cast<char>(value));
  }
  std::string out_;
};

// TensorProto.DataType
constexpr int kFloat = 1;
constexpr int kInt64 = 7;
constexpr int kFloat16 = 10;

// A dimension of a fixed size or a named (free) one.
struct Dim {
  // Read when `name` is empty; a named dimension ignores it.
  std::int64_t size = 0;
  std::string_view name;
};

// Null `dims` leaves the shape out altogether, which declares it unknown. An empty list would
// instead write a shape without dimensions, that is a scalar.
Message value_info(std::string_view name, int element, const std::vector<Dim>* dims) {
  Message tensor;
  tensor.varint(1, static_cast<std::uint64_t>(element));
  if (dims != nullptr) {
    Message shape;
    for (const Dim& dim : *dims) {
      Message d;
      if (dim.name.empty()) {
        d.varint(1, static_cast<std::uint64_t>(dim.size));
      } else {
        d.bytes(2, dim.name);
      }
      shape.message(1, d);
    }
    tensor.message(2, shape);
  }
  Message type;
  type.message(1, tensor);
  Message info;
  info.bytes(1, name).message(2, type);
  return info;
}

// No dimensions are written, so the tensor is a scalar and broadcasts against any shape in Mul and
// Add. ONNX raw data is little-endian, and the bytes are copied as they lie in memory.
Message float_scalar(std::string_view name, float value) {
  std::string raw(sizeof value, '\0');
  std::memcpy(raw.data(), &value, sizeof value);
  Message tensor;
  tensor.varint(2, kFloat).bytes(8, name).bytes(9, raw);
  return tensor;
}

// One dimension of size 1 makes this a list of one element, the form in which Slice wants its
// starts, ends and axes.
Message int64_list(std::string_view name, std::int64_t value) {
  std::string raw(sizeof value, '\0');
  std::memcpy(raw.data(), &value, sizeof value);
  Message tensor;
  tensor.varint(1, 1).varint(2, kInt64).bytes(8, name).bytes(9, raw);
  return tensor;
}

// The output's name doubles as the node's name. A `cast_to` of 0 means no attribute, which is free
// for that use because ONNX's type 0 is "undefined" and no target for a Cast.
Message node(std::string_view op, std::vector<std::string_view> inputs, std::string_view output,
             int cast_to = 0) {
  Message n;
  for (const auto input : inputs) {
    n.bytes(1, input);
  }
  n.bytes(2, output).bytes(3, output).bytes(4, op);
  if (cast_to != 0) {
    Message attribute;
    attribute.bytes(1, "to").varint(3, static_cast<std::uint64_t>(cast_to)).varint(20, 2);
    n.message(5, attribute);
  }
  return n;
}

}  // namespace

std::string tiny_onnx_model(const TinyModel& model) {
  const int element = model.fp16 ? kFloat16 : kFloat;
  Message graph;
  // The slice from 0 to 1 on axis 3 keeps the first column, so the picture's width becomes 1 while
  // its height stays.
  if (model.kind == TinyModelKind::fgr_one_column) {
    graph.message(1, node("Slice", {"src", "start0", "end1", "axis3"}, "fgr"));
  } else {
    graph.message(1, node("Identity", {"src"}, "fgr"));
  }
  // The red channel times zero gives a plane of the picture's size, and adding the state spreads
  // it over every pixel. The alpha takes the state before `step` is added, so a state starting at
  // zero gives a first alpha of 0. Casts to 32 bits come first because the constants are 32-bit
  // floats.
  graph.message(1, node("Slice", {"src", "start0", "end1", "axis1"}, "ch0"))
      .message(1, node("Cast", {"ch0"}, "ch0f", kFloat))
      .message(1, node("Mul", {"ch0f", "zero"}, "zeros"))
      .message(1, node("Cast", {"r1i"}, "r1f", kFloat))
      .message(1, model.kind == TinyModelKind::red_alpha ? node("Identity", {"ch0f"}, "phaf")
                                                         : node("Add", {"zeros", "r1f"}, "phaf"))
      .message(1, node("Cast", {"phaf"}, "pha", element))
      .message(1, node("Add", {"r1f", "step"}, "r1nf"))
      .message(1, node("Mul", {"r1nf", "ratio_one"}, "r1nr"))
      .message(1, node("Cast", {"r1nr"}, "r1o", element))
      .message(1, node("Identity", {"r2i"}, "r2o"))
      .message(1, node("Identity", {"r3i"}, "r3o"));
  // The output list further down tests the same condition; the two must agree, or the graph would
  // declare an output that no node makes.
  if (model.kind != TinyModelKind::no_r4o) {
    graph.message(1, node("Identity", {"r4i"}, "r4o"));
  }
  // The ratio takes part (times zero, plus one), so the input is used as the real model uses it.
  graph.message(1, node("Mul", {"downsample_ratio", "zero"}, "ratio_zero"))
      .message(1, node("Add", {"ratio_zero", "one"}, "ratio_one"));
  graph.bytes(2, "tiny_rvm");
  graph.message(5, float_scalar("zero", 0.0f))
      .message(5, float_scalar("one", 1.0f))
      .message(5, float_scalar("step", model.step))
      .message(5, int64_list("start0", 0))
      .message(5, int64_list("end1", 1))
      .message(5, int64_list("axis1", 1))
      .message(5, int64_list("axis3", 3));
  const std::vector<Dim> image = {{1, {}}, {3, {}}, {0, "height"}, {0, "width"}};
  const std::vector<Dim> free4 = {{0, "a"}, {0, "b"}, {0, "c"}, {0, "d"}};
  const std::vector<Dim> one = {{1, {}}};
  graph.message(11, value_info("src", element, &image));
  for (const auto name : {"r1i", "r2i", "r3i", "r4i"}) {
    graph.message(11, value_info(name, element, &free4));
  }
  // Stays a 32-bit float in the fp16 variant too, as it is multiplied by a 32-bit constant without
  // a cast.
  graph.message(11, value_info("downsample_ratio", kFloat, &one));
  std::vector<std::string_view> outputs = {"fgr", "pha", "r1o", "r2o", "r3o"};
  if (model.kind != TinyModelKind::no_r4o) {
    outputs.push_back("r4o");
  }
  for (const auto name : outputs) {
    graph.message(12, value_info(name, element, nullptr));
  }
  // In operator set 13 Slice takes its bounds as inputs, as the nodes above pass them, and not as
  // attributes.
  Message opset;
  opset.bytes(1, "").varint(2, 13);
  Message file;
  file.varint(1, 7).bytes(2, "zorvik-tests").message(7, graph).message(8, opset);
  return file.str();
}

std::filesystem::path write_tiny_onnx_model(const std::filesystem::path& path,
                                            const TinyModel& model) {
  // Throwing ends the test where the write failed, before a host or session tries to load the
  // model.
  if (auto written = core::write_file_replace(path, tiny_onnx_model(model)); !written) {
    throw std::runtime_error("cannot write the test model " + path.string());
  }
  return path;
}

std::string ramp_clip_source(double seconds) {
  // Built from the inside out: the rightmost band's value is the fallback, and each turn wraps it
  // in the test for the band to its left. The result reads if(X<80) 26, else if(X<160) 64, else
  // if(X<240) 191, else 230. The commas are escaped because a bare one would end the filter.
  std::string red = std::to_string(static_cast<int>(kRampAlphas[3] * 255 + 0.5));
  for (int band = 2; band >= 0; --band) {
    red = "if(lt(X\\," + std::to_string((band + 1) * 80) + ")\\," +
          std::to_string(static_cast<int>(kRampAlphas[band] * 255 + 0.5)) + "\\," + red + ")";
  }
  // The conversion to rgb24 precedes geq so that its r, g and b expressions apply to real colour
  // planes.
  return "color=c=black:s=320x180:r=25:d=" + std::to_string(seconds) +
         ",format=rgb24,geq=r=" + red + ":g=0:b=0";
}

}  // namespace zorvik::matte::testing
