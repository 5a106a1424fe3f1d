/*
 * Builds the voice lists behind the picker from three sources that all end as `Voice` records.
 * `voice_list` chooses the source: the Gemini table and the curated JSON are turned into voices in
 * memory, while an account's voices come from `voices.json` or, failing that, from the provider
 * page by page. Fetched elements pass through `voice_from_api`, which drops unusable ones and
 * bounds their texts, then `sort_voices`, and the sorted list is written back to the cache. The
 * record tables next to each struct tie its members to JSON names for reading and writing. The
 * cache file is the state that calls share, and `forget_voice_cache` drops it when the account's
 * voices change.
 */
#include "voice/voice_catalogue.hpp"

#include "aicore/provider_facts.hpp"
#include "core/app_error.hpp"
#include "core/atomic_file.hpp"
#include "core/http_url.hpp"
#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "core/record.hpp"
#include "core/reply_readers.hpp"
#include "core/sha256.hpp"
#include "core/unicode_case.hpp"
#include "core/utf8.hpp"
#include "voice/voice_provider.hpp"
#include "voice/voice_texts.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <span>

namespace zorvik::voice {

namespace {

namespace record = core::record;
using Type = aicore::AiErrorKind::Type;

// The voices file is a list of at most 500 voices; a file far beyond that is not ours.
constexpr std::uint64_t kMaxCacheBytes = 8 * 1024 * 1024;
// What a page is asked for, and so the most of its voices that are read.
constexpr std::size_t kVoicesPageSize = 100;
// A name, label or category of an account's voice is a few words; a longer one is cut, so 500
// voices always make a cache its reader takes.
constexpr std::size_t kMaxVoiceTextChars = 100;
// A longer address is dropped whole rather than cut like the texts, since a shortened address
// would lead somewhere else.
constexpr std::size_t kMaxPreviewUrlBytes = 2048;

// Views into string literals, so the table costs no allocation; `gemini_voice_list` copies them
// into owned strings.
struct GeminiRow {
  std::string_view name;
  std::string_view gender;
  std::string_view description;
};

// The picker gets the rows in this order, as `gemini_voice_list` does not sort. Keep the size in
// step with the rows: with fewer rows than 30 the rest would be filled with empty names and
// offered as voices.
constexpr std::array<GeminiRow, 30> kGeminiVoices = {{
    {"Orus", "male", "หนักแน่น"},           {"Kore", "female", "หนักแน่น"},
    {"Charon", "male", "ให้ข้อมูล"},         {"Achird", "male", "เป็นมิตร"},
    {"Iapetus", "male", "ชัดเจน"},         {"Puck", "male", "สดใส"},
    {"Fenrir", "male", "ตื่นเต้น"},          {"Enceladus", "male", "นุ่มมีลมหายใจ"},
    {"Umbriel", "male", "สบาย ๆ"},        {"Algieba", "male", "นุ่มนวล"},
    {"Algenib", "male", "เสียงแหบ"},       {"Rasalgethi", "male", "ให้ข้อมูล"},
    {"Alnilam", "male", "หนักแน่น"},        {"Schedar", "male", "เรียบ ๆ"},
    {"Zubenelgenubi", "male", "ชิล ๆ"},    {"Sadachbia", "male", "มีชีวิตชีวา"},
    {"Sadaltager", "male", "รอบรู้"},       {"Aoede", "female", "โปร่งสบาย"},
    {"Zephyr", "female", "สดใส"},         {"Leda", "female", "วัยรุ่น"},
    {"Callirrhoe", "female", "สบาย ๆ"},   {"Autonoe", "female", "สดใส"},
    {"Despina", "female", "นุ่มนวล"},       {"Erinome", "female", "ชัดเจน"},
    {"Laomedeia", "female", "สดใส"},      {"Achernar", "female", "นุ่ม"},
    {"Gacrux", "female", "ผู้ใหญ่"},         {"Pulcherrima", "female", "มั่นใจ"},
    {"Vindemiatrix", "female", "อ่อนโยน"}, {"Sulafat", "female", "อบอุ่น"},
}};

// The relay's voices: premade ElevenLabs voices that every account, the relay's included, may use.
constexpr std::string_view kCuratedVoices = R"json({
  "_comment": "Premade ElevenLabs voices offered through the relay. Mark a voice thaiVerified only after listening to it read Thai; the picker lists those first.",
  "voices": [
    {"id": "EXAVITQu4vr4xnSDxMaL", "name": "Sarah", "gender": "female", "age": "young", "accent": "american", "thaiVerified": false},
    {"id": "cgSgspJ2msm6clMCkdW9", "name": "Jessica", "gender": "female", "age": "young", "accent": "american", "thaiVerified": false},
    {"id": "FGY2WhTYpPnrIDTdsKH5", "name": "Laura", "gender": "female", "age": "young", "accent": "american", "thaiVerified": false},
    {"id": "XrExE9yKIg1WjnnlVkGX", "name": "Matilda", "gender": "female", "age": "middle_aged", "accent": "american", "thaiVerified": false},
    {"id": "Xb7hH8MSUJpSbSDYk0k2", "name": "Alice", "gender": "female", "age": "middle_aged", "accent": "british", "thaiVerified": false},
    {"id": "pFZP5JQG7iQjIQuC4Bku", "name": "Lily", "gender": "female", "age": "middle_aged", "accent": "british", "thaiVerified": false},
    {"id": "SAz9YHcvj6GT2YYXdXww", "name": "River", "gender": "neutral", "age": "middle_aged", "accent": "american", "thaiVerified": false},
    {"id": "TX3LPaxmxWKYcdvgOkW4", "name": "Liam", "gender": "male", "age": "young", "accent": "american", "thaiVerified": false},
    {"id": "cjVigY5qzO86Huf0OWal", "name": "Eric", "gender": "male", "age": "middle_aged", "accent": "american", "thaiVerified": false},
    {"id": "iP95p4xoKVk53GoZ742B", "name": "Chris", "gender": "male", "age": "middle_aged", "accent": "american", "thaiVerified": false},
    {"id": "nPczCjzI2devNBz1zQrb", "name": "Brian", "gender": "male", "age": "middle_aged", "accent": "american", "thaiVerified": false},
    {"id": "pNInz6obpgDQGcFmaJgB", "name": "Adam", "gender": "male", "age": "middle_aged", "accent": "american", "thaiVerified": false},
    {"id": "onwK4e9ZLuTAKqWW03F9", "name": "Daniel", "gender": "male", "age": "middle_aged", "accent": "british", "thaiVerified": false},
    {"id": "JBFqnCBsd6RMkjVDRZzb", "name": "George", "gender": "male", "age": "middle_aged", "accent": "british", "thaiVerified": false},
    {"id": "9BWtsMINqrJLrRacOk9x", "name": "Aria", "gender": "female", "age": "middle_aged", "accent": "american", "thaiVerified": false},
    {"id": "XB0fDUnXU5powFXDhCwa", "name": "Charlotte", "gender": "female", "age": "young", "accent": "swedish", "thaiVerified": false},
    {"id": "CwhRBWXzGAHq8TQ4Fs17", "name": "Roger", "gender": "male", "age": "middle_aged", "accent": "american", "thaiVerified": false},
    {"id": "N2lVS1w4EtoT3dr4eOWO", "name": "Callum", "gender": "male", "age": "middle_aged", "accent": "transatlantic", "thaiVerified": false},
    {"id": "IKne3meq5aSn9XLyUdCD", "name": "Charlie", "gender": "male", "age": "young", "accent": "australian", "thaiVerified": false},
    {"id": "bIHbv24MWmeRgasZH58o", "name": "Will", "gender": "male", "age": "young", "accent": "american", "thaiVerified": false},
    {"id": "pqHfZKP75CvOlQylNhV4", "name": "Bill", "gender": "male", "age": "old", "accent": "american", "thaiVerified": false}
  ]
})json";

