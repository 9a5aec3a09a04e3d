#pragma once
// Windows-1252 text written as it reads in the (UTF-8) sources: "Versión"_ansi is
// converted while compiling and holds the same bytes as "Versi\xF3n". A character the
// code page lacks, or bytes that are not UTF-8, stop the build. U'ñ'_ansi gives one char.
#include <cstddef>

namespace ansi_literal {

template <std::size_t N>
struct Utf8Text {
    char bytes[N]{};
    consteval Utf8Text(const char (&text)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = text[i];
    }
};

template <std::size_t N>
struct AnsiText {
    char bytes[N]{};
};

// Code points of 0x80..0x9F; the five bytes without a character hold 0.
inline constexpr char32_t highBytes[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Reached only by a faulty literal; being no constexpr function, the call fails the
// build with its name in the compiler's message.
void characterNotInWindows1252();
void textIsNotUtf8();

constexpr char toAnsi(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return char(codePoint);
    for (int i = 0; i < 32; ++i)
        if (highBytes[i] != 0 && highBytes[i] == codePoint)
            return char(0x80 + i);
    characterNotInWindows1252();
    return '?';
}

// Decodes the UTF-8 sequence at bytes[i] (size bytes in all) into codePoint; returns its length.
constexpr std::size_t decode(const char *bytes, std::size_t size, std::size_t i, char32_t &codePoint)
{
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0 || i + length > size) {
        textIsNotUtf8();
        return 1;
    }
    codePoint = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80)
            textIsNotUtf8();
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if ((length == 2 && codePoint < 0x80) || (length == 3 && codePoint < 0x800))
        textIsNotUtf8();
    return length;
}

template <std::size_t N>
constexpr std::size_t ansiSize(const Utf8Text<N> &text)
{
    std::size_t size = 0;
    char32_t codePoint = 0;
    for (std::size_t i = 0; i < N - 1; ++size)
        i += decode(text.bytes, N - 1, i, codePoint);
    return size + 1;
}

template <std::size_t M, std::size_t N>
constexpr AnsiText<M> convert(const Utf8Text<N> &text)
{
    AnsiText<M> out;
    char32_t codePoint = 0;
    for (std::size_t i = 0, o = 0; i < N - 1; ++o) {
        i += decode(text.bytes, N - 1, i, codePoint);
        out.bytes[o] = toAnsi(codePoint);
    }
    return out;
}

template <Utf8Text text>
struct Converted {
    static constexpr AnsiText<ansiSize(text)> value = convert<ansiSize(text)>(text);
};

}

// The result is an array like a plain literal, so it decays, concatenates and sizes as one.
template <ansi_literal::Utf8Text text>
consteval const auto &operator""_ansi()
{
    return ansi_literal::Converted<text>::value.bytes;
}

consteval char operator""_ansi(char32_t codePoint)
{
    return ansi_literal::toAnsi(codePoint);
}
