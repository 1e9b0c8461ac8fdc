// Sound commands: music with its rewind rule, voices and the voice map, effects, the pool of
// choice and button channels, stopping and fading.
#include "NovelFixture.h"

namespace {

using SoundCommands = NovelTest;

// Plays one block of channel n by hand (the output is not started in tests).
void MixBlock(TOggData& ch) {
  std::vector<int16_t> block(4096 * 2);
  ch.Mix(block.data(), static_cast<int32_t>(block.size() * 2));
}

TEST_F(SoundCommands, PlayCommandsChooseTheirChannels) {
  struct TCase {
    const char* Command;
    int Channel;
    const char* File;
    bool Loop;
  };
  const TCase cases[] = {
      {"[BGM01]", 0, "bgm01.ogg", true},        {"[bgm01.ogg]", 0, "bgm01.ogg", true},
      {"[se01]", 2, "se01.ogg", false},         {"[se01/ループ]", 1, "se01.ogg", true},
      {"[loop.ogg/ループ]", 1, "loop.ogg", true}, {"[s1.ogg]", 2, "s1.ogg", false},
      {"[cvaya01]", 14, "cvaya01.ogg", false},
  };
  for (const auto& c : cases) {
    Play(std::string(c.Command) + "\n", true);
    Frames(1);
    EXPECT_EQ(U8(Ch(c.Channel).FileName()), c.File) << c.Command;
    EXPECT_TRUE(Ch(c.Channel).Playing()) << c.Command;
    EXPECT_EQ(Ch(c.Channel).Loop(), c.Loop) << c.Command;
  }
}

TEST_F(SoundCommands, MusicRewindsOnlyWhenStopped) {
  Play("[bgm01]\n[BGM消]\n[bgm01]\n[BGM消/0]\n[bgm01]\n[bgm02]\n", true);
  TOggData& music = Ch(0);
  Game->Step();
  MixBlock(music);
  ASSERT_GT(music.SamplesPlayed(), 0);
  Game->Step();  // stopped
  EXPECT_FALSE(music.Playing());
  Game->Step();  // the same music starts again from the beginning
  EXPECT_TRUE(music.Playing());
  EXPECT_EQ(music.SamplesPlayed(), 0);
  MixBlock(music);
  const int32_t played = music.SamplesPlayed();
  Game->Step();  // level 0 at once; it keeps running silently
  EXPECT_TRUE(music.Playing());
  EXPECT_EQ(music.Gain(), 0);
  Game->Step();  // the same music again: it goes on where it got to, back at full level
  EXPECT_EQ(music.SamplesPlayed(), played);
  EXPECT_EQ(music.Gain(), TOggData::kGainFull);
  Game->Step();  // other music replaces it from its start
  EXPECT_EQ(U8(music.FileName()), "bgm02.ogg");
  EXPECT_EQ(music.SamplesPlayed(), 0);
}

TEST_F(SoundCommands, MusicOffForms) {
  struct TCase {
    const char* Command;
    bool Playing;
    int64_t Target;
    bool Fading;
  };
  const TCase cases[] = {
      {"[BGM消]", false, TOggData::kGainFull, false}, {"[ＢＧＭ消]", false, TOggData::kGainFull, false},
      {"[消BGM]", false, TOggData::kGainFull, false}, {"[消ＢＧＭ]", false, TOggData::kGainFull, false},
      {"[BGM消/500]", true, 0, true},                 {"[BGM消/0]", true, 0, false},
      {"[BGM消/x]", true, 0, false},
  };
  for (const auto& c : cases) {
    Play(std::string("[bgm01]\n") + c.Command + "\n", true);
    Frames(1);
    EXPECT_EQ(Ch(0).Playing(), c.Playing) << c.Command;
    EXPECT_EQ(Ch(0).TargetGain(), c.Target) << c.Command;
    EXPECT_EQ(Ch(0).GainStep() != 0, c.Fading) << c.Command;
  }
}

TEST_F(SoundCommands, SilenceLeavesTheMusicAndThePool) {
  struct TCase {
    const char* Command;
    bool Fade;
  };
  for (const TCase c : {TCase{"[消音]", false}, TCase{"[音消/300]", true}}) {
    Play(std::string("[bgm01]\n[se01/ループ]\n[se02]\n[cvaya01]\n") + c.Command + "\n", true);
    Game->PlayOnPool(u"s1.ogg");
    Frames(1);
    EXPECT_TRUE(Ch(0).Playing()) << c.Command;
    EXPECT_EQ(Ch(0).TargetGain(), TOggData::kGainFull) << c.Command;
    EXPECT_TRUE(Ch(16).Playing()) << c.Command;
    for (int n : {1, 2, 14}) {
      EXPECT_EQ(Ch(n).Playing(), c.Fade) << c.Command << " " << n;
      EXPECT_EQ(Ch(n).TargetGain(), c.Fade ? 0 : TOggData::kGainFull) << c.Command << " " << n;
    }
  }
}

TEST_F(SoundCommands, VoicesGoToTheFirstMappedChannelAtItsVolume) {
  Play("[初期値/声チャンネル/aya/2]\n[初期値/声チャンネル/rin/3]\n[初期値/音量/5/40]\n"
       "[cvayarin]\n[cvRIN01]\n[cvother]\n",
       true);
  Frames(1);
  EXPECT_EQ(U8(Ch(5).FileName()), "cvayarin.ogg");  // both parts match: the one mapped first
  EXPECT_EQ(Ch(5).TargetGain(), (int64_t{40} * (int64_t{1} << 30) + 12) / 25);
  EXPECT_EQ(Ch(5).GainStep(), 0);
  EXPECT_EQ(U8(Ch(6).FileName()), "cvrin01.ogg");  // matched against the lower-cased name
  EXPECT_EQ(Ch(6).Gain(), TOggData::kGainFull);
  EXPECT_EQ(U8(Ch(14).FileName()), "cvother.ogg");
  EXPECT_FALSE(Ch(14).Loop());
}

// "声チャンネル" numbers run from 1 (channel 4) to 12 (channel 15); any other number maps nothing
// and the voice goes to channel 14.
TEST_F(SoundCommands, VoiceMappingNumbersRunFrom1To12) {
  struct TCase {
    const char* Number;
    int Channel;
    bool Mapped;
  };
  const TCase cases[] = {{"1", 4, true},   {"11", 14, true}, {"12", 15, true},
                         {"13", 14, false}, {"0", 14, false}, {"-1", 14, false}};
  for (const TCase& c : cases) {
    Play(std::string("[初期値/声チャンネル/aya/") + c.Number + "]\n[cvaya01]\n", true);
    Frames(1);
    EXPECT_EQ(U8(Ch(c.Channel).FileName()), "cvaya01.ogg") << c.Number;
    EXPECT_EQ(Game->VoiceMap.size(), c.Mapped ? 1u : 0u) << c.Number;
    for (int n = 16; n < 22; ++n) EXPECT_TRUE(Ch(n).FileName().empty()) << c.Number << " " << n;
  }
}

TEST_F(SoundCommands, NoVoicesWhileSkipping) {
  Play("[cvaya01]\n[se01]\n", true);
  Game->SkipHeld = true;
  Frames(1);
  EXPECT_TRUE(Ch(14).FileName().empty());
  EXPECT_TRUE(Ch(2).Playing());
}

TEST_F(SoundCommands, ClickEndingAWaitStopsOnlyTheVoices) {
  Play("[bgm01]\n[se01/ループ]\n[cvaya01]\nあ\n\n", true);
  Game->TextSpeed = 0;
  Frames(1);
  ASSERT_TRUE(Game->Waiting);
  ASSERT_TRUE(Ch(14).Playing());
  Game->MouseUp(TMouseButton::mbLeft, 0, 1, 1);
  EXPECT_FALSE(Game->Waiting);
  EXPECT_FALSE(Ch(14).Playing());
  EXPECT_TRUE(Ch(0).Playing());
  EXPECT_TRUE(Ch(1).Playing());
}

TEST_F(SoundCommands, ChannelRangesOfStopsAndFades) {
  struct TCase {
    const char* Script;
    bool Click;       // a click ends the script's wait
    int First, Last;  // the channels touched
    bool Fade;        // faded (else stopped)
  };
  const TCase cases[] = {
      {"あ\n\n", true, 4, 15, false},
      {"[消音]\n", false, 1, 15, false},
      {"[音消/300]\n", false, 1, 15, true},
      {"[暗転/300]\n", false, 0, 15, true},
  };
  for (const auto& c : cases) {
    Play(c.Script, true);
    for (int n = 0; n < TSoundPlayer::kChannelCount; ++n) {
      Ch(n).Open(u"loop.ogg");
      Ch(n).Play(true);
    }
    Game->TextSpeed = 0;
    Frames(1);
    if (c.Click) {
      ASSERT_TRUE(Game->Waiting) << c.Script;
      Game->MouseUp(TMouseButton::mbLeft, 0, 1, 1);
    }
    for (int n = 0; n < TSoundPlayer::kChannelCount; ++n) {
      const bool touched = n >= c.First && n <= c.Last;
      EXPECT_EQ(Ch(n).Playing(), !touched || c.Fade) << c.Script << " " << n;
      const int64_t gain = touched && c.Fade ? 0 : TOggData::kGainFull;
      EXPECT_EQ(Ch(n).TargetGain(), gain) << c.Script << " " << n;
    }
  }
}

TEST_F(SoundCommands, PoolChannelsForChoiceAndButtonSounds) {
  Play("x\n", true);
  const char16_t* names[] = {u"s1.ogg", u"s2.ogg", u"s3.ogg", u"s4.ogg", u"s5.ogg", u"s6.ogg"};
  for (int i = 0; i < 6; ++i) Game->PlayOnPool(names[i]);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Ch(16 + i).FileName(), names[i]) << i;
  // The same sound again plays on its own channel; a running one is not restarted.
  MixBlock(Ch(17));
  const int32_t played = Ch(17).SamplesPlayed();
  Game->PlayOnPool(u"s2.ogg");
  EXPECT_EQ(Ch(17).SamplesPlayed(), played);
  EXPECT_TRUE(Ch(17).Playing());
  // A seventh sound while all six play is silent; once one has finished it takes that channel.
  Game->PlayOnPool(u"s7.ogg");
  for (int n = 16; n <= 21; ++n) EXPECT_NE(U8(Ch(n).FileName()), "s7.ogg") << n;
  Ch(19).Stop();
  Game->PlayOnPool(u"s7.ogg");
  EXPECT_EQ(U8(Ch(19).FileName()), "s7.ogg");
  EXPECT_TRUE(Ch(19).Playing());
  // An empty name does nothing; the pool plays its sounds once.
  Game->PlayOnPool(u"");
  Game->PlayOnPool(u"s1.ogg");
  EXPECT_FALSE(Ch(16).Loop());
}

