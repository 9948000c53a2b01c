#pragma once
// The sample pitch-trajectory files of the master data: one row per sample
// pitch type (ids 301-340), eight curve points each, in both files (the
// second mirrors the sideways break). The same bytes on every run.
#include <string>

// The bytes of file 1 or 2 (built-in resources "Tables/pitch_trajectory_N").
std::string SamplePitchTrajectoryFile(int fileNumber);
