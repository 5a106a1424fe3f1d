// Writes the page's command typings (ui/src/bridge/commands.gen.ts) and the reply validators
// beside them (ui/src/bridge/validators.gen.ts) from the command table and the registered
// handlers, or checks that the checked-in files are what they generate.
//
//   zorvik-command-typings --write <commands.gen.ts> <validators.gen.ts>
//   zorvik-command-typings --check <commands.gen.ts> <validators.gen.ts>
//
// The names, kinds and arguments come from the table; the reply type of each command and the
// inner shape of its record arguments come from the types its handler registered, described by
// core's record table. Both views are made from the same walk of the records, so a validator
// accepts exactly what its type says. The output is already in the page's formatting (prettier,
// 100 columns), so the format check leaves it alone.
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

constexpr std::string_view kValidatorsHeader =
    R"(// GENERATED from the back end's command table and the types its handlers register (core's
// record table) by tools/command_typings, beside commands.gen.ts: do not edit. Regenerate with
//   cmake --build build --target command_typings
//
// A validator per record, each way it travels, with exactly the table's fields: a key the back end
// may leave out is optional, one it writes as null is nullable, whole numbers are checked as such,
// and records nest as they are written; keys beyond the table pass through. `replyValidators`
// holds every command's reply validator, with which the bridge's `invoke` checks each reply. Only
// zod and types are imported, so the fake back end may use it without leading back to the
// connection.
import type * as T from "./commands.gen";
import { z } from "./zod";

const whole = z.refine<number>(Number.isInteger, "expected a whole number");
const integer = () => z.number().check(whole);
const natural = () => z.number().check(whole, z.nonnegative());

)";

// Which way a record travels: the page sends arguments (read by the back end: a key that may be
// left out is optional) and receives replies (as the back end writes them).
enum class Direction { argument = 1, reply };

struct Shown {
  std::string text;
  bool is_union = false;  // "a" | "b": needs parentheses inside a list
};

// A validator expression as prettier lays it out: flat when it fits before the 100th column,
// else a call's arguments one per line (a list that is the only argument stays on the call's
// line, its items one per line). The expressions are the generator's own: calls, lists, quoted
// words and names.
struct Expression {
  std::string head;  // the callee, a word or a name; empty for a list
  bool call = false;
  std::vector<Expression> args;  // a call's arguments or a list's items
};

class ExpressionReader {
 public:
  explicit ExpressionReader(std::string_view text) : text_(text) {}

  Expression read() {
    Expression out;
    if (text_[at_] == '[') {
      ++at_;
      out.args = read_items(']');
      return out;
    }
    if (text_[at_] == '"') {
      const auto end = text_.find('"', at_ + 1);
      out.head = std::string(text_.substr(at_, end + 1 - at_));
      at_ = end + 1;
      return out;
    }
    const auto end = text_.find_first_of("(),]", at_);
    out.head = std::string(text_.substr(at_, end - at_));
    at_ = end;
    if (at_ < text_.size() && text_[at_] == '(') {
      ++at_;
      out.call = true;
      out.args = read_items(')');
    }
    return out;
  }

