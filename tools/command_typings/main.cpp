// Writes the page's command typings (ui/src/bridge/commands.gen.ts) from the command table and
// the registered handlers, or checks that the checked-in file is what they generate.
//
//   zorvik-command-typings --write <file>
//   zorvik-command-typings --check <file>
//
// The names, kinds and arguments come from the table; the reply type of each command and the
// inner shape of its record arguments come from the types its handler registered, described by
// core's record table. The output is already in the page's formatting (prettier, 100 columns),
// so the format check leaves it alone.
#include "commands/command_list.hpp"
#include "commands/register_all.hpp"
#include "commands/registry.hpp"
#include "core/record.hpp"
#include "export/export_timeline.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace record = zorvik::core::record;
using zorvik::commands::ArgSpec;
using zorvik::commands::ArgType;
using zorvik::commands::CommandRegistry;
using zorvik::commands::CommandSpec;
using zorvik::commands::DeclaredArg;
using zorvik::commands::RegisteredCommand;

constexpr std::size_t kPrintWidth = 100;

// Records whose refusals share a name with another record's keep it there (the page's own
// texts name them so) and take another name in the typings.
std::string_view typings_name(const record::Table& table) {
  if (&table == &zorvik::exports::Bumper::fields()) {
    return "ExportBumper";  // the edit list's intro and outro record is "Bumper" too
  }
  return table.name;
}

constexpr std::string_view kHeader =
    R"(// GENERATED from the back end's command table (src/commands/command_list.cpp) and the types its
// handlers register (core's record table) by tools/command_typings: do not edit. Regenerate with
//   cmake --build build --target command_typings
// Types only: this module imports nothing, so any module of the page may use it.
//
// `CommandArgs`: the commands the page calls and the arguments each takes, in table order. Table
// types map to text and path → string, path[] → readonly string[], bool → boolean, int and number
// → number, object → object, array → readonly unknown[], any → unknown, channel → ChannelArg; a
// record argument whose handler declares its fields shows them (the records below). An optional
// argument ("name?:type") may be left out or sent as null.
// `CommandReplies`: what each command answers, as its handler registered it; `unknown` where the
// handler does not say yet.

/** A streaming channel as an argument: it serialises as its marker. */
export interface ChannelArg {
  toJSON(): string;
}

/** The argument object of a command that takes none. */
export type NoArgs = Record<string, never>;

/**
 * The arguments of a raw-body command: its request body is bytes, sent with its headers by the
 * bridge's raw call. No object is of this type, so the JSON call refuses such a command.
 */
export interface RawBodyArgs {
  readonly rawBody: never;
}

export interface CommandArgs {
)";

// Which way a record travels: the page sends arguments (read by the back end: a key that may be
// left out is optional) and receives replies (as the back end writes them).
enum class Direction { argument = 1, reply };

struct Shown {
  std::string text;
  bool is_union = false;  // "a" | "b": needs parentheses inside a list
};

class Typings {
 public:
  explicit Typings(const CommandRegistry& registry) : registry_(registry) {}

  std::string generate() {
    // Records are named once every use is known: one used both ways has two shapes.
    for (const auto& spec : zorvik::commands::command_list()) {
      const RegisteredCommand* command = registry_.find(spec.name);
      if (command == nullptr) {
        continue;
      }
      for (const DeclaredArg& arg : command->args) {
        if (arg.value_type != nullptr && record::holds_record(arg.value_type())) {
          collect(arg.value_type(), Direction::argument);
        }
      }
      if (command->reply != nullptr) {
        collect(command->reply(), Direction::reply);
      }
    }
    name_records();

    std::string out(kHeader);
    for (const auto& spec : zorvik::commands::command_list()) {
      out += args_entry(spec);
    }
    out += "}\n\nexport type CommandName = keyof CommandArgs;\n";
    out += raw_body_names();
    out += "\nexport interface CommandReplies {\n";
    for (const auto& spec : zorvik::commands::command_list()) {
      const RegisteredCommand* command = registry_.find(spec.name);
      const std::string type = command != nullptr && command->reply != nullptr
                                   ? show(command->reply(), Direction::reply).text
                                   : "unknown";
      out += member_line("  ", spec.name + ":", type, false);
    }
    out += "}\n";
    for (const auto& [table, direction] : order_) {
      out += "\n" + interface(*table, direction);
    }
    return out;
  }

 private:
  using Key = std::pair<const record::Table*, Direction>;

  void collect(const record::Type& type, Direction direction) {
    if (type.kind == record::Kind::record) {
      const record::Table& table = type.table();
      if (!seen_.insert({&table, direction}).second) {
        return;
      }
      order_.emplace_back(&table, direction);
      for (const record::Field& field : table.fields) {
        if (shown_in(field, direction) && field.type != nullptr) {
          collect(field.type(), direction);
        }
      }
    } else if ((type.kind == record::Kind::list || type.kind == record::Kind::map) &&
               type.item != nullptr) {
      collect(type.item(), direction);
    }
  }

  void name_records() {
    std::set<const record::Table*> replies;
    for (const auto& [table, direction] : order_) {
      if (direction == Direction::reply) {
        replies.insert(table);
      }
    }
    std::map<std::string, const record::Table*, std::less<>> owners;
    for (const auto& [table, direction] : order_) {
      std::string name(typings_name(*table));
      if (direction == Direction::argument && replies.contains(table)) {
        name += "Input";
      }
      const auto [owner, added] = owners.try_emplace(name, table);
      if (!added && owner->second != table) {
        std::fprintf(stderr, "two records are named %s; give one of them another name\n",
                     name.c_str());
        std::exit(1);
      }
      names_[{table, direction}] = std::move(name);
    }
  }

