#pragma once
// The system's two single-byte code pages: ANSI (Windows-1252) and OEM (437), to and from QString.
//
// Every byte decodes to exactly one UTF-16 unit and every unit encodes to exactly one byte, so a text's
// length in bytes equals its length in characters (fixed-width file fields keep their width). A unit
// without a single-byte form, such as a CJK character or either half of a surrogate pair, encodes as
// "?". Windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D unassigned; they decode to the C1 control
// characters of the same number (U+0081 ...) and encode back, so every byte survives a round trip.
// Bytes 0x00-0x7F are ASCII in both code pages.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform::runtime {

QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);
QByteArray toOem(const QString& text);
QString fromOem(const QByteArray& bytes);

// One character: its byte (or '?'), and the character of a byte.
char ansiByte(QChar ch);
QChar ansiChar(uint8_t byte);
char oemByte(QChar ch);
QChar oemChar(uint8_t byte);

// The runtime's character functions. Asc gives the ANSI code (0..255) of the first character, AscW
// its UTF-16 unit as a signed 16-bit number (units from 0x8000 are negative); an empty text is error
// 5 for both. Chr(n) is the character of ANSI code n, n outside 0..255 is error 5; ChrW(n) takes
// -32768..65535 (negative n stand for n + 65536), anything else is error 5.
int16_t Asc(const QString& text);
int16_t AscW(const QString& text);
QString Chr(int32_t code);
QString ChrW(int32_t code);

} // namespace platform::runtime
