/*
 * Exposes the social-publishing functions as commands. Handlers that take a platform word first
 * check it, then ask for the live client, then make the call; a failure at either step ends the
 * command before any social function runs. Those handlers return a Reply, since a bad platform
 * word is reported as an argument error while later failures are social errors. Handlers without a
 * platform word return a SocialResult or a plain value. Status and disconnect use social_client()
 * directly, so they go ahead even where live_social_client() would give an error.
 */
#include "commands/social_commands.hpp"

#include "commands/args.hpp"
#include "core/app_error.hpp"
#include "social/accounts.hpp"
#include "social/client/social_client.hpp"
#include "social/oauth/connect.hpp"
#include "social/posts.hpp"
#include "social/stats.hpp"
#include "social/tiktok/creator_info.hpp"
#include "social/tiktok/publish_status.hpp"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::social {
namespace {

namespace arg = commands::arg;
using commands::NoArgs;
using commands::Reply;

struct PlatformArgs {
  std::string platform;
  static constexpr auto fields() {
    return std::tuple(arg::text("platform", &PlatformArgs::platform));
  }
};

struct ConnectionArgs {
  std::string connection_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("connectionId", &ConnectionArgs::connection_id));
  }
};

struct PostJobArgs {
  std::string job_id;
  static constexpr auto fields() { return std::tuple(arg::path("jobId", &PostJobArgs::job_id)); }
};

// The handle is the only optional field and is passed on as received, so the check has to cope
// with its absence. The platform is kept as text here because platform_refusal judges it after
// decoding.
struct PostCheckArgs {
  std::string connection_id;
  std::string platform;
  std::string remote_id;
  std::optional<std::string> handle;
  static constexpr auto fields() {
    return std::tuple(arg::path("connectionId", &PostCheckArgs::connection_id),
                      arg::text("platform", &PostCheckArgs::platform),
                      arg::path("remoteId", &PostCheckArgs::remote_id),
                      arg::text("handle", &PostCheckArgs::handle));
  }
};

struct PostStartArgs {
  PostRequest req;
  static constexpr auto fields() { return std::tuple(arg::object("req", &PostStartArgs::req)); }
};

// Without a since value the optional stays empty and goes to social_stats that way; no default
// date is filled in here.
struct StatsArgs {
  std::string connection_id;
  std::string platform;
  std::vector<std::string> ids;
  std::optional<std::string> since;
  static constexpr auto fields() {
    return std::tuple(arg::path("connectionId", &StatsArgs::connection_id),
                      arg::text("platform", &StatsArgs::platform),
                      arg::path_list("ids", &StatsArgs::ids),
                      arg::text("since", &StatsArgs::since));
  }
};

// A platform word the command surface refuses as an undecodable argument, before the switch.
std::optional<Reply> platform_refusal(std::string_view command, std::string_view word) {
  // An empty result means the word is accepted. Handlers rely on this: they dereference
  // platform_from_word afterwards without checking it again, so this test must use that same
  // function.
  if (platform_from_word(word)) {
    return std::nullopt;
  }
  static constexpr std::array<std::string_view, 2> kWords = {"tiktok", "youtube"};
  // The lookup is made for its error text. For social_stats and an unknown word such as "other",
  // the reply reads "invalid args `platform` for command `social_stats`: " followed by the message
  // of word_index. If the list knew a word that platform_from_word refuses, that last part would
  // be empty, so a new platform belongs in both.
  const auto index = core::record::word_index(word, kWords);
  return Reply(commands::ArgError{fmt::format("invalid args `platform` for command `{}`: {}",
                                              command, index ? "" : index.error().message())});
}

SocialStatus status(const NoArgs&) {
  return social_status(*social_client(), social_live());
}

void connect_cancel(const NoArgs&) {
  social_connect_cancel();
}

// The command name is passed to the refusal by hand and appears in its text, so it must match the
// name used at registration. The same holds for post_check and stats.
Reply connect(const PlatformArgs& args) {
  if (auto refusal = platform_refusal("social_connect", args.platform)) {
    return std::move(*refusal);
  }
  auto client = live_social_client();
  if (!client) {
    // Wrapped in the result type that social_connect would give, so a missing client and a failed
    // connection reach the caller through the same conversion.
    return Reply::from(SocialResult<SocialAccount>(std::unexpected(std::move(client.error()))));
  }
  // The first star unwraps the result, the second the client handle inside it. Dereferencing the
  // platform is valid only because the refusal above has already returned for unknown words.
  return Reply::from(social_connect(**client, *platform_from_word(args.platform)));
}

SocialResult<void> disconnect(const ConnectionArgs& args) {
  // White space around the id is dropped before the lookup, so " abc " disconnects "abc".
  return social_disconnect(*social_client(), core::trim_unicode(args.connection_id));
}

SocialResult<CreatorInfo> tiktok_creator(const ConnectionArgs& args) {
  auto client = live_social_client();
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  return social_tiktok_creator(**client, args.connection_id);
}

// Takes its arguments by value so the request can be moved on. The client handle is moved too,
// where the other calls borrow the client by reference, so the post does not depend on a local of
// this handler.
SocialResult<std::string> post_start(PostStartArgs args) {
  auto client = live_social_client();
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  return social_post_start(std::move(*client), std::move(args.req));
}

// An empty optional is an ordinary reply here, not an error: this handler has no way to fail.
std::optional<PostStatus> post_status(const PostJobArgs& args) {
  return social_post_status(args.job_id);
}

void post_cancel(const PostJobArgs& args) {
  social_post_cancel(args.job_id);
}

Reply post_check(const PostCheckArgs& args) {
  if (auto refusal = platform_refusal("social_post_check", args.platform)) {
    return std::move(*refusal);
  }
  auto client = live_social_client();
  if (!client) {
    return Reply::from(SocialResult<PostResult>(std::unexpected(std::move(client.error()))));
  }
  return Reply::from(social_post_check(**client, args.connection_id,
                                       *platform_from_word(args.platform), args.remote_id,
                                       args.handle));
}

Reply stats(const StatsArgs& args) {
  if (auto refusal = platform_refusal("social_stats", args.platform)) {
    return std::move(*refusal);
  }
  auto client = live_social_client();
  if (!client) {
    return Reply::from(
        SocialResult<std::vector<PostStats>>(std::unexpected(std::move(client.error()))));
  }
  return Reply::from(social_stats(**client, args.connection_id, *platform_from_word(args.platform),
                                  args.ids, args.since));
}

}  // namespace

// A handler that returns Reply hides its success type, so the second template argument states it
// and has to be kept in step with the handler by hand. The four quick commands are those that
// never ask for the live client.
void register_social_commands(commands::CommandRegistry& registry) {
  registry.add_quick<NoArgs, SocialStatus>("social_status", status);
  registry.add_quick<NoArgs, void>("social_connect_cancel", connect_cancel);
  registry.add_quick<PostJobArgs, std::optional<PostStatus>>("social_post_status", post_status);
  registry.add_quick<PostJobArgs, void>("social_post_cancel", post_cancel);
  registry.add_long<PlatformArgs, SocialAccount>("social_connect", connect);
  registry.add_long<ConnectionArgs, void>("social_disconnect", disconnect);
  registry.add_long<ConnectionArgs, CreatorInfo>("social_tiktok_creator", tiktok_creator);
  registry.add_long<PostStartArgs, std::string>("social_post_start", post_start);
  registry.add_long<PostCheckArgs, PostResult>("social_post_check", post_check);
  registry.add_long<StatsArgs, std::vector<PostStats>>("social_stats", stats);
}

}  // namespace zorvik::social
