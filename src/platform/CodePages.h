#pragma once
// Single-byte code pages: Windows-1252 (the "ANSI" page) and code page 437
// (the "OEM" page of DOS strings).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>

namespace vela {

QString AnsiToString(const QByteArray& bytes);
// Decodes into out, reusing its buffer (no allocation when it is large
// enough and not shared).
void AnsiToString(std::span<const uint8_t> bytes, QString& out);
QByteArray StringToAnsi(const QString& text);  // unmappable characters become '?'
QString OemToString(const QByteArray& bytes);
QByteArray StringToOem(const QString& text);  // unmappable characters become '?'

}  // namespace vela
