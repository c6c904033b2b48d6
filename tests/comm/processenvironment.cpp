/*
 * Hands every caller the same channel environment, built on first use over the helper library.
 */
#include "comm/processenvironment.h"

#include "comm/helperlibrarybinding.h"
#include "platform/helperlib/helperlibrary.h"

ChannelEnvironment& processChannelEnvironment()
{
    static HelperLibraryBinding binding(HelperLibrary::instance());
    static ChannelEnvironment environment(binding);
    return environment;
}
