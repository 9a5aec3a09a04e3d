#pragma once
// A compound index file read only: the tag directory and, for one tag, the record
// numbers in key order, found by walking the tag's B-tree down to its leaves and the
// leaves from left to right. Node offsets, key counts, key lengths and the packed leaf
// entries are all checked; a node met twice is a cycle. A damaged file raises the
// file's error; nothing is ever read outside it.
#include "grid/core/BoundedFile.h"

#include <cstdint>
#include <string>
#include <vector>

class CdxIndex
{
public:
    explicit CdxIndex(const std::string &fileName);

    // The tag names in the directory's order (upper case, as stored).
    const std::vector<std::string> &Tags() const { return m_tagNames; }
    // The record numbers of a tag (compared without regard to case) in key order
    // (backwards for a descending tag);
    // maxRecord bounds every record number and the number of keys.
    std::vector<uint32_t> Order(const std::string &tag, uint32_t maxRecord);

private:
    struct TagTree
    {
        uint32_t root = 0;
        uint32_t keyLength = 0;
        bool descending = false;  // the tree is kept ascending and read backwards
    };
    struct Entry
    {
        std::string key;
        uint32_t value = 0;  // record number, or the child's offset in an inner node
    };

    BoundedFile m_file;
    std::vector<std::string> m_tagNames;
    std::vector<uint32_t> m_tagOffsets;

    TagTree readTagHeader(uint64_t offset);
    std::vector<Entry> walk(const TagTree &tree, size_t limit);
    void readNode(uint32_t offset, uint32_t keyLength, bool &leaf, std::vector<Entry> &entries,
                  uint32_t &rightSibling);
};
