// The battle's music on the synthesiser's voices: the battle theme "bgm003" (a looping march in A
// minor), the jingle after a cleared wave "bgm012", the victory fanfare "bgm013" and the lament of a
// lost battle "bgm014". The three short pieces end in silent beats so that nothing wraps round.
#include "Audio.h"

namespace {
struct TChord {
  int Root;  // MIDI number of the bass note
  bool Minor;
};

std::vector<TNote> BattleTheme() {
  // Am F C G | Am F G E | F G Em Am | Dm Em F E, four beats a bar.
  const TChord chords[16] = {{45, true},  {41, false}, {48, false}, {43, false}, {45, true},  {41, false},
                             {43, false}, {40, false}, {41, false}, {43, false}, {40, true},  {45, true},
                             {50, true},  {40, true},  {41, false}, {40, false}};
  std::vector<TNote> n;
  for (int bar = 0; bar < 16; ++bar) {
    const TChord& c = chords[bar];
    const double at = bar * 4.0;
    for (int t : Triad(c.Root + 12, c.Minor)) n.push_back({at, 3.9, t, TVoice::Pad, 0.32});
    // A driving bass in eighths, jumping to the octave and the fifth.
    const int bass[8] = {0, 0, 12, 0, 0, 0, 12, 7};
    for (int i = 0; i < 8; ++i) n.push_back({at + i * 0.5, 0.45, c.Root + bass[i], TVoice::Bass, 0.42});
    // Harp arpeggio in eighths two octaves up.
    const auto tri = Triad(c.Root + 24, c.Minor);
    const int arp[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int i = 0; i < 8; ++i) n.push_back({at + i * 0.5, 0.5, tri[size_t(arp[i])] + (i == 4 ? 12 : 0), TVoice::Pluck, 0.22});
    // Drums: kick on one and three with a push before three, a backbeat and eighth hats.
    for (double b : {0.0, 1.5, 2.0}) n.push_back({at + b, 0.2, 36, TVoice::Kick, 0.6});
    for (double b : {1.0, 3.0}) n.push_back({at + b, 0.1, 90, TVoice::Hat, 3.2});
    for (int i = 0; i < 8; ++i) n.push_back({at + i * 0.5, 0.1, 90, TVoice::Hat, i % 2 ? 0.7 : 0.4});
    if (bar % 4 == 3) n.push_back({at + 3.5, 0.1, 90, TVoice::Hat, 2.4});
  }
  // The tune on a flute, with bells answering in the second half.
  const double tune[][3] = {
      {0, 1.5, 76},   {1.5, 0.5, 74},  {2, 1, 72},     {3, 1, 71},     {4, 1.5, 72},   {5.5, 0.5, 71},  {6, 2, 69},
      {8, 1, 67},     {9, 1, 72},      {10, 1, 76},    {11, 1, 79},    {12, 3, 74},    {15, 1, 71},     {16, 1.5, 76},
      {17.5, 0.5, 77}, {18, 1, 76},    {19, 1, 74},    {20, 1, 72},    {21, 1, 74},    {22, 2, 77},     {24, 1, 79},
      {25, 1, 77},    {26, 1, 76},     {27, 1, 74},    {28, 3, 76},    {31, 1, 68},    {32, 2, 81},     {34, 1, 79},
      {35, 1, 77},    {36, 2, 79},     {38, 1, 74},    {39, 1, 71},    {40, 2, 76},    {42, 1, 71},     {43, 1, 74},
      {44, 3, 72},    {47, 1, 76},     {48, 1.5, 77},  {49.5, 0.5, 76}, {50, 1, 74},   {51, 1, 72},     {52, 1.5, 71},
      {53.5, 0.5, 72}, {54, 2, 76},    {56, 1, 77},    {57, 1, 76},    {58, 1, 72},    {59, 1, 69},     {60, 2, 68},
      {62, 1, 71},    {63, 1, 71}};
  for (auto& t : tune) n.push_back({t[0], t[1], int(t[2]), TVoice::Flute, 0.55});
  for (int bar = 8; bar < 16; ++bar) {
    const auto tri = Triad(chords[bar].Root + 24, chords[bar].Minor);
    n.push_back({bar * 4.0 + 0.5, 0.5, tri[2], TVoice::Bell, 0.3});
    n.push_back({bar * 4.0 + 2.5, 0.5, tri[1], TVoice::Bell, 0.25});
  }
  return n;
}

std::vector<TNote> ClearedJingle() {
  // A bright call up the C major chord, held, with a roll on the hats.
  std::vector<TNote> n;
  const int call[4] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    n.push_back({i * 0.5, i == 3 ? 2.5 : 0.5, call[i], TVoice::Bell, 0.5});
    n.push_back({i * 0.5, i == 3 ? 2.5 : 0.5, call[i] - 12, TVoice::Flute, 0.4});
  }
  for (int t : Triad(60, false)) n.push_back({1.5, 2.5, t, TVoice::Pad, 0.4});
  n.push_back({1.5, 2, 48, TVoice::Bass, 0.5});
  n.push_back({1.5, 0.2, 36, TVoice::Kick, 0.6});
  for (int i = 0; i < 6; ++i) n.push_back({i * 0.25, 0.1, 90, TVoice::Hat, 0.6 + i * 0.3});
  return n;
}

