// The table of story commands and "初期値" settings, and the rule by which other command words name
// files.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "novel/RNovelCommandTable.h"

namespace {

// Every word of the table reaches its own entry: no entry above it (the "差分" prefix included)
// takes its words, and no word names two commands.
TEST(NovelCommandTable, EveryWordReachesItsOwnCommand) {
  std::set<UString> seen;
  for (const TNovelCommand& command : NovelCommands()) {
    EXPECT_NE(command.Handler, nullptr);
    EXPECT_FALSE(command.Words[0].empty());
    for (UStringView word : command.Words) {
      if (word.empty()) continue;
      EXPECT_TRUE(seen.insert(UString(word)).second) << UToUtf8(word);
      const TNovelCommand* found = FindNovelCommand(word);
      ASSERT_NE(found, nullptr) << UToUtf8(word);
      EXPECT_EQ(found, &command) << UToUtf8(word);
    }
  }
  EXPECT_EQ(seen.size(), 26u);
}

TEST(NovelCommandTable, PrefixAndExactWords) {
  ASSERT_NE(FindNovelCommand(u"差分a"), nullptr);
  EXPECT_EQ(FindNovelCommand(u"差分a")->Id, TNovelCommandId::Difference);
  EXPECT_EQ(FindNovelCommand(u"差分")->Id, TNovelCommandId::Difference);
  EXPECT_EQ(FindNovelCommand(u"明転")->Id, TNovelCommandId::FadeToWhite);
  EXPECT_EQ(FindNovelCommand(u"消ＢＧＭ")->Id, TNovelCommandId::StopMusic);
  // Exact words match whole words only, in their case.
  EXPECT_EQ(FindNovelCommand(u"待つ"), nullptr);
  EXPECT_EQ(FindNovelCommand(u"bgm消"), nullptr);
  EXPECT_EQ(FindNovelCommand(u"x差分"), nullptr);
  EXPECT_EQ(FindNovelCommand(u""), nullptr);
}

TEST(NovelCommandTable, SettingsAreFoundByTheirWord) {
  std::set<UString> seen;
  for (const TNovelSetting& setting : NovelSettings()) {
    EXPECT_NE(setting.Handler, nullptr);
    EXPECT_TRUE(seen.insert(UString(setting.Word)).second) << UToUtf8(setting.Word);
    EXPECT_EQ(FindNovelSetting(setting.Word), &setting) << UToUtf8(setting.Word);
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(FindNovelSetting(u"音量2"), nullptr);
}

struct TFileWordCase {
  const char16_t* Word;
  const char16_t* Name;
  TNovelFileKind Kind;
};

TEST(NovelFileWords, NameAndKind) {
  const TFileWordCase cases[] = {
      {u"BG01", u"bg01.png", TNovelFileKind::Picture},
      {u"bgm01", u"bgm01.ogg", TNovelFileKind::Sound},
      {u"SE_door", u"se_door.ogg", TNovelFileKind::Sound},
      {u"cv0001", u"cv0001.ogg", TNovelFileKind::Sound},
      {u"c_se", u"c_se.png", TNovelFileKind::Picture},  // the sound prefixes count at the start only
      {u"face.JPG", u"face.jpg", TNovelFileKind::Picture},
      {u"a.jpeg", u"a.jpeg", TNovelFileKind::Picture},
      {u"se01.png", u"se01.png", TNovelFileKind::Picture},  // an extension given wins
      {u"bgm.wav", u"bgm.wav", TNovelFileKind::Other},
      {u"title.txt", u"title.txt", TNovelFileKind::Other},
      {u"初期化", u"初期化.png", TNovelFileKind::Picture},
  };
  for (const TFileWordCase& c : cases) {
    const UString name = NovelFileName(c.Word);
    EXPECT_EQ(name, c.Name) << UToUtf8(c.Word);
    EXPECT_EQ(NovelFileKind(name), c.Kind) << UToUtf8(c.Word);
  }
}

TEST(NovelFileWords, DifferenceBase) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"BG01a.png", u"bg01"}, {u"12b", u"td12"}, {u"bg01", u"bg01"}, {u"a", u""}, {u"", u""},
      {u"ev.2x.png", u"ev.2"},
  };
  for (auto& [word, base] : cases) EXPECT_EQ(NovelDifferenceBase(word), base) << UToUtf8(word);
}

}  // namespace