 private:
  std::vector<Expression> read_items(char close) {
    std::vector<Expression> items;
    while (text_[at_] != close) {
      items.push_back(read());
      if (text_[at_] == ',') {
        at_ += text_.substr(at_, 2) == ", " ? 2 : 1;
      }
    }
    ++at_;
    return items;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

std::string flat(const Expression& expression) {
  std::string out = expression.head;
  if (!expression.call && !expression.head.empty()) {
    return out;
  }
  out += expression.call ? "(" : "[";
  for (std::size_t i = 0; i < expression.args.size(); ++i) {
    out += (i == 0 ? "" : ", ") + flat(expression.args[i]);
  }
  return out + (expression.call ? ")" : "]");
}

// `column` is where the expression starts, `indent` that of its line; one character (",")
// follows it.
std::string lay_out(const Expression& expression, std::size_t column, std::size_t indent) {
  std::string one_line = flat(expression);
  const bool is_list = !expression.call && expression.head.empty();
  if (column + one_line.size() + 1 <= kPrintWidth || (!expression.call && !is_list)) {
    return one_line;
  }
  const std::string inner(indent + 2, ' ');
  const auto items = [&](const std::vector<Expression>& list) {
    std::string out;
    for (const Expression& item : list) {
      out += "\n" + inner + lay_out(item, inner.size(), inner.size()) + ",";
    }
    return out + "\n" + std::string(indent, ' ');
  };
  if (is_list) {
    return "[" + items(expression.args) + "]";
  }
  if (expression.args.size() == 1 && !expression.args[0].call && expression.args[0].head.empty()) {
    return expression.head + "([" + items(expression.args[0].args) + "])";
  }
  return expression.head + "(" + items(expression.args) + ")";
}

std::string laid_out(const std::string& schema, std::size_t column, std::size_t indent) {
  return lay_out(ExpressionReader(schema).read(), column, indent);
}

class Typings {
 public:
  explicit Typings(const CommandRegistry& registry) : registry_(registry) {}

  void collect_all() {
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
    mark_lazy_references();
  }

  std::string generate() const {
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

  // The zod validators: one factory per record (each way it travels) and the map of every
  // command's reply validator, which the bridge's `invoke` checks each reply with.
  std::string validators() const {
    std::string out(kValidatorsHeader);
    for (const Key& key : order_) {
      out += factory(key) + "\n";
    }
    // Last, since it names the factories themselves.
    out += "export const replyValidators: {\n";
    out += "  readonly [K in T.CommandName]: () => z.ZodMiniType<T.CommandReplies[K]>;\n";
    out += "} = {\n";
    for (const auto& spec : zorvik::commands::command_list()) {
      const RegisteredCommand* command = registry_.find(spec.name);
      std::string schema = "z.unknown()";
      if (command != nullptr && command->reply != nullptr) {
        const record::Type reply = command->reply();
        schema = validator(reply, Direction::reply, nullptr);
        if (reply.kind == record::Kind::record && !reply.nullable) {
          // The record's own factory, rather than a function that calls it.
          out += "  " + spec.name + ": " + factory_name({&reply.table(), Direction::reply}) + ",\n";
          continue;
        }
      }
      out += entry_line("  " + spec.name + ": () =>", schema);
    }
    out += "};\n";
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

  // The references that must wait until the value is read (z.lazy): those that close a loop of
  // records, found as the back edges of one walk over every record, so that building any
  // factory's validator follows the others' eagerly and still ends.
  void mark_lazy_references() {
    std::set<Key> done;
    std::set<Key> open;
    for (const Key& key : order_) {
      visit(key, done, open);
    }
  }

  void visit(const Key& key, std::set<Key>& done, std::set<Key>& open) {
    if (done.contains(key)) {
      return;
    }
    open.insert(key);
    for (const record::Field& field : key.first->fields) {
      if (shown_in(field, key.second) && field.type != nullptr) {
        visit_type(key, field.type(), done, open);
      }
    }
    open.erase(key);
    done.insert(key);
  }

  void visit_type(const Key& from, const record::Type& type, std::set<Key>& done,
                  std::set<Key>& open) {
    if (type.kind == record::Kind::record) {
      const Key to{&type.table(), from.second};
      if (open.contains(to)) {
        lazy_.insert({from.first, to});
      } else {
        visit(to, done, open);
      }
    } else if ((type.kind == record::Kind::list || type.kind == record::Kind::map) &&
               type.item != nullptr) {
      visit_type(from, type.item(), done, open);
    }
  }

  std::string factory_name(const Key& key) const {
    std::string name = names_.at(key);
    name[0] = static_cast<char>(name[0] >= 'A' && name[0] <= 'Z' ? name[0] - 'A' + 'a' : name[0]);
    return name + "Validator";
  }

  // The validator of a value; `from` is the record whose field holds it (none for a reply).
  std::string validator(const record::Type& type, Direction direction,
                        const record::Table* from) const {
    std::string inner = value_validator(type, direction, from);
    if (type.nullable && type.kind != record::Kind::null && type.kind != record::Kind::unknown) {
      inner = "z.nullable(" + inner + ")";
    }
    return inner;
  }

  std::string value_validator(const record::Type& type, Direction direction,
                              const record::Table* from) const {
    switch (type.kind) {
      case record::Kind::null:
        return "z.null()";
      case record::Kind::string:
        return "z.string()";
      case record::Kind::number:
        switch (type.numeric) {
          case record::Numeric::integer:
            return "integer()";
          case record::Numeric::natural:
            return "natural()";
          case record::Numeric::real:
            break;
        }
        return "z.number()";
      case record::Kind::boolean:
        return "z.boolean()";
      case record::Kind::list:
        return "z.array(" + validator(type.item(), direction, from) + ")";
      case record::Kind::map:
        return "z.record(z.string(), " + validator(type.item(), direction, from) + ")";
      case record::Kind::record: {
        const Key to{&type.table(), direction};
        if (lazy_.contains({from, to})) {
          return "z.lazy(" + factory_name(to) + ")";
        }
        return factory_name(to) + "()";
      }
      case record::Kind::words: {
        if (type.words.size() == 1) {
          return "z.literal(\"" + std::string(type.words[0]) + "\")";
        }
        std::string words;
        for (const auto word : type.words) {
          words += (words.empty() ? "\"" : ", \"") + std::string(word) + "\"";
        }
        return "z.enum([" + words + "])";
      }
      case record::Kind::bytes:
        return "z.instanceof(ArrayBuffer)";
      case record::Kind::unknown:
        break;
    }
    return "z.unknown()";
  }

  // "head schema,", or broken after the head when it does not fit, as prettier does.
  static std::string entry_line(const std::string& head, const std::string& schema) {
    const std::string flat = head + " " + schema + ",";
    if (flat.size() <= kPrintWidth) {
      return flat + "\n";
    }
    return head + "\n    " + laid_out(schema, 4, 4) + ",\n";
  }

  std::string factory(const Key& key) const {
    const auto& [table, direction] = key;
    const std::string name = factory_name(key);
    std::string out = "export const " + name + " = (): z.ZodMiniType<T." + names_.at(key) + "> =>";
    std::string fields;
    for (const record::Field& field : table->fields) {
      if (!shown_in(field, direction)) {
        continue;
      }
      std::string schema =
          field.type != nullptr ? validator(field.type(), direction, table) : "z.unknown()";
      bool optional = false;
      bool nullable = false;
      if (direction == Direction::argument) {
        optional = field.presence != record::Presence::required;
        nullable = field.presence == record::Presence::optional;
      } else if (field.may_be_empty) {
        optional = field.empty == record::Empty::omit;
        nullable = field.empty == record::Empty::null;
      }
      if (nullable && schema != "z.unknown()" && !schema.starts_with("z.nullable(")) {
        schema = "z.nullable(" + schema + ")";
      }
      // Free JSON too: zod requires an object's key unless it is marked optional.
      if (optional) {
        schema = "z.optional(" + schema + ")";
      }
      const std::string head = "    " + std::string(field.name) + ": ";
      fields += head + laid_out(schema, head.size(), 4) + ",\n";
    }
    // Keys beyond the table pass through untouched: the page's fake back end marks its sample
    // answers with members of its own, and a reply is not copied to drop them.
    if (fields.empty()) {
      return out + " z.looseObject({});\n";
    }
    return out + "\n  z.looseObject({\n" + fields + "  });\n";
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
  // (record, record it refers to) pairs read lazily.
  std::set<std::pair<const record::Table*, Key>> lazy_;
};

int usage() {
  std::fputs(
      "usage: zorvik-command-typings --write|--check <commands.gen.ts> <validators.gen.ts>\n",
      stderr);
  return 2;
}

bool write_file(const std::string& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

bool same_file(const std::string& file, const std::string& text) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream checked_in;
  checked_in << in.rdbuf();
  if (!in || checked_in.str() != text) {
    std::fprintf(stderr,
                 "%s differs from the command table; regenerate it with\n"
                 "  cmake --build build --target command_typings\n",
                 file.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    return usage();
  }
  const std::string_view mode = argv[1];
  const std::string typings_file = argv[2];
  const std::string validators_file = argv[3];
  CommandRegistry registry;
  zorvik::commands::register_all_commands(registry);
  Typings typings(registry);
  typings.collect_all();
  const std::string typings_text = typings.generate();
  const std::string validators_text = typings.validators();
  if (mode == "--write") {
    return write_file(typings_file, typings_text) && write_file(validators_file, validators_text)
               ? 0
               : 1;
  }
  if (mode != "--check") {
    return usage();
  }
  const bool typings_same = same_file(typings_file, typings_text);
  const bool validators_same = same_file(validators_file, validators_text);
  return typings_same && validators_same ? 0 : 1;
}