// One entry of the built-in JSON. The text's `_comment` member belongs to no field here, and
// `thaiVerified` may be left out of an entry, which then counts as not verified.
struct CuratedVoice {
  std::string id;
  std::string name;
  std::optional<std::string> gender;
  std::optional<std::string> age;
  std::optional<std::string> accent;
  bool thai_verified = false;

  static const core::record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::required<&CuratedVoice::id>("id"),
        record::required<&CuratedVoice::name>("name"),
        record::optional<&CuratedVoice::gender>("gender"),
        record::optional<&CuratedVoice::age>("age"),
        record::optional<&CuratedVoice::accent>("accent"),
        record::defaulted<&CuratedVoice::thai_verified>("thaiVerified"),
    };
    static constexpr record::Table kTable{"CuratedVoice", kFields};
    return kTable;
  }
};

struct CuratedList {
  std::vector<CuratedVoice> voices;

  static const core::record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&CuratedList::voices>("voices"),
    };
    static constexpr record::Table kTable{"CuratedList", kFields};
    return kTable;
  }
};

// One page of the account's voices; its elements are read one by one (`voice_from_api`).
struct VoicesPage {
  // Kept as raw JSON instead of typed records, so that one malformed element costs that voice and
  // not the whole page.
  std::vector<record::Json> voices;
  bool has_more = false;
  // Followed only when `has_more` is true as well; see the end of the loop in
  // `fetch_account_voices`.
  std::optional<std::string> next_page_token;

