#pragma once

#include "Corvane/Store/Actions/AutomationActions.h"
#include "Corvane/Store/Actions/DeviceActions.h"
#include "Corvane/Store/Actions/MidiEffectAndMasterActions.h"

namespace CorvaneStore::Handlers
{
} // namespace CorvaneStore::Handlers
