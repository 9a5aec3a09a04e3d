#pragma once
// Removes secrets from text before it is written to an error file or sent in a report:
// the installation's key values, "name=value" assignments of passwords and keys, and
// long runs of hexadecimal digits (password digests and keys written in hex).
// Texts are Windows-1252.
#include <functional>
#include <string>
#include <vector>

inline constexpr const char *redactedMark = "********";

// The secret values to look for; without a source, the values of the installation's key
// file. Asked on every redaction, so keys written after start-up are found too. Values shorter than four characters are
// ignored (they would blank ordinary words).
void setSecretSource(std::function<std::vector<std::string>()> source);
void addSecret(std::string value);

std::string redactSecrets(const std::string &text);
