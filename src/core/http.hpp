// The one door to HTTP: the client profiles and their process-wide clients, requests with
// headers and bodies, buffered or streamed replies, cancellation through a job's CancelFlag, and
// the mapping of transport failures to AppError. Every call is blocking and runs one request;
// call it from a blocking-pool thread, never the main thread. Outside services' APIs are called
// through the wrapper in core/http_service.hpp.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorvik::core::http {

enum class Method { get, head, post, put, patch, delete_ };

struct Header {
  std::string name{};
  std::string value{};

  bool operator==(const Header&) const = default;
};
using Headers = std::vector<Header>;

// The body kinds a request can carry.
struct RawBody {
  std::string data{};
  std::string content_type{};  // e.g. "application/json"
};
struct FormField {
  std::string name{};
  std::string value{};
};
// Sent as application/x-www-form-urlencoded; names and values are percent-encoded here.
struct FormBody {
  std::vector<FormField> fields{};
};
struct MultipartPart {
  std::string name{};
  std::string data{};                           // the content unless `file` is set
  std::optional<std::filesystem::path> file{};  // streamed from disk when set
  std::optional<std::string> filename{};        // the part's file name, when it has one
  std::optional<std::string> content_type{};
};
struct MultipartBody {
  std::vector<MultipartPart> parts{};
};
// A raw body streamed from a file (large uploads), never read into memory.
struct FileBody {
  std::filesystem::path file{};
  std::string content_type{};
};
using Body = std::variant<std::monostate, RawBody, FormBody, MultipartBody, FileBody>;

// A host reached only at addresses checked beforehand: the request connects to one of them and
// looks the name up nowhere (curl's resolve list), so a second lookup cannot lead elsewhere. curl
// keeps the pin in the client's name cache: send it on a client of its own (`fresh_client`).
struct PinnedHost {
  std::string host{};  // ASCII lower case, as the URL parser writes it
  std::uint16_t port = 443;
  std::vector<std::string> addresses{};  // numeric text, IPv4 or IPv6
};

struct Request {
  Method method = Method::get;
  std::string url{};
  Headers headers{};
  Body body{};
  // Replaces the client's limit on the whole request (long model streams need minutes).
  std::optional<std::chrono::milliseconds> total_timeout{};
  // Setting it aborts the request within one piece or one wait on the connection.
  CancelFlag cancel{};
  // When set, the request's host is reached only at these addresses.
  std::optional<PinnedHost> pinned{};
};

// Status line and headers of the final reply (after redirects).
struct ResponseHead {
  int status = 0;
  Headers headers{};
  // The reply's declared body length, when it states one.
  std::optional<std::uint64_t> content_length{};
  std::string effective_url{};

  // First value of a header, compared without regard to ASCII case.
  std::optional<std::string> header(std::string_view name) const;
};

struct Response {
  ResponseHead head{};
  std::string body{};
};

struct TransportError {
  enum class Kind {
    timeout,       // connect, read or overall time-out, or the OS reported "timed out"
    cancelled,     // the request's CancelFlag was set
    stopped,       // a head or piece callback asked to stop
    partial_body,  // the connection closed before the declared body length arrived
    failed,        // anything else: DNS, refused, TLS, protocol, redirects, ...
  };
  Kind kind = Kind::failed;
  std::string text{};  // the client's own error text, for the detail of the AppError
};

// The failure of a call through the service wrapper (core/http_service.hpp). Each caller maps it
// to its own error table, as it maps the reply's status.
struct ServiceError {
  enum class Kind : std::uint8_t {
    transport = 1,  // the transfer failed: `transport` says how
    too_large,      // the reply's body passed the cap the caller set
    unsendable,  // the request never went out: its JSON body cannot be written (`transport.text`)
  };
  Kind kind = Kind::transport;
  TransportError transport{};
  // The reply's head had arrived when the transfer failed: a body broke off, not a connection.
  bool body_started = false;
};

// `timeout`, "การเชื่อมต่อช้าเกินไปหรือหยุดไป ลองใหม่อีกครั้ง" for time-outs; `network`,
// "เชื่อมต่ออินเทอร์เน็ตไม่ได้ ตรวจการเชื่อมต่อแล้วลองใหม่" for everything else. The
// error's text becomes the detail. (A cancelled request is the caller's to report.)
AppError http_error_to_app(const TransportError& error);

// A `ServiceError` as an `AppError`, for a caller with no table of its own for it: a failed
// transfer as `http_error_to_app` has it; a reply whose body passed `max_body_bytes`, or a
// request whose body could not be written, as the caller's error for a reply it cannot use
// (`unusable`), with "the reply is over <max_body_bytes> bytes" or the writer's text as detail.
AppError service_error_to_app(const ServiceError& failure, AppError unusable,
                              std::size_t max_body_bytes);

// Called once with the final reply's head, before its first body piece (or at the end when
// the body is empty). Return false to stop the transfer.
using HeadHandler = std::function<bool(const ResponseHead&)>;
// Called with each piece of the body as it arrives. Return false to stop the transfer.
using PieceHandler = std::function<bool(std::string_view piece)>;

