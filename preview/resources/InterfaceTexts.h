#pragma once
// The library's interface-text table: every caption, tooltip and message of its windows in ten
// languages. An entry is addressed by its string number (0..72) plus the language base.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace InterfaceTexts {

// Highest string number of the table.
constexpr int32_t kLastStringNumber = 72;

// The language bases, in the order of the table's columns: English, French, Spanish, German, Dutch,
// Italian, Danish, Portuguese, Hungarian, Turkish.
constexpr std::array<int32_t, 10> kLanguageBases = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000};

// The entry `id` (string number + language base) exactly as stored, surrounding spaces included;
// nothing when the table has no such entry.
std::optional<QString> entry(int64_t id);

// Every id the table holds, in ascending order.
std::vector<int32_t> ids();

// The module name under which the table is the library's string-table resource
// (platform::runtime::LoadResString(id, kModuleName)).
inline constexpr const char* kModuleName = "Preview";

// Registers the table as the library's string-table resource. Idempotent; the library does it when it
// is loaded.
void registerTable();

} // namespace InterfaceTexts
