// TN's members for the event that a callback handles: the send-queue head inside
// TN_OnSend, the receive event inside TN_OnReceive.
#include "scripting/scriptapp.h"

#include "scripting/commands/commandtext.h"
#include "scripting/scripteventdata.h"
#include "scripting/scripthost.h"

#include "comm/engineinterfaces.h"
#include "comm/sequencequeue.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "settings/programoptions.h"

namespace {

// Passed to both the inside-the-event check and commandError, so a call outside the callback and a
// bad argument are reported under the same number.
constexpr int kHelpOnSend = 66;
constexpr int kHelpOnReceive = 67;

QString illegalRepresentation(const QString& representation)
{
    return QStringLiteral("Illegal value for <representation>: \"") + representation +
           QStringLiteral("\" is not a valid parameter format");
}

// A Date of VBScript: days since 30 December 1899 and the time as a fraction of a day.
double vbsDate(const QDateTime& dateTime)
{
    // An invalid time becomes 0, which a script sees as midnight of 30 December 1899 and not as an
    // error.
    if (!dateTime.isValid())
        return 0;
    // Whole days only; 1 January 1900, for example, gives 2.
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(dateTime.date()));
    // The integer division by 1000 drops the milliseconds before the fraction is formed:
    // 12:00:00.750 is 43200750 ms, then 43200 s, then 0.5. Scripts get the milliseconds separately
    // from OnReceive_GetMilliseconds.
    return days + dateTime.time().msecsSinceStartOfDay() / 1000 / 86400.0;
}

} // namespace

// Returns a reference, so OnSend_SetData and OnSend_Poke change the queued sequence itself. The
// members call checkInsideOnSend before they come here; keep that order in new ones.
ClSequence& ScriptApp::sendData()
{
    return m_host.parts().access.sendQueue().seqData(false);
}

// Shared by OnSend_Peek and OnReceive_Peek, and used by OnSend_Poke for its position error. The
// result type depends on the representation: text if the letter is recognised, otherwise the
// character code as an Integer. A bad position is reported and yields an Empty variant.
vbs::Variant ScriptApp::peek(const ClSequence& data, const QString& method, int helpId, int charNo,
                             const QString& representation, bool sendSide)
{
    // The position counts from 1, and characterPosition may still return a value outside the data,
    // so its result is checked before it is used as an index.
    const int n = characterPosition(charNo, data.size());
    if (n <= 0 || n > data.size()) {
        // For empty data the general message would give the range as 1 - 0. The send side
        // therefore has a message of its own, while the receive side reports that range.
        if (sendSide && data.size() == 0)
            commandError(method, helpId, QStringLiteral("Current send data has zero length"));
        else
            commandError(method, helpId,
                         QStringLiteral("Illegal character position '%1'. Valid range: 1 - %2.").arg(n).arg(data.size()));
        return {};
    }
    // Script positions start at 1 and the sequence's index at 0: position 1 reads index 0, and in
    // 5 characters position 5 reads index 4.
    const qint16 code = data.getCharacter(n - 1);
    int rep = 0;
    // An unrecognised letter is no error here, unlike in the GetData members; it selects the
    // numeric result.
    if (parseRepresentationLetter(rep, representation))
        return vbs::Variant(formatCharacterValue(code, rep));
    return vbs::Variant::integer(code);
}

