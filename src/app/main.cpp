#include "core/gui/frminternalerror.h"
#include "core/gui/qtdesktopservices.h"
#include "core/gui/travinelapplication.h"

#include <QMainWindow>

int main(int argc, char* argv[])
{
    TravinelApplication app(argc, argv);
    QtDesktopServices desktop;
    setDesktopServices(&desktop);
    GuiInternalErrorPresenter presenter;
    setInternalErrorPresenter(&presenter);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Travinel Studio"));
    window.resize(1024, 700);
    window.show();
    const int rc = app.exec();
    setInternalErrorPresenter(nullptr);
    setDesktopServices(nullptr);
    return app.unhandledError() ? 1 : rc;
}
