#pragma once
// The scanner's own module and the main module of the program: the registered name,
// the company database's name and password, the scanner's columns of Config, its
// catalogue and document tables, and the library tables a scanner database does not keep.
#include "common/Value.h"
#include "data/Module.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TMurvexModule : public TModule
{
public:
    static constexpr const char *registeredName = "Murvex";
    static constexpr const char *databaseName = "Murvex";
    static constexpr int schemaVersion = 11;
    // Characters of a document's send id (Documentos.IdEnvio).
    static constexpr int sendIdLength = 24;
    // The largest document number the server's column holds (int(11)); no number is given
    // above it, since no send could store it.
    static constexpr int64_t highestDocumentNumber = 2147483647;

    TMurvexModule();

    TableList Tablas() override;
    void InitDB(TDataSource &source, int storedVersion) override;

    // A database made or rebuilt here numbers its documents from its own records alone; the
    // server may already hold those numbers for this user and scanner. The first successful
    // connection afterwards compares (numberingCheckPending) and raises the numbering above
    // the server's highest (raiseDocumentNumbering), then clears the mark.
    static bool numberingCheckPending(TDataSource &source);
    // Pending documents numbered since the rebuild and at or below `above` were never sent
    // from here (sending connects, and the first connection runs this first): they move above
    // every number, with their lines, in one transaction; documents kept through a rebuild
    // stay. New documents follow them. Raises what it cannot do.
    static void raiseDocumentNumbering(TDataSource &source, double above);
    // The number a document carries after the last raiseDocumentNumbering (or
    // moveToFreeNumber): a form holding one follows it after each connection.
    static int64_t currentDocumentNumber(int64_t number);

    // The send id of a pending document (Documentos.IdEnvio, data/SendId.h): the one it holds,
    // or one drawn and stored now when it holds none or one of an earlier version. The server
    // holds this document's uploads only under it. Raises when the document is not pending or
    // the id cannot be stored.
    static std::string documentSendId(TDataSource &source, int64_t number);
    // Draws and stores a new send id for the pending document, and answers it: called once the
    // server holds no copy under the one before, before the document is uploaded again.
    static std::string renewSendId(TDataSource &source, int64_t number);
    // Document numbers run from 1 to highestDocumentNumber. A place that holds numbers answers
    // the first number at or after the one it is asked that it does not hold (above
    // highestDocumentNumber when it holds every one up to there).
    using NumberPlace = std::function<int64_t(int64_t from)>;
    // The first number after `after` that every place has free; past `highest` the search
    // goes on from 1, so a number held near the end never stops the numbering. None when no
    // number is free.
    static std::optional<int64_t> nextFreeNumber(int64_t after, const std::vector<NumberPlace> &places,
                                                 int64_t highest = highestDocumentNumber);
    // The company database as a place: its pending documents and the sent copies it keeps.
    static int64_t firstLocallyFree(TDataSource &source, int64_t from);
    // Inserts a new pending document under the next number free here after the last one
    // given; answers it, or none (nothing inserted) when no number is free. Raises what it
    // cannot do.
    static std::optional<int64_t> insertDocument(TDataSource &source, const std::string &tipo, Date fecha,
                                                 const std::string &hora, const std::string &vendedor);
    // Moves a pending document with its lines, in one transaction, to the next number free
    // here and on the server (server: the server as a place) after the server's highest and
    // every local number; new documents follow it. Answers its new number; none, with nothing
    // changed, when no number is free. Raises what it cannot do (the server's errors too).
    static std::optional<int64_t> moveToFreeNumber(TDataSource &source, int64_t number, double serverHighest,
                                                   const NumberPlace &server);

    // The company database password comes from the installation's key file; a source
    // set here replaces it (tests use their own).
    static void setPasswordSource(std::function<std::string()> source);

protected:
    std::string password() const override;
};

// Registers the scanner module; the program's first call in main().
void MURVEXINIT();