// Registers the members of both events. Each handler first checks that its callback is running
// and, if not, returns a neutral value of its usual type without touching the queue. The queues
// are looked up during the call and not at registration, so the handlers hold no reference to a
// queue entry between calls.
void ScriptApp::addEventMembers()
{
    using P = vbs::HostParam;
    using T = vbs::ParamType;
    using V = vbs::Variant;
    // These small functions build a new parameter description for each registration, which keeps
    // names and defaults the same on the send and the receive side.
    const auto rep = [] { return P::optionalParam(QStringLiteral("representation"), T::String, V("A")); };
    const auto start = [] { return P::optionalParam(QStringLiteral("start"), T::Integer, V::integer(1)); };
    const auto length = [] { return P::optionalParam(QStringLiteral("length"), T::Integer, V::integer(-1)); };
    const auto peekRep = [] { return P::optionalParam(QStringLiteral("representation"), T::String, V("")); };
    const auto charNo = [] { return P::required(QStringLiteral("charNo"), T::Integer); };

    // ---- the send event ----
    addMethod(QStringLiteral("OnSend_GetIndex"), {}, [this](vbs::HostCall&) {
        if (!checkInsideOnSend(QStringLiteral("OnSend_GetIndex"), kHelpOnSend))
            return V::integer(0);
        return V::integer(m_host.parts().access.sendQueue().seqIndex(false));
    });
    addMethod(QStringLiteral("OnSend_GetName"), {}, [this](vbs::HostCall&) {
        if (!checkInsideOnSend(QStringLiteral("OnSend_GetName"), kHelpOnSend))
            return V(QString());
        const int index = m_host.parts().access.sendQueue().seqIndex(false);
        const SequenceLists& lists = m_host.parts().lists;
        // The index from the queue need not fit the list. With 5 sequences only 0 to 4 are looked
        // up; a negative index or 5 and above gives an empty name.
        return V(index >= 0 && index < lists.sendSeqCount() ? lists.sendSequence(index).name : QString());
    });
    addMethod(QStringLiteral("OnSend_GetData"), {rep(), start(), length()}, [this](vbs::HostCall& c) {
        const QString method = QStringLiteral("OnSend_GetData");
        if (!checkInsideOnSend(method, kHelpOnSend))
            return V(QString());
        int r = 0;
        // parseRepresentationLetter fills r only as a by-product of its test, so the text may be
        // built only after it has succeeded.
        if (!parseRepresentationLetter(r, c.string(0))) {
            commandError(method, kHelpOnSend, illegalRepresentation(c.string(0)));
            return V(QString());
        }
        return V(sequencePartText(sendData(), r, c.integer(1), c.integer(2)));
    });
    addMethod(QStringLiteral("OnSend_SetData"), {P::required(QStringLiteral("newDataStrStr"), T::String), rep()},
              [this](vbs::HostCall& c) {
                  const QString method = QStringLiteral("OnSend_SetData");
                  if (!checkInsideOnSend(method, kHelpOnSend))
                      return V();
                  int r = 0;
                  // Checked before anything is written, so a wrong letter leaves the data to be
                  // sent as they were.
                  if (!parseRepresentationLetter(r, c.string(1))) {
                      commandError(method, kHelpOnSend, illegalRepresentation(c.string(1)));
                      return V();
                  }
                  const int maxSize = m_host.parts().tweaks.MaximumSequenceLen;
                  // ASCII text has its own script parser, whose result is copied into the
                  // sequence; the other representations are parsed straight into it. Both ways
                  // receive the same length limit.
                  if (r == REPR_ASCII)
                      sendData().copyFrom(parseScriptAsciiText(c.string(0), maxSize));
                  else
                      sendData().parseText(r, c.string(0), maxSize);
                  return V();
              });
    addMethod(QStringLiteral("OnSend_GetSize"), {}, [this](vbs::HostCall&) {
        if (!checkInsideOnSend(QStringLiteral("OnSend_GetSize"), kHelpOnSend))
            return V::integer(0);
        // A VBScript Integer has 16 bits, hence the cast; sizes up to 32767 keep their value.
        return V::integer(static_cast<std::int16_t>(sendData().size()));
    });
    addMethod(QStringLiteral("OnSend_Peek"), {charNo(), peekRep()}, [this](vbs::HostCall& c) {
        const QString method = QStringLiteral("OnSend_Peek");
        if (!checkInsideOnSend(method, kHelpOnSend))
            return V();
        return peek(sendData(), method, kHelpOnSend, c.integer(0), c.string(1), true);
    });
    addMethod(QStringLiteral("OnSend_Poke"), {charNo(), P::required(QStringLiteral("value"), T::Integer)},
              [this](vbs::HostCall& c) {
                  const QString method = QStringLiteral("OnSend_Poke");
                  if (!checkInsideOnSend(method, kHelpOnSend))
                      return V();
                  ClSequence& data = sendData();
                  const int n = characterPosition(c.integer(0), data.size());
                  // The position is tested before the value, so a call with both wrong reports the
                  // position only.
                  if (n <= 0 || n > data.size()) {
                      // Given the same data and charNo, peek computes the same position, fails the
                      // same test and reports it. Only its message is wanted; the result is
                      // dropped. Both range tests must stay alike for this to work.
                      peek(data, method, kHelpOnSend, c.integer(0), QString(), true); // reports the position
                      return V();
                  }
                  const int value = c.integer(1);
                  // One character holds 0 to 255; -1 or 256 is reported and the data stay
                  // unchanged.
                  if (value < 0 || value > 255) {
                      commandError(method, kHelpOnSend,
                                   QStringLiteral("Illegal character value '%1'. Valid range: 0 - 255.").arg(value));
                      return V();
                  }
                  data.setCharacter(n - 1, value);
                  return V();
              });

    // ---- the receive event ----
    auto receiveQueue = [this]() -> ClSequenceQueue& { return m_host.parts().access.receiveEventQueue(); };
    // The handlers copy receiveQueue, which holds only this, and so they stay valid after
    // addEventMembers has returned.
    addMethod(QStringLiteral("OnReceive_GetIndex"), {}, [this, receiveQueue](vbs::HostCall&) {
        if (!checkInsideOnReceive(QStringLiteral("OnReceive_GetIndex"), kHelpOnReceive))
            return V::integer(0);
        return V::integer(receiveQueue().seqIndex(false));
    });
    addMethod(QStringLiteral("OnReceive_GetChannel"), {}, [this, receiveQueue](vbs::HostCall&) {
        if (!checkInsideOnReceive(QStringLiteral("OnReceive_GetChannel"), kHelpOnReceive))
            return V::integer(0);
        // The low four bits of the tag hold the channel counted from 0, and scripts count from 1:
        // a tag of 0x13 gives 3 + 1 = 4. The result lies between 1 and 16 whatever the upper bits
        // are.
        return V::integer(static_cast<std::int16_t>((receiveQueue().seqTag(false) & 0x0F) + 1));
    });
    addMethod(QStringLiteral("OnReceive_GetName"), {}, [this, receiveQueue](vbs::HostCall&) {
        if (!checkInsideOnReceive(QStringLiteral("OnReceive_GetName"), kHelpOnReceive))
            return V(QString());
        const int index = receiveQueue().seqIndex(false);
        const SequenceLists& lists = m_host.parts().lists;
        // As on the send side, an index outside the list gives an empty name, here checked against
        // the receive sequences.
        return V(index >= 0 && index < lists.receiveSeqCount() ? lists.receiveSequence(index).name : QString());
    });
    addMethod(QStringLiteral("OnReceive_GetData"), {rep(), start(), length()}, [this, receiveQueue](vbs::HostCall& c) {
        const QString method = QStringLiteral("OnReceive_GetData");
        if (!checkInsideOnReceive(method, kHelpOnReceive))
            return V(QString());
        int r = 0;
        if (!parseRepresentationLetter(r, c.string(0))) {
            commandError(method, kHelpOnReceive, illegalRepresentation(c.string(0)));
            return V(QString());
        }
        // Start and length go on unchecked, with 1 and -1 when the script omits them;
        // sequencePartText has to deal with their range.
        return V(sequencePartText(receiveQueue().seqData(false), r, c.integer(1), c.integer(2)));
    });
    addMethod(QStringLiteral("OnReceive_GetSize"), {}, [this, receiveQueue](vbs::HostCall&) {
        if (!checkInsideOnReceive(QStringLiteral("OnReceive_GetSize"), kHelpOnReceive))
            return V::integer(0);
        return V::integer(static_cast<std::int16_t>(receiveQueue().seqData(false).size()));
    });
    addMethod(QStringLiteral("OnReceive_Peek"), {charNo(), peekRep()}, [this, receiveQueue](vbs::HostCall& c) {
        const QString method = QStringLiteral("OnReceive_Peek");
        if (!checkInsideOnReceive(method, kHelpOnReceive))
            return V();
        // The last argument marks the receive side, so empty data are reported through the general
        // range message.
        return peek(receiveQueue().seqData(false), method, kHelpOnReceive, c.integer(0), c.string(1), false);
    });
    addMethod(QStringLiteral("OnReceive_GetDateTime"), {}, [this, receiveQueue](vbs::HostCall&) {
        if (!checkInsideOnReceive(QStringLiteral("OnReceive_GetDateTime"), kHelpOnReceive))
            return V::date(0);
        // Exact to the second only, because vbsDate cuts off the milliseconds.
        return V::date(vbsDate(receiveQueue().seqDateTime(false)));
    });
    addMethod(QStringLiteral("OnReceive_GetMilliseconds"), {}, [this, receiveQueue](vbs::HostCall&) {
        if (!checkInsideOnReceive(QStringLiteral("OnReceive_GetMilliseconds"), kHelpOnReceive))
            return V::integer(0);
        return V::integer(receiveQueue().seqMilliSeconds(false));
    });
}
