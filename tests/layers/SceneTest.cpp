// A small novel scene made in code, composed into the back buffer and written as a PNG for looking at:
// background, a standing picture, a face, the message frame and window with two lines of text
// (a bracketed speech that wraps), the choice frame and three choices, one of them hovered.
#include <gtest/gtest.h>

#include <cmath>

#include "LayerTestUtil.h"
#include "layers/RLayerLabel.h"
#include "layers/RLayerList.h"
#include "layers/RLayerMessage.h"

namespace {

TBitmap32 Background() {
  TBitmap32 b(800, 600);
  for (int y = 0; y < 600; ++y) {
    // Sky from blue to pale, then green ground.
    const TColor32 c = y < 400 ? Color32(uint8_t(60 + y / 4), uint8_t(110 + y / 5), 230)
                               : Color32(70, uint8_t(150 - (y - 400) / 4), 60);
    b.FillRect(Rect(0, y, 800, y + 1), c);
  }
  b.FillEllipse(Rect(620, 40, 720, 140), 0xFFFFF0A0);  // the sun
  return b;
}

TBitmap32 Standing() {
  TBitmap32 b(400, 560);  // transparent around the figure
  b.FillEllipse(Rect(80, 200, 320, 620), 0xFFB03040);   // dress
  b.FillEllipse(Rect(130, 40, 270, 200), 0xFFF5D0B0);   // head
  b.FillEllipse(Rect(110, 20, 290, 110), 0xFF503020);   // hair
  b.FillEllipse(Rect(165, 110, 180, 125), 0xFF202060);  // eyes
  b.FillEllipse(Rect(220, 110, 235, 125), 0xFF202060);
  return b;
}

TBitmap32 Face() {
  TBitmap32 b(240, 240);
  b.FillEllipse(Rect(0, 0, 240, 240), 0xFF8060C0);
  b.FillEllipse(Rect(50, 40, 190, 200), 0xFFF5D0B0);
  b.FillEllipse(Rect(85, 100, 100, 115), 0xFF202060);
  b.FillEllipse(Rect(140, 100, 155, 115), 0xFF202060);
  return b;
}

TColor32 Over(TColor32 colour, TColor32 under) {
  // Colour with alpha a over an opaque pixel: each channel moves towards it by a / 255, rounded.
  const double a = AlphaOf(colour) / 255.0;
  const auto mix = [&](int s, int d) { return uint8_t(std::lround(d + (s - d) * a)); };
  return Color32(mix(RedOf(colour), RedOf(under)), mix(GreenOf(colour), GreenOf(under)),
                 mix(BlueOf(colour), BlueOf(under)));
}

TEST(LayerScene, NovelSceneComposesAndLooksRight) {
  TTestPictures pictures("layers_scene_pictures");
  pictures.Write("bg_castle.png", Background());
  pictures.Write("st_luna.png", Standing());
  pictures.Write("face_luna.png", Face());

  TLayerList scene(800, 600);
  ASSERT_NE(scene.AddImage(u"bg_castle.png", 0, 0, 10000, 7), nullptr);
  TLayerItem* standing = scene.AddImage(u"st_luna.png", 300, 600, 500, 2);
  ASSERT_NE(standing, nullptr);
  ASSERT_NE(scene.AddImage(u"face_luna.png", 800, 480, 70, 3), nullptr);

  auto frameBitmap = std::make_unique<TBitmap32>(800, 120);
  frameBitmap->Clear(0xCC000000);
  frameBitmap->DrawMode = TDrawMode::dmBlend;
  TLayerItem* frame = scene.AddBitmap(std::move(frameBitmap), 0, 480, 100, 7);
  frame->HitAlpha = 256;

  TLayerMessage* message = scene.Add(std::make_unique<TLayerMessage>());
  message->Bitmap->SetSize(800, 120);
  message->SetSize(800, 120);
  message->SetPosition(0, 480, 80);
  message->SetAnchor(7);
  message->ClearText();
  const UString lines[] = {u"ルナ「ようこそ、ルミナフォートへ。この城を守るために、どうかあなたの力を貸してください。」",
                           u"（……本当に、私でいいのだろうか）"};
  for (const UString& line : lines) {
    for (char16_t c : line) message->PutChar(c);
    message->NewLine();
  }

  auto choiceFrameBitmap = std::make_unique<TBitmap32>(400, 240);
  choiceFrameBitmap->Clear(0xCC000000);
  choiceFrameBitmap->DrawMode = TDrawMode::dmBlend;
  TLayerItem* choiceFrame = scene.AddBitmap(std::move(choiceFrameBitmap), 200, 120, 60, 7);
  choiceFrame->HitAlpha = 256;
  std::vector<TLayerLabel*> choices;
  for (const char16_t* caption : {u"力を貸す", u"話を聞く", u"断る"}) {
    TLayerLabel* label = scene.Add(std::make_unique<TLayerLabel>());
    label->Font.Name = u"ＭＳ Ｐ明朝";
    label->Font.Height = 22;
    label->SetText(caption);
    label->SetPosition(216, 120 + 36 + int(choices.size()) * 62, 40);
    choices.push_back(label);
  }
  ASSERT_TRUE(scene.Compose(0));
  const TBitmap32 before = scene.BackBuffer();

  scene.MouseMove(choices[1]->DestRect.Left + 5, choices[1]->DestRect.Top + 5);
  ASSERT_TRUE(choices[1]->Hovered);
  ASSERT_TRUE(scene.Compose(20));
  const TBitmap32& frameBuffer = scene.BackBuffer();
  ASSERT_TRUE(WritePng(frameBuffer, LF_TEST_OUTPUT_DIR "/layers_scene.png"));

  const TBitmap32 bg = Background(), st = Standing();
  // The background shows where nothing lies over it.
  EXPECT_EQ(frameBuffer.Pixel(20, 20), bg.Pixel(20, 20));
  // The standing picture (depth 500) covers the background (10000); anchor 2 puts its bottom centre
  // at (300, 600), so its pixel (200, 300) lands at (300, 360).
  EXPECT_EQ(frameBuffer.Pixel(300, 360), st.Pixel(200, 300));
  EXPECT_EQ(frameBuffer.Pixel(105, 100), bg.Pixel(105, 100));  // its transparent corner
  // The frame CC000000 over the background (left edge of the frame, no text there) and over the
  // standing picture (depth 100 is in front of 500).
  EXPECT_EQ(frameBuffer.Pixel(5, 590), Over(0xCC000000, bg.Pixel(5, 590)));
  EXPECT_EQ(frameBuffer.Pixel(300, 595), Over(0xCC000000, st.Pixel(200, 555)));
  // The face (depth 70) lies in front of the choice frame's neighbour and ends at the frame's top.
  EXPECT_EQ(frameBuffer.Pixel(680, 300), Face().Pixel(120, 60));
  // The hovered choice: its corner shows the highlight over what the unhovered frame had there.
  const TLayerLabel* hovered = choices[1];
  const int cx = hovered->DestRect.Left, cy = hovered->DestRect.Bottom - 1;
  EXPECT_EQ(frameBuffer.Pixel(cx, cy), Over(0x660033FF, before.Pixel(cx, cy)));
  EXPECT_EQ(frameBuffer.Pixel(choices[0]->DestRect.Left, choices[0]->DestRect.Top),
            before.Pixel(choices[0]->DestRect.Left, choices[0]->DestRect.Top));
  // The speech wrapped to an indented second line and the thought began a third line.
  EXPECT_EQ(message->CursorY, 16 + 3 * 28);
  // Text shadow: within the message window, the lowest row that has white text has shadow pixels
  // (darker than the bare frame) one row below it.
  const TBitmap32& text = *message->Bitmap;
  int lowestWhite = -1, whiteX = -1;
  for (int y = 16; y < 16 + 28; ++y)
    for (int x = 32; x < 800; ++x)
      if (text.Pixel(x, y) == 0xFFFFFFFFu) lowestWhite = y, whiteX = x;
  ASSERT_GT(lowestWhite, 0);
  bool shadowBelow = false;
  for (int dx = -1; dx <= 2; ++dx) {
    const TColor32 p = text.Pixel(whiteX + dx, lowestWhite + 1);
    shadowBelow |= AlphaOf(p) > 128 && RedOf(p) < 100;
  }
  EXPECT_TRUE(shadowBelow);
}

}  // namespace
