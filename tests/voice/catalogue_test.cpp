// The voice list: the built-in Gemini and relay lists, the account's voices page by page, and
// the day-long cache tied to the key it was fetched with.
#include "core/record.hpp"
#include "core/utf8.hpp"
#include "voice/voice_catalogue.hpp"
#include "voice_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace zorvik::voice {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Catalogue = testing::VoiceTest;

std::vector<std::string> names_of(const std::vector<Voice>& voices) {
  std::vector<std::string> names;
  for (const auto& voice : voices) {
    names.push_back(voice.name);
  }
  return names;
}

std::size_t list_calls(const fakes::FakeElevenLabs& fake) {
  std::size_t count = 0;
  for (const auto& request : fake.requests()) {
    count += request.path == "/v2/voices" ? 1 : 0;
  }
  return count;
}

TEST_F(Catalogue, BuiltInListsNeedNoKey) {
  const auto gemini = voice_list(" gemini", false, context());
  ASSERT_TRUE(gemini);
  ASSERT_EQ(gemini->size(), 30u);
  EXPECT_EQ((*gemini)[0].name, "Orus");
  EXPECT_EQ((*gemini)[29].name, "Sulafat");
  EXPECT_TRUE((*gemini)[1].thai_verified);
  EXPECT_FALSE((*gemini)[2].thai_verified);
  EXPECT_EQ(core::record::write((*gemini)[0]).dump(),
            R"({"id":"Orus","name":"Orus","gender":"male","age":null,"accent":null,)"
            R"("category":"gemini","previewUrl":null,"thaiVerified":true,"description":"หนักแน่น"})");

  // No settings saved: the Rorov mode, whatever the provider says short of Gemini.
  const auto curated = voice_list("elevenlabs", false, context());
  ASSERT_TRUE(curated);
  EXPECT_EQ(names_of(*curated),
            (std::vector<std::string>{
                "Adam",      "Alice", "Aria",    "Bill",  "Brian",  "Callum",  "Charlie",
                "Charlotte", "Chris", "Daniel",  "Eric",  "George", "Jessica", "Laura",
                "Liam",      "Lily",  "Matilda", "River", "Roger",  "Sarah",   "Will"}));
  EXPECT_EQ((*curated)[0].category, "rorov");
  EXPECT_TRUE(eleven_.requests().empty());

  const auto unknown = voice_list("Gemini", false, context());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "ไม่รู้จักผู้ให้บริการเสียงพากย์นี้");
}

TEST_F(Catalogue, AccountVoicesArePagedSortedAndCachedForADay) {
  set_mode(aicore::AiMode::custom);
  store_key("key.elevenlabs", eleven_.key());
  std::vector<json> voices;
  for (int i = 0; i < 600; ++i) {
    voices.push_back(fakes::FakeElevenLabs::api_voice("v" + std::to_string(1000 + i),
                                                      "n" + std::to_string(1000 + i)));
  }
  voices[250] = fakes::FakeElevenLabs::api_voice("thai1", "zz Thai", "cloned", true);
  voices[3] = json{{"name", "no id"}};
  voices[4] = json{{"voice_id", ""}};
  voices[5] = json{{"voice_id", "unnamed"}, {"name", ""}, {"labels", "odd"}};
  eleven_.set_voices(voices);

  const auto listed = voice_list(std::nullopt, false, context());
  ASSERT_TRUE(listed) << listed.error().message;
  EXPECT_EQ(list_calls(eleven_), 5u) << "a sixth page is never asked for";
  EXPECT_EQ(listed->size(), 498u) << "500 voices less the two without an id";
  EXPECT_EQ((*listed)[0].id, "thai1") << "Thai-verified voices first";
  EXPECT_EQ((*listed)[0].category, "cloned");
  EXPECT_EQ((*listed)[1].name, "n1000");
  const auto unnamed = std::find_if(listed->begin(), listed->end(),
                                    [](const Voice& voice) { return voice.id == "unnamed"; });
  ASSERT_NE(unnamed, listed->end());
  EXPECT_EQ(unnamed->name, "unnamed");
  EXPECT_EQ(unnamed->gender, std::nullopt);
  const auto pages = eleven_.requests();
  EXPECT_EQ(pages[0].query, "page_size=100&include_total_count=false");
  EXPECT_EQ(pages[1].query, "page_size=100&include_total_count=false&next_page_token=page-1");
  EXPECT_EQ(pages[0].header("xi-api-key"), eleven_.key());

  const json cache = json::parse(read_file(cache_dir() / "voices.json"));
  EXPECT_EQ(cache["fetched_at"], now_);
  EXPECT_EQ(cache.begin().key(), "fetched_at");
  EXPECT_EQ(cache["voices"].size(), 498u);

  // 86,399 seconds later the cache answers; at 86,400 the account is asked again.
  now_ += 86'399;
  ASSERT_TRUE(voice_list(std::nullopt, false, context()));
  EXPECT_EQ(list_calls(eleven_), 5u);
  now_ += 1;
  ASSERT_TRUE(voice_list(std::nullopt, false, context()));
  EXPECT_EQ(list_calls(eleven_), 10u);

  // A refresh always asks; another key never reads this key's cache.
  ASSERT_TRUE(voice_list(std::nullopt, true, context()));
  EXPECT_EQ(list_calls(eleven_), 15u);
  eleven_.set_voices({fakes::FakeElevenLabs::api_voice("other1", "Other")});
  store_key("key.elevenlabs", "another-key");
  EXPECT_FALSE(voice_list(std::nullopt, false, context())) << "the fake refuses that key";
  EXPECT_EQ(list_calls(eleven_), 16u);
}

