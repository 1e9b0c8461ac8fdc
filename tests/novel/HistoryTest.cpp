// The record of the recent pages for the player's message history: pages split where the message
// window was cleared, script lines kept whole, the page and character limits, and what the engine
// hands it while it plays.
#include "NovelFixture.h"
#include "novel/RNovelHistory.h"

namespace {

std::vector<std::vector<std::string>> PagesOf(const TNovelHistory& h) {
  std::vector<std::vector<std::string>> pages;
  for (const TNovelPage& p : h.Pages()) {
    pages.emplace_back();
    for (const UString& line : p.Lines) pages.back().push_back(U8(line));
  }
  return pages;
}

void Add(TNovelHistory& h, UStringView text, uint32_t clears) {
  for (char16_t c : text) h.AddChar(c, clears);
}

TEST(NovelHistory, PagesBeginAfterEachClearAndLinesAtEachEnd) {
  TNovelHistory h;
  EXPECT_EQ(h.PageChars(0), 0);
  Add(h, u"一行目", 1);
  h.EndLine();
  Add(h, u"二行目", 1);
  h.EndLine();
  EXPECT_EQ(h.PageChars(1), 6);
  EXPECT_EQ(h.PageChars(2), 0);  // the window was cleared after the page
  Add(h, u"次", 2);
  h.EndLine();
  h.EndLine();  // an end without characters makes no empty line
  Add(h, u"頁", 2);
  EXPECT_EQ(PagesOf(h),
            (std::vector<std::vector<std::string>>{{"一行目", "二行目"}, {"次", "頁"}}));
  h.Clear();
  EXPECT_TRUE(h.Pages().empty());
}

TEST(NovelHistory, KeepsTheNewestPagesAndBoundsAPage) {
  TNovelHistory h;
  for (uint32_t n = 0; n < TNovelHistory::kMaxPages + 5; ++n)
    Add(h, IntToU(static_cast<int>(n)), n);
  ASSERT_EQ(h.Pages().size(), TNovelHistory::kMaxPages);
  EXPECT_EQ(U8(h.Pages().front().Lines[0]), "5");
  EXPECT_EQ(U8(h.Pages().back().Lines[0]), "104");
  // A page without breaks stops growing at its limit.
  for (int i = 0; i < TNovelHistory::kMaxPageChars + 100; ++i) h.AddChar(u'あ', 999);
  EXPECT_EQ(h.Pages().back().Chars, TNovelHistory::kMaxPageChars);
  EXPECT_EQ(h.Pages().back().Lines[0].size(), static_cast<size_t>(TNovelHistory::kMaxPageChars));
}

using History = NovelTest;

TEST_F(History, TheEngineRecordsEveryPageItShowsButNotTheChoiceCaptions) {
  // Three pages, a line with a command before its text, a line wider than the window and a page
  // that ends at a choice.
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += "長";
  Play("一頁目の一行。\n一頁目の二行。\n\n[待/10]二頁目。\n" + wide +
       "\n\n三頁目。\n[選択/*a]選ぶ\n[選択/*b]選ばない\n\n*a\n");
  Frames(50);
  Game->Advance();
  Frames(50);
  Game->Advance();
  Frames(50);
  EXPECT_EQ(PagesOf(Game->History),
            (std::vector<std::vector<std::string>>{
                {"一頁目の一行。", "一頁目の二行。"}, {"二頁目。", wide}, {"三頁目。"}}));
  EXPECT_EQ(Game->History.PageChars(Game->Message->ClearCount), 4);
}

TEST_F(History, TextShownWhileSkippingIsRecordedToo) {
  Play("一。\n\n二。\n\n三。\n\n");
  Game->SkipHeld = true;
  for (int i = 0; i < 10; ++i) {
    Game->Advance();
    Frames(1);
  }
  EXPECT_EQ(PagesOf(Game->History),
            (std::vector<std::vector<std::string>>{{"一。"}, {"二。"}, {"三。"}}));
}

}  // namespace
