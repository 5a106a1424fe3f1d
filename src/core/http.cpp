/*
 * Runs blocking HTTP requests through libcurl. A client holds its settings and a curl share; each
 * call to Client::stream builds one Transfer on the stack, has a chain of setup helpers fill in
 * the curl options, and drives it in perform until curl finishes or the cancel flag is set. Curl's
 * callbacks write headers and stop reasons back into that Transfer, and classify turns a bad
 * outcome into a TransportError. Client::send takes the same path and collects the body in memory.
 * The last part turns named profiles into settings and hands out clients built from them.
 */
#include "core/http.hpp"

#include "core/ascii_text.hpp"
#include "core/core_errors.hpp"
#include "core/http_routing.hpp"
#include "core/percent_encoding.hpp"

#include <curl/curl.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#ifndef ZORVIK_WEB_ADDRESS
#error "ZORVIK_WEB_ADDRESS must be set by the build"
#endif

namespace zorvik::core::http {
namespace {

// How long one wait for socket activity may last before the loop looks at the cancel flag
// again; a set flag also wakes the wait at once, so this only bounds a missed wake-up.
constexpr int kPollMillis = 1000;

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
  void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
// unique_ptr skips its deleter when it holds null, so fclose is not reached when a file could not
// be opened.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;
using File = std::unique_ptr<std::FILE, FileCloser>;

// Feeds CURLOPT_CUSTOMREQUEST when a body goes with a method other than POST. The return after the
// switch covers a value outside the enum.
const char* method_name(Method method) {
  switch (method) {
    case Method::get:
      return "GET";
    case Method::head:
      return "HEAD";
    case Method::post:
      return "POST";
    case Method::put:
      return "PUT";
    case Method::patch:
      return "PATCH";
    case Method::delete_:
      return "DELETE";
  }
  return "GET";
}

// Runs once per process: the static is initialised under the language's own lock, so concurrent
// first callers wait for the same outcome. A failure is kept too and given to each later caller
// without another try.
std::expected<void, std::string> global_init() {
  static const std::expected<void, std::string> outcome = []() -> std::expected<void, std::string> {
    const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
      return std::unexpected(std::string("curl_global_init: ") + curl_easy_strerror(code));
    }
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    // Checked up front so that a curl without TLS fails when a client is created, not at the first
    // https request.
    if (info == nullptr || (info->features & CURL_VERSION_SSL) == 0) {
      return std::unexpected(std::string("libcurl was built without TLS support"));
    }
    return {};
  }();
  return outcome;
}

// Everything one transfer owns while curl runs it; curl's callbacks reach it through their
// user pointer.
struct Transfer {
  // Borrowed: the handle belongs to stream, which destroys it before this struct.
  CURL* easy = nullptr;
  // This and the next two point at stream's own arguments. They stay valid because stream does not
  // return until the transfer is over.
  const HeadHandler* on_head = nullptr;
  const PieceHandler* on_piece = nullptr;
  const CancelFlag* cancel = nullptr;

  Headers headers;  // of the reply being received; restarted at each status line
  // Keeps the head handler to one call: on_body_piece tests it before the first piece, and stream
  // tests it again for a reply that had no piece.
  bool head_delivered = false;
  // Curl sees a cancel and a handler's refusal as the same kind of callback error, so this flag
  // and the next record which one it was for classify.
  bool cancelled = false;
  bool stopped = false;

  // Request parts that must outlive the transfer.
  std::string form_data;
  // Curl keeps only the pointer to a list set as an option, so each list is held here until the
  // handle is gone.
  Slist header_list;
  Slist connect_to;
  Slist resolve;
  Mime mime;
  File upload;
  // Zero-filled, so an empty first character tells classify that curl wrote no message.
  std::array<char, CURL_ERROR_SIZE> error_text{};