// A provider that sends more than it was asked for gets the list the picker is promised: 100
// voices a page and 500 in all, names cut, ids a request could not carry and previews that are
// not https left out, and a cache small enough for its own reader to answer the next listing.
TEST_F(Catalogue, AnOverflowingAccountIsCutToTheList) {
  set_mode(aicore::AiMode::custom);
  store_key("key.elevenlabs", eleven_.key());
  const auto page = [](std::vector<json> voices, int number) {
    return json{{"voices", std::move(voices)},
                {"has_more", true},
                {"next_page_token", "p" + std::to_string(number + 1)}};
  };
  for (int p = 0; p < 5; ++p) {
    std::vector<json> voices;
    for (int i = 0; i < 300; ++i) {
      voices.push_back(fakes::FakeElevenLabs::api_voice(
          "v" + std::to_string(p) + "x" + std::to_string(i), "n" + std::to_string(p * 1000 + i)));
    }
    eleven_.queue(fakes::FakeElevenLabs::Route::voices, 200, page(std::move(voices), p));
  }
  const auto wide = voice_list(std::nullopt, false, context());
  ASSERT_TRUE(wide) << wide.error().message;
  EXPECT_EQ(wide->size(), 500u);
  EXPECT_EQ(list_calls(eleven_), 5u);
  EXPECT_TRUE(std::ranges::none_of(*wide, [](const Voice& v) { return v.id == "v0x100"; }))
      << "a page is read to the 100 voices it was asked for";

  const std::string long_text(20'000, 'n');
  for (int p = 0; p < 5; ++p) {
    std::vector<json> voices;
    for (int i = 0; i < 100; ++i) {
      json voice = fakes::FakeElevenLabs::api_voice("w" + std::to_string(p * 100 + i), long_text);
      voice["labels"]["gender"] = long_text;
      voice["preview_url"] =
          "https://storage.googleapis.com/previews/" + std::to_string(i) + ".mp3";
      voices.push_back(std::move(voice));
    }
    if (p == 0) {
      voices[0]["voice_id"] = "../../etc";
      voices[1]["preview_url"] = "http://storage.googleapis.com/plain.mp3";
      voices[2]["preview_url"] = "https://user:secret@storage.googleapis.com/x.mp3";
    }
    eleven_.queue(fakes::FakeElevenLabs::Route::voices, 200, page(std::move(voices), p));
  }
  const auto listed = voice_list(std::nullopt, true, context());
  ASSERT_TRUE(listed) << listed.error().message;
  EXPECT_EQ(listed->size(), 499u) << "500 less the id that names folders";
  std::size_t no_preview = 0;
  for (const Voice& voice : *listed) {
    EXPECT_NE(voice.id, "../../etc");
    EXPECT_EQ(voice.name, std::string(99, 'n') + "…");
    ASSERT_TRUE(voice.gender);
    EXPECT_EQ(core::utf8_length(*voice.gender), 100u);
    no_preview += voice.preview_url ? 0 : 1;
  }
  EXPECT_EQ(no_preview, 2u) << "the http and the user-name previews";

  // The next listing is answered by the cache that listing wrote.
  const std::size_t calls = list_calls(eleven_);
  const auto again = voice_list(std::nullopt, false, context());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->size(), 499u);
  EXPECT_EQ(list_calls(eleven_), calls);
}

TEST_F(Catalogue, CacheRules) {
  const fs::path file = cache_dir() / "voices.json";
  fs::create_directories(cache_dir());
  const auto write = [&](const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  };
  const std::string voice = R"({"id":"a","name":"A","thaiVerified":false})";
  write(R"({"fetched_at":2000,"voices":[)" + voice + R"(],"key_sha256":"k"})");
  EXPECT_TRUE(read_voice_cache(file, 1000, "k")) << "a time in the future counts as now";
  EXPECT_FALSE(read_voice_cache(file, 1000, "other"));
  write(R"({"fetched_at":2000,"voices":[)" + voice + "]}");
  EXPECT_FALSE(read_voice_cache(file, 2000, "k")) << "no key: no cache";
  write(R"({"fetched_at":2000,"voices":[],"key_sha256":"k"})");
  EXPECT_FALSE(read_voice_cache(file, 2000, "k")) << "an empty list";
  write(R"({"fetched_at":2000,"voices":[{"id":"a","name":"A"}],"key_sha256":"k"})");
  EXPECT_FALSE(read_voice_cache(file, 2000, "k")) << "thaiVerified is required";
  write(R"({"fetched_at":2000,"voices":[["a","A",null,null,null,null,null,true,null]],)"
        R"("key_sha256":"k"})");
  const auto list_form = read_voice_cache(file, 2000, "k");
  ASSERT_TRUE(list_form);
  EXPECT_TRUE((*list_form)[0].thai_verified);
  write(R"({"fetched_at":2000,"fetched_at":2001,"voices":[)" + voice + R"(],"key_sha256":"k"})");
  EXPECT_FALSE(read_voice_cache(file, 2000, "k")) << "a key given twice";
}

TEST_F(Catalogue, SortingKeepsEqualNamesInOrder) {
  const auto named = [](std::string id, std::string name, bool thai = false) {
    Voice voice;
    voice.id = std::move(id);
    voice.name = std::move(name);
    voice.thai_verified = thai;
    return voice;
  };
  std::vector<Voice> voices = {named("1", "adam"),      named("2", "Ádam"),  named("3", "Adam"),
                               named("4", "Zed", true), named("5", "ÉCOLE"), named("6", "ada")};
  sort_voices(voices);
  std::vector<std::string> ids;
  for (const auto& voice : voices) {
    ids.push_back(voice.id);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"4", "6", "1", "3", "2", "5"}));
}

}  // namespace
}  // namespace zorvik::voice
