#pragma once
// A full disk while a database file is written: the engine's word for it, the room a folder's
// file system has left, and a quiet block that lets a full disk through. A build that meets a
// full disk stops there and changes nothing, rather than counting rows as lost or taking the
// half-written copy for a damaged one.
#include "common/ErrorObject.h"

#include <cstdint>
#include <functional>
#include <string>

class TDataSource;

// Whether an error is the engine's word for a full disk (SQLITE_FULL).
bool isDiskFull(const ErrorObject &error);
// The error a write raises when the disk is full, for an operation that found it so.
ErrorObject diskFullError(const std::string &operation);
// Whether any error the data source has met so far, a quiet one too, was a full disk.
bool metDiskFull(const TDataSource &source);

// The bytes a writer that is not the administrator may still add on the file system of the
// folder; -1 when the system does not say.
int64_t freeBytes(const std::string &folder);

// A quiet block (silentBlock) whose full disk is raised again: the row it loses is not
// damage, and the copy it belongs to must end there.
bool silentUnlessDiskFull(const std::function<void()> &body);