  static const core::record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&VoicesPage::voices>("voices"),
        record::defaulted<&VoicesPage::has_more>("has_more"),
        record::optional<&VoicesPage::next_page_token>("next_page_token"),
    };
    static constexpr record::Table kTable{"VoicesPage", kFields};
    return kTable;
  }
};

// The `labels` object nested in an API voice; `voice_from_api` lifts its three texts into the flat
// `Voice`.
struct ApiLabels {
  std::optional<std::string> gender;
  std::optional<std::string> age;
  std::optional<std::string> accent;

  static const core::record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&ApiLabels::gender, core::reply::read_some_text>("gender"),
        record::defaulted<&ApiLabels::age, core::reply::read_some_text>("age"),
        record::defaulted<&ApiLabels::accent, core::reply::read_some_text>("accent"),
    };
    static constexpr record::Table kTable{"ApiLabels", kFields};
    return kTable;
  }
};

// Whether a `verified_languages` list holds an object whose `language` is exactly "th".
record::Read<bool> verified_thai(const nlohmann::json& value) {
  // Anything but a list means "not verified" rather than a failed read, so the voice itself
  // survives. A list with "en" and "th" objects gives true; "TH" or "th-TH" alone gives false.
  if (!value.is_array()) {
    return false;
  }
  return std::any_of(value.begin(), value.end(), [](const nlohmann::json& item) {
    if (!item.is_object()) {
      return false;
    }
    const auto language = item.find("language");
    // The type is tested first because `get_ref` throws when the value is not a string.
    return language != item.end() && language->is_string() &&
           language->get_ref<const std::string&>() == "th";
  });
}

// An element of a page, every member read so that an odd one reads as absent.
struct ApiVoice {
  std::optional<std::string> voice_id;
  std::optional<std::string> name;
  ApiLabels labels;
  std::optional<std::string> category;
  std::optional<std::string> preview_url;
  // Filled from the member `verified_languages`, which is a list in the reply and is reduced to
  // this flag by `verified_thai`.
  bool thai_verified = false;

  static const core::record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&ApiVoice::voice_id, core::reply::read_some_text>("voice_id"),
        record::defaulted<&ApiVoice::name, core::reply::read_some_text>("name"),
        record::defaulted<&ApiVoice::labels, core::reply::read_record_or_empty<ApiLabels>>(
            "labels"),
        record::defaulted<&ApiVoice::category, core::reply::read_some_text>("category"),
        record::defaulted<&ApiVoice::preview_url, core::reply::read_some_text>("preview_url"),
        record::defaulted<&ApiVoice::thai_verified, verified_thai>("verified_languages"),
    };
    static constexpr record::Table kTable{"ApiVoice", kFields};
    return kTable;
  }
};

