/*
 * Checks how an internal error is split between the thrown TravinelError and the report given to
 * the presenter, and how codes and detail texts are built. The program name and the presenter are
 * global state, so the first test sets both and clears them again.
 */
#include "core/internalerror.h"
#include <QStringList>

#include <gtest/gtest.h>

namespace {
class RecordingPresenter : public InternalErrorPresenter {
public:
    void present(const QString& details) override { shown << details; }
    QStringList shown;
};
} // namespace

TEST(InternalError, HeaderAndRaisedError)
{
    setProgramName(QStringLiteral("TravinelStudio"));
    const QString header = internalErrorHeader(1003, QStringLiteral("ClSequence"));
    EXPECT_EQ(header, QStringLiteral("TravinelStudio V1.0.0\r\nInternal error 1003 in module ClSequence"));

    RecordingPresenter presenter;
    setInternalErrorPresenter(&presenter);
    try {
        raiseInternalError(1003, QStringLiteral("Index 7 out of range"), QStringLiteral("ClSequence"));
        FAIL() << "raiseInternalError returned";
    } catch (const TravinelError& e) {
        // The number is 0x80040000 plus the user code, read as a signed 32-bit value: 1000 gives
        // 0x800403E8. The 1003 passed in appears only in the header text.
        EXPECT_EQ(e.number(), -2147220504);
        EXPECT_EQ(e.userCode(), 1000);
        EXPECT_EQ(e.source(), QStringLiteral("Travinel.ClSequence"));
        EXPECT_EQ(e.description(), header);
    }
    setInternalErrorPresenter(nullptr);
    setProgramName(QString());
    // The specific message reaches the presenter alone; the exception's description stops at the
    // header.
    EXPECT_EQ(presenter.shown, QStringList{header + QStringLiteral("\r\nIndex 7 out of range")});
}

TEST(InternalError, DirectCodesAndDetails)
{
    const TravinelError e(TravinelError::VersionNotSupported, QStringLiteral("Travinel.Project"), QStringLiteral("v"));
    EXPECT_EQ(e.number(), static_cast<std::int32_t>(0x800403EDu));
    const QString details = internalErrorDetailsText(QStringLiteral("H\r\nM"));
    EXPECT_TRUE(details.startsWith(QStringLiteral("H\r\nM\r\nOS: platform=")));
    EXPECT_TRUE(details.endsWith(QStringLiteral("\r\n")));
}