  // Takes a snapshot of the reply as curl knows it now. It is used for the head handler and again
  // for stream's return value, so it must not change the transfer.
  ResponseHead read_head() const {
    ResponseHead head;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    head.status = static_cast<int>(status);
    curl_off_t length = -1;
    // Curl answers -1 when the server declared no length. Then content_length is left as it was,
    // which keeps "unknown" apart from a declared 0.
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length >= 0) {
      head.content_length = static_cast<std::uint64_t>(length);
    }
    char* url = nullptr;
    // The address of the last hop, which differs from request.url after a redirect. Curl owns the
    // text, so it is copied into the head.
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url != nullptr) {
      head.effective_url = url;
    }
    head.headers = headers;
    return head;
  }

  // Answers false when the head handler asked to stop.
  bool deliver_head() {
    // Set before the handler runs, so a refusal counts as delivered too and the head is not
    // offered a second time.
    head_delivered = true;
    // An empty handler means the caller does not want the head; send relies on this by passing
    // nullptr.
    if (*on_head && !(*on_head)(read_head())) {
      stopped = true;
      return false;
    }
    return true;
  }
};

// Curl calls this once per header line, status line included. After a 302 followed by a 200 only
// the fields of the 200 remain, because the second status line clears the list.
size_t on_header_line(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    transfer.headers.clear();  // a new reply: an interim one or the next hop of a redirect
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    // Split at the first colon only, so a value that has colons of its own stays whole. The blank
    // line that ends a header block has no colon and is passed over.
    transfer.headers.push_back({std::string(trim_ascii_space(line.substr(0, colon))),
                                std::string(trim_ascii_space(line.substr(colon + 1)))});
  }
  // Any count other than the one received would make curl fail the transfer.
  return size * count;
}

// Order matters here: the cancel flag first, then the head, then the piece. The receiver therefore
// sees the head before any body byte and gets nothing more once a cancel is noticed.
size_t on_body_piece(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.cancel->is_set()) {
    transfer.cancelled = true;
    return CURL_WRITEFUNC_ERROR;
  }
  if (!transfer.head_delivered && !transfer.deliver_head()) {
    return CURL_WRITEFUNC_ERROR;
  }
  const std::size_t length = size * count;
  // Returning 0 for a piece of 0 bytes is a match for curl, not an error. The head has gone out by
  // then, but the piece handler is not bothered with empty data.
  if (length == 0) {
    return 0;
  }
  if (*transfer.on_piece && !(*transfer.on_piece)(std::string_view(data, length))) {
    transfer.stopped = true;
    return CURL_WRITEFUNC_ERROR;
  }
  // The piece handler may have set the flag (a progress sink cancelling its own job).
  if (transfer.cancel->is_set()) {
    transfer.cancelled = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return length;
}

// Curl calls this regularly even when no data flows, so a cancel is noticed while connecting or
// waiting. A nonzero answer ends the transfer.
int on_transfer_info(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.cancel->is_set()) {
    transfer.cancelled = true;
    return 1;
  }
  return 0;
}

// Curl's source for a FileBody. The file is read as curl asks for more, so a large upload is not
// held in memory.
size_t on_upload_read(char* buffer, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t read = std::fread(buffer, 1, size * count, transfer.upload.get());
  // A return of 0 tells curl that the body has ended, so ferror has to tell a read error from the
  // real end of the file.
  if (read == 0 && std::ferror(transfer.upload.get()) != 0) {
    return CURL_READFUNC_ABORT;
  }
  return read;
}

using ShareLocks = std::array<std::mutex, CURL_LOCK_DATA_LAST>;

// Takes the lock exclusively whatever access curl asks for. The unlock callback is not told the
// access, so a plain mutex per kind of data is enough for both.
void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<ShareLocks*>(user)->at(data).lock();
}

void unlock_share(CURL*, curl_lock_data data, void* user) {
  static_cast<ShareLocks*>(user)->at(data).unlock();
}

TransportError failure(std::string text) {
  return {TransportError::Kind::failed, std::move(text)};
}

// Adds a copy of the line and answers false when memory runs out; the list built so far is then
// still owned and intact.
bool append_line(Slist& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (next == nullptr) {
    return false;
  }
  // curl_slist_append returns the head of the same list, so ownership is given up before the
  // reset. A plain reset would free the nodes that next points to.
  static_cast<void>(list.release());
  list.reset(next);
  return true;
}

bool has_header(const Headers& headers, std::string_view name) {
  for (const auto& header : headers) {
    if (ascii_equal_nocase(header.name, name)) {
      return true;
    }
  }
  return false;
}

