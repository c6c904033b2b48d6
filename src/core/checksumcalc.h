#pragma once
// ClChecksumCalc: one analysed checksum specification line, e.g.
//   (2, -5) LRC-ASCII A @ -4 # comment
// = optional area, algorithm, option word (A: stored as hex text, L: lowest byte
// first), optional result position and a comment. Positions count from 1 on the left
// and from -1 on the right; 0 means the default. The object checks a sequence's
// checksum against the specification, writes it, explains the line in words and
// previews it on a sequence. The computing members work without a specification.
#include "sequence.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <span>

class ClChecksumCalc {
public:
    // Numbers of a specification must stay within -kSpecNumberLimit..kSpecNumberLimit.
    static constexpr int kSpecNumberLimit = 9998;

    ClChecksumCalc() = default;

    // The example lines offered in the editors' specification box, in order.
    static const QStringList& exampleLines();
    // Adds the example lines to anything with addItem(QString) (a QComboBox).
    template <class Combo>
    static void addExamplesToCombo(Combo* myCombo)
    {
        for (const QString& line : exampleLines())
            myCombo->addItem(line);
    }

    // The checksum of sequenceData[startPos..endPos] by an algorithm name; see
    // checksum::calc. Raises TravinelError 1002 for a specifier it does not know.
    static QString calc(const ClSequence& sequenceData, int startPos, int endPos, const QString& checksumSpec,
                        bool resultWithSeparator, bool bigEndian);
    // The CRC with free parameters; see checksum::calcCRCWithParameters.
    static qint32 calcCRCWithParameters(qint16 Width, qint32 polynominal, qint32 initialRemainder, qint32 finalXOR,
                                        bool reflectedInput, bool reflectedOutput, std::span<const qint16> msgData,
                                        qint32 firstIndex, qint32 lastIndex, int lowerBound = 0);

    // Analyses one line and replaces the whole state. checksumSpec returns in its
    // normalized form (the form that projects store). Never raises; a line that cannot
    // be used leaves valid() false. False only when the line has no specification form.
    bool setChecksumSpec(QString& checksumSpec);

    bool valid() const { return m_valid; }
    // The line names no algorithm: the checksum is switched off.
    bool notUsed() const { return m_specifier.isEmpty(); }
    // Position (negative: from the right, -1 the last character) and number of the
    // checksum characters in a sequence.
    int resultStart() const { return m_resultStart; }
    int resultSize() const { return m_resultSize; }
    bool resultIsAsciiText() const { return m_resultIsAsciiText; }
    bool lowestByteFirst() const { return m_lowestByteFirst; }
    const QString& specifier() const { return m_specifier; }
    int areaStart() const { return m_areaStart; }
    int areaEnd() const { return m_areaEnd; }
    const QString& specComment() const { return m_specComment; }

    // Computes the checksum over the area and compares it with the characters at the
    // result position; with storeResult it also writes them there. True when the
    // checksum was computed and the stored one equals it. An area or result position
    // that does not lie wholly inside the sequence is a failure: false, and nothing is
    // written.
    bool calcFromSpec(ClSequence& sequenceData, bool storeResult) const;

    // The sequence in a representation with the area in braces and the checksum, as
    // it would be written, in parentheses: "{01 02 03}  = (06) ".
    QString getDocumentedSequence(const ClSequence& seqExample, int representation) const;

    // The specification in words, "Off. Not used." or "INVALID! CORRECTION NEEDED: ...".
    QString getChecksumSpecExplanation() const;

    // "1st from left", "2nd from right", ...
    static QString positionText(int position);
    // A number of the specification: its leading decimal part rounded half to even,
    // limited to -9999..9999 (9999 also when it cannot be read at all).
    static int readSpecNumber(const QString& text);
    static bool isSpecNumberIllegal(const QString& text);

private:
    // Index of a position in a sequence of size n (negative positions from the right).
    static int resolvePosition(int position, int n) { return position >= 0 ? position : n + position; }
    void reset();

    bool m_valid = false;
    QString m_specifier;
    int m_areaStart = 0;
    int m_areaEnd = 0;
    int m_resultStart = 0;
    int m_resultSize = 0;
    bool m_lowestByteFirst = false;
    bool m_resultIsAsciiText = false;
    QString m_specComment;
    QString m_areaStartText;
    QString m_areaEndText;
    QString m_resultPositionText;
};
