#pragma once
// The script language's syntax below the line: command words, condition items and the comparison
// of two numbers under an operator word. Free functions without state.
#include "core/StringList.h"
#include "core/UString.h"

// Empties words and fills it with the words of text, cut at "/". Each word loses its leading and
// trailing ASCII spaces (U+0020 only) and keeps inner ones; "//" gives an empty word between, a
// leading "/" an empty first word; a trailing "/" adds nothing; an all-space text gives no words.
void SplitCommand(UStringView text, TStringList& words);

// The twelve operator characters of conditions: + - > < = ＝ ≧ ≦ ＞ ＜ ! ≠
bool IsConditionOperator(char16_t c);

// Empties items and fills it with operands and operators. A run of operator characters (spaces
// between them allowed) is one item, so "5 >= 3" gives "5", ">=", "3"; "-7" gives "-", "7".
void SplitCondition(UStringView text, TStringList& items);

// left op right, op compared exactly: = == ＝, != =! <> ≠, > ＞, < ＜, >= ≧, <= ≦; any other op
// gives false.
bool CompareValues(UStringView op, int left, int right);
