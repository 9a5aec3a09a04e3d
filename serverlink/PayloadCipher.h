#pragma once
// Blowfish in ECB mode as the scanner client and its gateway use it: request payloads are
// padded with zero bytes to a multiple of 8 and enciphered; answer rows come back enciphered
// and Base64-encoded, padded with the shared fill character.
#include <optional>
#include <string>

class PayloadCipher
{
public:
    explicit PayloadCipher(const std::string &key);
    ~PayloadCipher();
    PayloadCipher(const PayloadCipher &) = delete;
    PayloadCipher &operator=(const PayloadCipher &) = delete;

    // Zero fill to the next multiple of 8 (none when the length already is one), then
    // each block enciphered.
    std::string encrypt(const std::string &plain) const;
    // Deciphers whole blocks; the length is kept.
    std::string decryptBlocks(const std::string &cipherText) const;
    // Base64 text of an answer element: decoded, deciphered, and every trailing fill
    // character removed. None when the text is not valid Base64 or not whole blocks.
    std::optional<std::string> decryptAnswer(const std::string &base64Text, char fill) const;
    // The same on the text itself, without copies: false (the text then holds nothing
    // useful) when it cannot be deciphered.
    bool decryptAnswerInPlace(std::string &text, char fill) const;

private:
    void decipherInPlace(char *data, size_t size) const;
    void decipherRange(char *data, size_t size) const;

    struct Schedule;
    Schedule *m_schedule;
};

// Base64 of the answers, decoded over its own text: blanks, tabs and line ends between the
// characters are skipped; "=" may only pad the end to a multiple of 4 characters; any other
// character fails. Without padding, a last incomplete group gives what its bits hold.
bool base64DecodeInPlace(std::string &text);
