#pragma once
// The battle's fixed data: the nine tower kinds with their names, descriptions, shot speeds and
// sounds, the four statistics tables by kind and level, the direction names of the wave
// announcements and the names of the pictures and sounds the battle uses. Area and heroine names are
// content of the game data file, not constants.
#include <array>
#include <cstdint>

namespace rizel {

constexpr int kKinds = 9;   // tower kinds 0 (the castle) to 8
constexpr int kLevels = 5;  // tower levels 1 to 5

// Statistics tables: ten times the value plus a digit that the division by 10 discards (only the
// speed table is used with its last digit). Rows are kinds 0 to 8, columns levels 1 to 5.
using TStatTable = std::array<std::array<uint16_t, kLevels>, kKinds>;

constexpr TStatTable kPriceTable{{
    {2001, 2509, 2501, 2509, 2501},
    {202, 208, 202, 408, 2002},
    {803, 607, 1003, 2007, 4603},
    {1005, 505, 1005, 2505, 5005},
    {604, 806, 1604, 3006, 4004},
    {1006, 1004, 1006, 2204, 3806},
    {3007, 3003, 3007, 3003, 3007},
    {1008, 1502, 2008, 2502, 3008},
    {6009, 1001, 2009, 4001, 5009},
}};

// Range in tenths of a cell after the division by 10.
constexpr TStatTable kRangeTable{{
    {401, 452, 503, 504, 505},
    {151, 161, 171, 181, 201},
    {301, 302, 303, 304, 405},
    {601, 652, 703, 754, 805},
    {401, 452, 503, 604, 705},
    {401, 402, 403, 404, 505},
    {151, 162, 173, 184, 205},
    {401, 402, 403, 404, 405},
    {601, 602, 603, 604, 605},
}};

// Larger is faster; 0 for the prayer tower, which does not shoot.
constexpr TStatTable kSpeedTable{{
    {501, 502, 503, 504, 505},
    {501, 502, 503, 504, 505},
    {2001, 2202, 2503, 2804, 3005},
    {501, 502, 553, 604, 605},
    {101, 152, 203, 304, 505},
    {401, 402, 403, 454, 505},
    {0, 0, 0, 0, 0},
    {401, 452, 503, 604, 705},
    {501, 502, 503, 504, 505},
}};

// Damage of one shot; for the prayer tower the damage bonus in percent it gives.
constexpr TStatTable kDamageTable{{
    {51, 151, 201, 301, 401},
    {11, 21, 31, 51, 151},
    {11, 21, 31, 51, 151},
    {51, 71, 101, 181, 351},
    {51, 71, 101, 151, 201},
    {11, 21, 31, 51, 81},
    {100, 200, 300, 400, 500},
    {31, 61, 101, 121, 151},
    {251, 301, 401, 601, 1001},
}};

constexpr std::array<const char16_t*, kKinds> kKindNames{
    u"翠晶楼", u"簡易塔", u"弓塔", u"魔弓塔", u"投石塔", u"毒弓塔", u"祈祷塔", u"魔術塔", u"竜塔"};

constexpr std::array<const char16_t*, kKinds> kKindDescriptions{
    u"本拠地。破壊されると敗北",     u"安価で簡素な塔。攻撃力は低い", u"精鋭兵が弓を連射",
    u"エルフの魔弓で攻撃",           u"特殊な器械が大きな石を飛ばす", u"シノビが毒矢で攻撃",
    u"巫女が仲間を激励！",           u"ダークエルフの魔術攻撃",       u"竜族の魔術攻撃"};

// Shot speed in fine units per step (1024 a cell); 0 for the prayer tower.
constexpr std::array<int32_t, kKinds> kShotSpeeds{300, 250, 250, 250, 200, 250, 0, 300, 300};

// Sound of a shot by kind; nullptr for the prayer tower.
constexpr std::array<const char16_t*, kKinds> kShotSounds{
    u"se-b-07.ogg", u"se-b-01.ogg", u"se-b-01.ogg", u"se-b-03.ogg", u"se-b-04.ogg",
    u"se-b-01.ogg", nullptr,        u"se-b-07.ogg", u"se-b-07.ogg"};

// The keys of the battle file: the value a missing or unreadable key takes, and the range a value
// is clamped to (above Hi becomes Hi, then below Lo becomes Lo). The battle and lint both read them.
struct TKeyRule {
  int32_t Default, Lo, Hi;
};
constexpr TKeyRule kWaveCountKey{2, 1, 60};        // "WC"
constexpr TKeyRule kWaveDirectionKey{7, 0, 8};     // "WED_%.2d"
constexpr TKeyRule kWaveSizeKey{10, 1, 250};       // "WEC_%.2d"
constexpr TKeyRule kEnemyTimeKey{0, 0, 60};        // "E_%.2d_%.2d_TM", units of 60 steps
constexpr TKeyRule kEnemyPictureKey{1, 1, 60};     // "E_%.2d_%.2d_ID"
constexpr TKeyRule kEnemyHpKey{1, 1, 100000};      // "E_%.2d_%.2d_HP"
constexpr TKeyRule kEnemySpeedKey{1, 1, 200};      // "E_%.2d_%.2d_SP"
constexpr TKeyRule kEnemyBountyKey{1, 1, 20000};   // "E_%.2d_%.2d_MN"
constexpr TKeyRule kEnemyCellKey{9, -13, 13};      // "E_%.2d_%.2d_PX", "E_%.2d_%.2d_PY"

// Direction names by the battle file's "WED" value.
constexpr std::array<const char16_t*, 9> kDirectionNames{
    u"北", u"北東", u"東", u"南東", u"南", u"南西", u"西", u"北西", u"様々な方向"};

// Kinds with special shots.
constexpr int kKindCastle = 0;
constexpr int kKindCatapult = 4;  // area damage
constexpr int kKindPoison = 5;    // lasting damage
constexpr int kKindPrayer = 6;    // no shots; raises the damage of towers around it
constexpr int kKindMagic = 7;     // slowing damage

// Pictures.
constexpr const char16_t* kBackgroundPicture = u"bgi戦闘.png";
constexpr const char16_t* kGroundPicture = u"地面.png";
constexpr const char16_t* kCastlePicture = u"城.png";
constexpr const char16_t* kWallPicture = u"城壁.png";
constexpr const char16_t* kObstaclePicture = u"マップチップ.png";
constexpr const char16_t* kShotPicture = u"弾丸.png";
constexpr const char16_t* kStartButtonPicture = u"btn戦闘開始.png";
constexpr const char16_t* kFastButtonPicture = u"btn高速モード.png";
constexpr const char16_t* kPauseButtonPicture = u"btn一時停止.png";
constexpr const char16_t* kMenuButtonPicture = u"btn汎用.png";
constexpr const char16_t* kStatusFramePicture = u"frm戦場.png";
constexpr const char16_t* kGaugePicture = u"frm耐久ゲージ.png";
constexpr const char16_t* kMenuFramePicture = u"frmメニュー.png";
constexpr const char16_t* kClearedPicture = u"ci殲滅.png";
constexpr const char16_t* kWonPicture = u"ci撃破.png";
constexpr const char16_t* kLostPicture = u"ci敗北.png";
// Formats: "塔%d.png", "btn塔%d.png", "敵ユニット%.2d.png", "btn%s.png", "fi戦場%.2d.png",
// "ci被撃%d.png", "ci攻撃%d.png", "マスター%.2d.png" (formed where they are used).

// Sounds.
constexpr const char16_t* kDefeatedSound = u"se-b-00.ogg";
constexpr const char16_t* kBuildSound = u"se-b-09.ogg";
constexpr const char16_t* kLevelUpSound = u"se-t-02.ogg";
constexpr const char16_t* kRemoveSound = u"se-b-10.ogg";
constexpr const char16_t* kClearedJingle = u"bgm012.ogg";
constexpr const char16_t* kWonMusic = u"bgm013.ogg";
constexpr const char16_t* kLostMusic = u"bgm014.ogg";
constexpr const char16_t* kWonVoice = u"cv001-sys-029.ogg";
constexpr const char16_t* kLostVoice = u"cv001-sys-030.ogg";
constexpr const char16_t* kBattleMusic = u"bgm003.ogg";
// Formats: "cv00%d-sys-026.ogg" (wave start), "cv00%d-sys-0%d.ogg" with 31 to 35 (attack),
// "cv001-sys-0%d.ogg" with 36 to 40 (castle alarm).

}  // namespace rizel