// Names and values percent-encoded as RFC 3986 has it (a space as %20), as curl's own escape did.
std::string form_body_text(const FormBody& form) {
  std::string encoded;
  for (const auto& field : form.fields) {
    // Works for an empty first name as well, because each field writes at least "=". Two fields
    // q="a b" and n="" give "q=a%20b&n=".
    if (!encoded.empty()) {
      encoded += '&';
    }
    encoded += percent_encode(field.name);
    encoded += '=';
    encoded += percent_encode(field.value);
  }
  return encoded;
}

// Sets the method and body options. Answers the content type to send, when the body has one
// that curl does not set itself.
std::expected<std::string, TransportError> set_method_and_body(Transfer& transfer,
                                                               const Request& request) {
  // The order of the cases decides the request: GET and DELETE without a body and every HEAD
  // return early, so what follows only sees requests sent with a body. A HEAD ignores any body it
  // was given.
  CURL* easy = transfer.easy;
  if (request.method == Method::get && std::holds_alternative<std::monostate>(request.body)) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    return std::string();
  }
  if (request.method == Method::head) {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    return std::string();
  }
  if (request.method == Method::delete_ && std::holds_alternative<std::monostate>(request.body)) {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
    return std::string();
  }
  // Every other request carries a body (possibly empty), sent the way curl sends a POST.
  if (request.method != Method::post) {
    // The body options below make curl send a POST; this changes only the verb. A PUT with a
    // RawBody is thus a POST transfer that says "PUT".
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_name(request.method));
  }
  std::string content_type;
  if (const auto* raw = std::get_if<RawBody>(&request.body)) {
    // The size is given explicitly, so a zero byte inside the data does not end the body.
    // CURLOPT_POSTFIELDS does not copy, so the request must stay unchanged until the transfer
    // ends.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(raw->data.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, raw->data.data());
    content_type = raw->content_type;
  } else if (const auto* form = std::get_if<FormBody>(&request.body)) {
    // Kept in the transfer rather than in a local, since curl reads it after this function has
    // returned.
    transfer.form_data = form_body_text(*form);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(transfer.form_data.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.form_data.data());
    content_type = "application/x-www-form-urlencoded";
  } else if (const auto* multipart = std::get_if<MultipartBody>(&request.body)) {
    transfer.mime.reset(curl_mime_init(easy));
    if (!transfer.mime) {
      return std::unexpected(failure("curl_mime_init failed"));
    }
    for (const auto& part : multipart->parts) {
      curl_mimepart* field = curl_mime_addpart(transfer.mime.get());
      if (field == nullptr) {
        return std::unexpected(failure("curl_mime_addpart failed"));
      }
      curl_mime_name(field, part.name.c_str());
      CURLcode code = CURLE_OK;
      if (part.file) {
        // Curl opens and reads the file itself, while data parts are copied into the mime
        // structure at once.
        code = curl_mime_filedata(field, part.file->c_str());
      } else {
        code = curl_mime_data(field, part.data.data(), part.data.size());
      }
      if (code == CURLE_OK && part.filename) {
        // Comes after the file is set because curl_mime_filedata puts the file's own base name
        // there; a filename in the part replaces it.
        code = curl_mime_filename(field, part.filename->c_str());
      }
      if (code == CURLE_OK && part.content_type) {
        code = curl_mime_type(field, part.content_type->c_str());
      }
      if (code != CURLE_OK) {
        return std::unexpected(failure(std::string("multipart part \"") + part.name +
                                       "\": " + curl_easy_strerror(code)));
      }
    }
    // No content type is answered for this body: curl writes the multipart header itself, since
    // only it knows the boundary.
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer.mime.get());
  } else if (const auto* file = std::get_if<FileBody>(&request.body)) {
    std::error_code error;
    // Taken before the file is opened and sent as the declared length. When it fails the file is
    // not opened, and the message comes from error; otherwise a null file means fopen failed and
    // errno holds the reason.
    const auto size = std::filesystem::file_size(file->file, error);
    transfer.upload.reset(error ? nullptr : std::fopen(file->file.c_str(), "rb"));
    if (!transfer.upload) {
      return std::unexpected(failure("cannot read " + file->file.string() + ": " +
                                     (error ? error.message() : std::strerror(errno))));
    }
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, on_upload_read);
    curl_easy_setopt(easy, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    content_type = file->content_type;
  } else {
    // An explicit empty body, so that a POST or PUT without one is sent with length 0 and curl
    // does not look for data in its read callback.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
  }
  return content_type;
}

