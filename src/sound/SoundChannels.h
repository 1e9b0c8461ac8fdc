#pragma once
// The roles of the sound player's 22 channels. The player treats every channel alike; these are
// the conventions of its callers (the story engine, the battle and the shell's volume menu).

inline constexpr int kSoundChannelCount = 22;  // channels 0 to 21

inline constexpr int kMusicChannel = 0;       // music ("bgm" files, looped)
inline constexpr int kLoopEffectChannel = 1;  // the script's looping effects, the difference sound
inline constexpr int kEffectChannel = 2;      // the script's one-shot effects
// Channels 1 to 3 are the effect channels of the volume menu (the battle uses 3 as well).
inline constexpr int kFirstEffectChannel = 1;
inline constexpr int kLastEffectChannel = 3;
// Voices: the script's voice mapping chooses one of 4 to 15; 14 takes a voice no mapping matches.
inline constexpr int kFirstVoiceChannel = 4;
inline constexpr int kLastVoiceChannel = 15;
inline constexpr int kDefaultVoiceChannel = 14;
// Channels 0 to 15 have a role of their own (a volume of the script, a key of "Config.ini"); the
// pool above them plays short effects.
inline constexpr int kFixedChannelCount = 16;
// The pool: the story engine's choice and button sounds, the battle's effects.
inline constexpr int kFirstPoolChannel = 16;
inline constexpr int kLastPoolChannel = 21;
