#pragma once
// The environment of channels a test makes on its own: the helper library of this
// process, default options, never shutting down.
#include "comm/channelenvironment.h"

ChannelEnvironment& processChannelEnvironment();
