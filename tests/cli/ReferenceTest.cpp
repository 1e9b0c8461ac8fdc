// The script reference docs/scripting.md against the words the engine and the shell recognise: a
// command, setting, campaign command, action or condition word that the reference does not
// describe fails the test, so the two cannot drift apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "TestOutput.h"
#include "app/CampaignCommands.h"
#include "app/CampaignConditions.h"
#include "core/UString.h"
#include "novel/RNovelCommandTable.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = LF_SOURCE_DIR;

std::string Reference() { return ReadFile(kSource / "docs" / "scripting.md"); }

// The part of the reference from the heading that begins with title to the next heading of the
// same level ("" when there is no such heading).
std::string Section(const std::string& doc, const std::string& title) {
  const size_t start = doc.find("\n## " + title);
  if (start == std::string::npos) return {};
  const size_t end = doc.find("\n## ", start + 4);
  return doc.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// True when the text names the word as code ("`word`"), the way the reference marks every word a
// script writes.
bool Names(const std::string& text, UStringView word) { return text.find("`" + UToUtf8(word) + "`") != std::string::npos; }

// True when a table row of the text begins with the word as code ("| `word` |", or "| `word`" with
// more words of the same row after it).
bool HasRow(const std::string& text, UStringView word) {
  return text.find("\n| `" + UToUtf8(word) + "`") != std::string::npos;
}

// The string literals u"..." of a piece of C++ source, in order.
std::vector<UString> Literals(const std::string& code) {
  std::vector<UString> words;
  static const std::regex literal("u\"([^\"\\\\]*)\"");
  for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it)
    words.push_back(Utf8ToU((*it)[1].str()));
  return words;
}

// The words the shell's campaign recognises: the keywords of its command table, the action words
// of "行動", and the condition words of its condition table (whole words and the keywords a
// condition begins with; appearance keys are game content), with the words a heroine condition
// tests after its number, read from the source as it stands.
struct TCampaignWords {
  std::vector<UString> Commands, Actions, Conditions;
};

TCampaignWords CampaignWords() {
  TCampaignWords w;
  for (const TCampaignCommand& command : CampaignCommands()) w.Commands.emplace_back(command.Keyword);
  for (const TCampaignAction& action : CampaignActions()) w.Actions.emplace_back(action.Word);
  for (const TCampaignCondition& condition : CampaignConditions())
    if (condition.Match != TConditionMatch::AppearanceKey) w.Conditions.emplace_back(condition.Word);
  const std::string conditions = ReadFile(kSource / "src" / "app" / "CampaignConditions.cpp");
  const size_t heroine = conditions.find("kWords[] = {");
  if (heroine != std::string::npos)
    for (UString& word : Literals(conditions.substr(heroine, conditions.find("};", heroine) - heroine)))
      w.Conditions.push_back(std::move(word));
  return w;
}

TEST(Reference, IsLinkedFromTheReadme) {
  EXPECT_NE(ReadFile(kSource / "README.md").find("(docs/scripting.md)"), std::string::npos);
  EXPECT_FALSE(Reference().empty());
}

TEST(Reference, DescribesEveryStoryCommandWord) {
  const std::string doc = Reference();
  const std::string glance = Section(doc, "18 ");
  ASSERT_FALSE(glance.empty());
  size_t words = 0;
  for (const TNovelCommand& command : NovelCommands())
    for (UStringView word : command.Words) {
      if (word.empty()) continue;
      ++words;
      EXPECT_TRUE(Names(glance, word)) << "not among the story commands at a glance: " << UToUtf8(word);
      // Described with its words: a table row of its section or its written form "[word / ...]",
      // alone or among its other spellings.
      const std::string first = UToUtf8(command.Words[0]);
      EXPECT_TRUE(doc.find("| `" + first + "`") != std::string::npos || doc.find("`[" + first) != std::string::npos)
          << "neither a table row nor a written form describes " << UToUtf8(word);
    }
  EXPECT_GE(words, 20u);
  EXPECT_TRUE(Names(doc, kNoSkipWord));
}

TEST(Reference, DescribesEverySettingOfTheDefaultsCommand) {
  const std::string doc = Reference();
  const std::string defaults = Section(doc, "11 ");
  const std::string glance = Section(doc, "18 ");
  ASSERT_FALSE(defaults.empty());
  for (const TNovelSetting& setting : NovelSettings()) {
    EXPECT_TRUE(HasRow(defaults, setting.Word)) << "the defaults table lacks " << UToUtf8(setting.Word);
    EXPECT_TRUE(Names(glance, setting.Word)) << UToUtf8(setting.Word);
  }
  EXPECT_EQ(NovelSettings().size(), 10u);
}

TEST(Reference, DescribesEveryCampaignCommandActionAndCondition) {
  const std::string doc = Reference();
  const std::string commands = Section(doc, "13 ");
  const std::string conditions = Section(doc, "12 ");
  const std::string glance = Section(doc, "18 ");
  ASSERT_FALSE(commands.empty());
  ASSERT_FALSE(conditions.empty());
  const TCampaignWords campaign = CampaignWords();
  // The shell's vocabulary as it stands: its fourteen commands, three actions and the condition
  // words; fewer means the words were not found where the shell keeps them.
  EXPECT_EQ(campaign.Commands.size(), 14u);
  EXPECT_EQ(campaign.Actions.size(), 3u);
  EXPECT_GE(campaign.Conditions.size(), 20u);
  for (const UString& word : campaign.Commands) {
    EXPECT_TRUE(HasRow(commands, word)) << "the campaign commands' table lacks " << UToUtf8(word);
    EXPECT_TRUE(Names(glance, word)) << UToUtf8(word);
  }
  for (const UString& word : campaign.Actions) {
    EXPECT_TRUE(commands.find("| `行動` | `" + UToUtf8(word) + "`") != std::string::npos)
        << "no row describes the action " << UToUtf8(word);
    EXPECT_TRUE(Names(glance, word)) << UToUtf8(word);
  }
  for (const UString& word : campaign.Conditions) {
    EXPECT_TRUE(Names(conditions, word)) << "the conditions' table lacks " << UToUtf8(word);
    EXPECT_TRUE(Names(glance, word)) << UToUtf8(word);
  }
}

TEST(Reference, NamesThePlacesTheShellJumpsTo) {
  const std::string places = Section(Reference(), "14 ");
  for (const char* piece : {"\"first.txt\"", "\"title.txt\", label `*スタート`", "\"行動.txt\", label `*行動フェイズ`",
                            "\"敗北.txt\", label `*スタート`", "タイトルに戻る(&T)"})
    EXPECT_NE(places.find(piece), std::string::npos) << piece;
}

}  // namespace
