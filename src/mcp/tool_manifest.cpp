/*
 * Parses the built-in tool document into typed records and derives the MCP listing from them.
 * read_manifest runs inside the static of mcp_tools, and both the lookup and the listing go
 * through that function, so whichever is called first triggers the parse. Both results are
 * constant afterwards and can be read from several threads without a lock.
 */
#include "mcp/tool_manifest.hpp"

#include "core/json.hpp"

#include <cstdio>
#include <cstdlib>

namespace zorvik::mcp {
namespace {

struct Manifest {
  std::vector<Tool> tools;

  static const core::record::Table& fields() {
    namespace record = core::record;
    static constexpr record::Field kFields[] = {
        record::required<&Manifest::tools>("tools"),
    };
    static constexpr record::Table kTable{"Manifest", kFields};
    return kTable;
  }
};

// Does not return, which lets read_manifest dereference its results right after each check.
[[noreturn]] void stop_on_broken_manifest(const std::string& fault) {
  std::fprintf(stderr, "shared/mcp-tools.json is valid: %s\n", fault.c_str());
  std::abort();
}

std::vector<Tool> read_manifest() {
  const auto json = core::parse_json(mcp_tools_document());
  if (!json) {
    stop_on_broken_manifest(json.error());
  }
  auto manifest = core::record::read<Manifest>(*json);
  if (!manifest) {
    stop_on_broken_manifest(manifest.error().message());
  }
  return std::move(manifest->tools);
}

// The hints follow from two flags: a tool with writes true and costs false gets readOnlyHint
// false, idempotentHint false and openWorldHint false.
nlohmann::json mcp_form(const Tool& tool) {
  return {
      {"name", tool.name},
      {"title", tool.title},
      {"description", tool.description},
      {"inputSchema", tool.input_schema},
      {"annotations",
       {
           {"title", tool.title},
           {"readOnlyHint", !tool.writes},
           {"destructiveHint", false},
           {"idempotentHint", !tool.writes},
           {"openWorldHint", tool.costs},
       }},
  };
}

}  // namespace

const core::record::Table& Tool::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&Tool::name>("name"),
      record::required<&Tool::title>("title"),
      record::required<&Tool::description>("description"),
      record::required<&Tool::writes>("writes"),
      record::required<&Tool::costs>("costs"),
      record::required<&Tool::input_schema>("inputSchema"),
  };
  static constexpr record::Table kTable{"Tool", kFields};
  return kTable;
}

const std::vector<Tool>& mcp_tools() {
  // Initialisation of a local static happens once, and concurrent first callers wait for it.
  static const std::vector<Tool> tools = read_manifest();
  return tools;
}

// The pointer refers into the static vector, which is never changed, so callers may keep it. Names
// compare case-sensitively, and the first match in manifest order is returned.
const Tool* mcp_find_tool(std::string_view name) {
  for (const auto& tool : mcp_tools()) {
    if (tool.name == name) {
      return &tool;
    }
  }
  return nullptr;
}

const nlohmann::json& mcp_tools_list() {
  static const nlohmann::json list = [] {
    auto out = nlohmann::json::array();
    for (const auto& tool : mcp_tools()) {
      out.push_back(mcp_form(tool));
    }
    return out;
  }();
  return list;
}

}  // namespace zorvik::mcp
