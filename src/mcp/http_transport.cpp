/*
 * Answers one HTTP request on a loopback connection with the result of one JSON-RPC message, then
 * ends the connection. The head is read up to the blank line and parsed, the path, method, host,
 * origin and token are checked, and only then is the body read and dispatched to the tools. A
 * failure at any step becomes an ordinary response, so control returns to one place that writes
 * it. The deadlines are fixed points in time, so a peer that sends slowly does not extend them
 * with each byte.
 */
#include "mcp/http_transport.hpp"

#include "core/ascii_text.hpp"
#include "core/number_text.hpp"
#include "core/utf8.hpp"
#include "mcp/jsonrpc.hpp"
#include "mcp/mcp_texts.hpp"
#include "mcp/tool_calls.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace zorvik::mcp {
namespace {

using Clock = std::chrono::steady_clock;
// Four bytes long; the search in serve_request steps back three bytes to suit that, so the two
// must change together.
constexpr std::string_view kHeadEnd = "\r\n\r\n";

// Content-Length and Connection are not kept in `headers`: response_bytes adds them itself, and
// setting them here would send them twice.
struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

Response text_response(int status, std::string_view text) {
  return {status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::string(text)};
}

Response json_response(int status, const nlohmann::json& value) {
  return {status, {{"Content-Type", "application/json"}}, answer_text(value)};
}

std::string_view reason_of(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 202:
      return "Accepted";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    default:
      return "Error";
  }
}

// The length is written even for an empty body, as in a 202 or 405, so the client need not wait
// for the close to know the response is complete.
std::string response_bytes(const Response& response) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " ";
  out += reason_of(response.status);
  out += "\r\n";
  for (const auto& [name, value] : response.headers) {
    out += name + ": " + value + "\r\n";
  }
  out +=
      "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
  out += response.body;
  return out;
}

struct Head {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // lower-cased names; a later line replaces
  std::size_t body_length = 0;

  // Names are stored in lower case, so `name` must be given in lower case too. The pointer leads
  // into the map and lasts only as long as this head.
  const std::string* header(std::string_view name) const {
    const auto found = headers.find(std::string(name));
    return found == headers.end() ? nullptr : &found->second;
  }
};

// Reading steps 4 to 7: the head's lines, the framing headers and the request line.
std::expected<Head, Response> parse_head(std::string_view text) {
  if (!core::is_valid_utf8(text)) {
    return std::unexpected(text_response(400, texts::kHttpBadRequest));
  }
  std::vector<std::string_view> lines;
  // The text comes without its closing blank line, so the last line has no line break and is added
  // by the npos case. `lines` therefore has at least one entry, which the use of front() below
  // relies on.
  for (std::size_t start = 0;;) {
    const auto end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 2;
  }
  Head head;
  // Starts at 1 to pass over the request line. A line without a colon is ignored, not refused.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto colon = lines[i].find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    head.headers[core::ascii_lower(core::trim_ascii_space(lines[i].substr(0, colon)))] =
        std::string(core::trim_ascii_space(lines[i].substr(colon + 1)));
  }
  // Judged before Content-Length: a chunked request gets 411 even if it also states a length,
  // because the body is read by length alone.
  if (const auto* coding = head.header("transfer-encoding");
      coding && !core::ascii_equal_nocase(*coding, "identity")) {
    return std::unexpected(text_response(411, texts::kHttpSendLength));
  }
  if (const auto* length = head.header("content-length")) {
    std::string_view digits = *length;
    // One leading plus is accepted, so "+12" reads as 12, while "++12", "+-12", "-1" and an empty
    // value get 400.
    if (digits.starts_with('+')) {
      digits.remove_prefix(1);
    }
    const auto value = digits.empty() || digits.front() == '+' || digits.front() == '-'
                           ? std::nullopt
                           : core::parse_whole_integer<std::uint64_t>(digits);
    if (!value) {
      return std::unexpected(text_response(400, texts::kHttpBadLength));
    }
    // Compared while still 64 bits wide, before the cast, and before any further body byte is
    // read.
    if (*value > kMaxBodyBytes) {
      return std::unexpected(text_response(413, texts::kHttpBodyTooLarge));
    }
    head.body_length = static_cast<std::size_t>(*value);
  }
  const std::string_view first = lines.front();
  const auto space = first.find(' ');
  if (space == std::string_view::npos || space == 0) {
    return std::unexpected(text_response(400, texts::kHttpBadRequest));
  }
  // For "POST /mcp?x=1 HTTP/1.1" the method is "POST", the target "/mcp?x=1" and the path "/mcp".
  // Without a second space the whole rest is the target, and the version is not looked at.
  head.method = std::string(first.substr(0, space));
  const std::string_view rest = first.substr(space + 1);
  const std::string_view target = rest.substr(0, rest.find(' '));
  if (target.empty()) {
    return std::unexpected(text_response(400, texts::kHttpBadRequest));
  }
  head.path = std::string(target.substr(0, target.find('?')));
  return head;
}

