#pragma once
// "luminafort-cli gdp": packs a folder into an archive, lists, extracts and verifies archives.

// argv[0] is "gdp", argv[1] the action and the rest its arguments. Returns the exit status: 0 done,
// 1 failed (a message per fault), 2 usage error (one line).
int RunGdpCommand(int argc, char** argv);
