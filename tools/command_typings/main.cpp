// Writes the page's command typings (ui/src/bridge/commands.gen.ts) from the command table, or
// checks that the checked-in file is what the table generates.
//
//   zorvik-command-typings --write <file>
//   zorvik-command-typings --check <file>
//
// The output is already in the page's formatting (prettier, 100 columns), so the format check
// leaves it alone.
#include "commands/command_list.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using zorvik::commands::ArgSpec;
using zorvik::commands::ArgType;
using zorvik::commands::CommandSpec;

constexpr std::size_t kPrintWidth = 100;

constexpr std::string_view kHeader =
    R"(// GENERATED from the back end's command table (src/commands/command_list.cpp) by
// tools/command_typings: do not edit. Regenerate with
//   cmake --build build --target command_typings
// The commands the page calls and the arguments each takes, in table order. Table types map to
// text and path → string, path[] → readonly string[], bool → boolean, int and number → number,
// object → object, array → readonly unknown[], any → unknown, channel → ChannelArg; an optional
// argument ("name?:type") may be left out or sent as null.

/** A streaming channel as an argument: it serialises as its marker. */
export interface ChannelArg {
  toJSON(): string;
}

/** The argument object of a command that takes none. */
export type NoArgs = Record<string, never>;

export interface CommandArgs {
)";

std::string_view ts_type(ArgType type) {
  switch (type) {
    case ArgType::text:
    case ArgType::path:
      return "string";
    case ArgType::path_list:
      return "readonly string[]";
    case ArgType::boolean:
      return "boolean";
    case ArgType::integer:
    case ArgType::number:
      return "number";
    case ArgType::object:
      return "object";
    case ArgType::array:
      return "readonly unknown[]";
    case ArgType::channel:
      return "ChannelArg";
    case ArgType::any:
      break;
  }
  return "unknown";
}

std::string member(const ArgSpec& arg) {
  std::string out = arg.name;
  out += arg.optional ? "?: " : ": ";
  out += ts_type(arg.type);
  if (arg.optional) {
    out += " | null";
  }
  return out;
}

std::string entry(const CommandSpec& spec) {
  if (spec.args.empty()) {
    return "  " + spec.name + ": NoArgs;\n";
  }
  std::string flat = "  " + spec.name + ": { ";
  for (std::size_t i = 0; i < spec.args.size(); ++i) {
    flat += (i == 0 ? "" : "; ") + member(spec.args[i]);
  }
  flat += " };";
  if (flat.size() <= kPrintWidth) {
    return flat + "\n";
  }
  std::string broken = "  " + spec.name + ": {\n";
  for (const auto& arg : spec.args) {
    broken += "    " + member(arg) + ";\n";
  }
  return broken + "  };\n";
}

std::string typings() {
  std::string out(kHeader);
  for (const auto& spec : zorvik::commands::command_list()) {
    out += entry(spec);
  }
  out += "}\n\nexport type CommandName = keyof CommandArgs;\n";
  return out;
}

int usage() {
  std::fputs("usage: zorvik-command-typings --write|--check <commands.gen.ts>\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    return usage();
  }
  const std::string_view mode = argv[1];
  const std::string file = argv[2];
  const std::string generated = typings();
  if (mode == "--write") {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << generated;
    out.close();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
    return 0;
  }
  if (mode != "--check") {
    return usage();
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream checked_in;
  checked_in << in.rdbuf();
  if (!in || checked_in.str() != generated) {
    std::fprintf(stderr,
                 "%s differs from the command table; regenerate it with\n"
                 "  cmake --build build --target command_typings\n",
                 file.c_str());
    return 1;
  }
  return 0;
}
