#include "fakes/fake_stt_server.hpp"

#include "core/http_test_routing.hpp"
#include "fakes/test_certificate_authority.hpp"

#include <httplib.h>

#include <csignal>
#include <stdexcept>

namespace zorvik::fakes {

FakeSttServer::FakeSttServer(Answer answer) : answer_(std::move(answer)) {
  std::signal(SIGPIPE, SIG_IGN);
  const auto& authority = TestCertificateAuthority::shared();
  const auto files = authority.issue({"api.elevenlabs.io"});
  server_ =
      std::make_unique<httplib::SSLServer>(files.certificate_file.c_str(), files.key_file.c_str());
  server_->Post("/v1/speech-to-text",
                [this](const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& reader) {
                  SttUpload upload;
                  upload.api_key = request.get_header_value("xi-api-key");
                  reader(
                      [&](const httplib::MultipartFormData& part) {
                        upload.fields.emplace_back(part.name, "");
                        if (part.name == "file") {
                          upload.file_name = part.filename;
                          upload.file_type = part.content_type;
                        }
                        return true;
                      },
                      [&](const char* data, std::size_t length) {
                        upload.fields.back().second.append(data, length);
                        return true;
                      });
                  std::size_t index = 0;
                  std::string location;
                  {
                    const std::lock_guard lock(mutex_);
                    index = uploads_.size();
                    uploads_.push_back(upload);
                    location = location_;
                  }
                  const auto [status, body] = answer_(upload, index);
                  response.status = status;
                  if (!location.empty()) {
                    response.set_header("Location", location);
                  }
                  response.set_content(body, "application/json");
                });
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    throw std::runtime_error("fake speech-to-text server: cannot bind");
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() must find the accept loop running, or it would be lost.
  while (!server_->is_running()) {
    std::this_thread::yield();
  }
  core::http::testing::set_test_routing({"api.elevenlabs.io:443:127.0.0.1:" + std::to_string(port)},
                                        authority.ca_file().string());
}

FakeSttServer::~FakeSttServer() {
  core::http::testing::clear_test_routing();
  server_->stop();
  thread_.join();
}

void FakeSttServer::send_on_to(std::string location) {
  const std::lock_guard lock(mutex_);
  location_ = std::move(location);
}

std::vector<SttUpload> FakeSttServer::uploads() const {
  const std::lock_guard lock(mutex_);
  return uploads_;
}

}  // namespace zorvik::fakes