// 8 to 40 ASCII letters or digits, compared by range so that the locale has no say. The built-in
// ids such as Sarah's have 20; a mistyped entry with a space or dash is left out by
// `curated_voice_list`.
bool is_curated_id(std::string_view id) {
  return id.size() >= 8 && id.size() <= 40 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

// The bytes are made valid UTF-8 before the cut, which counts characters. An absent text stays
// absent and a present one stays present; `voice_from_api` relies on the latter when it
// dereferences the result for the name.
std::optional<std::string> short_text(std::optional<std::string> text) {
  if (!text) {
    return std::nullopt;
  }
  return core::utf8_truncate_with_ellipsis(core::utf8_lossy(*text), kMaxVoiceTextChars);
}

// A sample the page plays: an https address with a host and no user name, of a sane length.
std::optional<std::string> checked_preview(std::optional<std::string> url) {
  // The length is tested before parsing, so an oversized address is never taken apart.
  if (!url || url->size() > kMaxPreviewUrlBytes) {
    return std::nullopt;
  }
  const auto parts = core::http::parse_url(*url);
  if (!parts || parts->scheme != "https" || parts->has_user_info) {
    return std::nullopt;
  }
  return url;
}

// A sort key only: the name shown in the picker keeps its own case and bytes. Invalid UTF-8 is
// replaced first so that the case mapping gets well-formed text.
std::string lower_name(std::string_view name) {
  return core::unicode_lower(core::utf8_lossy(name));
}

// Lets the cache be tied to a key without the key being written to disk. `voice_list` passes the
// same digest to the reader and into the new file, so the two compare as plain strings.
std::string key_digest(std::string_view key) {
  core::Sha256 digest;
  digest.update(key);
  return digest.hex();
}

// Up to five pages of 100 voices; the first failure ends the listing with nothing kept.
aicore::AiResult<std::vector<Voice>> fetch_account_voices(std::string_view key) {
  std::vector<Voice> voices;
  // Empty for the first page, then the token the previous reply gave.
  std::optional<std::string> token;
  for (int page = 0; page < kMaxVoicePages; ++page) {
    // The page size stands here as text and again as `kVoicesPageSize`; change both together, or
    // voices past the smaller number would be cut off each page.
    std::string path = "/v2/voices?page_size=100&include_total_count=false";
    if (token) {
      path += "&next_page_token=" + *token;
    }
    aicore::ProviderRequest request;
    request.method = core::http::Method::get;
    request.url = elevenlabs_url(path);
    aicore::append_provider_key_headers(request.headers, aicore::KeyProvider::elevenlabs, key);
    request.timeout = std::chrono::seconds(60);
    const auto reply = voice_provider_send(std::move(request));
    if (!reply) {
      return std::unexpected(aicore::ai_error(reply.error(), kElevenLabsName));
    }
    auto read = record::read_text<VoicesPage>(reply->body);
    if (!read) {
      return std::unexpected(
          aicore::ai_error(aicore::AiErrorKind::of(Type::decode), kElevenLabsName));
    }
    // A page holds the 100 voices asked for; more would pass the listing's 500.
    const std::size_t count = std::min(read->voices.size(), kVoicesPageSize);
    // `first` requires a count no larger than the span, which the minimum guarantees: a page of 40
    // is read in full, one of 130 up to its hundredth element.
    for (const auto& element : std::span(read->voices).first(count)) {
      // An element that is no usable voice is skipped and the page goes on; it does not count as a
      // failure.
      if (auto voice = voice_from_api(element)) {
        voices.push_back(std::move(*voice));
      }
    }
    // Both the flag and a token are needed to go on. If a page claimed more without giving a
    // token, the next request would carry none and fetch the first page again, doubling its
    // voices.
    token = read->has_more ? std::move(read->next_page_token) : std::nullopt;
    if (!token) {
      break;
    }
  }
  // Still in the provider's order, and possibly empty, which is a valid answer here; `voice_list`
  // does the sorting.
  return voices;
}

}  // namespace

// The names are what the page and `voices.json` see, so renaming one makes existing cache files
// unreadable or incomplete. The order counts too: `object_or_list` also accepts a voice as a bare
// list of values, where position alone tells them apart.
const core::record::Table& Voice::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Voice::id>("id"),
      record::required<&Voice::name>("name"),
      record::optional<&Voice::gender>("gender"),
      record::optional<&Voice::age>("age"),
      record::optional<&Voice::accent>("accent"),
      record::optional<&Voice::category>("category"),
      record::optional<&Voice::preview_url>("previewUrl"),
      record::required<&Voice::thai_verified>("thaiVerified"),
      record::optional<&Voice::description>("description"),
  };
  static constexpr record::Table kTable{"Voice", kFields, record::Form::object_or_list};
  return kTable;
}

