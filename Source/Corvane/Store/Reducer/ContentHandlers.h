#pragma once

#include "Corvane/Store/Actions/ContentActions.h"
#include "Corvane/Store/Actions/ContentEditingActions.h"

namespace CorvaneStore::Handlers
{
} // namespace CorvaneStore::Handlers
