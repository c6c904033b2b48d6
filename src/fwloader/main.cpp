/*
 * Runs the loader on the USB driver and the terminal; its result is the exit code.
 */
#include "fwloader/firmwareimage.h"
#include "fwloader/libftditapdriver.h"
#include "fwloader/loaderconsole.h"
#include "fwloader/tapfwloader.h"

int main()
{
    LibFtdiTapDriver driver;
    TerminalConsole console;
    TapFwLoader loader(driver, console, tapFirmwareImage());
    return loader.main();
}