// `key_sha256` is optional, so a file without it still parses, but `read_voice_cache` then refuses
// it because an absent digest equals no key's digest.
const core::record::Table& VoiceCache::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&VoiceCache::fetched_at>("fetched_at"),
      record::required<&VoiceCache::voices>("voices"),
      record::optional<&VoiceCache::key_sha256>("key_sha256"),
  };
  static constexpr record::Table kTable{"VoiceCache", kFields};
  return kTable;
}

// Needs no key, settings or network, so it cannot fail.
std::vector<Voice> gemini_voice_list() {
  std::vector<Voice> voices;
  voices.reserve(kGeminiVoices.size());
  for (const auto& row : kGeminiVoices) {
    // The name doubles as the id. Only Orus and Kore are marked Thai-verified, and as the table's
    // first two rows they lead the list without a sort.
    voices.push_back(Voice{.id = std::string(row.name),
                           .name = std::string(row.name),
                           .gender = std::string(row.gender),
                           .age = std::nullopt,
                           .accent = std::nullopt,
                           .category = "gemini",
                           .preview_url = std::nullopt,
                           .thai_verified = row.name == "Orus" || row.name == "Kore",
                           .description = std::string(row.description)});
  }
  return voices;
}

// The built-in text is parsed anew on each call. Should it not parse, the result is an empty list
// and not an error, so an edit to the JSON needs a look at the picker.
std::vector<Voice> curated_voice_list() {
  auto list = record::read_text<CuratedList>(kCuratedVoices);
  std::vector<Voice> voices;
  if (!list) {
    return voices;
  }
  for (auto& entry : list->voices) {
    // A bad id or blank name costs that entry alone.
    if (!is_curated_id(entry.id) || core::is_blank(entry.name)) {
      continue;
    }
    voices.push_back(Voice{.id = std::move(entry.id),
                           .name = std::move(entry.name),
                           .gender = std::move(entry.gender),
                           .age = std::move(entry.age),
                           .accent = std::move(entry.accent),
                           .category = "rorov",
                           .preview_url = std::nullopt,
                           .thai_verified = entry.thai_verified,
                           .description = std::nullopt});
  }
  // With no entry marked verified the order is purely alphabetical: Adam comes first, although the
  // text begins with Sarah.
  sort_voices(voices);
  return voices;
}

// Each voice is wrapped with its lower-cased name, the wrappers are sorted, and the voices are
// moved back. The costly case mapping thus runs once per voice instead of twice per comparison.
void sort_voices(std::vector<Voice>& voices) {
  struct Keyed {
    bool thai_verified;
    std::string lower;
    Voice voice;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(voices.size());
  for (auto& voice : voices) {
    // Braced initialisers run left to right, so the name is read before the voice is moved from.
    // Keep `voice` the last member of `Keyed`; placed before `lower`, it would leave a moved-from
    // name to sort by.
    keyed.push_back({voice.thai_verified, lower_name(voice.name), std::move(voice)});
  }
  // The flag decides before the name: a verified "Zoe" precedes an unverified "Adam". Equal flags
  // and names compare as neither smaller, and the stable sort then keeps their incoming order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.thai_verified != b.thai_verified) {
      return a.thai_verified;
    }
    return a.lower < b.lower;
  });
  // Clearing keeps the vector's capacity, so putting the voices back allocates no new storage for
  // it.
  voices.clear();
  for (auto& entry : keyed) {
    voices.push_back(std::move(entry.voice));
  }
}

// Turns one untyped element into a `Voice`, or into nothing. Only the id can disqualify a readable
// element; other odd members merely end up absent.
std::optional<Voice> voice_from_api(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  auto read = record::read<ApiVoice>(value);
  // The id is sent back in a request's path: one speech would not take ("../../etc") is no voice.
  if (!read || !read->voice_id || !is_voice_id(*read->voice_id)) {
    return std::nullopt;
  }
  Voice voice;
  voice.id = *read->voice_id;
  // A voice without a name is shown under its id, which is why the id is set first. The argument
  // is always a present text, so the dereference always finds a value.
  voice.name = *short_text(read->name.value_or(voice.id));
  voice.gender = short_text(std::move(read->labels.gender));
  voice.age = short_text(std::move(read->labels.age));
  voice.accent = short_text(std::move(read->labels.accent));
  voice.category = short_text(std::move(read->category));
  voice.preview_url = checked_preview(std::move(read->preview_url));
  voice.thai_verified = read->thai_verified;
  return voice;
}

