/*
 * Holds the progress record, which starts in the dialogue stage with no keys chosen.
 */
#include "control/program_progress.h"

ViewStage view_stage = ViewStage::dialogue;
DialogueKeys dialogue_keys;