// The flags are tested before the curl code, because a handler's refusal reaches curl as a mere
// write error. Partial_body is kept apart from other failures so that callers can tell a reply
// that broke off.
TransportError classify(CURLcode code, const Transfer& transfer) {
  if (transfer.cancelled || code == CURLE_ABORTED_BY_CALLBACK) {
    return {TransportError::Kind::cancelled, "cancelled"};
  }
  if (transfer.stopped) {
    return {TransportError::Kind::stopped, "stopped by the receiver"};
  }
  // The error buffer usually names the host or the cause; curl_easy_strerror has only a general
  // sentence for the code.
  std::string text = transfer.error_text[0] != '\0' ? std::string(transfer.error_text.data())
                                                    : std::string(curl_easy_strerror(code));
  long os_error = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &os_error);
  // A connect attempt that the operating system gives up on comes back as a connect failure with
  // ETIMEDOUT, not as curl's timeout code. Both count as a timeout here.
  if (code == CURLE_OPERATION_TIMEDOUT || os_error == ETIMEDOUT) {
    return {TransportError::Kind::timeout, std::move(text)};
  }
  if (code == CURLE_PARTIAL_FILE) {
    return {TransportError::Kind::partial_body, std::move(text)};
  }
  return failure(std::move(text));
}

}  // namespace

struct Client::Shared {
  CURLSH* share = nullptr;
  ShareLocks locks;  // one per kind of shared data, taken by curl through lock_share

  // The body runs before the members are destroyed, so the locks still exist while
  // curl_share_cleanup calls lock_share and unlock_share.
  ~Shared() {
    if (share != nullptr) {
      curl_share_cleanup(share);
    }
  }
};

// Answers the first match, ignoring case. For a field that can repeat, such as Set-Cookie, walk
// headers instead. A field present with an empty value gives an empty string, not nullopt.
std::optional<std::string> ResponseHead::header(std::string_view name) const {
  for (const auto& entry : headers) {
    if (ascii_equal_nocase(entry.name, name)) {
      return entry.value;
    }
  }
  return std::nullopt;
}

// Only a timeout gets its own error. Cancelled and stopped become a network error like the rest,
// so a caller that treats them differently must look at kind first.
AppError http_error_to_app(const TransportError& error) {
  if (error.kind == TransportError::Kind::timeout) {
    return error_with_detail(errors::http_timeout(), error.text);
  }
  return error_with_detail(errors::network(), error.text);
}

// Unusable is the caller's own error for a reply or request it could not work with. It is used for
// too_large and unsendable; a transport failure ignores it and goes through http_error_to_app.
AppError service_error_to_app(const ServiceError& failure, AppError unusable,
                              std::size_t max_body_bytes) {
  switch (failure.kind) {
    case ServiceError::Kind::transport:
      break;
    case ServiceError::Kind::too_large:
      return error_with_detail(std::move(unusable),
                               "the reply is over " + std::to_string(max_body_bytes) + " bytes");
    case ServiceError::Kind::unsendable:
      return error_with_detail(std::move(unusable), failure.transport.text);
  }
  return http_error_to_app(failure.transport);
}

Client::Client(ClientSettings settings, std::unique_ptr<Shared> shared)
    : settings_(std::move(settings)), shared_(std::move(shared)) {}

// Defined here because Shared is an incomplete type outside this source, and destroying the
// unique_ptr needs the full one.
Client::~Client() = default;

std::expected<std::shared_ptr<const Client>, std::string> Client::create(ClientSettings settings) {
  if (auto ready = global_init(); !ready) {
    return std::unexpected(ready.error());
  }
  // On the heap from the start: curl keeps the address of the locks, which must not change when
  // the pointer moves into the client.
  auto shared = std::make_unique<Shared>();
  shared->share = curl_share_init();
  if (shared->share == nullptr) {
    return std::unexpected(std::string("curl_share_init failed"));
  }
  // Name lookups and TLS sessions are shared between requests; connections are not, because
  // libcurl cannot share a connection cache between threads safely.
  const CURLSHcode codes[] = {
      curl_share_setopt(shared->share, CURLSHOPT_LOCKFUNC, lock_share),
      curl_share_setopt(shared->share, CURLSHOPT_UNLOCKFUNC, unlock_share),
      curl_share_setopt(shared->share, CURLSHOPT_USERDATA, &shared->locks),
      curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS),
      curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION),
  };
  for (const CURLSHcode code : codes) {
    if (code != CURLSHE_OK) {
      // The early return destroys shared, and its destructor gives the half-configured share back
      // to curl.
      return std::unexpected(std::string("curl_share_setopt: ") + curl_share_strerror(code));
    }
  }
  return std::shared_ptr<const Client>(new Client(std::move(settings), std::move(shared)));
}