std::vector<TNote> VictoryFanfare() {
  // G C E G, then a long high C over C, F and C, bells and flute in octaves.
  std::vector<TNote> n;
  const double tune[][3] = {{0, 0.5, 67}, {0.5, 0.5, 72}, {1, 0.5, 76}, {1.5, 1, 79}, {2.5, 0.5, 76}, {3, 4, 84}};
  for (auto& t : tune) {
    n.push_back({t[0], t[1], int(t[2]), TVoice::Flute, 0.5});
    n.push_back({t[0], t[1], int(t[2]) + 12, TVoice::Bell, 0.3});
  }
  const TChord chords[3] = {{48, false}, {53, false}, {48, false}};
  for (int i = 0; i < 3; ++i) {
    for (int t : Triad(chords[i].Root + 12, false)) n.push_back({i * 2.0, i == 2 ? 4.0 : 2.0, t, TVoice::Pad, 0.35});
    n.push_back({i * 2.0, 1.8, chords[i].Root - 12, TVoice::Bass, 0.5});
    n.push_back({i * 2.0, 0.2, 36, TVoice::Kick, 0.6});
  }
  for (int i = 0; i < 8; ++i) n.push_back({3 + i * 0.125, 0.1, 90, TVoice::Hat, 0.5 + i * 0.2});
  n.push_back({4, 0.2, 36, TVoice::Kick, 0.7});
  return n;
}

std::vector<TNote> Lament() {
  // A slow fall in A minor over Am, F and E, ending on a bare A.
  std::vector<TNote> n;
  const double tune[][3] = {{0, 1, 76}, {1, 1, 74}, {2, 1, 72}, {3, 1, 71}, {4, 2.5, 69}};
  for (auto& t : tune) n.push_back({t[0], t[1], int(t[2]), TVoice::Flute, 0.45});
  const TChord chords[3] = {{45, true}, {41, false}, {40, false}};
  for (int i = 0; i < 3; ++i) {
    for (int t : Triad(chords[i].Root + 12, chords[i].Minor)) n.push_back({i * 1.5, 1.5, t, TVoice::Pad, 0.35});
    n.push_back({i * 1.5, 1.4, chords[i].Root - 12, TVoice::Bass, 0.4});
  }
  n.push_back({4.5, 2, 45, TVoice::Pad, 0.4});
  n.push_back({4.5, 2, 33, TVoice::Bass, 0.4});
  n.push_back({4.5, 2, 57, TVoice::Bell, 0.25});
  return n;
}
}  // namespace

std::vector<TSound> MakeBattleMusic() {
  std::vector<TSound> all;
  all.push_back(Render(u"bgm003.ogg", 124, 64, BattleTheme()));
  all.push_back(Render(u"bgm012.ogg", 120, 7, ClearedJingle()));
  all.push_back(Render(u"bgm013.ogg", 120, 10, VictoryFanfare()));
  all.push_back(Render(u"bgm014.ogg", 66, 6, Lament()));
  return all;
}
