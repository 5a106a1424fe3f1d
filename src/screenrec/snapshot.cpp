#include "screenrec/snapshot.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/record.hpp"
#include "core/unicode_case.hpp"
#include "core/utf8.hpp"
#include "screenrec/screenrec_texts.hpp"

#include <fmt/format.h>

#include <array>
#include <map>
#include <set>

namespace zorvik::screenrec {
namespace {

using namespace std::chrono_literals;

constexpr std::array<std::string_view, 25> kSnapshotRoles = {
    "button",     "link",    "textbox",      "searchbox",        "combobox",
    "checkbox",   "radio",   "menuitem",     "menuitemcheckbox", "menuitemradio",
    "tab",        "option",  "switch",       "slider",           "spinbutton",
    "listbox",    "heading", "image",        "dialog",           "alert",
    "StaticText", "cell",    "columnheader", "gridcell",         "treeitem"};
constexpr std::array<std::string_view, 4> kValueRoles = {"textbox", "searchbox", "combobox",
                                                         "spinbutton"};
constexpr std::size_t kMaxLines = 350;
constexpr std::size_t kMaxBytes = 13'999;
constexpr std::size_t kMaxCandidates = 40;

bool in(std::span<const std::string_view> list, std::string_view word) {
  return std::ranges::find(list, word) != list.end();
}

bool ignored(const nlohmann::json& node) {
  const auto found = node.find("ignored");
  return found != node.end() && found->is_boolean() && found->get<bool>();
}

// The pieces of a text between runs of Unicode white space (texts from parsed JSON: valid UTF-8).
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    const char32_t cp = core::next_code_point(text, i);
    if (core::is_unicode_space(cp)) {
      if (start != std::string_view::npos) {
        words.push_back(text.substr(start, at - start));
        start = std::string_view::npos;
      }
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) {
    words.push_back(text.substr(start, std::min(i, text.size()) - start));
  }
  return words;
}

std::string collapse_space(std::string_view text) {
  std::string out;
  for (const auto word : words_of(text)) {
    if (!out.empty()) {
      out += ' ';
    }
    out += word;
  }
  return out;
}

// The first `limit` code points.
std::string first_chars(std::string_view text, std::size_t limit) {
  std::size_t i = 0;
  std::size_t count = 0;
  while (i < text.size() && count < limit) {
    core::next_code_point(text, i);
    ++count;
  }
  return std::string(text.substr(0, std::min(i, text.size())));
}

std::string json_quoted(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string property_suffixes(const nlohmann::json& node) {
  std::string out;
  const auto properties = node.find("properties");
  if (properties == node.end() || !properties->is_array()) {
    return out;
  }
  for (const auto& property : *properties) {
    if (!property.is_object()) {
      continue;
    }
    const std::string_view name = web::json_str(property, "name");
    const auto holder = property.find("value");
    if (holder == property.end() || !holder->is_object()) {
      continue;
    }
    const auto value = holder->find("value");
    if (value == holder->end()) {
      continue;
    }
    const bool is_true = value->is_boolean() && value->get<bool>();
    if ((name == "selected" || name == "disabled" || name == "required") && is_true) {
      out += fmt::format(" {}", name);
    } else if (name == "expanded" && value->is_boolean()) {
      out += is_true ? " expanded" : " collapsed";
    } else if (name == "checked" && value->is_string() && value->get<std::string>() != "false") {
      out += " checked";
    } else if (name == "level" && value->is_number()) {
      out += " level=" + value->dump();
    }
  }
  return out;
}

std::optional<std::int64_t> backend_node_id(const nlohmann::json& node) {
  const auto found = node.find("backendDOMNodeId");
  if (found == node.end() || !found->is_number_integer()) {
    return std::nullopt;
  }
  if (found->is_number_unsigned() &&
      found->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::nullopt;
  }
  return found->get<std::int64_t>();
}

std::string describe_target(const Target& target) {
  if (target.role && target.name) {
    return fmt::format("{} \"{}\"", *target.role, *target.name);
  }
  if (target.role) {
    return *target.role;
  }
  if (target.name) {
    return fmt::format("\"{}\"", *target.name);
  }
  if (target.text) {
    return fmt::format(texts::kTargetByText, *target.text);
  }
  return "?";
}

}  // namespace

const core::record::Table& PageSnapshot::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&PageSnapshot::url>("url"),
      record::written<&PageSnapshot::title>("title"),
      record::written<&PageSnapshot::text>("text"),
      record::written<&PageSnapshot::echoed_writes>("echoedWrites"),
      record::written<&PageSnapshot::blocked_offsite>("blockedOffsite"),
  };
  static constexpr record::Table kTable{"PageSnapshot", kFields};
  return kTable;
}