std::expected<Response, TransportError> Client::send(const Request& request) const {
  Response response;
  // The null head handler is fine because deliver_head skips an empty one. The whole body grows in
  // memory with no limit here; use stream for large replies or to stop early.
  auto head = stream(request, nullptr, [&](std::string_view piece) {
    response.body.append(piece);
    return true;
  });
  if (!head) {
    return std::unexpected(std::move(head.error()));
  }
  response.head = std::move(*head);
  return response;
}

namespace {

// The options every transfer of a client shares, and the callbacks that feed `transfer`.
void set_transfer_options(Transfer& transfer, const ClientSettings& settings, CURLSH* share,
                          const Request& request) {
  CURL* handle = transfer.easy;
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  // Keeps curl from using signals for its timeouts, which would not work reliably in a program
  // with several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, transfer.error_text.data());
  curl_easy_setopt(handle, CURLOPT_SHARE, share);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, settings.user_agent.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, settings.protocols.c_str());
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, settings.redirect_protocols.c_str());
  // curl_easy_setopt takes its value as a variadic argument and cannot convert it, so numbers are
  // cast to exactly the type the option expects.
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(settings.connect_timeout.count()));
  if (settings.read_timeout.count() > 0) {
    // Less than one byte a second for the whole period counts as silence.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(settings.read_timeout.count()));
  }
  // The request's own limit wins even when it is 0, and 0 means no overall limit to curl.
  const auto total = request.total_timeout.value_or(settings.total_timeout);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
  // With 0, following redirects stays at curl's default, which is off: a 3xx then comes back as an
  // ordinary reply with its Location header.
  if (settings.max_redirects > 0) {
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, settings.max_redirects);
  }
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header_line);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body_piece);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_transfer_info);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  // Curl does not call the progress callback while this option is on, and on is its default.
  // Without this line on_transfer_info would never run.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  if (settings.direct) {
    // The asterisk switches proxies off for every host, including those from the environment. A
    // proxy would look the name up itself, and pinned addresses would go unused.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
  }
}

// Binds the request's host to its checked addresses, so curl looks nothing up itself.
std::expected<void, TransportError> apply_pin(Transfer& transfer, const Request& request) {
  if (!request.pinned) {
    return {};
  }
  const PinnedHost& pin = *request.pinned;
  // A colon or a comma separates the fields of curl's entry, so a host that contains one would be
  // read as something else. An empty address list is refused rather than left to a normal lookup.
  if (pin.host.empty() || pin.addresses.empty() ||
      pin.host.find_first_of(":,\r\n") != std::string::npos) {
    return std::unexpected(failure("no address to connect to"));
  }
  // The entry has the form "host:443:first,[second]" and holds for this port only. Addresses with
  // a colon are IPv6 and get brackets, which is why an address that brings its own is refused
  // above.
  std::string entry = pin.host + ":" + std::to_string(pin.port) + ":";
  for (std::size_t i = 0; i < pin.addresses.size(); ++i) {
    const std::string& address = pin.addresses[i];
    if (address.find_first_of(",[]\r\n") != std::string::npos) {
      return std::unexpected(failure("no address to connect to"));
    }
    entry += i == 0 ? "" : ",";
    entry += address.find(':') != std::string::npos ? "[" + address + "]" : address;
  }
  if (!append_line(transfer.resolve, entry)) {
    return std::unexpected(failure("out of memory"));
  }
  curl_easy_setopt(transfer.easy, CURLOPT_RESOLVE, transfer.resolve.get());
  return {};
}

