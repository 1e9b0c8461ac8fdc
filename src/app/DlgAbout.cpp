/*
 * Fills the about box and decides whether its link may be opened. FormCreate sets the icon and
 * labels, taking the version from GetVersionString, which turns an index into a name and the name
 * into a value. The link is stored as given; IsWebLink judges it only when LabelLinkClick is
 * called.
 */
#include "app/DlgAbout.h"

#ifndef LF_VERSION
// Stands in when the build defines no version.
#define LF_VERSION "0.0.0"
#endif

const char16_t* const kVersionStringNames[kVersionStringCount] = {
    u"Comments",       u"CompanyName",     u"FileDescription",  u"FileVersion",
    u"InternalName",   u"LegalCopyright",  u"LegalTrademarks",  u"OriginalFilename",
    u"PrivateBuild",   u"ProductName",     u"ProductVersion",   u"SpecialBuild"};

UString GetVersionString(int index) {
  if (index < 0 || index >= kVersionStringCount) return {};
  const UStringView name = kVersionStringNames[index];
  if (name == u"FileVersion" || name == u"ProductVersion") return Utf8ToU(LF_VERSION);
  if (name == u"ProductName" || name == u"FileDescription") return u"ルミナフォート";
  if (name == u"CompanyName") return u"ミストヴェイル";
  if (name == u"OriginalFilename" || name == u"InternalName") return u"luminafort";
  return {};
}

bool IsWebLink(UStringView url) {
  const UString lower = AsciiLower(url);
  size_t prefix = 0;
  if (lower.starts_with(u"http://")) prefix = 7;
  else if (lower.starts_with(u"https://")) prefix = 8;
  else return false;
  if (url.size() <= prefix) return false;
  for (char16_t c : url)
    if (c <= u' ' || c == 0x7F) return false;
  return true;
}

UString TggTD01About::FormCreate(UStringView applicationTitle, UStringView link) {
  Image1 = ProgramIcon();
  LabelTitle = UString(applicationTitle);
  const UString versionText = GetVersionString(3);
  LabelVer = u"Ver. " + versionText;
  LabelLink = UString(link);
  return versionText;
}

UString TggTD01About::LabelLinkClick() const { return IsWebLink(LabelLink) ? LabelLink : UString(); }
