#pragma once
// The RegExp object with its Match, MatchCollection and SubMatches objects. Patterns
// follow VBScript's (ECMAScript) syntax and are translated for PCRE2.
#include "platform/vbscript/vbsobject.h"

#include <QString>

namespace vbs {

ObjRef<Object> makeRegExp();

// The PCRE2 form of a VBScript pattern; `multiline` decides ^ and $.
QString translatePattern(const QString& pattern, bool multiline);

} // namespace vbs
