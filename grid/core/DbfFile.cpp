/*
 * Reads a DBF table straight from disk. The constructor parses the 32-byte header and the field
 * descriptors, checks the lengths against the file, and opens the memo file when a memo-type field
 * exists. ReadRecord loads one record into a buffer. Field slices that buffer at the offsets
 * computed here and converts each slice by its field type. DeletionMarks reads every record in 64
 * KiB chunks and leaves that buffer alone.
 */
#include "grid/core/DbfFile.h"

#include "common/AnsiLiteral.h"
#include "common/TextProcs.h"
#include "grid/core/FptFile.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t descriptorSize = 32;
constexpr size_t scanChunk = 1 << 16;

// Blank text is 0, and text that strtod cannot read to its end, such as "12a", is also 0, so a bad
// number yields 0 rather than an error.
Value numberField(const std::string &raw)
{
    const std::string text = ALLTRIM(raw);
    if (text.empty())
        return Value(0.0);
    char *end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    return Value(end && *end == '\0' ? number : 0.0);
}

// YYYYMMDD to a day number; blanks or nonsense give the empty date.
Value dateField(const std::string &raw)
{
    // Only exactly eight digits are parsed; blanks, partial dates and letters all give the empty
    // date before stoi runs.
    if (raw.size() != 8 || !std::all_of(raw.begin(), raw.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Value(Date());
    const int year = std::stoi(raw.substr(0, 4));
    const int month = std::stoi(raw.substr(4, 2));
    const int day = std::stoi(raw.substr(6, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return Value(Date());
    // Days from the civil date (proleptic Gregorian), then from 1899-12-30.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Months are counted from March, so the leap day falls at the end of the counted year.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080; 4·146097+135080−719468 = 0, so
    // the stored day is 25569.
    const int64_t daysFromEpoch1970 = int64_t(era) * 146097 + doe - 719468;
    return Value(Date{daysFromEpoch1970 + 25569});
}

}  // namespace

DbfFile::DbfFile(const std::string &fileName, const std::string &memoFileName) : m_file(fileName)
{
    // The record count is the 32-bit value at byte 4; the header and record lengths are the 16-bit
    // values at bytes 8 and 10, all little-endian.
    const std::string header = m_file.read(0, descriptorSize, "cabecera de la tabla");
    m_records = long(littleEndian32(header, 4));
    m_headerLength = littleEndian16(header, 8);
    m_recordLength = littleEndian16(header, 10);
    // The header needs the 32-byte block plus at least one terminator byte; a record needs its
    // deletion byte plus at least one data byte.
    if (m_headerLength < descriptorSize + 1 || m_recordLength < 2)
        m_file.damaged("cabecera incoherente");
    const std::string descriptors =
        m_file.read(descriptorSize, m_headerLength - descriptorSize, "descripción de los campos"_ansi);
    uint32_t offset = 1;  // after the deletion mark
    bool hasMemo = false;
    // Descriptors end at the 0x0D byte or when less than a whole 32-byte descriptor is left.
    for (size_t at = 0; at + descriptorSize <= descriptors.size() && descriptors[at] != '\x0D';
         at += descriptorSize) {
        FieldInfo field;
        const std::string rawName = descriptors.substr(at, 11);
        // The name is the 11 bytes up to the first NUL, so a name that fills all 11 bytes is kept
        // whole.
        field.name = rawName.substr(0, rawName.find('\0'));
        field.type = descriptors[at + 11];
        field.length = uint8_t(descriptors[at + 16]);
        field.decimals = uint8_t(descriptors[at + 17]);
        if (field.name.empty() || field.length == 0)
            m_file.damaged("campo sin nombre o sin longitud");
        if (field.type == 'M' || field.type == 'G' || field.type == 'P')
            hasMemo = true;
        // Fields of lengths 10 and 8 get offsets 1 and 11, and offset ends at 19, which must not
        // exceed the record length.
        m_offsets.push_back(int(offset));
        offset += uint32_t(field.length);
        m_fields.push_back(field);
    }
    if (m_fields.empty())
        m_file.damaged("la tabla no tiene campos");
    if (offset > m_recordLength)
        m_file.damaged("los campos no caben en el registro");
    // A truncated file loses records, never reads past its end.
    const uint64_t room = m_file.size() > m_headerLength ? m_file.size() - m_headerLength : 0;
    if (uint64_t(m_records) * m_recordLength > room)
        m_file.damaged("faltan registros al final");
    // Without a memo file name, memo fields read as empty text in Field.
    if (hasMemo && !memoFileName.empty())
        m_memo = std::make_unique<FptFile>(memoFileName);
}

DbfFile::~DbfFile() = default;

void DbfFile::ReadRecord(long record)
{
    if (record < 1 || record > m_records)
        m_file.damaged("registro " + std::to_string(record) + " inexistente");
    // Record r lies at header + (r−1)·length; with a header of 97 and records of 20, record 3
    // starts at byte 137.
    m_buffer = m_file.read(m_headerLength + uint64_t(record - 1) * m_recordLength, m_recordLength, "registro");
    m_current = record;
    ++m_reads;
}

bool DbfFile::Deleted() const
{
    // Before any record is read, the buffer is empty and no record counts as deleted.
    return !m_buffer.empty() && m_buffer[0] == '*';
}

std::vector<bool> DbfFile::DeletionMarks()
{
    std::vector<bool> marks(size_t(m_records), false);
    // With 100-byte records, 655 records fit in each 65536-byte read; a record longer than the
    // chunk is still read one at a time.
    const long perChunk = std::max<long>(1, long(scanChunk / m_recordLength));
    for (long first = 0; first < m_records; first += perChunk) {
        const long count = std::min(perChunk, m_records - first);
        const std::string chunk =
            m_file.read(m_headerLength + uint64_t(first) * m_recordLength, uint64_t(count) * m_recordLength, "registros");
        for (long i = 0; i < count; ++i)
            marks[size_t(first + i)] = chunk[size_t(i) * m_recordLength] == '*';
    }
    return marks;
}

Value DbfFile::Field(int field)
{
    // A field number out of range, or no record read yet, gives a nil value.
    if (field < 1 || field > int(m_fields.size()) || m_buffer.empty())
        return {};
    const FieldInfo &info = m_fields[size_t(field - 1)];
    const std::string raw = m_buffer.substr(size_t(m_offsets[size_t(field - 1)]), size_t(info.length));
    switch (info.type) {
    case 'C':
        return Value(raw);
    case 'N':
    case 'F':
        return numberField(raw);
    case 'D':
        return dateField(raw);
    case 'L':
        // Only T, t, Y or y count as true; a blank or any other byte is false.
        return Value(raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y');
    case 'I':
        // A 4-byte field is a signed little-endian integer; any other length gives nil.
        return raw.size() == 4 ? Value(double(int32_t(littleEndian32(raw, 0)))) : Value();
    case 'M':
    case 'G':
    case 'P': {
        if (!m_memo)
            return Value(std::string());
        uint32_t block = 0;
        // The memo pointer is either a 4-byte binary block number or text digits. Text that is
        // blank, non-numeric or longer than 9 digits leaves block 0, which is the empty memo. Nine
        // digits always fit in 32 bits.
        if (raw.size() == 4) {
            block = littleEndian32(raw, 0);
        } else {
            const std::string digits = ALLTRIM(raw);
            if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                digits.size() <= 9)
                block = uint32_t(std::stoul(digits));
        }
        return Value(m_memo->Memo(block));
    }
    default:
        return Value(raw);
    }
}
