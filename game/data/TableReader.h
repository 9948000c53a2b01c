#pragma once
// The one reader of the master-data text tables: a table is found by name,
// decoded (UTF-8, or UTF-16/32 after their byte-order marks; bad bytes
// become U+FFFD) and handed out a line or a row of comma-separated fields at
// a time. No quoting, no trimming, no header; the first empty line ends the
// table. The field conversions of the loaders are below.
#include <cstdint>
#include <memory>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"

namespace game
{
// Lines of decoded (UTF-8) text; a line ends at LF, CR or CR LF.
class TextLineReader
{
public:
    explicit TextLineReader(core::string text) : m_Text(static_cast<core::string&&>(text)) {}
    // False at the end of the text (nothing read).
    bool ReadLine(core::string& line);
    bool AtEnd() const { return m_Position >= m_Text.size(); }

private:
    core::string m_Text;
    size_t m_Position = 0;
};

// Bytes of a table to UTF-8 text: the byte-order mark picks the encoding
// (UTF-8 without one) and is dropped; malformed sequences become U+FFFD.
core::string DecodeTableText(const void* bytes, size_t size);

class TableReader
{
public:
    // A version line starts with this prefix; the rest is the version.
    static constexpr const char* kVersionPrefix = "#VER";
    // The folder the master tables name when they open a table (it shows in
    // the reader's error; tables are found by name).
    static constexpr const char* kMasterDataFolder = "MasterData";

    TableReader() = default;
    ~TableReader() { Close(); }
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // The table called `name` from the master data (the folder does not take
    // part: tables are found by name). False, with one error in the game
    // log naming folder and name, when there is none.
    bool Open(const char* folder, const char* name);
    // A table by its path under the master data.
    bool OpenResource(const char* path);
    // The table's bytes themselves (downloaded data, tests).
    bool OpenBytes(const void* bytes, size_t size);
    // Adopts a reader the caller has (no byte stream, so no version line);
    // with a header, the first line is consumed and must contain it.
    bool OpenReader(std::unique_ptr<TextLineReader> reader, const char* header);

    // The optional first line "<prefix><version>": true with the version;
    // else false, version 0, and the reader back at the first line. A bad
    // number raises the integer conversion's error.
    bool ReadVersionLine(int32_t& version);
    // The next row split at every comma; false (no fields) at the end, at an
    // empty line (consumed) or when closed.
    bool ReadRow(dynamic_array<core::string>& fields);
    // The next line unsplit; false at the end, at an empty line or closed.
    bool ReadLine(core::string& line);
    // Harmless when closed.
    void Close();
    bool IsOpen() const { return m_Reader != nullptr; }

private:
    bool ReadNonEmptyLine(core::string& line);

    std::unique_ptr<core::string> m_Stream; // the table's bytes
    std::unique_ptr<TextLineReader> m_Reader;
    core::string m_Line; // the row being split
};

// Field conversions. Errors raise the runtime's exceptions: FormatException
// for a malformed field, OverflowException for a value out of range,
// ArgumentException for an unknown enumeration name.
struct TableField
{
    // Column `index` of a row; a row too short raises
    // IndexOutOfRangeException instead of reading past its fields.
    static const core::string& Column(const dynamic_array<core::string>& fields, size_t index);
    // Optional white space around an optional sign and at least one digit.
    static int32_t ToInt32(const core::string& field);
    static int64_t ToInt64(const core::string& field);
    // An integer column; 1 is true, every other number false.
    static bool ToFlag(const core::string& field);
    // White space, sign, digits with a point, an exponent; no hexadecimal.
    static float ToFloat(const core::string& field);
    // The member's name, or its number.
    struct EnumName
    {
        const char* name;
        int32_t value;
    };
    static int32_t ToEnum(const core::string& field, const EnumName* names, size_t count);
};
} // namespace game
