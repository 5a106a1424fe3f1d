// A keep-alive HTTP/1.1 client on plain sockets with TCP_NODELAY: the same client for the
// program measured and its floor, so neither gains from the client. Reads replies with a
// Content-Length only (what both servers send); a reply without one is an error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvik::bench {

struct HttpReply {
  int status = 0;
  std::size_t body_bytes = 0;
  std::string body;  // the first `keep` bytes only
};

class HttpClient {
 public:
  explicit HttpClient(int port) : port_(port) {}
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Throws std::runtime_error when the server cannot be reached or answers what is not HTTP.
  // The body is kept up to `keep` bytes and only counted past them.
  HttpReply request(std::string_view method, std::string_view target, std::string_view body = {},
                    std::string_view extra_headers = {}, std::size_t keep = 1 << 20);

  // Connections opened after the first: a server that closes kept-alive connections shows here.
  int reconnects() const { return connects_ > 0 ? connects_ - 1 : 0; }

 private:
  HttpReply exchange(std::string_view method, std::string_view target, std::string_view body,
                     std::string_view extra_headers, std::size_t keep);
  void connect();
  void close();

  int port_;
  int fd_ = -1;
  int connects_ = 0;
  std::string buffer_;
};

// POST /invoke/<command> with a JSON body.
HttpReply invoke(HttpClient& client, std::string_view command, std::string_view json_body,
                 std::size_t keep = 1 << 20);

}  // namespace zorvik::bench
