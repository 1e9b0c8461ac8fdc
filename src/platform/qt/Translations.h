#pragma once
// Qt's own texts (the standard buttons of the question boxes, "キャンセル", "はい", "いいえ") in
// the user's language: the qtbase translations of the system locale, from Qt's translations folder.
class QCoreApplication;

// Installs the translator on app when the translations for the locale are there; false otherwise
// (Qt's English texts stay).
bool InstallQtTranslations(QCoreApplication& app);