// Sends the transfer to the test fakes' loopback addresses when a test routes its hosts.
std::expected<void, TransportError> apply_test_routing(Transfer& transfer) {
  // The hook itself may be null, and a hook that exists may answer no routing. Both leave the
  // transfer as it was.
  if (!detail::current_test_routing) {
    return {};
  }
  const auto routing = detail::current_test_routing();
  if (!routing) {
    return {};
  }
  for (const auto& entry : routing->connect_to) {
    if (!append_line(transfer.connect_to, entry)) {
      return std::unexpected(failure("out of memory"));
    }
  }
  curl_easy_setopt(transfer.easy, CURLOPT_CONNECT_TO, transfer.connect_to.get());
  curl_easy_setopt(transfer.easy, CURLOPT_CAINFO, routing->ca_file.c_str());
  // Routed requests go to loopback; a proxy from the environment must not catch them.
  curl_easy_setopt(transfer.easy, CURLOPT_NOPROXY, "*");
  return {};
}

// The request's headers, then the body's content type unless the request names one.
std::expected<void, TransportError> set_header_lines(Transfer& transfer, const Request& request,
                                                     const std::string& content_type) {
  bool header_lines_ok = true;
  for (const auto& header : request.headers) {
    // curl's form for a header with an empty value is "Name;".
    header_lines_ok &=
        append_line(transfer.header_list,
                    header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
  }
  if (!content_type.empty() && !has_header(request.headers, "Content-Type")) {
    header_lines_ok &= append_line(transfer.header_list, "Content-Type: " + content_type);
  }
  // A line with a name and nothing after the colon removes the header that curl would add itself.
  if (request.method != Method::get && request.method != Method::head) {
    // Waiting for "100 Continue" only delays uploads; servers that refuse a body say so anyway.
    header_lines_ok &= append_line(transfer.header_list, "Expect:");
  }
  if (!header_lines_ok) {
    return std::unexpected(failure("out of memory"));
  }
  curl_easy_setopt(transfer.easy, CURLOPT_HTTPHEADER, transfer.header_list.get());
  return {};
}

// Runs the transfer until it ends or `cancel` is set; answers curl's result for the transfer.
std::expected<CURLcode, TransportError> perform(Transfer& transfer, const CancelFlag& cancel) {
  // Declared outside the inner block, so the subscription that holds its raw pointer is gone
  // before curl_multi_cleanup runs, on the early return as well.
  MultiHandle multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), transfer.easy) != CURLM_OK) {
    return std::unexpected(failure("curl_multi_init failed"));
  }
  // Stays CURLE_OK when a cancel breaks the loop; stream looks at transfer.cancelled before it
  // trusts this value.
  CURLcode result = CURLE_OK;
  {
    // A cancel from another thread wakes the poll below at once.
    const CancelSubscription wake =
        cancel.on_cancel([target = multi.get()] { curl_multi_wakeup(target); });
    for (;;) {
      int running = 0;
      CURLMcode code = curl_multi_perform(multi.get(), &running);
      // Tested before the cancel flag, so a transfer that finished in this very pass keeps its own
      // result even if a cancel arrives at the same moment.
      if (code == CURLM_OK && running == 0) {
        int left = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
          if (message->msg == CURLMSG_DONE) {
            result = message->data.result;
          }
        }
        break;
      }
      if (code == CURLM_OK && cancel.is_set()) {
        transfer.cancelled = true;
        break;
      }
      if (code == CURLM_OK) {
        // Sleeps until there is socket activity, a curl timer, a wake-up or the limit. A wake-up
        // sent just before this call is remembered by curl and makes it return at once, so a
        // cancel after the check above is not lost.
        code = curl_multi_poll(multi.get(), nullptr, 0, kPollMillis, nullptr);
      }
      // Reached with a failed code from either curl_multi_perform or curl_multi_poll. These are
      // failures of the loop itself, not of the transfer.
      if (code != CURLM_OK) {
        curl_multi_remove_handle(multi.get(), transfer.easy);
        return std::unexpected(failure(std::string("curl: ") + curl_multi_strerror(code)));
      }
    }
  }
  curl_multi_remove_handle(multi.get(), transfer.easy);
  return result;
}

}  // namespace

