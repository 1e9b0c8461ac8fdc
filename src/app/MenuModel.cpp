#include "app/MenuModel.h"

TMenuItem::TMenuItem(TMainMenu* owner, TMenuItem* parent, UString name, UString caption)
    : FOwner(owner), FParent(parent), FName(std::move(name)), FCaption(std::move(caption)) {}

TMenuItem* TMenuItem::Add(UString name, UString caption) {
  FItems.push_back(std::make_unique<TMenuItem>(FOwner, this, std::move(name), std::move(caption)));
  return FItems.back().get();
}

TMenuItem* TMenuItem::AddSeparator() {
  TMenuItem* item = Add(u"", u"-");
  item->FSeparator = true;
  return item;
}

void TMenuItem::SetCaption(UString caption) {
  if (caption == FCaption) return;
  FCaption = std::move(caption);
  FOwner->Changed(*this);
}

void TMenuItem::SetChecked(bool checked) {
  if (checked && FRadioGroup != 0 && FParent) {
    for (auto& sibling : FParent->FItems) {
      if (sibling.get() != this && sibling->FRadioGroup == FRadioGroup && sibling->FChecked) {
        sibling->FChecked = false;
        FOwner->Changed(*sibling);
      }
    }
  }
  if (checked == FChecked) return;
  FChecked = checked;
  FOwner->Changed(*this);
}

void TMenuItem::SetIcon(std::shared_ptr<const TBitmap32> icon) {
  if (icon == FIcon) return;
  FIcon = std::move(icon);
  FOwner->Changed(*this);
}

void TMenuItem::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  FOwner->Changed(*this);
}

TMainMenu::TMainMenu() : FRoot(std::make_unique<TMenuItem>(this, nullptr, u"MainMenu", u"")) {}

namespace {
void Walk(TMenuItem& item, const std::function<void(TMenuItem&)>& f) {
  f(item);
  for (auto& child : item.Items()) Walk(*child, f);
}
}  // namespace

void TMainMenu::ForEach(const std::function<void(TMenuItem&)>& f) const {
  for (auto& child : FRoot->Items()) Walk(*child, f);
}

TMenuItem* TMainMenu::Find(UStringView name) const {
  TMenuItem* found = nullptr;
  if (name.empty()) return nullptr;
  ForEach([&](TMenuItem& item) {
    if (!found && item.Name() == name) found = &item;
  });
  return found;
}

bool TMainMenu::Click(UStringView name) {
  TMenuItem* item = Find(name);
  return item && Click(*item);
}

bool TMainMenu::Click(TMenuItem& item) {
  // A disabled item, or one inside a disabled menu, cannot be chosen.
  for (TMenuItem* p = &item; p && p != FRoot.get(); p = p->Parent())
    if (!p->Enabled()) return false;
  if (!item.OnClick) return false;
  item.OnClick(item);
  return true;
}
