/*
 * Cuts a byte stream into pieces for a sink and keeps its state between feed calls, so a block may
 * end anywhere, even inside a token. A width of 0 selects plain copying through m_raw; otherwise
 * characters gather in m_token until a separator passes the group through endToken to append.
 * finish has to follow the last feed, or the last group and the last partial piece stay behind.
 */
#include "scripting/commands/uploadchunker.h"

#include "core/representation.h"

#include <algorithm>

UploadChunker::UploadChunker(int mode) : m_mode(mode)
{
    if (mode != kRaw && mode != REPR_ASCII)
        m_width = getRepresentationCharWidth(mode);
}

void UploadChunker::append(int code, const Emit& sink)
{
    m_chunk.appendCharacter(code);
    if (m_chunk.size() >= kChunkCodes) {
        sink(m_chunk);
        m_chunk.clear();
    }
}

void UploadChunker::endToken(const Emit& sink)
{
    const int length = m_tokenLength;
    // Reset before the early returns, so that a refused group leaves nothing for the next one.
    m_tokenLength = 0;
    if (length != m_width)
        return;
    // Digits of the representation: the value at once; anything else may be the
    // written form of a special character.
    int value = 0;
    bool digits = true;
    for (int i = 0; i < length && digits; ++i) {
        const QChar c = QLatin1Char(m_token[i]);
        digits = isRepresentationDigit(c, m_mode);
        if (digits)
            value = value * (m_mode == REPR_HEX ? 16 : m_mode == REPR_DECIMAL ? 10 : 2) +
                    (c.isDigit() ? c.unicode() - '0' : (c.toUpper().unicode() - 'A' + 10));
    }
    if (digits) {
        // Decimal digits can form a value such as 300, which fits no byte; it is dropped.
        if (value <= 255)
            append(value, sink);
        return;
    }
    const QString token = QString::fromLatin1(m_token, length);
    int pos = 1;
    qint16 code = -1;
    if (GetSequenceCharacterFromString(token, pos, code, m_mode))
        append(code, sink);
}

void UploadChunker::emitRaw(const Emit& sink)
{
    // The end mark fits even behind a full piece, since m_raw has one element more than
    // kChunkCodes.
    m_raw[static_cast<size_t>(m_rawCount)] = SEQ_END;
    m_chunk.setSequence(std::span<const qint16>(m_raw.data(), static_cast<size_t>(m_rawCount) + 1));
    m_rawCount = 0;
    sink(m_chunk);
    m_chunk.clear();
}

void UploadChunker::feed(const char* data, qsizetype size, const Emit& sink)
{
    if (m_width == 0) {
        while (size > 0) {
            // Takes no more than the piece has room for: with 500 codes waiting, 12 bytes complete
            // it and the loop goes on with the rest.
            const int n = static_cast<int>(std::min<qsizetype>(size, kChunkCodes - m_rawCount));
            const auto* bytes = reinterpret_cast<const unsigned char*>(data);
            qint16* out = m_raw.data() + m_rawCount;
            for (int i = 0; i < n; ++i)
                out[i] = bytes[i];
            m_rawCount += n;
            data += n;
            size -= n;
            if (m_rawCount == kChunkCodes)
                emitRaw(sink);
        }
        return;
    }
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (isSeparatorChar(c)) {
            if (m_tokenLength > 0)
                endToken(sink);
        } else if (m_tokenLength <= m_width) {
            // A longer group keeps width + 1 characters: enough to be no token.
            m_token[m_tokenLength++] = c < 127 ? char(c) : '\x7f';
        }
    }
}

void UploadChunker::finish(const Emit& sink)
{
    if (m_tokenLength > 0)
        endToken(sink);
    if (m_rawCount > 0)
        emitRaw(sink);
    if (m_chunk.size() > 0) {
        sink(m_chunk);
        m_chunk.clear();
    }
}
