#include "MenuTargets.h"

MenuTargets::~MenuTargets() = default;
