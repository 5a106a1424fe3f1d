// A fake of the cloud speech-to-text service: HTTPS on 127.0.0.1 under its real host name
// (through the HTTP layer's test routing while the object lives), reading each upload as a
// stream so that the form's fields are recorded in the order they were sent.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace zorvik::fakes {

struct SttUpload {
  std::string api_key;                                      // the xi-api-key header
  std::vector<std::pair<std::string, std::string>> fields;  // name and content, in sent order
  std::string file_name;                                    // of the `file` part
  std::string file_type;
};

class FakeSttServer {
 public:
  // The answer to the upload numbered `index` (from 0): status and body.
  using Answer = std::function<std::pair<int, std::string>(const SttUpload&, std::size_t index)>;

  explicit FakeSttServer(Answer answer);
  ~FakeSttServer();
  FakeSttServer(const FakeSttServer&) = delete;
  FakeSttServer& operator=(const FakeSttServer&) = delete;

  std::vector<SttUpload> uploads() const;
  // Every answer from now on also names `location` (for a 3xx status, where it sends the upload).
  void send_on_to(std::string location);

 private:
  Answer answer_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<SttUpload> uploads_;
  std::string location_;  // guarded by mutex_
};

}  // namespace zorvik::fakes
