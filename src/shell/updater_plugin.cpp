// `plugin:updater|check`, `download`, `install` and `download_and_install`: the release
// manifest from the configured endpoint, the download with progress on the call's channel, the
// minisign check against the build's public key, and the replacement of the executable.
#include "shell/main_thread.hpp"
#include "shell/minisign.hpp"
#include "shell/paths.hpp"
#include "shell/shell_core.hpp"
#include "shell/update_install.hpp"

#include "core/file_copy.hpp"
#include "core/http.hpp"
#include "core/runtime.hpp"
#include "core/unique_fd.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace zorvik::shell {
namespace {

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";
// 1 GiB, held against both the announced length and the bytes that really arrive, since a server
// may announce no length.
constexpr std::uint64_t kMaxUpdateBytes = 1ull << 30;
// Pieces are summed up to this size before an event is sent. With pieces of 100 KiB, a download of
// 700 KiB reports 300, 300 and finally 100 KiB.
constexpr std::uint64_t kProgressEveryBytes = 256 * 1024;
constexpr auto kDefaultCheckTimeout = std::chrono::seconds(30);

std::string substitute(std::string text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that contains the placeholder
  // itself cannot loop forever.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

using CheckResult = std::expected<std::optional<AvailableUpdate>, std::string>;

// Asks the endpoints in order, blocking the calling thread. Only a failed request or an unexpected
// status moves on to the next one; if all fail, the caller gets the last one's error.
CheckResult check_endpoints(const UpdaterConfig& settings, const std::string& version,
                            std::chrono::milliseconds timeout) {
  auto client = core::http::http_client();
  if (!client) {
    return std::unexpected(client.error().message);
  }
  std::string last_error = "no update endpoint is configured";
  for (const auto& endpoint : settings.endpoints) {
    std::string url = substitute(endpoint, "{{current_version}}", version);
    url = substitute(url, "{{target}}", "linux");
    url = substitute(url, "{{arch}}", "x86_64");
    core::http::Request request;
    request.url = url;
    request.headers = {{"Accept", "application/json"}};
    // The limit holds for one request, so three silent endpoints at 30 seconds each can take 90
    // seconds.
    request.total_timeout = timeout;
    auto response = (*client)->send(request);
    if (!response) {
      last_error = "Could not fetch a valid release JSON from the remote: " + response.error().text;
      continue;
    }
    // 204 is the server's way to say there is no update; it ends the search with an empty result.
    if (response->head.status == 204) {
      return std::optional<AvailableUpdate>();
    }
    if (response->head.status != 200) {
      last_error = "Could not fetch a valid release JSON from the remote: HTTP " +
                   std::to_string(response->head.status);
      continue;
    }
    // The first 200 decides, even if its manifest turns out to be invalid.
    return read_update_manifest(response->body, version);
  }
  return std::unexpected(last_error);
}

std::string check_reply(std::uint64_t rid, const std::string& current,
                        const AvailableUpdate& update) {
  nlohmann::ordered_json reply;
  reply["rid"] = rid;
  reply["currentVersion"] = current;
  reply["version"] = update.version;
  reply["date"] = update.date ? nlohmann::ordered_json(*update.date) : nullptr;
  reply["body"] = update.body ? nlohmann::ordered_json(*update.body) : nullptr;
  reply["rawJson"] = update.raw;
  // Invalid UTF-8 in the manifest's texts is replaced, as dump would throw on it by default.
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Streams the update to `target`, reporting Started / Progress / Finished on `channel`.
std::expected<void, std::string> download_update(const std::string& url,
                                                 const std::filesystem::path& target,
                                                 const std::shared_ptr<core::Channel>& channel) {
  auto client = core::http::http_client();
  if (!client) {
    return std::unexpected(client.error().message);
  }
  std::error_code error;
  // The error is not looked at: if the folder is missing after this, the open below fails and
  // reports it.
  std::filesystem::create_directories(target.parent_path(), error);
  core::UniqueFd file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file) {
    return std::unexpected("the update could not be saved: " + target.string());
  }
  // Three outcomes are tracked apart: `failure` holds a refusal by the callbacks, `written` the
  // state of the file, and `head` the transfer itself.
  bool written = true;
  std::uint64_t received = 0;
  std::uint64_t unreported = 0;
  std::string failure;
  const auto progress = [&](std::uint64_t bytes) {
    if (channel && bytes > 0) {
      channel->send(R"({"event":"Progress","data":{"chunkLength":)" + std::to_string(bytes) + "}}");
    }
  };
  core::http::Request request;
  request.url = url;
  auto head = (*client)->stream(
      request,
      [&](const core::http::ResponseHead& response) {
        // Returning false here stops the transfer, so "Started" is only sent for a response that
        // is accepted.
        if (response.status != 200) {
          failure = "Download request failed with status: " + std::to_string(response.status);
          return false;
        }
        if (response.content_length && *response.content_length > kMaxUpdateBytes) {
          failure = "the update is larger than allowed";
          return false;
        }
        if (channel) {
          channel->send(R"({"event":"Started","data":{"contentLength":)" +
                        (response.content_length ? std::to_string(*response.content_length)
                                                 : std::string("null")) +
                        "}}");
        }
        return true;
      },
      [&](std::string_view piece) {
        received += piece.size();
        if (received > kMaxUpdateBytes) {
          failure = "the update is larger than allowed";
          return false;
        }
        // write_all gives a value that tests true on an error, hence the negation. A false
        // `written` stops the transfer.
        written = !core::write_all(file.get(), piece);
        unreported += piece.size();
        if (unreported >= kProgressEveryBytes) {
          progress(unreported);
          unreported = 0;
        }
        return written;
      });
  // release() hands over the descriptor so that UniqueFd does not close it a second time. close
  // stands first in the condition so that it also runs after a failed write, and its own error
  // counts as a failed save.
  written = ::close(file.release()) == 0 && written;
  // Tested before `head`, so that the specific reason wins over a general transfer error caused by
  // the callback's refusal.
  if (!failure.empty()) {
    return std::unexpected(failure);
  }
  if (!head) {
    return std::unexpected("the update could not be downloaded: " + head.error().text);
  }
  if (!written) {
    return std::unexpected("the update could not be saved: " + target.string());
  }
  // The rest below the reporting threshold, so that the reported lengths add up to the whole file
  // before "Finished".
  progress(unreported);
  if (channel) {
    channel->send(R"({"event":"Finished"})");
  }
  return {};
}

// The channel is optional: an absent or malformed `onEvent` gives null, and the download then runs
// without events. "__CHANNEL__:7" opens channel 7.
std::shared_ptr<core::Channel> channel_from(const nlohmann::json& args,
                                            const ChannelOpener& open_channel) {
  const auto found = args.find("onEvent");
  if (found == args.end() || !found->is_string() || !open_channel) {
    return nullptr;
  }
  const std::string text = found->get<std::string>();
  if (!text.starts_with(kChannelPrefix)) {
    return nullptr;
  }
  // stoull throws when no number follows the prefix or when it is too large.
  try {
    return open_channel(std::stoull(text.substr(kChannelPrefix.size())));
  } catch (const std::exception&) {
    return nullptr;
  }
}

void check(ShellCore& core, const nlohmann::json& args, PluginReply reply) {
  auto timeout = std::chrono::milliseconds(kDefaultCheckTimeout);
  // Zero, negative, fractional and non-numeric values leave the default in place.
  if (const auto found = args.find("timeoutMs");
      found != args.end() && found->is_number_unsigned() && found->get<std::uint64_t>() > 0) {
    timeout = std::chrono::milliseconds(found->get<std::uint64_t>());
  }
  // Held weakly, so that a slow request does not keep the shell alive. The worker gets its own
  // copies of the settings and never touches the core.
  std::weak_ptr<ShellCore> weak = core.weak_from_this();
  core::Runtime::instance().spawn_blocking([weak, settings = core.config.updater,
                                            version = core.config.version, timeout,
                                            reply = std::move(reply)] {
    auto result = check_endpoints(settings, version, timeout);
    if (!result) {
      reply(false, json_text(result.error()));
      return;
    }
    if (!*result) {
      reply(true, "null");
      return;
    }
    // The resource table and its id counter are changed on the main thread only, so they need no
    // lock. Errors are answered from the worker, so `reply` must work from both threads.
    post_to_main([weak, version, reply, update = std::move(**result)]() mutable {
      auto shared = weak.lock();
      // The shell has gone, so there is no table to hold the update; the call is still answered.
      if (!shared) {
        reply(true, "null");
        return;
      }
      const std::uint64_t rid = shared->next_resource_id++;
      // Built before the next line moves `update` away.
      const std::string answer = check_reply(rid, version, update);
      shared->resources.emplace(rid, PendingUpdate{std::move(update), std::nullopt});
      reply(true, answer);
    });
  });
}

// Serves three commands with one path. Arguments, resource and key are checked on the calling
// thread, before anything is fetched; the transfer, the signature check and the replacement run on
// a blocking worker with copies of what they need.
void download_and_maybe_install(ShellCore& core, std::string_view command,
                                const nlohmann::json& args, PluginReply reply,
                                const ChannelOpener& open_channel) {
  const auto rid_member = args.find("rid");
  if (rid_member == args.end() || !rid_member->is_number_unsigned()) {
    reply(false, json_text(invalid_args_text("rid", command, "expected a resource id")));
    return;
  }
  const auto rid = rid_member->get<std::uint64_t>();
  const auto found = core.resources.find(rid);
  if (found == core.resources.end()) {
    reply(false, json_text("resource id " + std::to_string(rid) + " is invalid"));
    return;
  }
  // "download" gives true and false, "install" false and true, "download_and_install" true for
  // both.
  const bool download = command != "install";
  const bool install = command != "download";
  if (!download && !found->second.downloaded) {
    reply(false, json_text("the update has not been downloaded"));
    return;
  }
  auto cache_base = cache_base_folder();
  const auto cache_dir = (cache_base ? *cache_base : std::filesystem::temp_directory_path()) /
                         core.config.identifier / "updates";
  // Named by the resource id: the manifest's version text never becomes part of a path.
  const auto target = cache_dir / ("update-" + std::to_string(rid) + ".download");
  // Parsed ahead of the download, so that a bad key costs no transfer.
  auto key = parse_minisign_public_key(core.config.updater.public_key);
  if (!key) {
    reply(false, json_text("the updater's public key is invalid: " + key.error()));
    return;
  }
  // A plain "download" does not need the executable, so it still works without one.
  if (!core.executable && install) {
    reply(false, json_text("the running executable cannot be found"));
    return;
  }
  std::weak_ptr<ShellCore> weak = core.weak_from_this();
  core::Runtime::instance().spawn_blocking(
      [weak, rid, download, install, update = found->second.update,
       downloaded = found->second.downloaded, key = *key, target,
       executable = core.executable.value_or(std::filesystem::path()),
       channel = channel_from(args, open_channel), reply = std::move(reply)]() mutable {
        // For "install" this is the path recorded by an earlier "download"; otherwise it is set
        // again once the new file has passed its check.
        std::filesystem::path file = downloaded.value_or(target);
        if (download) {
          if (auto fetched = download_update(update.url, target, channel); !fetched) {
            std::error_code ignored;
            std::filesystem::remove(target, ignored);
            channel.reset();
            reply(false, json_text(fetched.error()));
            return;
          }
          channel.reset();  // the end marker goes out before the answer
          // The signature covers the file as saved, so it can only be checked after the transfer
          // is complete. A file that fails is deleted and is neither recorded nor installed.
          if (auto verified = verify_minisign_file(key, update.signature, target); !verified) {
            std::error_code ignored;
            std::filesystem::remove(target, ignored);
            reply(false,
                  json_text("the update's signature could not be verified: " + verified.error()));
            return;
          }
          file = target;
        }
        if (!install) {
          // Recorded on the main thread, and answered only afterwards, so that an "install" sent
          // on this answer finds the path. The entry is looked up again by id because it may have
          // been removed during the download.
          post_to_main([weak, rid, file, reply] {
            if (auto shared = weak.lock()) {
              if (auto entry = shared->resources.find(rid); entry != shared->resources.end()) {
                entry->second.downloaded = file;
              }
            }
            reply(true, "null");
          });
          return;
        }
        auto installed = install_update_file(file, executable);
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        if (!installed) {
          reply(false, json_text(installed.error()));
          return;
        }
        reply(true, "null");
      });
}

}  // namespace

void updater_plugin(ShellCore& core, std::string_view command, const nlohmann::json& args,
                    PluginReply reply, ChannelOpener open_channel) {
  // Both paths below look up arguments by name, so anything but an object is refused here for all
  // commands.
  if (!args.is_object()) {
    reply(false, json_text(invalid_args_text("options", command, "expected an object")));
    return;
  }
  if (command == "check") {
    check(core, args, std::move(reply));
  } else {
    download_and_maybe_install(core, command, args, std::move(reply), open_channel);
  }
}

}  // namespace zorvik::shell
