#pragma once
// What a change committed on the server store says to the other clerks' programs: the text of
// its notification. The server's trigger writes it (OrderStore::serverNoticeStatements), the
// programs read it back into the change their store reports.
//
// One statement's change is a compact JSON object, keys in this order:
//     {"b":["A1","C3"],"f":66,"i":[17,18]}
// b: the bins of the rows before and after (each once, ascending by code point), f: the fields
// written (StoreChange::fields), i: the record ids (ascending). A change the text cannot name
// (too many rows, the table emptied at once) is "*"; so is the empty text an older trigger
// sends, and any text that cannot be read: each stands for "anything may have changed".

#include "binview/map/orderstore.h"

#include <QString>

namespace binview {

// A notification's text must stay below this many bytes (the server refuses longer ones).
inline constexpr int kNoticeLimit = 8000;
// The trigger names the rows of a statement that changed at most this many; more say everything.
inline constexpr int kNoticeMaxRows = 1000;
inline const QString kEverythingNotice = QStringLiteral("*");

// The text for change, as the trigger writes it: "*" when change says everything or the text
// would reach kNoticeLimit bytes.
QString encodeServerChange(const StoreChange &change);
// The change a notification's text names; everything for "*", an empty or unreadable text.
StoreChange decodeServerChange(const QString &text);

} // namespace binview
