#pragma once
// Helpers of the planner's pages: the temporary page files, reading a posted form, checking an amount,
// the link script of a profile box, and escaping values for a page.
#include <QString>

namespace modMain {

// The per-user folder of the rendered pages: "kestranepro" in $XDG_RUNTIME_DIR, or in the user's cache
// folder ($XDG_CACHE_HOME, else ~/.cache) when there is no runtime folder or it takes no new folder.
// The program folder of an installed planner is read-only, so the pages cannot live beside the
// templates. The folder is created when it is missing; "" when neither can be made.
QString pageFolder();

// Creates the next temporary page file, empty, in the page folder and returns its full path: "fw", a
// unique hexadecimal number of up to four digits and ".tmp". Error 75 when no file can be created,
// with a description for the user that names the folder.
QString newTempFileName();

// The decoded value of one field of a posted form ("" when the field is not posted). The field is
// found by the expression "([\?&])*" + fieldName + "=([^&]*)", ignoring case; "+" reads as a space and
// "%" with two hexadecimal digits as the character of that code in the system code page. A decoded
// "%" is not decoded again; a "%" without two hexadecimal digits stays as it is.
QString getFormValue(const QString& postedText, const QString& fieldName);

// Trims `text` in place. A valid amount is a number in the user's locale, not negative, with at most
// two decimals; it is rewritten in the format "0.00" and the result is true. Otherwise false, and the
// text stays trimmed but unchanged.
bool checkAmount(QString& text);

// "<script language=javascript>makeLink('caption', 'page', 100);</script>"
QString makeLinkScript(const QString& caption, const QString& page);

// The text as it is to appear in a page, in an element or inside a quoted attribute: the markup
// characters and both quotes as entities, and every character that the page's code page (Windows-1252)
// cannot hold as a numeric character reference, so that it survives the page file.
QString htmlEscape(const QString& text);

// The runtime's Trim: leading and trailing spaces removed.
QString Trim(const QString& text);

} // namespace modMain