// Checks 1 to 5, in order; the first that fails answers.
std::optional<Response> refusal(const Head& head, const std::string& token) {
  if (head.path != "/mcp") {
    return text_response(404, texts::kHttpNotFound);
  }
  if (head.method != "POST") {
    return Response{405, {{"Allow", "POST"}}, {}};
  }
  // A missing Host is refused. A web page whose own domain name resolves to this machine still
  // sends that name here, so it is turned away although the connection itself is local.
  const auto* host = head.header("host");
  if (host == nullptr || !is_loopback_host(host_of(*host))) {
    return text_response(403, texts::kHttpForbiddenHost);
  }
  // Unlike Host, Origin may be absent, since clients that are not browsers usually send none; when
  // present it must be a loopback one.
  if (const auto* origin = head.header("origin"); origin && !is_loopback_origin(*origin)) {
    return text_response(403, texts::kHttpForbiddenOrigin);
  }
  const auto* authorization = head.header("authorization");
  bool matches = false;
  // An empty configured token matches nothing, so a server without a token refuses each request
  // instead of admitting all. The scheme is compared with its exact case, and 7 is the length of
  // "Bearer ".
  if (authorization != nullptr && authorization->starts_with("Bearer ") && !token.empty()) {
    const std::string_view given =
        core::trim_ascii_space(std::string_view(*authorization).substr(7));
    if (given.size() == token.size()) {
      unsigned char difference = 0;
      // Collects the differences of all bytes instead of stopping at the first, so the time taken
      // does not tell how many leading characters were right.
      for (std::size_t i = 0; i < given.size(); ++i) {
        difference |= static_cast<unsigned char>(given[i] ^ token[i]);
      }
      matches = difference == 0;
    }
  }
  if (!matches) {
    auto response = text_response(401, texts::kHttpWrongToken);
    response.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"zorvik\"");
    return response;
  }
  return std::nullopt;
}

Response read_failure(core::LoopbackStream::ReadFailure failure) {
  return failure == core::LoopbackStream::ReadFailure::timed_out
             ? text_response(400, texts::kHttpTimeout)
             : text_response(400, texts::kHttpIncomplete);
}

