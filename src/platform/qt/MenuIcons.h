#pragma once
// The menu items' icons in the window's menus (the pictures beside the save slots): the model's
// icon bitmap becomes the action's icon, and the save and load menus draw their icons large enough
// to tell one scene from another.
class QAction;
class QMenu;
class TMenuItem;

constexpr int kSlotIconSize = 64;  // pixels; the 160 x 120 pictures are shown at 64 x 48

// For a menu of the menu bar, before its items are added.
void PrepareMenu(QMenu* menu, const TMenuItem& item);
// Gives the action the item's icon, or none (only when it changed).
void SyncMenuIcon(QAction* action, const TMenuItem& item);
