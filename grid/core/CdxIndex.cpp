/*
 * Reads the tag directory of a compound index file and lists a tag's record numbers in key order.
 * The tag header at offset 0 is the directory itself: its leaves give each tag's name and header
 * offset. Order finds a tag by name, ignoring case, and walks its tree. walk goes down to the
 * leftmost leaf and then follows right-sibling links. It checks for depth, cycles and key counts,
 * so a damaged file raises the Damaged error instead of looping or returning garbage.
 */
#include "grid/core/CdxIndex.h"

#include "common/AnsiLiteral.h"

#include <algorithm>
#include <set>
#include <strings.h>

namespace {

constexpr uint32_t nodeSize = 512;
constexpr uint32_t tagHeaderSize = 1024;
constexpr uint32_t maxKeyLength = 240;
constexpr uint32_t noNode = 0xFFFFFFFFu;
constexpr int maxDepth = 32;
constexpr uint16_t rootNode = 1, leafNode = 2;

// The name ends at the first zero byte; trailing blanks are removed.
std::string trimTag(const std::string &key)
{
    std::string name = key.substr(0, key.find('\0'));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

}  // namespace

CdxIndex::CdxIndex(const std::string &fileName) : m_file(fileName)
{
    const TagTree directory = readTagHeader(0);
    // Each tag takes at least its header; a directory with more keys is damaged.
    const size_t limit = size_t(m_file.size() / tagHeaderSize) + 1;
    for (const Entry &entry : walk(directory, limit)) {
        m_tagNames.push_back(trimTag(entry.key));
        m_tagOffsets.push_back(entry.value);
    }
}

CdxIndex::TagTree CdxIndex::readTagHeader(uint64_t offset)
{
    const std::string header = m_file.read(offset, tagHeaderSize, "cabecera de etiqueta");
    TagTree tree;
    tree.root = littleEndian32(header, 0);
    tree.keyLength = littleEndian16(header, 12);
    // Bytes 0, 12 and 502 of the header hold the root offset, the key length and the descending
    // flag.
    tree.descending = littleEndian16(header, 502) == 1;
    if (tree.keyLength == 0 || tree.keyLength > maxKeyLength)
        m_file.damaged("longitud de clave " + std::to_string(tree.keyLength));
    return tree;
}

std::vector<uint32_t> CdxIndex::Order(const std::string &tag, uint32_t maxRecord)
{
    for (size_t i = 0; i < m_tagNames.size(); ++i) {
        if (strcasecmp(m_tagNames[i].c_str(), tag.c_str()) != 0)
            continue;
        const TagTree tree = readTagHeader(m_tagOffsets[i]);
        std::vector<uint32_t> records;
        // The tree may hold at most maxRecord keys, and every record number must lie between 1 and
        // maxRecord.
        for (const Entry &entry : walk(tree, maxRecord)) {
            if (entry.value < 1 || entry.value > maxRecord)
                m_file.damaged("número de registro "_ansi + std::to_string(entry.value) + " fuera de la tabla");
            records.push_back(entry.value);
        }
        if (tree.descending)
            std::reverse(records.begin(), records.end());
        return records;
    }
    m_file.damaged("no tiene la etiqueta " + tag);
}

// Down the leftmost branch to the first leaf, then along the leaves to the right.
std::vector<CdxIndex::Entry> CdxIndex::walk(const TagTree &tree, size_t limit)
{
    std::set<uint32_t> seen;
    std::vector<Entry> entries;
    bool leaf = false;
    uint32_t right = noNode;
    uint32_t node = tree.root;
    for (int depth = 0;; ++depth) {
        if (depth > maxDepth)
            m_file.damaged("árbol del índice demasiado profundo"_ansi);
        // A node seen before means the links form a loop.
        if (!seen.insert(node).second)
            m_file.damaged("el árbol del índice forma un ciclo"_ansi);
        std::vector<Entry> nodeEntries;
        readNode(node, tree.keyLength, leaf, nodeEntries, right);
        if (leaf) {
            entries = std::move(nodeEntries);
            break;
        }
        if (nodeEntries.empty())
            m_file.damaged("nodo interior vacío"_ansi);
        // Interior entries hold child node offsets; the first one leads to the leftmost leaf.
        node = nodeEntries.front().value;
    }
    while (right != noNode) {
        if (!seen.insert(right).second)
            m_file.damaged("las hojas del índice forman un ciclo"_ansi);
        std::vector<Entry> nodeEntries;
        // right is both the node read and the sibling link it returns, which moves the walk one
        // leaf to the right.
        readNode(right, tree.keyLength, leaf, nodeEntries, right);
        if (!leaf)
            m_file.damaged("una hoja enlaza con un nodo interior");
        entries.insert(entries.end(), nodeEntries.begin(), nodeEntries.end());
        // Checking inside the loop stops a long chain of leaves before it grows without bound.
        if (entries.size() > limit)
            m_file.damaged("más claves que registros"_ansi);
    }
    if (entries.size() > limit)
        m_file.damaged("más claves que registros"_ansi);
    return entries;
}

void CdxIndex::readNode(uint32_t offset, uint32_t keyLength, bool &leaf, std::vector<Entry> &entries,
                        uint32_t &rightSibling)
{
    // Every node lies on a 512-byte boundary.
    if (offset % nodeSize != 0)
        m_file.damaged("nodo fuera de su sitio");
    const std::string node = m_file.read(offset, nodeSize, "nodo del índice"_ansi);
    const uint16_t attributes = littleEndian16(node, 0);
    const uint32_t count = littleEndian16(node, 2);
    rightSibling = littleEndian32(node, 8);
    leaf = (attributes & leafNode) != 0;
    // Only the root and leaf bits may be set.
    if (attributes > (rootNode | leafNode))
        m_file.damaged("atributos de nodo desconocidos");

    if (!leaf) {
        // An interior entry is the key followed by 8 bytes, after a 12-byte node header. For
        // example, with a key length of 10, at most 27 entries fit.
        if (count * (keyLength + 8) > nodeSize - 12)
            m_file.damaged("demasiadas claves en un nodo interior");
        for (uint32_t i = 0; i < count; ++i) {
            const size_t at = 12 + size_t(i) * (keyLength + 8);
            // The child offset is the big-endian value in the last 4 of the 8 bytes.
            entries.push_back({node.substr(at, keyLength), bigEndian32(node, at + keyLength + 4)});
        }
        return;
    }

    const uint32_t recordMask = littleEndian32(node, 14);
    const unsigned duplicateMask = uint8_t(node[18]);
    const unsigned trailingMask = uint8_t(node[19]);
    const unsigned recordBits = uint8_t(node[20]);
    const unsigned duplicateBits = uint8_t(node[21]);
    const unsigned trailingBits = uint8_t(node[22]);
    const unsigned entryBytes = uint8_t(node[23]);
    if (entryBytes < 1 || entryBytes > 8 || recordBits < 1 || recordBits > 32 || duplicateBits > 8 ||
        trailingBits > 8 || recordBits + duplicateBits + trailingBits > entryBytes * 8)
        m_file.damaged("hoja con entradas mal definidas");
    auto maskOf = [](unsigned bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; };
    // Each mask must equal its bit count's mask; for example, 12 record bits need a mask of 0xFFF.
    if (recordMask != maskOf(recordBits) || duplicateMask != maskOf(duplicateBits) ||
        trailingMask != maskOf(trailingBits))
        m_file.damaged("máscaras de hoja incoherentes"_ansi);
    if (24 + uint64_t(count) * entryBytes > nodeSize)
        m_file.damaged("demasiadas claves en una hoja");

    // Keys are packed from the end of the node backwards, each without the bytes it
    // shares with the key before it and without its trailing blanks.
    size_t keyEnd = nodeSize;
    const size_t entriesEnd = 24 + size_t(count) * entryBytes;
    std::string previous;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t packed = 0;
        for (unsigned b = 0; b < entryBytes; ++b)
            packed |= uint64_t(uint8_t(node[24 + size_t(i) * entryBytes + b])) << (8 * b);
        const uint32_t record = uint32_t(packed & recordMask);
        const uint32_t duplicates = uint32_t((packed >> recordBits) & duplicateMask);
        // For example, with 16 record bits, 4 duplicate bits and 4 trailing bits, packed 0x210007
        // gives record 7, 1 byte shared and 2 trailing blanks.
        const uint32_t trailing = uint32_t((packed >> (recordBits + duplicateBits)) & trailingMask);
        if (duplicates + trailing > keyLength || duplicates > previous.size())
            m_file.damaged("clave comprimida incoherente");
        const size_t stored = keyLength - duplicates - trailing;
        // A key that would reach back into the entry table overlaps it.
        if (stored > keyEnd - entriesEnd)
            m_file.damaged("claves de una hoja solapadas");
        keyEnd -= stored;
        // With a key length of 10, 1 shared byte and 2 blanks, 7 bytes come from the node.
        std::string key = previous.substr(0, duplicates) + node.substr(keyEnd, stored) + std::string(trailing, ' ');
        entries.push_back({key, record});
        previous = std::move(key);
    }
}
