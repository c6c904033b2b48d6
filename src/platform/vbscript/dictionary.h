#pragma once
// Scripting.Dictionary: items found by key, kept in the order they were added.
#include "platform/vbscript/vbsobject.h"

#include <memory>

namespace vbs {

struct ObjectRegistry;

ObjRef<Object> makeDictionary(std::shared_ptr<ObjectRegistry> registry);

} // namespace vbs
