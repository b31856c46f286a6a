// Turns the command line into the settings of the run state.
#pragma once

bool CheckParameter();
