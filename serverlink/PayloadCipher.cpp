#include "serverlink/PayloadCipher.h"

#include <QByteArray>

// The low-level Blowfish calls stay available in OpenSSL 3 without the legacy provider.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/crypto.h>

struct PayloadCipher::Schedule
{
    BF_KEY key;
};

PayloadCipher::PayloadCipher(const std::string &key) : m_schedule(new Schedule)
{
    BF_set_key(&m_schedule->key, int(key.size()), reinterpret_cast<const unsigned char *>(key.data()));
}

PayloadCipher::~PayloadCipher()
{
    OPENSSL_cleanse(&m_schedule->key, sizeof m_schedule->key);
    delete m_schedule;
}

std::string PayloadCipher::encrypt(const std::string &plain) const
{
    std::string out = plain;
    if (out.size() % BF_BLOCK)
        out.append(BF_BLOCK - out.size() % BF_BLOCK, '\0');
    for (size_t at = 0; at < out.size(); at += BF_BLOCK) {
        auto *block = reinterpret_cast<unsigned char *>(out.data() + at);
        BF_ecb_encrypt(block, block, &m_schedule->key, BF_ENCRYPT);
    }
    return out;
}

std::string PayloadCipher::decryptBlocks(const std::string &cipherText) const
{
    std::string out = cipherText;
    for (size_t at = 0; at + BF_BLOCK <= out.size(); at += BF_BLOCK) {
        auto *block = reinterpret_cast<unsigned char *>(out.data() + at);
        BF_ecb_encrypt(block, block, &m_schedule->key, BF_DECRYPT);
    }
    return out;
}

std::optional<std::string> PayloadCipher::decryptAnswer(const std::string &base64Text, char fill) const
{
    QByteArray text;
    for (char c : base64Text)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t')
            text += c;
    auto decoded = QByteArray::fromBase64Encoding(text,
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || decoded.decoded.size() % BF_BLOCK)
        return std::nullopt;
    std::string plain = decryptBlocks(decoded.decoded.toStdString());
    while (!plain.empty() && plain.back() == fill)
        plain.pop_back();
    return plain;
}
