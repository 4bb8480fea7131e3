#pragma once

#include "Corvane/Store/AppState.h"

namespace CorvaneStore
{
} // namespace CorvaneStore
