// The tools an agent may call, from `shared/mcp-tools.json`, which is built into the executable:
// parsed once on first use and kept until the process ends. The same file is the front end's
// list for its chat agent.
#pragma once

#include "core/record.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::mcp {

struct Tool {
  std::string name;         // snake_case, unique
  std::string title;        // a short Thai title for people
  std::string description;  // English, for the model
  bool writes = false;      // changes a project
  bool costs = false;       // may use the user's Credits / AI quota; needs `confirm` true
  nlohmann::json input_schema;

  static const core::record::Table& fields();
};

// The manifest's text as built in.
std::string_view mcp_tools_document();

// Every tool in manifest order. A built-in document that does not read is a defect of the
// build: the process stops with "shared/mcp-tools.json is valid".
const std::vector<Tool>& mcp_tools();

// The tool named exactly `name`, or null.
const Tool* mcp_find_tool(std::string_view name);

// The `tools` of a `tools/list` answer: each tool's name, title, description, input schema and
// annotations (read-only and idempotent when it writes nothing, never destructive, open-world
// when it may cost), in manifest order.
const nlohmann::json& mcp_tools_list();

}  // namespace zorvik::mcp