// Both searches of the pool include its first channel, 16: the one for the same name (21 down to
// 16) and the one for a finished channel (16 up).
TEST_F(SoundCommands, PoolSearchesReachChannel16) {
  Play("x\n", true);
  const char16_t* names[] = {u"s1.ogg", u"s2.ogg", u"s3.ogg", u"s4.ogg", u"s5.ogg", u"s6.ogg"};
  for (const char16_t* name : names) Game->PlayOnPool(name);
  ASSERT_EQ(U8(Ch(16).FileName()), "s1.ogg");
  // Channel 19 has finished; s1 is still held by channel 16, which plays it again.
  Ch(19).Stop();
  Game->PlayOnPool(u"s1.ogg");
  EXPECT_TRUE(Ch(16).Playing());
  EXPECT_EQ(U8(Ch(19).FileName()), "s4.ogg");
  EXPECT_FALSE(Ch(19).Playing());
  // With 16 and 19 finished, a new name takes the lower one.
  Ch(16).Stop();
  Game->PlayOnPool(u"s7.ogg");
  EXPECT_EQ(U8(Ch(16).FileName()), "s7.ogg");
  EXPECT_EQ(U8(Ch(19).FileName()), "s4.ogg");
}

TEST_F(SoundCommands, ChoiceSoundsPlayOnHoverAndClickOnlyWhenEnabled) {
  Play("[初期値/選択音/click.ogg/hover.ogg]\n[選択/*a]Yes\n[選択/*a/SELF/c/Locked]No\n\n*a\n", true);
  ConditionAnswer = false;
  Frames(1);
  ASSERT_EQ(Game->ChoiceCount, 2);
  const TLayerLabel* locked = Game->Choices[1];
  Game->Layers->MouseMove(locked->DestRect.Left + 2, locked->DestRect.Top + 2);
  for (int n = 16; n <= 21; ++n) EXPECT_TRUE(Ch(n).FileName().empty()) << n;
  const TLayerLabel* yes = Game->Choices[0];
  const int x = yes->DestRect.Left + 2, y = yes->DestRect.Top + 2;
  Game->Layers->MouseMove(x, y);
  EXPECT_EQ(U8(Ch(16).FileName()), "hover.ogg");
  Game->MouseDown(TMouseButton::mbLeft, 0, x, y);
  Game->MouseUp(TMouseButton::mbLeft, 0, x, y);
  EXPECT_EQ(U8(Ch(17).FileName()), "click.ogg");
  EXPECT_EQ(Game->ChoiceCount, 0);
}

}  // namespace
