#pragma once
// TN.UploadFile's reading: the file's bytes become codes, sent in pieces of at most
// 512. Raw ("R") and ASCII ("A") take every byte (line breaks included) as its code;
// HEX, Decimal and Binary read tokens between separators (blank, tab, CR, LF): a group
// that is exactly one token gives its code (a special character's written form its
// special code), any other group gives nothing.
#include "core/sequence.h"

#include <QtGlobal>

#include <array>
#include <functional>

class UploadChunker {
public:
    static constexpr int kChunkCodes = 512;
    static constexpr int kRaw = -1;

    using Emit = std::function<void(const ClSequence& chunk)>;

    // mode: kRaw or a representation (REPR_ASCII .. REPR_BINARY).
    explicit UploadChunker(int mode);

    // Reads the bytes; each full piece goes to the sink.
    void feed(const char* data, qsizetype size, const Emit& sink);
    // The end of the file: a group that ends there, and the last, shorter piece.
    void finish(const Emit& sink);

    // Codes waiting for the next piece.
    int pending() const { return m_width == 0 ? m_rawCount : m_chunk.size(); }

private:
    void append(int code, const Emit& sink);
    void endToken(const Emit& sink);
    void emitRaw(const Emit& sink);

    int m_mode;
    int m_width = 0;
    ClSequence m_chunk;
    // Raw and ASCII: the bytes of the next piece, taken into m_chunk at once.
    std::array<qint16, kChunkCodes + 1> m_raw{};
    int m_rawCount = 0;
    char m_token[9] = {};
    int m_tokenLength = 0;
};