std::expected<ResponseHead, TransportError> Client::stream(const Request& request,
                                                           const HeadHandler& on_head,
                                                           const PieceHandler& on_piece) const {
  // A request cancelled beforehand touches no network and calls no handler.
  if (request.cancel.is_set()) {
    return std::unexpected(TransportError{TransportError::Kind::cancelled, "cancelled"});
  }
  // Declared before the handle so that everything curl points at outlives it.
  Transfer transfer;
  EasyHandle easy(curl_easy_init());
  if (!easy) {
    return std::unexpected(failure("curl_easy_init failed"));
  }
  transfer.easy = easy.get();
  transfer.on_head = &on_head;
  transfer.on_piece = &on_piece;
  transfer.cancel = &request.cancel;

  set_transfer_options(transfer, settings_, shared_->share, request);
  if (auto pinned = apply_pin(transfer, request); !pinned) {
    return std::unexpected(std::move(pinned.error()));
  }
  if (auto routed = apply_test_routing(transfer); !routed) {
    return std::unexpected(std::move(routed.error()));
  }
  // Must come before set_header_lines, which needs the content type that follows from the chosen
  // body.
  auto content_type = set_method_and_body(transfer, request);
  if (!content_type) {
    return std::unexpected(std::move(content_type.error()));
  }
  if (auto headers = set_header_lines(transfer, request, *content_type); !headers) {
    return std::unexpected(std::move(headers.error()));
  }
  const auto result = perform(transfer, request.cancel);
  if (!result) {
    return std::unexpected(result.error());
  }

  // An empty body gives no piece: the head goes out now. A body cut short still shows its head,
  // so that the caller can compare what arrived with what was declared.
  if (!transfer.cancelled && !transfer.stopped && !transfer.head_delivered &&
      (*result == CURLE_OK || *result == CURLE_PARTIAL_FILE)) {
    transfer.deliver_head();
  }
  // Tested after the late deliver_head, because that handler can refuse as well: a reply that curl
  // completed without error is then still answered as stopped.
  if (transfer.cancelled || transfer.stopped || *result != CURLE_OK) {
    return std::unexpected(classify(*result, transfer));
  }
  return transfer.read_head();
}

// For https only, redirects included. There is no overall limit, so a long download may run on as
// long as it does not stall for 60 seconds.
ClientSettings general_client_settings() {
  ClientSettings settings;
  settings.user_agent = "Zorvik/" ZORVIK_VERSION " (+" ZORVIK_WEB_ADDRESS ")";
  settings.connect_timeout = std::chrono::seconds(15);
  settings.read_timeout = std::chrono::seconds(60);
  settings.total_timeout = std::chrono::milliseconds(0);
  settings.max_redirects = 5;
  settings.protocols = "https";
  settings.redirect_protocols = "https";
  return settings;
}

ClientSettings provider_client_settings() {
  ClientSettings settings;
  settings.user_agent = "Zorvik/" ZORVIK_VERSION;
  settings.connect_timeout = std::chrono::seconds(10);
  // With 0 no silence check is set, so a reply that takes long to start is bounded only by the 60
  // seconds in total.
  settings.read_timeout = std::chrono::seconds(0);
  settings.total_timeout = std::chrono::seconds(60);
  // Every provider call carries the user's key and often the user's content: a redirect would
  // take both to whatever host it names. A redirect is answered as the provider's own status.
  settings.max_redirects = 0;
  settings.protocols = "http,https";
  settings.redirect_protocols = "https";
  return settings;
}