// Every reason not to use the file gives the same empty result, which `voice_list` takes as the
// signal to fetch.
std::optional<std::vector<Voice>> read_voice_cache(const std::filesystem::path& file,
                                                   std::uint64_t now_secs,
                                                   std::string_view key_sha256) {
  const auto text = core::read_file(file, kMaxCacheBytes);
  if (!text) {
    return std::nullopt;
  }
  auto cache = record::read_text<VoiceCache>(*text);
  // An optional without a value differs from any digest, so a file with no digest is refused here
  // along with one from another key.
  if (!cache || cache->key_sha256 != key_sha256) {
    return std::nullopt;
  }
  // Unsigned subtraction would wrap if the clock had been set back. With now at 100 and a fetch at
  // 250 the age is 0 instead of a huge number that would expire the file.
  const std::uint64_t age = now_secs > cache->fetched_at ? now_secs - cache->fetched_at : 0;
  // The limit itself is too old: 86,399 seconds still serves, 86,400 does not. An empty list is
  // also a miss, so an account without voices is asked again on each call.
  if (age >= kVoiceCacheSecs || cache->voices.empty()) {
    return std::nullopt;
  }
  return std::move(cache->voices);
}

// Called after a voice is cloned or deleted, so that the next `voice_list` fetches the account's
// current voices instead of a list up to a day old.
void forget_voice_cache() {
  if (const auto folder = voice_cache_dir()) {
    core::remove_quietly(*folder / "voices.json");
  }
}

// Goes from the cheapest source to the dearest: the built-in lists return before the cache folder
// is looked up, and the cache is tried before the network.
aicore::AiResult<std::vector<Voice>> voice_list(const std::optional<std::string>& provider,
                                                bool refresh, const VoiceContext& context) {
  const auto parsed = parse_voice_provider(provider);
  if (!parsed) {
    return std::unexpected(parsed.error());
  }
  if (*parsed == VoiceProvider::gemini) {
    return gemini_voice_list();
  }
  // The parsed provider is not passed on: past the Gemini case, the settings alone choose between
  // relay and account.
  const auto resolved = resolve_voice_provider(std::nullopt);
  if (!resolved) {
    return std::unexpected(resolved.error());
  }
  if (resolved->provider == VoiceProvider::relay) {
    return curated_voice_list();
  }
  const auto folder = voice_cache_dir();
  if (!folder) {
    return std::unexpected(folder.error());
  }
  const auto file = *folder / "voices.json";
  const std::string digest = key_digest(resolved->key);
  // A refresh skips reading the cache but still replaces it below.
  if (!refresh) {
    if (auto cached = read_voice_cache(file, context.unix_secs(), digest)) {
      return std::move(*cached);
    }
  }
  // When the fetch fails, the old cache file is left untouched, so a later call without refresh
  // can still be answered from it while it is fresh.
  auto voices = fetch_account_voices(resolved->key);
  if (!voices) {
    return std::unexpected(std::move(voices.error()));
  }
  // Sorted before it is stored, because a list read from the cache is returned as it stands.
  sort_voices(*voices);
  // The listing stands without its cache: a cache that cannot be written only costs a fetch. One
  // its reader would refuse is not written, and an older one does not stay to answer for it.
  const VoiceCache cache{context.unix_secs(), *voices, digest};
  // Written out in memory first so that its size can be held against the limit `read_voice_cache`
  // reads with.
  const std::string text = record::write(cache).dump();
  if (text.size() <= kMaxCacheBytes) {
    (void)core::write_file_replace(file, text);
  } else {
    core::remove_quietly(file);
  }
  // The cache record holds its own copy of the voices, so the list can be moved out here.
  return std::move(*voices);
}

}  // namespace zorvik::voice
