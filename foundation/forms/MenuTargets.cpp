/*
 * Holds the menu interface's one member with a body, its virtual destructor.
 */
#include "foundation/forms/MenuTargets.h"

MenuTargets::~MenuTargets() = default;
