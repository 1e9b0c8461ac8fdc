#pragma once
// The pictures beside the save slots: a 160 x 120 picture of the scene made when a slot is saved,
// kept as "saveNN.png" in the folder "thumbnails" of the save folder, and shown as the slot items'
// icons. The slot files know nothing of them: a missing or damaged picture only means no icon.
#include <filesystem>
#include <memory>

#include "core/Bitmap32.h"
#include "core/UString.h"

constexpr int kThumbnailWidth = 160;               // pixels
constexpr int kThumbnailHeight = 120;              // pixels
constexpr size_t kMaxThumbnailFileSize = 1 << 20;  // bytes; a larger file is not read
constexpr int kMaxThumbnailSide = 1024;            // pixels; a larger picture is refused

// The folder of the pictures inside the save folder.
std::filesystem::path ThumbnailFolder(const std::filesystem::path& saveFolder);
// "thumbnails/save03.png" for slot 3.
std::filesystem::path ThumbnailPath(const std::filesystem::path& saveFolder, int slot);

// The scene reduced to 160 x 120, each pixel the mean of its block of the scene, opaque. An empty
// scene gives a black picture.
TBitmap32 MakeThumbnail(const TBitmap32& scene);

// Writes the picture as PNG through a temporary file; false when it cannot be written.
bool WriteThumbnail(const std::filesystem::path& path, const TBitmap32& picture);

// The picture at path; nullptr when there is none. A file that is not a regular file, is too large
// or does not decode gives nullptr and a reason in *problem (a line for the debug log).
std::shared_ptr<const TBitmap32> ReadThumbnail(const std::filesystem::path& path, UString* problem);
