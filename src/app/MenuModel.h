#pragma once
// The main window's menu bar as plain data: a tree of items, each with its name ("mmSave"), its
// caption with the access key marked by "&" ("セーブ(&S)"), a tag, checked and enabled states and a
// radio group, and an optional icon. The platform window mirrors this tree and forwards clicks to
// Click(); every change of an item's state goes through the setters below so the window can follow
// it (OnChange).
#include <functional>
#include <memory>
#include <vector>

#include "core/Bitmap32.h"
#include "core/UString.h"

class TMainMenu;

class TMenuItem {
 public:
  TMenuItem(TMainMenu* owner, TMenuItem* parent, UString name, UString caption);
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;

  // Appends a child item (making this item a submenu) and returns it.
  TMenuItem* Add(UString name, UString caption);
  // Appends a separator line.
  TMenuItem* AddSeparator();

  const UString& Name() const { return FName; }
  const UString& Caption() const { return FCaption; }
  int Tag() const { return FTag; }
  bool Checked() const { return FChecked; }
  bool Enabled() const { return FEnabled; }
  // 0: a plain (or check) item. Otherwise a radio item: checking it unchecks every sibling with the
  // same group number.
  int RadioGroup() const { return FRadioGroup; }
  bool IsSeparator() const { return FSeparator; }
  // A check or radio item shows a check mark when checked; others never do.
  bool Checkable() const { return FCheckable || FRadioGroup != 0; }
  TMenuItem* Parent() const { return FParent; }
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return FItems; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Item(int i) const { return FItems[static_cast<size_t>(i)].get(); }
  // The picture shown beside the caption; nullptr for none.
  const std::shared_ptr<const TBitmap32>& Icon() const { return FIcon; }

  void SetCaption(UString caption);
  void SetTag(int tag) { FTag = tag; }
  void SetChecked(bool checked);
  void SetEnabled(bool enabled);
  void SetRadioGroup(int group) { FRadioGroup = group; }
  void SetCheckable(bool checkable) { FCheckable = checkable; }
  void SetIcon(std::shared_ptr<const TBitmap32> icon);

  // The item's click handler (a menu command); empty for submenus and separators.
  std::function<void(TMenuItem&)> OnClick;

 private:
  TMainMenu* FOwner;
  TMenuItem* FParent;
  UString FName;
  UString FCaption;
  int FTag = 0;
  bool FChecked = false;
  bool FEnabled = true;
  bool FCheckable = false;
  bool FSeparator = false;
  int FRadioGroup = 0;
  std::shared_ptr<const TBitmap32> FIcon;
  std::vector<std::unique_ptr<TMenuItem>> FItems;
};

class TMainMenu {
 public:
  TMainMenu();
  // The invisible root: its children are the menus of the menu bar, left to right.
  TMenuItem& Root() { return *FRoot; }
  const TMenuItem& Root() const { return *FRoot; }
  // The item of that name anywhere in the tree, or nullptr. Names compare exactly.
  TMenuItem* Find(UStringView name) const;
  // Calls every item in tree order (parents before children).
  void ForEach(const std::function<void(TMenuItem&)>& f) const;
  // Runs the item's click handler when it is enabled; false when there is no such item, it is
  // disabled or it has no handler.
  bool Click(UStringView name);
  bool Click(TMenuItem& item);

  // Called after any item's caption, check or enabled state changed.
  std::function<void(TMenuItem&)> OnChange;

 private:
  friend class TMenuItem;
  void Changed(TMenuItem& item) {
    if (OnChange) OnChange(item);
  }
  std::unique_ptr<TMenuItem> FRoot;
};
