#pragma once
// A test table written for each test: DBF and FPT by python3-dbf, the CDX by the
// tests' own index writer, in a fresh folder. layout gives the index's node offsets.
#include "TempDir.h"

#include <QJsonObject>
#include <string>
#include <vector>

struct TableFixture
{
    TableFixture(int records, int seed, int deleteEvery);

    TempDir folder;
    std::string dbf, fpt, cdx;
    QJsonObject layout;  // tag name -> {header, root, leaves[], inner[]}; "" the directory

    // The record numbers of a tag in key order as the independent reader reads them.
    std::vector<uint32_t> independentOrder(const std::string &tag) const;
};

// The bytes of a file, and writing them back.
std::string fileBytes(const std::string &path);
void writeBytes(const std::string &path, const std::string &bytes);
