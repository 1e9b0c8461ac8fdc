#pragma once
// The window's keys and wheel for the player's features: the mouse wheel, F11, Alt+Enter, Esc,
// Page Up and Page Down of the picture widget go to the shell (FormMouseWheel, FormKeyDown with
// the key codes of PlayerFeatures.h) and no further, so that they never reach the story as
// characters. All other keys keep their way.
class QWidget;
class TQtMainWindow;

void InstallPlayerInput(TQtMainWindow* window, QWidget* picture);