ClientSettings client_settings(ClientProfile profile) {
  // Cases that do not start from one of the two functions above keep the defaults of
  // ClientSettings for every field they leave out.
  ClientSettings settings;
  switch (profile) {
    case ClientProfile::general:
      return general_client_settings();
    case ClientProfile::general_no_redirect:
      settings = general_client_settings();
      // Only the redirect rule differs from general: a caller gets each 3xx itself and decides
      // what to do with it.
      settings.max_redirects = 0;
      return settings;
    case ClientProfile::provider:
      return provider_client_settings();
    case ClientProfile::api_no_redirect:
      settings.user_agent = "Zorvik/" ZORVIK_VERSION;
      settings.connect_timeout = std::chrono::seconds(10);
      settings.max_redirects = 0;
      settings.protocols = "http,https";
      settings.redirect_protocols = "https";
      return settings;
    case ClientProfile::verified_download:
      settings.user_agent = "Zorvik/" ZORVIK_VERSION;
      settings.connect_timeout = std::chrono::seconds(20);
      settings.read_timeout = std::chrono::seconds(60);
      settings.max_redirects = 10;
      settings.protocols = "https";
      settings.redirect_protocols = "https";
      return settings;
    case ClientProfile::upload:
      settings = provider_client_settings();
      settings.connect_timeout = std::chrono::seconds(15);
      // The read timeout is already 0 from the provider settings, so after connecting only the
      // request's own total_timeout or a cancel ends a slow upload.
      settings.total_timeout = std::chrono::milliseconds(0);
      return settings;
    case ClientProfile::reachability_probe:
      settings.user_agent = general_client_settings().user_agent;
      settings.connect_timeout = std::chrono::seconds(5);
      settings.total_timeout = std::chrono::seconds(8);
      settings.max_redirects = 10;
      settings.redirect_protocols = "http,https";
      return settings;
    case ClientProfile::error_collector:
      settings.user_agent = "Zorvik/" ZORVIK_VERSION;
      settings.connect_timeout = std::chrono::seconds(10);
      settings.total_timeout = std::chrono::seconds(20);
      return settings;
    case ClientProfile::analytics_delivery:
      settings.user_agent = "Zorvik/" ZORVIK_VERSION;
      settings.connect_timeout = std::chrono::seconds(8);
      settings.total_timeout = std::chrono::seconds(15);
      return settings;
    case ClientProfile::guarded_web_hop:
      settings.user_agent = "Mozilla/5.0 (compatible; Zorvik/" ZORVIK_VERSION "; brand kit import)";
      settings.connect_timeout = std::chrono::seconds(10);
      settings.total_timeout = std::chrono::seconds(25);
      // Each redirect comes back to the caller, which can check and pin the next host before it
      // sends another request.
      settings.max_redirects = 0;
      settings.protocols = "http,https";
      settings.redirect_protocols = "http,https";
      settings.direct = true;
      return settings;
  }
  return general_client_settings();
}

namespace {

using BuiltClient = std::expected<std::shared_ptr<const Client>, std::string>;

// Each profile's client is built once, on first use; the outcome, failed or not, is kept.
template <ClientProfile profile>
const BuiltClient& built_client() {
  // The profile is a template parameter so that each instantiation has a static of its own; as a
  // normal argument all profiles would share the first client built.
  static const BuiltClient built = Client::create(client_settings(profile));
  return built;
}

}  // namespace

std::expected<std::shared_ptr<const Client>, std::string> fresh_client(ClientProfile profile) {
  return Client::create(client_settings(profile));
}

// Turns a runtime profile into the matching built_client instantiation. A new profile needs a case
// here and in client_settings, or it falls through to the general client.
std::expected<std::shared_ptr<const Client>, std::string> profile_client(ClientProfile profile) {
  switch (profile) {
    case ClientProfile::general:
      return built_client<ClientProfile::general>();
    case ClientProfile::general_no_redirect:
      return built_client<ClientProfile::general_no_redirect>();
    case ClientProfile::provider:
      return built_client<ClientProfile::provider>();
    case ClientProfile::api_no_redirect:
      return built_client<ClientProfile::api_no_redirect>();
    case ClientProfile::verified_download:
      return built_client<ClientProfile::verified_download>();
    case ClientProfile::upload:
      return built_client<ClientProfile::upload>();
    case ClientProfile::reachability_probe:
      return built_client<ClientProfile::reachability_probe>();
    case ClientProfile::error_collector:
      return built_client<ClientProfile::error_collector>();
    case ClientProfile::analytics_delivery:
      return built_client<ClientProfile::analytics_delivery>();
    case ClientProfile::guarded_web_hop:
      // Curl puts pinned addresses into its name cache, which a client shares among its requests.
      // A new client per call keeps one caller's pins out of another's lookups.
      return fresh_client(profile);
  }
  return built_client<ClientProfile::general>();
}

Result<std::shared_ptr<const Client>> http_client(ClientProfile profile) {
  auto built = profile_client(profile);
  if (!built) {
    return std::unexpected(error_with_detail(errors::http_unavailable(), std::move(built.error())));
  }
  // Moves out of the local copy that profile_client returned; the kept client still holds its own
  // reference.
  return std::move(*built);
}

// Hands out the same kept client as the provider profile, but leaves a failure as plain text
// instead of an AppError.
std::expected<std::shared_ptr<const Client>, std::string> provider_http_client() {
  return profile_client(ClientProfile::provider);
}

}  // namespace zorvik::core::http
