// What this program lends the emulated PC: the readout for titles, the keys a
// click or wheel step on the picture stands for, and the text a screen print carries.
#pragma once

#include "pc/pc_hooks.h"

PcHooks program_hooks();