  static bool shown_in(const record::Field& field, Direction direction) {
    return direction == Direction::argument ? field.read != nullptr : field.write != nullptr;
  }

  Shown show(const record::Type& type, Direction direction) const {
    Shown shown = show_value(type, direction);
    if (type.nullable && shown.text != "null" && shown.text != "unknown") {
      shown.text += " | null";
      shown.is_union = true;
    }
    return shown;
  }

  Shown show_value(const record::Type& type, Direction direction) const {
    switch (type.kind) {
      case record::Kind::null:
        return {"null"};
      case record::Kind::string:
        return {"string"};
      case record::Kind::number:
        return {"number"};
      case record::Kind::boolean:
        return {"boolean"};
      case record::Kind::list: {
        const Shown item = show(type.item(), direction);
        const std::string inner = item.is_union ? "(" + item.text + ")" : item.text;
        return {direction == Direction::argument ? "readonly " + inner + "[]" : inner + "[]"};
      }
      case record::Kind::map: {
        const std::string item = show(type.item(), direction).text;
        return {direction == Direction::argument ? "Readonly<Record<string, " + item + ">>"
                                                 : "Record<string, " + item + ">"};
      }
      case record::Kind::record:
        return {names_.at({&type.table(), direction})};
      case record::Kind::words: {
        std::string words;
        for (const auto word : type.words) {
          words += (words.empty() ? "\"" : " | \"") + std::string(word) + "\"";
        }
        return {words, type.words.size() > 1};
      }
      case record::Kind::bytes:
        return {"ArrayBuffer"};
      case record::Kind::unknown:
        break;
    }
    return {"unknown"};
  }

  // "name: type;", broken before each member of a union that does not fit, as prettier does.
  static std::string member_line(std::string_view indent, const std::string& head,
                                 const std::string& type, bool is_union) {
    std::string flat = std::string(indent) + head + " " + type + ";";
    if (flat.size() <= kPrintWidth || !is_union) {
      return flat + "\n";
    }
    std::string broken = std::string(indent) + head;
    std::size_t at = 0;
    while (at != std::string::npos) {
      const auto next = type.find(" | ", at);
      broken += "\n" + std::string(indent) + "  | " + type.substr(at, next - at);
      at = next == std::string::npos ? next : next + 3;
    }
    return broken + ";\n";
  }

  std::string interface(const record::Table& table, Direction direction) const {
    std::string out = "export interface " + names_.at({&table, direction}) + " {\n";
    for (const record::Field& field : table.fields) {
      if (!shown_in(field, direction)) {
        continue;
      }
      Shown type = field.type != nullptr ? show(field.type(), direction) : Shown{"unknown"};
      bool optional = false;
      bool nullable = false;
      if (direction == Direction::argument) {
        optional = field.presence != record::Presence::required;
        nullable = field.presence == record::Presence::optional;
      } else if (field.may_be_empty) {
        optional = field.empty == record::Empty::omit;
        nullable = field.empty == record::Empty::null;
      }
      if (nullable && type.text != "unknown") {
        type.text += " | null";
        type.is_union = true;
      }
      const std::string head = std::string(field.name) + (optional ? "?:" : ":");
      out += member_line("  ", head, type.text, type.is_union);
    }
    return out + "}\n";
  }

  static std::string_view table_type(ArgType type) {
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

  // The argument's type: the record it holds when its handler declares one, else the table's.
  std::string arg_type(const ArgSpec& arg, const DeclaredArg* declared) const {
    if (declared != nullptr && declared->value_type != nullptr &&
        record::holds_record(declared->value_type())) {
      return show(declared->value_type(), Direction::argument).text;
    }
    return std::string(table_type(arg.type));
  }

  std::string member(const ArgSpec& arg, const DeclaredArg* declared) const {
    std::string out = arg.name;
    out += arg.optional ? "?: " : ": ";
    out += arg_type(arg, declared);
    if (arg.optional) {
      out += " | null";
    }
    return out;
  }

  std::string args_entry(const CommandSpec& spec) const {
    if (spec.raw_body) {
      return "  " + spec.name + ": RawBodyArgs;\n";
    }
    if (spec.args.empty()) {
      return "  " + spec.name + ": NoArgs;\n";
    }
    const RegisteredCommand* command = registry_.find(spec.name);
    const auto declared = [&](std::size_t i) -> const DeclaredArg* {
      return command != nullptr && i < command->args.size() ? &command->args[i] : nullptr;
    };
    std::string flat = "  " + spec.name + ": { ";
    for (std::size_t i = 0; i < spec.args.size(); ++i) {
      flat += (i == 0 ? "" : "; ") + member(spec.args[i], declared(i));
    }
    flat += " };";
    if (flat.size() <= kPrintWidth) {
      return flat + "\n";
    }
    std::string broken = "  " + spec.name + ": {\n";
    for (std::size_t i = 0; i < spec.args.size(); ++i) {
      broken += "    " + member(spec.args[i], declared(i)) + ";\n";
    }
    return broken + "  };\n";
  }

  // The commands that take a raw body, as a union of their names.
  static std::string raw_body_names() {
    std::string names;
    for (const auto& spec : zorvik::commands::command_list()) {
      if (spec.raw_body) {
        names += (names.empty() ? "" : " | ") + ("\"" + spec.name + "\"");
      }
    }
    const std::string head =
        "\n/** The commands whose request body is raw bytes with headers. */\n";
    return head + "export type RawBodyCommand = " + (names.empty() ? "never" : names) + ";\n";
  }

  const CommandRegistry& registry_;
  std::vector<Key> order_;  // every record shown, in the order first met
  std::set<Key> seen_;
  std::map<Key, std::string> names_;
};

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
  CommandRegistry registry;
  zorvik::commands::register_all_commands(registry);
  const std::string generated = Typings(registry).generate();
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