std::string normalize_name(std::string_view text) {
  return core::unicode_lower(collapse_space(text));
}

std::string canonical_role(std::string_view lowered_role) {
  if (lowered_role == "text" || lowered_role == "statictext") {
    return "statictext";
  }
  if (lowered_role == "img") {
    return "image";
  }
  return std::string(lowered_role);
}

std::string ax_value_text(const nlohmann::json& node, std::string_view key) {
  if (!node.is_object()) {
    return {};
  }
  const auto member = node.find(key);
  if (member == node.end() || !member->is_object()) {
    return {};
  }
  return std::string(web::json_str(*member, "value"));
}

std::vector<WalkEntry> ax_walk_order(const nlohmann::json& nodes) {
  std::vector<WalkEntry> out;
  if (!nodes.is_array()) {
    return out;
  }
  std::map<std::string, const nlohmann::json*> by_id;
  const nlohmann::json* root = nullptr;
  for (const auto& node : nodes) {
    if (!node.is_object()) {
      continue;
    }
    if (const auto id = node.find("nodeId"); id != node.end() && id->is_string()) {
      by_id[id->get<std::string>()] = &node;
    }
    if (root == nullptr && !node.contains("parentId") && node.contains("childIds")) {
      root = &node;
    }
  }
  if (root == nullptr) {
    for (const auto& node : nodes) {
      out.push_back({&node, {}});
    }
    return out;
  }
  std::set<std::string> visited;
  std::vector<WalkEntry> stack = {{root, {}}};
  while (!stack.empty()) {
    WalkEntry entry = std::move(stack.back());
    stack.pop_back();
    const nlohmann::json& node = *entry.node;
    if (!visited.insert(std::string(web::json_str(node, "nodeId"))).second) {
      continue;
    }
    std::string passed = entry.enclosing_name;
    const std::string role = ax_value_text(node, "role");
    if (!ignored(node) && in(kSnapshotRoles, role) && role != "StaticText") {
      if (std::string name = normalize_name(ax_value_text(node, "name")); !name.empty()) {
        passed = std::move(name);
      }
    }
    if (const auto children = node.find("childIds");
        children != node.end() && children->is_array()) {
      for (auto child = children->rbegin(); child != children->rend(); ++child) {
        if (!child->is_string()) {
          continue;
        }
        if (const auto found = by_id.find(child->get<std::string>()); found != by_id.end()) {
          stack.push_back({found->second, passed});
        }
      }
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::string snapshot_digest(const nlohmann::json& nodes) {
  std::string text;
  std::size_t lines = 0;
  for (const auto& entry : ax_walk_order(nodes)) {
    const nlohmann::json& node = *entry.node;
    if (!node.is_object() || ignored(node)) {
      continue;
    }
    const std::string role = ax_value_text(node, "role");
    if (!in(kSnapshotRoles, role)) {
      continue;
    }
    const std::string display = collapse_space(ax_value_text(node, "name"));
    const bool value_role = in(kValueRoles, role);
    std::string_view role_word = role;
    if (role == "StaticText") {
      if (display.empty() || core::utf8_length(display) < 2 ||
          entry.enclosing_name.find(normalize_name(display)) != std::string::npos) {
        continue;
      }
      role_word = "text";
    } else if (!value_role && display.empty()) {
      continue;
    }
    std::string line = fmt::format("{} {}", role_word, json_quoted(first_chars(display, 100)));
    line += property_suffixes(node);
    if (value_role) {
      if (const std::string value = first_chars(ax_value_text(node, "value"), 40); !value.empty()) {
        line += " value=" + json_quoted(value);
      }
    }
    if (text.size() + line.size() > kMaxBytes || lines == kMaxLines) {
      text += texts::kSnapshotCutNotice;
      break;
    }
    text += line;
    text += '\n';
    ++lines;
  }
  return text;
}

std::expected<PageSnapshot, std::string> page_snapshot(const PageSession& session,
                                                       const Page& page) {
  (void)install_page_helper(page);
  auto tree = page_call(page, "Accessibility.getFullAXTree", nlohmann::json::object());
  if (!tree) {
    return std::unexpected(std::move(tree.error()));
  }
  PageSnapshot snapshot;
  if (const auto nodes = tree->find("nodes"); tree->is_object() && nodes != tree->end()) {
    snapshot.text = snapshot_digest(*nodes);
  }
  if (auto title = page_eval(page, "document.title"); title && title->is_string()) {
    snapshot.title = first_chars(title->get<std::string>(), 200);
  }
  snapshot.url = current_page_url(session);
  snapshot.echoed_writes = session.tally->echoed_writes.load();
  snapshot.blocked_offsite = session.tally->blocked();
  return snapshot;
}

std::expected<std::string, std::string> resolve_target(const PageSession& session, const Page& page,
                                                       const Target& target,
                                                       std::chrono::milliseconds allowed) {
  (void)session;
  const auto deadline = std::chrono::steady_clock::now() + allowed;
  const std::size_t index = target.nth.value_or(0);
  const bool by_name = target.name && !core::trim_unicode(*target.name).empty();
  while (true) {
    (void)install_page_helper(page);
    if (by_name) {
      auto tree = page_call(page, "Accessibility.getFullAXTree", nlohmann::json::object());
      if (!tree) {
        return std::unexpected(std::move(tree.error()));
      }
      const std::optional<std::string> wanted_role =
          target.role ? std::optional(canonical_role(core::ascii_lower(*target.role)))
                      : std::nullopt;
      const std::string wanted_name = normalize_name(*target.name);
      std::vector<std::int64_t> exact;
      std::vector<std::int64_t> partial;
      const auto nodes = tree->is_object() ? tree->find("nodes") : tree->end();
      if (tree->is_object() && nodes != tree->end()) {
        for (const auto& entry : ax_walk_order(*nodes)) {
          const nlohmann::json& node = *entry.node;
          if (!node.is_object() || ignored(node)) {
            continue;
          }
          const auto backend = backend_node_id(node);
          if (!backend) {
            continue;
          }
          if (wanted_role &&
              canonical_role(core::ascii_lower(ax_value_text(node, "role"))) != *wanted_role) {
            continue;
          }
          const std::string name = normalize_name(ax_value_text(node, "name"));
          if (name == wanted_name) {
            exact.push_back(*backend);
          } else if (name.size() > wanted_name.size() &&
                     name.find(wanted_name) != std::string::npos) {
            partial.push_back(*backend);
          }
        }
      }
      exact.insert(exact.end(), partial.begin(), partial.end());
      if (exact.size() > kMaxCandidates) {
        exact.resize(kMaxCandidates);
      }
      std::vector<std::string> resolved;
      std::vector<std::string> visible;
      for (const auto backend : exact) {
        auto object = page_call(page, "DOM.resolveNode", {{"backendNodeId", backend}});
        if (!object || !object->is_object()) {
          continue;
        }
        const auto holder = object->find("object");
        if (holder == object->end()) {
          continue;
        }
        const std::string object_id(web::json_str(*holder, "objectId"));
        if (object_id.empty()) {
          continue;
        }
        resolved.push_back(object_id);
        if (auto info = element_info(page, object_id); info && info->visible) {
          visible.push_back(object_id);
        }
      }
      if (index < visible.size()) {
        return visible[index];
      }
      if (index < resolved.size()) {
        return resolved[index];
      }
    }
    const std::string search =
        core::trim_unicode(target.text ? *target.text : target.name.value_or(""));
    if (!search.empty()) {
      nlohmann::json params = nlohmann::json::object();
      params["expression"] =
          fmt::format("window.__zvrec.findText({}, {})", json_quoted(search), index);
      auto found = page_call(page, "Runtime.evaluate", std::move(params));
      if (!found) {
        return std::unexpected(std::move(found.error()));
      }
      const auto result = found->is_object() ? found->find("result") : found->end();
      if (found->is_object() && result != found->end()) {
        if (const std::string_view object_id = web::json_str(*result, "objectId");
            !object_id.empty()) {
          return std::string(object_id);
        }
      }
    }
    if (std::chrono::steady_clock::now() >= deadline || page.expired()) {
      return std::unexpected(fmt::format(texts::kTargetNotFound, describe_target(target)));
    }
    page_pause(page, 300ms);
  }
}

}  // namespace zorvik::screenrec