// Reads, checks and dispatches the one request; the response to send, or none for a peer that
// cannot be answered.
Response serve_request(core::LoopbackStream& stream, McpState& state) {
  const auto started = Clock::now();
  const auto deadline = started + state.timings.request_deadline;
  // The head's deadline never falls later than the one for the whole request.
  const auto head_deadline = std::min(deadline, started + state.timings.head_deadline);
  std::string buffer;
  buffer.reserve(4096);
  char piece[kReadPieceBytes];
  std::size_t head_end = std::string::npos;
  while (head_end == std::string::npos) {
    // Tested before each read, so the buffer can pass the limit by at most one piece.
    if (buffer.size() > kMaxHeadBytes) {
      return text_response(413, texts::kHttpHeadersTooLarge);
    }
    const auto got = stream.read_some(piece, head_deadline);
    if (!got) {
      return read_failure(got.error());
    }
    // The blank line may be split between two reads. With 100 bytes held that end in "\r\n\r", the
    // search starts at 97 and finds the end there once "\n" arrives, without scanning the earlier
    // bytes again.
    const std::size_t searched_from = buffer.size() >= 3 ? buffer.size() - 3 : 0;
    buffer.append(piece, *got);
    head_end = buffer.find(kHeadEnd, searched_from);
  }
  auto head = parse_head(std::string_view(buffer).substr(0, head_end));
  if (!head) {
    return std::move(head.error());
  }
  // The token and the checks come before the body, so a peer without the token cannot make the
  // server hold a body for it.
  const std::string token = state.config_copy().token;
  if (auto refused = refusal(*head, token)) {
    return std::move(*refused);
  }
  // Taken once, before the body; the handler below passes on this value even if the setting
  // changes while the body is coming.
  const bool enabled = state.config_copy().enabled;

  // Until its whole body has come, a request holds its place as an idle connection does: the
  // listener may close it to make room, so bodies that trickle in cannot keep the others out.
  // The body gets the head's short deadline until it begins, and its own from its first byte.
  const std::size_t body_start = head_end + kHeadEnd.size();
  auto read_deadline = head_deadline;
  bool body_begun = false;
  // Bytes that arrived together with the head already count here, and a request without a body
  // skips the loop. The difference cannot be negative, because the blank line was found inside the
  // buffer.
  while (buffer.size() - body_start < head->body_length) {
    if (!body_begun && buffer.size() > body_start) {
      body_begun = true;
      read_deadline = std::min(deadline, Clock::now() + state.timings.body_deadline);
    }
    // Asks for no more than the body still lacks: with 10 bytes to go it reads at most 10.
    const std::size_t wanted =
        std::min(kReadPieceBytes, head->body_length - (buffer.size() - body_start));
    const auto got = stream.read_some(std::span<char>(piece, wanted), read_deadline);
    if (!got) {
      return read_failure(got.error());
    }
    buffer.append(piece, *got);
  }
  stream.begin_request();
  // Made after the last append, which could have moved the buffer. Bytes beyond the stated length
  // that came with the head are cut off and ignored.
  const std::string_view body = std::string_view(buffer).substr(body_start, head->body_length);

  const auto message = mcp_parse(body, ParseWording::http);
  if (!message) {
    return json_response(400, message.error());
  }
  const ToolCallHandler handler = [&state, enabled](const std::string& name,
                                                    const nlohmann::json& arguments) {
    return call_tool_through_front_end(state, enabled, name, arguments);
  };
  const auto answer = mcp_dispatch(*message, handler);
  // A message that calls for no reply, such as a notification, gets an empty 202.
  if (!answer) {
    return Response{202, {}, {}};
  }
  return json_response(answer->version_refused ? 400 : 200, answer->message);
}

}  // namespace

// Strips the port and the IPv6 brackets: "localhost:8080" gives "localhost" and "[::1]:8080" gives
// "::1". A bare "::1" is returned whole, because the text after its first colon, ":1", is not all
// digits.
std::string host_of(std::string_view value) {
  value = core::trim_ascii_space(value);
  if (const auto open = value.find('['); open != std::string_view::npos) {
    const auto close = value.find(']', open + 1);
    return std::string(value.substr(
        open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
  }
  if (const auto colon = value.find(':'); colon != std::string_view::npos) {
    const std::string_view port = value.substr(colon + 1);
    if (std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; })) {
      return std::string(value.substr(0, colon));
    }
  }
  return std::string(value);
}

// A short list of exact names with no lookup, so other 127.x.x.x addresses are not accepted.
bool is_loopback_host(std::string_view host) {
  return core::ascii_equal_nocase(host, "127.0.0.1") ||
         core::ascii_equal_nocase(host, "localhost") || host == "::1";
}

bool is_loopback_origin(std::string_view origin) {
  const auto scheme_end = origin.find("://");
  if (scheme_end == std::string_view::npos) {
    return false;
  }
  const std::string_view rest = origin.substr(scheme_end + 3);
  return is_loopback_host(host_of(rest.substr(0, rest.find('/'))));
}

// One request per connection. The stream is finished only after the whole response was written;
// when writing fails there is nothing more to send.
void mcp_handle_connection(core::LoopbackStream& stream, McpState& state) {
  const Response response = serve_request(stream, state);
  if (stream.write_all(response_bytes(response))) {
    stream.finish();
  }
}

}  // namespace zorvik::mcp
