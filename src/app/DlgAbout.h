#pragma once
// TggTD01About: the about box's content. The platform window draws the dialog (322 x 130, caption
// "バージョン情報") from these fields: the program's icon at (8, 8), the labels and the button; the
// link opens only when it is an http or https address.
#include "app/ProgramIcon.h"
#include "core/Bitmap32.h"
#include "core/UString.h"

// The twelve standard string names of a version resource, in alphabetical order; index 3 is
// "FileVersion".
constexpr int kVersionStringCount = 12;
extern const char16_t* const kVersionStringNames[kVersionStringCount];

// The version string of that index (0 to 11) of this program. The program's version is compiled
// in from the build's project version; names the program does not carry give an empty string, as
// does an index outside the table.
UString GetVersionString(int index);

// True for an address that may be handed to the desktop's browser: "http://" or "https://"
// (ASCII case ignored) followed by at least one character, with no control characters or spaces.
bool IsWebLink(UStringView url);

class TggTD01About {
 public:
  static constexpr int kClientWidth = 322;
  static constexpr int kClientHeight = 130;
  static constexpr const char16_t* kCaption = u"バージョン情報";
  // Image1, the program's icon: its top-left corner in the box, and its size.
  static constexpr int kImageLeft = 8;
  static constexpr int kImageTop = 8;
  static constexpr int kImageSize = kProgramIconSize;

  // The box's FormCreate: sets the icon, the title and the version label and returns the version
  // text that the main window keeps as VersionText. link is the maker's address (game content).
  UString FormCreate(UStringView applicationTitle, UStringView link);

  // What the link click should open: the link when IsWebLink holds, otherwise empty (nothing is
  // opened).
  UString LabelLinkClick() const;

  TBitmap32 Image1;  // the program's icon, kImageSize a side (empty until FormCreate)
  UString LabelTitle;
  UString LabelVer;   // "Ver. " + the file version
  UString LabelLink;  // the maker's web address
  UString ButtonOK = u"OK";
};