struct ClientSettings {
  std::string user_agent{};
  std::chrono::milliseconds connect_timeout{0};
  // A transfer fails when no data arrives for this long; zero means no such limit.
  std::chrono::seconds read_timeout{0};
  // Limit on the whole request unless the request sets its own; zero means none.
  std::chrono::milliseconds total_timeout{0};
  long max_redirects = 0;  // 0: redirects are not followed
  // Schemes allowed for the first request and for redirect targets (curl's list form).
  std::string protocols = "https";
  std::string redirect_protocols = "https";
  // Connect to the host itself, never through a proxy of the environment (a proxy looks the name
  // up on its own, so an address pin would not hold).
  bool direct = false;
};

// One configuration of the HTTP layer, shared by every request made through it. Safe to use
// from many threads at once: each request has its own connection state.
class Client {
 public:
  // Answers the build failure's text when the HTTP library cannot be set up.
  static std::expected<std::shared_ptr<const Client>, std::string> create(ClientSettings settings);

  // Sends the request and keeps the whole reply body in memory.
  std::expected<Response, TransportError> send(const Request& request) const;

  // Sends the request and hands the reply to the handlers as it arrives; answers the head.
  std::expected<ResponseHead, TransportError> stream(const Request& request,
                                                     const HeadHandler& on_head,
                                                     const PieceHandler& on_piece) const;

  const ClientSettings& settings() const { return settings_; }

  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

 private:
  struct Shared;
  Client(ClientSettings settings, std::unique_ptr<Shared> shared);
  ClientSettings settings_;
  std::unique_ptr<Shared> shared_;
};

// The client profiles: every setting of every client the program uses lives here, so a feature
// asks for a profile by what it does and never builds settings of its own. Each user agent is
// made from the project's version.
enum class ClientProfile : std::uint8_t {
  // The features' downloads and outside calls: `general_client_settings`.
  general = 1,
  // The same, with every redirect left to the caller, which checks each hop itself.
  general_no_redirect,
  // The AI and voice providers' API calls: `provider_client_settings`.
  provider,
  // API calls that carry account tokens: connect 10 s, no limit of its own on the whole request
  // (each request sets one), "Zorvik/<version>", HTTP and HTTPS (a server on this machine may
  // speak plain HTTP), and no redirect followed, so a token or header never reaches another host.
  api_no_redirect,
  // Downloads checked against a pinned size and digest: connect 20 s, "Zorvik/<version>", HTTPS
  // only, at most 10 redirects, and no limit on the whole request: a request fails when no data
  // arrives for 60 s, so a slow download of a gigabyte that keeps moving is never cut (its part
  // file stays for the next attempt either way).
  verified_download,
  // Uploads that run for minutes: the provider profile (no redirect followed) with connect 15 s
  // and no limit of its own on the whole request (each upload sets one from its size).
  upload,
  // A quick look at whether a page answers: the general user agent, connect 5 s, overall 8 s, at
  // most 10 redirects, which may lead to HTTP.
  reachability_probe,
  // Crash reports to the error collector: "Zorvik/<version>", connect 10 s, overall 20 s, HTTPS
  // only and no redirect followed (the request carries the collector's key).
  error_collector,
  // Usage events to the analytics collector: "Zorvik/<version>", connect 8 s, overall 15 s, HTTPS
  // only and no redirect followed (the address carries the collector's secret).
  analytics_delivery,
  // One hop of a guarded web fetch (a brand's site): "Mozilla/5.0 (compatible; Zorvik/<version>;
  // brand kit import)", connect 10 s, overall 25 s, HTTP and HTTPS, no redirect followed (each
  // hop is checked by its caller), never through a proxy. Always a fresh client
  // (`fresh_client`), so no lookup, address pin or connection outlives the hop.
  guarded_web_hop,
};

ClientSettings client_settings(ClientProfile profile);

// "Zorvik/<version> (+<web address>)", connect 15 s, read 60 s, no overall limit, at most 5
// redirects, HTTPS only (redirects too), the system's proxy settings.
ClientSettings general_client_settings();

// Connect 10 s, overall 60 s (a request may set its own), "Zorvik/<version>"; HTTP and HTTPS,
// and no redirect followed: every call carries the user's key, and most the user's content, so
// neither may be taken to a host the call did not name.
ClientSettings provider_client_settings();

// A new client of a profile, shared with nothing; the build failure's text.
std::expected<std::shared_ptr<const Client>, std::string> fresh_client(ClientProfile profile);

// The process-wide client of a profile, built on first use. A failed build is remembered and
// answered as its text; each caller turns it into its own record.
std::expected<std::shared_ptr<const Client>, std::string> profile_client(ClientProfile profile);

// The same, with a failed build as `internal`, "เตรียมการเชื่อมต่อไม่สำเร็จ" with its text. Without
// a profile: the client of the features' downloads and outside calls.
Result<std::shared_ptr<const Client>> http_client(ClientProfile profile = ClientProfile::general);

// The client of the AI and voice providers' API calls (`profile_client` of `provider`).
std::expected<std::shared_ptr<const Client>, std::string> provider_http_client();

}  // namespace zorvik::core::http
